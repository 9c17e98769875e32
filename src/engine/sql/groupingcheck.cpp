// checkGrouping: with totals or GROUP BY, every field outside a total must
// be one of GROUP BY; SQLite would quietly take the value of some row of the
// group.
#include "compilerpasses.h"
#include "syntaxwalk.h"

#include <algorithm>
#include <functional>

namespace engine::sql {
namespace {

// Checks a compiled statement for fields whose value would be undefined within a group. It first
// learns whether a result column holds a total, then settles statements with no grouping at all.
// For the rest it gathers the GROUP BY fields and walks the result columns, HAVING and ORDER BY
// against them. Table and field indexes must already be bound, since they are compared and used to
// look up names.
bool hasAggregate(const Expr& root)
{
    if (root.kind == ExprKind::Aggregate)
        return true;
    for (const ExprPtr& arg : root.args)
        if (hasAggregate(*arg))
            return true;
    return false;
}

} // namespace

void checkGrouping(const CompiledStatement& compiled)
{
    const SelectStatement& syntax = compiled.syntax;
    bool totals = false;
    // Only totals in the result columns count here; one in HAVING or ORDER BY alone does not make
    // the statement a grouped one.
    for (const SelectItem& item : syntax.items)
        totals = totals || (item.expr && hasAggregate(*item.expr));
    if (syntax.groupBy.empty() && !syntax.having && !totals) {
        for (const OrderItem& item : syntax.orderBy) {
            if (item.expr && hasAggregate(*item.expr))
                failAt(QStringLiteral("A total in ORDER BY needs GROUP BY or a total in the columns"), item.position);
        }
        return;
    }
    // SQLite, like SQL, reads HAVING without GROUP BY only on totals of the columns.
    if (syntax.groupBy.empty() && syntax.having && !totals)
        failAt(QStringLiteral("HAVING needs GROUP BY or a total in the columns"), syntax.having->position);
    // Only plain columns are collected, so a GROUP BY key of another kind frees no field.
    std::vector<std::pair<int, int>> groupFields;
    for (const ExprPtr& expr : syntax.groupBy)
        if (expr->kind == ExprKind::Column)
            groupFields.emplace_back(expr->tableIndex, expr->fieldIndex);
    // The walk stops at a total, whose fields need no grouping. With GROUP BY b, SUM(a) + b
    // passes, while a + b fails at a.
    const std::function<void(const Expr&)> check = [&](const Expr& expr) {
        if (expr.kind == ExprKind::Aggregate)
            return;
        if (expr.kind == ExprKind::Column &&
            std::find(groupFields.begin(), groupFields.end(), std::make_pair(expr.tableIndex, expr.fieldIndex)) ==
                groupFields.end())
            failAt(QStringLiteral("The field \"%1\" of table %2 must be in GROUP BY or inside a total")
                       .arg(compiled.tables[expr.tableIndex].source.fields[expr.fieldIndex].name,
                            compiled.tables[expr.tableIndex].writtenName),
                   expr.position);
        for (const ExprPtr& arg : expr.args)
            check(*arg);
    };
    for (const ResultColumnSource& column : compiled.columns) {
        const SelectItem& item = syntax.items[column.item];
        if (item.star)
            failAt(QStringLiteral("* cannot stand beside totals or GROUP BY"), item.position);
        check(*item.expr);
    }
    if (syntax.having)
        check(*syntax.having);
    // A key without an expression sorts by a result column, which was checked above.
    for (const OrderItem& item : syntax.orderBy)
        if (item.expr)
            check(*item.expr);
}

} // namespace engine::sql
