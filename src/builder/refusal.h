// Refusal: why the statement builder would not build a statement, as a value
// its caller shows: the message and its kind, the condition row it is
// about and where it is mended, and whether the designer goes back to the
// conditions page.
#pragma once

#include <QString>

namespace builder {

struct Refusal {
    enum class Kind { Error, Warning };
    // Where the refused row is mended: its kind, or the value in FVal
    // (From), TVal (To) or NotVal (Value).
    enum class Place { Kind, From, To, Value };

    QString message;
    Kind kind = Kind::Error;
    int row = -1; // the refused condition row, from 0 in the rows' order
    bool stepBack = false;
    // Which row and field, and the value refused: what the message leaves out.
    QString detail;
    Place place = Place::Kind;

    // The message and its detail, as the designer shows them.
    QString text() const { return detail.isEmpty() ? message : message + QLatin1Char('\n') + detail; }

    friend bool operator==(const Refusal&, const Refusal&) = default;
};

} // namespace builder
