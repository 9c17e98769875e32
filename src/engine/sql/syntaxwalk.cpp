// The helpers the compiler passes share; see syntaxwalk.h.
#include "syntaxwalk.h"

#include "sqllexer.h"

#include "engine/engineerror.h"

namespace engine::sql {

// Walks a statement for the compiler passes. forEachRoot hands over each root by reference to its
// pointer, so a visitor may put another expression in its place; forEachNode goes down from one
// root, and failAt turns a finding into an error at its position.
void forEachRoot(SelectStatement& statement, const std::function<void(ExprPtr&, Place)>& visit)
{
    for (SelectItem& item : statement.items)
        if (item.expr)
            visit(item.expr, Place::SelectList);
    for (TableRef& table : statement.tables)
        if (table.on)
            visit(table.on, Place::On);
    if (statement.where)
        visit(statement.where, Place::Where);
    for (ExprPtr& expr : statement.groupBy)
        visit(expr, Place::GroupBy);
    if (statement.having)
        visit(statement.having, Place::Having);
    for (OrderItem& item : statement.orderBy)
        if (item.expr)
            visit(item.expr, Place::OrderBy);
}

void forEachNode(Expr& expr, const std::function<void(Expr&)>& visit)
{
    // The parent comes before its arguments, so arguments the visitor changes here are the ones
    // walked next.
    visit(expr);
    for (ExprPtr& arg : expr.args)
        forEachNode(*arg, visit);
}

void failAt(const QString& message, const SourcePosition& position)
{
    throw EngineError(message + atPosition(position));
}

bool isLiteral(const Expr& expr)
{
    return expr.kind == ExprKind::String || expr.kind == ExprKind::Number || expr.kind == ExprKind::Boolean ||
        expr.kind == ExprKind::Null;
}

QString baseName(const QString& tableName)
{
    const qsizetype point = tableName.lastIndexOf(QLatin1Char('.'));
    // "ORDERS.DB" gives "ORDERS", but a name whose only point comes first, as in ".db", stays
    // whole.
    return point > 0 ? tableName.left(point) : tableName;
}

} // namespace engine::sql
