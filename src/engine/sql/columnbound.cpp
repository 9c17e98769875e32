// ColumnBound: a row ruled out before SQLite tests it; see columnbound.h.
#include "columnbound.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace engine::sql {
namespace {

int sign(auto difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// A whole number against a double, exactly, as SQLite compares them.
int compareWholeToDouble(qint64 whole, double number)
{
    // Converting a double outside the range of qint64 is undefined, so such values are settled
    // first. The lowest whole number is itself a double and fits, hence "<"; the upper limit is
    // one past the highest, hence ">=".
    if (number < -9223372036854775808.0)
        return 1;
    if (number >= 9223372036854775808.0)
        return -1;
    // Compared as whole numbers, because turning whole into a double could round it:
    // 9007199254740993 would seem equal to 9007199254740992.0.
    const qint64 truncated = qint64(number);
    if (whole != truncated)
        return whole < truncated ? -1 : 1;
    // Equal whole parts: the double's fraction decides.
    return sign(double(truncated) - number);
}

} // namespace

std::optional<ColumnBound::Op> ColumnBound::ofConstraint(unsigned char constraintOp)
{
    switch (constraintOp) {
    case SQLITE_INDEX_CONSTRAINT_EQ:
        return Op::Equal;
    case SQLITE_INDEX_CONSTRAINT_NE:
        return Op::NotEqual;
    case SQLITE_INDEX_CONSTRAINT_LT:
        return Op::Less;
    case SQLITE_INDEX_CONSTRAINT_LE:
        return Op::LessOrEqual;
    case SQLITE_INDEX_CONSTRAINT_GT:
        return Op::Greater;
    case SQLITE_INDEX_CONSTRAINT_GE:
        return Op::GreaterOrEqual;
    // bestIndex leaves conditions with other operators wholly to SQLite.
    default:
        return std::nullopt;
    }
}

// The type is read before the value, since asking SQLite for a text can convert the value. What is
// needed is copied, so the bound can outlive the sqlite3_value.
ColumnBound::ColumnBound(int column, Op op, sqlite3_value* value) : column_(column), op_(op)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        kind_ = Kind::Null;
        break;
    case SQLITE_INTEGER:
        kind_ = Kind::Integer;
        integer_ = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        kind_ = Kind::Double;
        number_ = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT: {
        kind_ = Kind::Text;
        // The text is asked for before its length, so that the length counts the UTF-8 bytes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        text_.assign(text ? text : "", size_t(sqlite3_value_bytes(value)));
        break;
    }
    // A blob stays Kind::Other, for which compare is never sure.
    default:
        break;
    }
}

std::optional<int> ColumnBound::compare(const RowBatch::Cell& cell, const char* bytes) const
{
    using CellKind = RowBatch::Kind;
    switch (cell.kind) {
    case CellKind::Integer:
        if (kind_ == Kind::Integer)
            return cell.integer < integer_ ? -1 : (cell.integer > integer_ ? 1 : 0);
        if (kind_ == Kind::Double)
            return compareWholeToDouble(cell.integer, number_);
        return std::nullopt;
    case CellKind::Double:
        // The operands are swapped, so the sign is turned back: a cell of 2.5 against 2 compares 2
        // with 2.5, gets -1 and returns 1.
        if (kind_ == Kind::Integer)
            return -compareWholeToDouble(integer_, cell.number);
        if (kind_ == Kind::Double)
            return cell.number < number_ ? -1 : (cell.number > number_ ? 1 : 0);
        return std::nullopt;
    case CellKind::Text:
        if (kind_ == Kind::Text) {
            // Only the common length is compared; when it is equal, the shorter text comes first:
            // "ab" against "abc" gives 2 - 3, so -1.
            const size_t shorter = std::min<size_t>(cell.length, text_.size());
            const int common = std::memcmp(bytes + cell.offset, text_.data(), shorter);
            return common != 0 ? sign(common) : sign(qint64(cell.length) - qint64(text_.size()));
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool ColumnBound::rulesOut(const RowBatch& batch, int row) const
{
    // Cells lie row after row: with three columns, row 2 and column 1 is cell 7.
    const RowBatch::Cell& cell = batch.cells[size_t(row) * size_t(batch.columns) + size_t(column_)];
    // A comparison with a blank is null; SQLite keeps a NaN as a blank too.
    if (kind_ == Kind::Null || cell.kind == RowBatch::Kind::Null ||
        (cell.kind == RowBatch::Kind::Double && std::isnan(cell.number)))
        return true;
    const std::optional<int> order = compare(cell, batch.bytes.data());
    // An unsure comparison keeps the row for SQLite to decide.
    if (!order)
        return false;
    // Each case tests the opposite of its operator: for ">= 10" a cell of 7 gives -1, which is
    // below zero, so the row is ruled out.
    switch (op_) {
    case Op::Equal:
        return *order != 0;
    case Op::NotEqual:
        return *order == 0;
    case Op::Less:
        return *order >= 0;
    case Op::LessOrEqual:
        return *order > 0;
    case Op::Greater:
        return *order <= 0;
    case Op::GreaterOrEqual:
        return *order < 0;
    }
    return false;
}

} // namespace engine::sql
