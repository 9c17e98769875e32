// The schema's keys in one catalog query: every primary and foreign key
// constraint with one row a field, in the key's order; a foreign key to a
// table of another schema is left out (its table is not among the alias's).
#include "serverkeys.h"

#include "engine/session.h"
#include "serverconnections.h"

namespace engine::server {

// The query sorts by table, kind, constraint name and place, so the rows of one key stand together
// and the loop can build each key from a run of rows. Without that order a key would be split into
// several.
ServerKeys serverKeys(const ServerAlias& alias)
{
    // WITH ORDINALITY numbers the columns of a key, and confkey[u.place] picks the referred column
    // at the same place. The joins to the referred table are LEFT JOINs because a primary key
    // refers to none and would otherwise drop out.
    const PgResult result = session().serverConnections().query(
        alias,
        QStringLiteral("SELECT k.contype, k.conname, c.relname, a.attname, r.relname, ra.attname "
                       "FROM pg_catalog.pg_constraint k "
                       "JOIN pg_catalog.pg_class c ON c.oid = k.conrelid "
                       "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                       "CROSS JOIN LATERAL unnest(k.conkey) WITH ORDINALITY AS u(attnum, place) "
                       "JOIN pg_catalog.pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.attnum "
                       "LEFT JOIN pg_catalog.pg_class r ON r.oid = k.confrelid "
                       "LEFT JOIN pg_catalog.pg_namespace rn ON rn.oid = r.relnamespace "
                       "LEFT JOIN pg_catalog.pg_attribute ra ON ra.attrelid = k.confrelid "
                       "AND ra.attnum = k.confkey[u.place] "
                       "WHERE n.nspname = $1 AND (k.contype = 'p' OR (k.contype = 'f' AND rn.nspname = $1)) "
                       "ORDER BY c.relname, k.contype, k.conname, u.place"),
        {PgParameter::ofType(pgtype::text, alias.schema)});
    ServerKeys keys;
    QString lastKind, lastName, lastTable;
    for (int row = 0; row < result.rowCount(); ++row) {
        const QString kind = result.text(row, 0);
        const QString name = result.text(row, 1);
        const QString table = result.text(row, 2);
        // The table is compared as well because PostgreSQL keeps constraint names unique only
        // within a table. On the first row the last values are still empty, so a new key is begun.
        const bool sameKey = kind == lastKind && name == lastName && table == lastTable;
        lastKind = kind;
        lastName = name;
        lastTable = table;
        if (kind == QLatin1String("p")) {
            if (!sameKey)
                keys.primaryKeys.append({table, {}});
            // last() needs an entry, which the first row of the key has just appended. A primary
            // key (a, b) on t gives two rows and one entry: t with a, b.
            keys.primaryKeys.last().second.append(result.text(row, 3));
            continue;
        }
        if (!sameKey)
            keys.foreignKeys.append({name, table, {}, result.text(row, 4), {}});
        // Both lists grow by one in each row, so the field at an index refers to the referred
        // field at the same index.
        keys.foreignKeys.last().fields.append(result.text(row, 3));
        keys.foreignKeys.last().referredFields.append(result.text(row, 5));
    }
    return keys;
}

} // namespace engine::server
