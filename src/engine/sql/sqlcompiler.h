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

struct CompiledStatement {
    SelectStatement syntax;
    std::vector<BoundTable> tables; // in FROM order
};

// Two-digit years are read in a fixed window: 00 to 49 are 2000 to 2049,
// 50 to 99 are 1950 to 1999.
constexpr int twoDigitYearPivot = 50;

// Throws EngineError with the line and column of the first fault found.
CompiledStatement compileStatement(const QString& statement, const TableSource& source);

} // namespace engine::sql
