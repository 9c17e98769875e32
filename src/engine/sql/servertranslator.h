// translateForServer: the local SQL's second back end. A checked syntax tree
// written as PostgreSQL SQL over the server's own tables in the alias's
// schema, meaning what the SQLite translation means: texts compare by code
// point (COLLATE "C") with blanks and empty texts alike null, LIKE is
// case-sensitive with no escape, nulls sort first, totals keep the engine's
// types. Every literal is a numbered parameter ($1, $2 ...) with its type
// written beside it, and every name a quoted identifier, so nothing the user
// wrote is pasted into the server's text. What cannot mean the same on the
// server is refused with EngineError.
#pragma once

#include "sqlcompiler.h"
#include "sqltranslator.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace engine::sql {

// How a result column's server text is turned into the value the engine
// stores for it (see sqlvalues.h).
enum class ServerValueForm {
    Whole, // a whole number; also dates (Julian day), times and timestamps (milliseconds)
    Real, // a floating-point or decimal number
    Logical, // t or f
    Text,
    Bytes, // bytea in the server's hex form
};

struct ServerQuery {
    QString sql;
    // The text forms of $1, $2 ... in this order; nullopt is a null.
    std::vector<std::optional<QByteArray>> parameters;
    std::vector<ResultColumn> columns;
    std::vector<ServerValueForm> forms; // one for each column
};

// `schema` is the alias's schema; the tables are compiled.tables' own names
// as the server's catalog gave them.
ServerQuery translateForServer(const CompiledStatement& compiled, const QString& schema);

// The value the engine stores for a column's server text (null when `value`
// is null), as toStorage gives it. Throws EngineError for a text that is not
// of the form.
QVariant storedFromServer(const char* value, int length, ServerValueForm form);

} // namespace engine::sql
