// How engine values are kept in the SQLite copy of a table so that they
// compare and sort as a person expects: numbers (BCD included) as numbers,
// dates as Julian day numbers, times as milliseconds since midnight,
// timestamps as milliseconds since 1970 (UTC), logical values as 1 and 0,
// blanks as NULL. Results are turned back into the engine's QVariants.
#pragma once

#include "sqlsyntax.h"

#include "engine/fieldtype.h"

#include <QVariant>

struct sqlite3_stmt;

namespace engine::sql {

// The kind of comparison a field type takes part in.
ValueKind valueKindOf(FieldType type);

// The declared SQLite type of a column of that field type.
QString storageTypeName(FieldType type);

// A reader's value (see engine/tablereader.h) in its stored form: null,
// qint64, double, QString or QByteArray.
QVariant toStorage(const QVariant& value, FieldType type);

// The column of the current row of a statement as an engine value of the
// given type (strings, numbers ... as tablereader.h lists them).
QVariant fromStorage(sqlite3_stmt* statement, int column, FieldType type);

} // namespace engine::sql
