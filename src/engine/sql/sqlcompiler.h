// From statement text to a checked syntax tree: a short pipeline of passes,
// run in the order fixed by compileStatement. Each pass reads the tree the
// one before it left and fills in one more thing (tables, names, types).
#pragma once

#include "sqlsyntax.h"
#include "tablesource.h"

#include <QString>
#include <vector>

namespace engine::sql {

struct BoundTable {
    SourceTable source;
    QString writtenName; // as in the statement, without an extension
    QString correlation; // the letter or AS name, empty when none
};

// One column of the result: a field that * or table.* stands for, or the
// value of an item of the select list.
struct ResultColumnSource {
    int item = -1; // index into syntax.items
    int tableIndex = -1; // for a field of *: its table and field
    int fieldIndex = -1;
    QString writtenHeading; // the AS name or the field's name, as the statement gives it
    QString heading; // unique in the result: a repeated heading gets _1, _2 ...
    bool named = false; // the heading is an AS name
};

struct CompiledStatement {
    SelectStatement syntax;
    std::vector<BoundTable> tables; // in FROM order
    std::vector<ResultColumnSource> columns; // the result's columns, in order
};

// Two-digit years are read in a fixed window: 00 to 49 are 2000 to 2049,
// 50 to 99 are 1950 to 1999.
constexpr int twoDigitYearPivot = 50;

// Throws EngineError with the line and column of the first fault found.
CompiledStatement compileStatement(const QString& statement, const TableSource& source);

} // namespace engine::sql
