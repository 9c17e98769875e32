// A hand-written recursive-descent parser of the local SQL's SELECT
// statement. It checks only the form; names and types are the later passes'.
//
//   statement := SELECT [DISTINCT | ALL] columns FROM tables [WHERE condition]
//                [GROUP BY value {, value}] [HAVING condition]
//                [ORDER BY key [ASC | DESC] {, key [ASC | DESC]}] [;]
//   key       := value | an AS name of the columns | a column's number from 1
//   columns   := * | item {, item};  item := table.* | value [[AS] name]
//   tables    := table {, table | [INNER | LEFT [OUTER]] JOIN table ON condition}
//   table     := name[.DB | .DBF] [[AS] letter]
//   condition := OR / AND / NOT over predicates, parentheses anywhere
//   predicate := value (= | <> | != | < | > | <= | >=) value
//              | value [NOT] LIKE value | value [NOT] BETWEEN value AND value
//              | value [NOT] IN (value {, value}) | value IS [NOT] NULL
//   value     := [table.]field | 'text' | "text" | number | TRUE | FALSE | NULL
//              | COUNT(*) | (COUNT | SUM | MIN | MAX | AVG)([DISTINCT] value)
//
// Keywords and names are matched without regard to case; a field is a bare
// word or a double-quoted name, and a double-quoted word on the value side
// of a predicate is a text, as the statement builder writes its values.
// "--" starts a comment to the end of the line.
#pragma once

#include "sqlsyntax.h"

#include <QString>

namespace engine::sql {

// Throws EngineError with the line and column of the fault: a syntax error,
// or a statement that is not a SELECT (the engine never changes data).
SelectStatement parseStatement(const QString& statement);

} // namespace engine::sql
