// BuildSelect: the designer's state turned into the lines of one SELECT
// statement for the local SQL, one clause or separator a line. The designer
// runs the lines and the export writes them, so both give the same
// statement. AddViewColumns, AddFromTables and AddOrderBy write its clauses;
// AddConditions (conditionclauses.h) the condition part of WHERE.
#pragma once

#include "buildinput.h"

#include <QStringList>

namespace builder {

// Appends the statement's lines and answers true; answers false when the
// condition rows were refused (the user has been told why), and the lines
// are then of no use.
bool BuildSelect(QStringList& lines, BuildInput& input);

// The columns, one line each, "TABLE."FIELD" ," but the last.
void AddViewColumns(QStringList& lines, const BuildInput& input);
// The chosen tables with their table letters, "," between them.
void AddFromTables(QStringList& lines, const BuildInput& input);
// ORDER BY, the sort fields by table letter, and the direction. Throws
// EngineError for a sort field whose table is not among the chosen tables.
void AddOrderBy(QStringList& lines, const BuildInput& input);

// The statement as one text: each line followed by a carriage return and a line feed.
QString statementText(const QStringList& lines);

} // namespace builder
