// ServerTableSource: a table of the alias's schema and its typed fields.
#include "servertablesource.h"

#include "syntaxwalk.h"

#include "engine/engineerror.h"

namespace engine::sql {
namespace {

FieldType fieldTypeOf(unsigned type)
{
    namespace t = server::pgtype;
    switch (type) {
    case t::int2:
        return FieldType::SmallInt;
    case t::int4:
    case t::int8:
        return FieldType::Integer;
    case t::float4:
    case t::float8:
        return FieldType::Float;
    case t::numeric:
        return FieldType::BCD;
    case 790: // money
        return FieldType::Currency;
    case t::boolean:
        return FieldType::Logical;
    case t::date:
        return FieldType::Date;
    case t::time:
        return FieldType::Time;
    case t::timestamp:
    case t::timestamptz:
        return FieldType::DateTime;
    case t::varchar:
    case t::bpchar:
        return FieldType::String;
    case t::text:
        return FieldType::Memo;
    case t::bytea:
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

} // namespace

server::PgResult ServerTableSource::fieldsOf(const QString& name) const
{
    // Names are found without regard to case, as a folder's tables are; a
    // table of exactly that name comes before its namesakes in other cases.
    return connection_->exec(
        QStringLiteral("SELECT c.relname, a.attname, a.atttypid::bigint FROM pg_catalog.pg_class c "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid "
                       "WHERE n.nspname = $1 AND upper(c.relname) = upper($2) "
                       "AND c.relkind IN ('r', 'v', 'm', 'p', 'f') AND a.attnum > 0 AND NOT a.attisdropped "
                       "ORDER BY c.relname = $2 DESC, c.relname, a.attnum"),
        {server::PgParameter::ofType(server::pgtype::text, alias_.schema),
         server::PgParameter::ofType(server::pgtype::text, name)});
}

ServerTableSource::ServerTableSource(const server::ServerAlias& alias, std::shared_ptr<server::PgConnection> connection)
    : alias_(alias), connection_(std::move(connection))
{
}

std::optional<SourceTable> ServerTableSource::findTable(const QString& name) const
{
    // A name written with a table file's extension names the table without it.
    server::PgResult fields = fieldsOf(name);
    const QString bare = baseName(name);
    if (fields.rowCount() == 0 && bare != name)
        fields = fieldsOf(bare);
    if (fields.rowCount() == 0)
        return std::nullopt;
    SourceTable table;
    table.name = fields.text(0, 0);
    for (int row = 0; row < fields.rowCount() && fields.text(row, 0) == table.name; ++row) {
        FieldInfo field;
        field.name = fields.text(row, 1);
        field.type = fieldTypeOf(fields.text(row, 2).toUInt());
        table.fields.append(field);
    }
    table.key = QStringLiteral("server:%1/%2.%3").arg(alias_.name, alias_.schema, table.name);
    table.stamp = QString();
    table.openReader = []() -> std::unique_ptr<TableReader> {
        throw EngineError(QStringLiteral("A table on a server is read by the server"));
    };
    return table;
}

} // namespace engine::sql
