// The tables of a server alias and their fields, from the server's catalog
// (pg_catalog) for the alias's schema: its tables, views, materialized views,
// partitioned and foreign tables the user may read. The server's types are
// mapped to the engine's field types:
//
//   server type                      field type   size / decimals
//   varchar(n), char(n)              String       n
//   text, varchar, name              String       0 (no limit) / 63 for name
//   smallint                         SmallInt
//   integer, bigint                  Integer      (whole numbers are 64-bit in the engine)
//   numeric(p,s)                     BCD          p / s (0 / 0 when not given)
//   real, double precision           Float
//   money                            Currency
//   boolean                          Logical
//   date                             Date
//   time                             Time
//   timestamp, timestamptz           DateTime     (timestamptz read in UTC)
//   bytea                            Blob
//   any other type (and arrays)      Unknown      shown, not usable in a statement
//
// A domain is mapped as its base type.
#pragma once

#include "engine/server/serveralias.h"
#include "engine/tablereader.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace engine::server {

// The names of the schema's tables, ordered without regard to case.
QStringList serverTableNames(const ServerAlias& alias);

// True when the schema holds the table (the name matched exactly).
// Whether the alias's schema is there at all on its server.
bool serverSchemaExists(const ServerAlias& alias);
bool serverTableExists(const ServerAlias& alias, const QString& table);

// The table's fields in their order; EngineError naming the table, the
// schema and the alias when there is no such table.
QList<FieldInfo> serverTableFields(const ServerAlias& alias, const QString& table);

// The field type of a server type, by its name in pg_type (of the base
// type for a domain) and its type modifier (-1 when none).
FieldInfo mapServerType(const QString& typeName, int typeModifier);

} // namespace engine::server
