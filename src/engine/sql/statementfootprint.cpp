// StatementFootprint: where a statement's temporary structures are kept; see statementfootprint.h.
#include "statementfootprint.h"

#include <algorithm>

namespace engine::sql {
namespace {

bool holdsDistinctTotal(const Expr* expr)
{
    if (!expr)
        return false;
    if (expr->kind == ExprKind::Aggregate && expr->distinct)
        return true;
    return std::any_of(expr->args.begin(), expr->args.end(),
                       [](const ExprPtr& arg) { return holdsDistinctTotal(arg.get()); });
}

// True when SQLite needs a sort or a temporary index of the rows to run it.
// Totals stand in the select list, HAVING and ORDER BY only.
bool sortsRows(const SelectStatement& statement)
{
    if (statement.distinct || !statement.groupBy.empty() || !statement.orderBy.empty())
        return true;
    return holdsDistinctTotal(statement.having.get()) ||
        std::any_of(statement.items.begin(), statement.items.end(),
                    [](const SelectItem& item) { return holdsDistinctTotal(item.expr.get()); });
}

} // namespace

StatementFootprint footprintOf(const SelectStatement& statement, const std::vector<qint64>& copyBytes,
                               qint64 largeCopyBytes)
{
    const auto large = std::count_if(copyBytes.begin(), copyBytes.end(),
                                     [largeCopyBytes](qint64 bytes) { return bytes > largeCopyBytes; });
    if (large >= 2 || (large == 1 && sortsRows(statement)))
        return StatementFootprint::spilling();
    return StatementFootprint::inMemory();
}

} // namespace engine::sql
