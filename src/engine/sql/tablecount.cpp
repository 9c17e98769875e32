// countsWholeTable: a count of every record of one table; see tablecount.h.
#include "tablecount.h"

namespace engine::sql {

bool countsWholeTable(const SelectStatement& statement)
{
    if (statement.tables.size() != 1 || statement.where || !statement.groupBy.empty() || statement.having ||
        statement.distinct || !statement.orderBy.empty() || statement.items.size() != 1)
        return false;
    const Expr* const item = statement.items[0].expr.get();
    return item && item->kind == ExprKind::Aggregate && item->text == QLatin1String("COUNT") && item->args.empty() &&
        !item->distinct;
}

} // namespace engine::sql
