// Names as the statement writes them: table names in the form the local SQL
// reads as a table, field names between double quotes.
#pragma once

#include "query/fieldreference.h"
#include "query/linktext.h"

#include <QString>

namespace builder {

// A table name as a table of the statement: a plain name as it is; a
// reserved word, or a name with a leading digit, a blank or a hyphen, in
// double quotes.
QString tableNameForm(const QString& table);

// A field name between double quotes, a double quote inside written twice.
QString quotedFieldName(const QString& field);

// A field reference as the statement writes it: TABLE."FIELD" for plain
// names, exactly as the designer keeps it.
QString fieldReferenceForm(const query::FieldReference& reference);

// A join TABLE."A"=OTHER."B" with both of its field references in the
// statement's form.
QString joinForm(const query::LinkText& join);

} // namespace builder
