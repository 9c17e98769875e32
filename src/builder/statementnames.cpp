// Names as the statement writes them.
#include "statementnames.h"

#include "engine/sql/sqlnames.h"
#include "engine/sql/sqlparser.h"

namespace builder {

QString tableNameForm(const QString& table)
{
    return engine::sql::tableNameForStatement(table);
}

QString quotedFieldName(const QString& field)
{
    return engine::sql::quoteIdentifier(field);
}

// The two halves follow different rules: a table is quoted where its name needs it, a field in
// every case, so CUSTOMER and NAME give CUSTOMER."NAME".
QString fieldReferenceForm(const query::FieldReference& reference)
{
    return tableNameForm(reference.table) + QLatin1Char('.') + quotedFieldName(reference.field);
}

// The sides keep their order, with no blanks around the "=".
QString joinForm(const query::LinkText& join)
{
    return fieldReferenceForm(join.first) + QLatin1Char('=') + fieldReferenceForm(join.second);
}

} // namespace builder
