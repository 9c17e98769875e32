// A hand-written recursive-descent parser of the local SQL's SELECT
// statement. It checks only the form; names and types are the later passes'.
#pragma once

#include "sqlsyntax.h"

#include <QString>

namespace engine::sql {

// Throws EngineError with the line and column of the fault: a syntax error,
// or a statement that is not a SELECT (the engine never changes data).
SelectStatement parseStatement(const QString& statement);

} // namespace engine::sql
