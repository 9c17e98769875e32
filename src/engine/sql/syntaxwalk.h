// Small helpers every compiler pass shares: walking the expressions of a
// statement, raising a positioned error, and telling literals apart.
#pragma once

#include "sqlsyntax.h"

#include <QString>

#include <functional>

namespace engine::sql {

// Where an expression stands in the statement; passes treat the places
// differently (a total may stand in the columns, not in WHERE).
enum class Place { SelectList, On, Where, GroupBy, Having, OrderBy };

// Calls visit on every root expression of the statement, with its place.
void forEachRoot(SelectStatement& statement, const std::function<void(ExprPtr&, Place)>& visit);

// Calls visit on the expression and on every expression below it.
void forEachNode(Expr& expr, const std::function<void(Expr&)>& visit);

// Throws EngineError with the message and " at line L, column C".
[[noreturn]] void failAt(const QString& message, const SourcePosition& position);

bool isLiteral(const Expr& expr);

// A table name without its file's extension.
QString baseName(const QString& tableName);

} // namespace engine::sql
