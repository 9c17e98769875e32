// countsWholeTable: whether a statement only counts the records of its one
// table (SELECT COUNT(*) FROM T, with no condition, grouping, DISTINCT or
// sort). Such a statement is answered by the table's reader, which knows
// the count from the header where the format keeps it there (Paradox) and
// counts without decoding a field otherwise, instead of by a copy of every
// record.
#pragma once

#include "sqlsyntax.h"

namespace engine::sql {

bool countsWholeTable(const SelectStatement& statement);

} // namespace engine::sql
