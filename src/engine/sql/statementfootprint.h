// StatementFootprint: how much of what SQLite builds for one statement stays
// in memory. Copies and results live in the working database, whose page
// cache holds a bounded part of them and leaves the rest to its temporary
// file, so a copy of any size costs at most the cache. What a statement
// builds beside them (sorts, groupings, DISTINCT, automatic indexes of a
// join) is quickest in memory but there grows with its input; it is kept in
// memory while its input is small, and spills to temporary files, with a
// smaller cache to match, once it sorts a large copy or joins large copies.
#pragma once

#include "sqlsyntax.h"

#include <QtGlobal>

#include <vector>

namespace engine::sql {

struct StatementFootprint {
    int cacheKiB = 0; // the working database's page cache
    bool temporaryInMemory = true; // sorts and temporary indexes kept in memory, never spilled

    bool operator==(const StatementFootprint&) const = default;

    // For small work: enough cache for copies of a million rows' few columns.
    static constexpr StatementFootprint inMemory() { return {32 * 1024, true}; }
    // For sorting large copies: SQLite's sorter keeps as much as the cache
    // before it spills a run to a file, so the two together stay small.
    static constexpr StatementFootprint spilling() { return {16 * 1024, false}; }
};

// A copy is large past this many bytes (about) of stored values.
constexpr qint64 defaultLargeCopyBytes = qint64(16) << 20;

// The footprint for a statement over copies of these sizes: spilling when
// it sorts, groups or takes distinct rows over a large copy, or when it
// reads two or more large copies (a join may index either); in memory
// otherwise.
StatementFootprint footprintOf(const SelectStatement& statement, const std::vector<qint64>& copyBytes,
                               qint64 largeCopyBytes = defaultLargeCopyBytes);

} // namespace engine::sql
