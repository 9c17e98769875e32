// FieldReference: one field of one table as the designer names it, the
// table's name without extension and the field's name, written
// TABLE."FIELD". The fields to view, the sort fields and both ends of a join
// are kept in this form and made into text only where text is stored or
// shown.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace query {

struct FieldReference {
    QString table; // without extension
    QString field;

    // TABLE."FIELD"
    QString text() const;
    // The text taken apart: the table before the first point, then a point,
    // the field between a double quote right after it and a last double
    // quote. Nothing for any other text, so text() gives back what was read.
    static std::optional<FieldReference> parse(QStringView text);

    friend bool operator==(const FieldReference&, const FieldReference&) = default;
};

} // namespace query
