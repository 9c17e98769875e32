// A hand-written recursive-descent parser of the local SQL's SELECT
// statement. It checks only the form; names and types are the later passes'.
//
//   statement := SELECT [DISTINCT | ALL] columns FROM tables [WHERE condition]
//                [GROUP BY value {, value}] [HAVING condition]
//                [ORDER BY key [ASC | DESC] {, key [ASC | DESC]}] [;]
//   key       := value | an AS name of the columns | a column's number from 1
//   columns   := * | item {, item};  item := table.* | value [[AS] name]
//   tables    := table {, table | [INNER | LEFT [OUTER]] JOIN table ON condition}
//   table     := tablename[.DB | .DBF] [[AS] letter]
//   tablename := word | "quoted name"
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
//
// Table names. A word is a letter (any alphabet, Hebrew included) or "_",
// then letters, digits, "_" or "$", and not one of the reserved words:
//   SELECT DISTINCT ALL FROM WHERE AND OR NOT LIKE BETWEEN IN IS NULL AS
//   ORDER BY ASC DESC GROUP HAVING JOIN INNER LEFT OUTER ON TRUE FALSE
// Any other name (a reserved word, a leading digit, a blank, a hyphen ...)
// is written in double quotes, a double quote inside written twice, both in
// FROM and as the qualifier of a field:
//   SELECT "ORDER"."NAME", "2019SALES"."QTY" FROM "ORDER" A, "2019SALES" B
// A double-quoted name in FROM or before "." is always a name, never a
// text; quoting a plain name is allowed too. tableNameForStatement gives a
// name in the form to write it.
#pragma once

#include "sqlsyntax.h"

#include <QString>

namespace engine::sql {

// Throws EngineError with the line and column of the fault: a syntax error,
// or a statement that is not a SELECT (the engine never changes data).
SelectStatement parseStatement(const QString& statement);

// A table name as a statement names it: as it is when it is a word that is
// not reserved, else in double quotes ("ORDER", "2019SALES", "MY TABLE").
QString tableNameForStatement(const QString& name);

} // namespace engine::sql
