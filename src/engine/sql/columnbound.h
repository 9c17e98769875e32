// ColumnBound: a comparison of a column with a value ("c4 >= ?1") that SQLite
// hands a virtual table's scan, tested on a batch's row before SQLite sees it.
// It rules a row out only where SQLite's own comparison is sure to be false
// or null: a blank on either side, two numbers, two UTF-8 texts in byte order.
// Everything else is kept for SQLite to decide, which tests every row it is
// given again, so the rows kept are never fewer than SQLite's.
#pragma once

#include "rowbatch.h"

#include <optional>
#include <string>

struct sqlite3_value;

namespace engine::sql {

class ColumnBound {
public:
    enum class Op : quint8 { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

    // The operator of an SQLite index constraint, where it is one of these.
    static std::optional<Op> ofConstraint(unsigned char constraintOp);

    ColumnBound(int column, Op op, sqlite3_value* value);

    bool rulesOut(const RowBatch& batch, int row) const;

private:
    enum class Kind : quint8 { Null, Integer, Double, Text, Other };

    // Below zero, zero or above as the cell is less than, equal to or more
    // than the value; nullopt where it is not sure.
    std::optional<int> compare(const RowBatch::Cell& cell, const char* bytes) const;

    int column_;
    Op op_;
    Kind kind_ = Kind::Other;
    qint64 integer_ = 0;
    double number_ = 0;
    std::string text_;
};

} // namespace engine::sql
