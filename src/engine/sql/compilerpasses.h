// The passes of the compiler, each in a file of its own; compileStatement
// (sqlcompiler.cpp) runs them in their fixed order.
#pragma once

#include "sqlcompiler.h"

namespace engine::sql {

// tablebinder.cpp: every table of FROM found in the source.
std::vector<BoundTable> bindTables(const SelectStatement& statement, const TableSource& source);

// quotedvalues.cpp: a bare double-quoted word in a value's place is a text.
void markQuotedValues(SelectStatement& statement);

// columnbinder.cpp: every field outside ORDER BY (and the tables of
// qualifier.*) to its table and field.
void bindColumns(CompiledStatement& compiled);

// resultcolumns.cpp: the columns of the result, * expanded, with headings.
void buildResultColumns(CompiledStatement& compiled);

// orderbinder.cpp: each ORDER BY key to a result column or to a field.
void bindOrderKeys(CompiledStatement& compiled);

// typer.cpp: every expression typed, every literal by the field it meets.
void typeExpressions(CompiledStatement& compiled);

// groupingcheck.cpp: with totals, every other field is one of GROUP BY.
void checkGrouping(const CompiledStatement& compiled);

} // namespace engine::sql
