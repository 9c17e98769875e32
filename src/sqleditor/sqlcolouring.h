// classifySqlLine: the parts of one line of a statement by what they are
// (keyword, name, text, number, date, comment), which the editor colours.
// It reads the local SQL's forms: a double-quoted word is a name, except on
// the value side of a comparison, LIKE, BETWEEN or an IN list, where the
// statement builder writes its texts and dates that way.
#pragma once

#include <QList>
#include <QString>

namespace sqleditor {

enum class SqlPart { Keyword, Name, Text, Number, Date, Comment };

struct SqlSpan {
    int start = 0;
    int length = 0;
    SqlPart part = SqlPart::Name;

    friend bool operator==(const SqlSpan&, const SqlSpan&) = default;
};

// What one line leaves open for the next (a quote, a value expected ...),
// packed in an int as a text block keeps it; 0 at the start of a statement.
using SqlLineState = int;

// The coloured spans of the line in order; symbols and blanks are in none.
// state is read as the previous line left it and set to what this one leaves.
QList<SqlSpan> classifySqlLine(const QString& line, SqlLineState& state);

// Whether a text's content is a date, a time or both as the builder writes
// them (M/D/YYYY, HH:mm:ss[.zzz]).
bool looksLikeDate(const QString& content);

} // namespace sqleditor
