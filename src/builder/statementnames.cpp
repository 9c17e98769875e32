// Names as the statement writes them.
#include "statementnames.h"

#include "engine/sql/sqlnames.h"
#include "engine/sql/sqlparser.h"

namespace builder {

std::optional<FieldReference> splitFieldReference(const QString& reference)
{
    const qsizetype point = reference.indexOf(QLatin1Char('.'));
    const qsizetype quote = reference.indexOf(QLatin1Char('"'));
    if (point < 0 || quote < 0 || quote < point || reference.size() < quote + 2)
        return std::nullopt;
    return FieldReference{reference.left(point), reference.mid(quote + 1, reference.size() - quote - 2)};
}

QString tableNameForm(const QString& table)
{
    return engine::sql::tableNameForStatement(table);
}

QString quotedFieldName(const QString& field)
{
    return engine::sql::quoteIdentifier(field);
}

QString fieldReferenceForm(const QString& reference)
{
    const std::optional<FieldReference> parts = splitFieldReference(reference);
    if (!parts)
        return reference;
    return tableNameForm(parts->table) + QLatin1Char('.') + quotedFieldName(parts->field);
}

QString joinForm(const QString& join)
{
    // The left reference ends with the field's closing quote right before "=".
    const qsizetype sign = join.indexOf(QStringLiteral("\"="));
    if (sign < 0)
        return join;
    return fieldReferenceForm(join.left(sign + 1)) + QLatin1Char('=') + fieldReferenceForm(join.mid(sign + 2));
}

} // namespace builder
