// planLoads: the fields and the pushed conditions of each table's copy.
#include "loadplan.h"

#include "sqltranslator.h"

#include <algorithm>
#include <set>

namespace engine::sql {
namespace {

// SQLite splits a pushed condition into its AND terms and joins them again
// as a tree as deep as they are many, and refuses one past 1000 levels. Some
// of the terms filter as well as all, since the statement keeps them all.
constexpr int maximumPushedTerms = 64;

void collectFields(const Expr& expr, std::vector<std::set<int>>& used)
{
    if (expr.kind == ExprKind::Column && expr.tableIndex >= 0)
        used[expr.tableIndex].insert(expr.fieldIndex);
    for (const ExprPtr& arg : expr.args)
        collectFields(*arg, used);
}

// The one table an expression reads, -1 when none, -2 when several, or
// when it holds a total.
int soleTable(const Expr& expr)
{
    if (expr.kind == ExprKind::Aggregate)
        return -2;
    int table = expr.kind == ExprKind::Column ? expr.tableIndex : -1;
    for (const ExprPtr& arg : expr.args) {
        const int inner = soleTable(*arg);
        if (inner == -2 || (inner >= 0 && table >= 0 && inner != table))
            return -2;
        if (inner >= 0)
            table = inner;
    }
    return table;
}

void andTerms(const Expr& expr, std::vector<const Expr*>& terms)
{
    if (expr.kind != ExprKind::And) {
        terms.push_back(&expr);
        return;
    }
    for (const ExprPtr& arg : expr.args)
        andTerms(*arg, terms);
}

} // namespace

std::vector<TableLoad> planLoads(const CompiledStatement& compiled)
{
    const SelectStatement& syntax = compiled.syntax;
    const size_t tableCount = compiled.tables.size();
    std::vector<std::set<int>> used(tableCount);
    for (const SelectItem& item : syntax.items)
        if (item.expr)
            collectFields(*item.expr, used);
    for (const ResultColumnSource& column : compiled.columns)
        if (column.tableIndex >= 0)
            used[column.tableIndex].insert(column.fieldIndex);
    for (const TableRef& table : syntax.tables)
        if (table.on)
            collectFields(*table.on, used);
    if (syntax.where)
        collectFields(*syntax.where, used);
    for (const ExprPtr& expr : syntax.groupBy)
        collectFields(*expr, used);
    if (syntax.having)
        collectFields(*syntax.having, used);
    for (const OrderItem& item : syntax.orderBy)
        if (item.expr)
            collectFields(*item.expr, used);

    std::vector<std::vector<const Expr*>> pushed(tableCount);
    if (syntax.where) {
        std::vector<const Expr*> terms;
        andTerms(*syntax.where, terms);
        for (const Expr* term : terms) {
            const int table = soleTable(*term);
            if (table >= 0 && syntax.tables[table].join != JoinKind::Left &&
                pushed[table].size() < static_cast<size_t>(maximumPushedTerms))
                pushed[table].push_back(term);
        }
    }

    std::vector<TableLoad> loads(tableCount);
    for (size_t i = 0; i < tableCount; ++i) {
        TableLoad& load = loads[i];
        load.tableIndex = static_cast<int>(i);
        load.fields.assign(used[i].begin(), used[i].end());
        if (!pushed[i].empty()) {
            const TranslatedCondition condition = translateCondition(compiled, pushed[i]);
            load.condition = condition.sql;
            load.parameters = condition.parameters;
        }
    }
    return loads;
}

} // namespace engine::sql
