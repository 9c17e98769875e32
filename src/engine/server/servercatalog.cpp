// The catalog of a server alias's schema: its tables and their fields.
#include "servercatalog.h"

#include "engine/engineerror.h"
#include "engine/session.h"
#include "serverconnections.h"

#include <algorithm>

namespace engine::server {
namespace {

// Kinds of pg_class the user sees as tables: ordinary, view, materialized
// view, foreign, partitioned.
const QLatin1String tableKinds("'r', 'v', 'm', 'f', 'p'");

// The query may be run a second time after a lost connection, so only statements that read belong
// here.
PgResult catalogQuery(const ServerAlias& alias, const QString& statement, const QList<PgParameter>& parameters)
{
    return session().serverConnections().query(alias, statement, parameters);
}

} // namespace

// The schema is bound as $1, while the kinds are put into the text by arg(), which they can be
// because they are a constant of this file. The privilege test drops tables the user may not
// select from.
QStringList serverTableNames(const ServerAlias& alias)
{
    const PgResult result = catalogQuery(alias,
                                         QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                                                        "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                                        "WHERE n.nspname = $1 AND c.relkind IN (%1) "
                                                        "AND pg_catalog.has_table_privilege(c.oid, 'SELECT')")
                                             .arg(tableKinds),
                                         {PgParameter::ofType(pgtype::text, alias.schema)});
    QStringList names;
    names.reserve(result.rowCount());
    for (int row = 0; row < result.rowCount(); ++row)
        names.append(result.text(row, 0));
    // As the tables of a folder are listed; names differing only in case in a fixed order all the same.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // "Orders" and "orders" compare equal here, so the exact comparison below decides and puts
        // "Orders" first. std::sort does not keep the order of equal elements, so without that
        // second step their order would not be settled.
        if (const int byName = a.compare(b, Qt::CaseInsensitive))
            return byName < 0;
        return a < b;
    });
    return names;
}

// A missing schema is an answer here, not an error; a failing query still throws.
bool serverSchemaExists(const ServerAlias& alias)
{
    return catalogQuery(alias, QStringLiteral("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1"),
                        {PgParameter::ofType(pgtype::text, alias.schema)})
               .rowCount() > 0;
}

// The name must match exactly, case included. Unlike serverTableNames, this does not ask for the
// SELECT privilege, so a table can exist here and yet not be listed there.
bool serverTableExists(const ServerAlias& alias, const QString& table)
{
    const PgResult result =
        catalogQuery(alias,
                     QStringLiteral("SELECT 1 FROM pg_catalog.pg_class c "
                                    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                    "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN (%1)")
                         .arg(tableKinds),
                     {PgParameter::ofType(pgtype::text, alias.schema), PgParameter::ofType(pgtype::text, table)});
    return result.rowCount() > 0;
}

// Each row holds the field's name, its type name for the mapping, the modifier and the type as
// PostgreSQL writes it. The base type is joined with LEFT JOIN because only a domain has one; an
// inner join would lose every other field. System columns have an attnum below 1, and dropped
// columns stay in pg_attribute with a mark, so both are filtered out.
QList<FieldInfo> serverTableFields(const ServerAlias& alias, const QString& table)
{
    // A domain counts as its base type, with the domain's own modifier.
    const PgResult result = catalogQuery(
        alias,
        QStringLiteral(
            "SELECT a.attname, "
            "CASE WHEN t.typtype = 'd' THEN b.typname ELSE t.typname END, "
            "CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END, "
            "pg_catalog.format_type(a.atttypid, a.atttypmod) "
            "FROM pg_catalog.pg_attribute a "
            "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
            "LEFT JOIN pg_catalog.pg_type b ON b.oid = t.typbasetype "
            "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN (%1) AND a.attnum > 0 AND NOT a.attisdropped "
            "ORDER BY a.attnum")
            .arg(tableKinds),
        {PgParameter::ofType(pgtype::text, alias.schema), PgParameter::ofType(pgtype::text, table)});
    // PostgreSQL allows a table without columns, so no rows does not yet mean no table. The second
    // query runs only in that case and tells the two apart.
    if (result.rowCount() == 0 && !serverTableExists(alias, table))
        throw EngineError(QStringLiteral("Table %1 does not exist in the schema %2 of the alias %3")
                              .arg(table, alias.schema, alias.name));
    QList<FieldInfo> fields;
    fields.reserve(result.rowCount());
    for (int row = 0; row < result.rowCount(); ++row) {
        FieldInfo field = mapServerType(result.text(row, 1), result.text(row, 2).toInt());
        field.name = result.text(row, 0);
        // Replaces the bare type name set by mapServerType: a varchar of 20 is shown as "character
        // varying(20)", and a domain under its own name.
        field.nativeType = result.text(row, 3);
        fields.append(field);
    }
    return fields;
}

// The names compared are those of pg_type, not the SQL spellings: "int4" is matched, "integer" is
// not. The comparison is exact, and a name that matches nothing becomes Unknown instead of an
// error.
FieldInfo mapServerType(const QString& typeName, int typeModifier)
{
    FieldInfo field;
    field.nativeType = typeName;
    const QByteArray name = typeName.toLatin1();
    if (name == "varchar" || name == "bpchar") {
        field.type = FieldType::String;
        // The modifier of a character type is its length plus the 4 bytes of a header.
        field.size = typeModifier >= 4 ? typeModifier - 4 : 0;
    } else if (name == "text") {
        field.type = FieldType::String;
    } else if (name == "name") {
        field.type = FieldType::String;
        // PostgreSQL's name type takes 64 bytes, the last one for the terminator.
        field.size = 63;
    } else if (name == "int2") {
        field.type = FieldType::SmallInt;
    } else if (name == "int4" || name == "int8") {
        field.type = FieldType::Integer;
    } else if (name == "numeric") {
        field.type = FieldType::BCD;
        // A numeric without precision has modifier -1 and must skip the unpacking, which would
        // read the bits of a negative number as a precision.
        if (typeModifier >= 4) {
            // Precision in the high 16 bits, scale in the low ones, past the header.
            const int packed = typeModifier - 4;
            // numeric(10,2) has modifier 655366; less 4 it is 655362, which is 10 * 65536 + 2, so
            // the size is 10 and the decimals are 2.
            field.size = (packed >> 16) & 0xffff;
            field.decimals = qint16(packed & 0xffff);
        }
    } else if (name == "float4" || name == "float8") {
        field.type = FieldType::Float;
    } else if (name == "money") {
        field.type = FieldType::Currency;
    } else if (name == "bool") {
        field.type = FieldType::Logical;
    } else if (name == "date") {
        field.type = FieldType::Date;
    } else if (name == "time") {
        field.type = FieldType::Time;
    } else if (name == "timestamp" || name == "timestamptz") {
        field.type = FieldType::DateTime;
    } else if (name == "bytea") {
        field.type = FieldType::Blob;
    } else {
        // Arrays end here too, since their pg_type names start with an underscore ("_int4"), and
        // so does timetz. The field stays in the table's list, so the positions of the others
        // hold.
        field.type = FieldType::Unknown;
    }
    return field;
}

} // namespace engine::server
