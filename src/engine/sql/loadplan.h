// planLoads: what each table of a statement needs in its SQLite copy — the
// fields the statement reads, and the WHERE conditions of that table alone
// that may filter the rows as they are loaded.
#pragma once

#include "sqlcompiler.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

namespace engine::sql {

struct TableLoad {
    int tableIndex = -1; // into the statement's tables
    std::vector<int> fields; // the fields to copy, ascending
    // SQLite SQL over "s<tableIndex>"."c<field>" with parameters ?1 ... in
    // `parameters`; empty when every row is copied.
    QString condition;
    QList<QVariant> parameters;
};

// A condition is pushed into a table's load only where the statement keeps
// it too (it stays in WHERE), where it reads that table alone, and where the
// table's rows are never completed with blanks (not the right table of a
// LEFT JOIN), so a copy holds every row the statement could use.
std::vector<TableLoad> planLoads(const CompiledStatement& compiled);

} // namespace engine::sql
