// Names as the statement writes them: table names in the form the local SQL
// reads as a table, field names between double quotes, and field
// references and join texts taken apart into their table and field.
#pragma once

#include <QString>
#include <optional>

namespace builder {

struct FieldReference {
    QString table; // the text before the first point
    QString field; // the text after the first double quote, without the last character
};

// TABLE."FIELD" taken apart; nothing when the text has no point or no double quote.
std::optional<FieldReference> splitFieldReference(const QString& reference);

// A table name as a table of the statement: a plain name as it is; a
// reserved word, or a name with a leading digit, a blank or a hyphen, in
// double quotes.
QString tableNameForm(const QString& table);

// A field name between double quotes, a double quote inside written twice.
QString quotedFieldName(const QString& field);

// A field reference as the statement writes it: TABLE."FIELD" for plain
// names, exactly as the designer keeps it. A text that is no field
// reference is answered as it is.
QString fieldReferenceForm(const QString& reference);

// A join text TABLE."A"=OTHER."B" with both of its field references in the
// statement's form; a text that is no join text is answered as it is.
QString joinForm(const QString& join);

} // namespace builder
