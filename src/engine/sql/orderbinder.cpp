// bindOrderKeys: an ORDER BY key names a result column by its AS name or
// its number from 1; any other key is a value over the tables' fields.
#include "columnbinder.h"
#include "compilerpasses.h"
#include "syntaxwalk.h"

namespace engine::sql {
namespace {

// The result column a bare name stands for by its AS name, or -1. A name
// that heads more than one result column, an AS name among them, is refused:
// either choice could sort by a column the user did not mean.
int columnNamed(const CompiledStatement& compiled, const Expr& key)
{
    int named = -1;
    int alike = 0;
    for (size_t i = 0; i < compiled.columns.size(); ++i) {
        const ResultColumnSource& column = compiled.columns[i];
        if (column.writtenHeading.compare(key.text, Qt::CaseInsensitive) != 0)
            continue;
        ++alike;
        if (column.named && named < 0)
            named = static_cast<int>(i);
    }
    if (named >= 0 && alike > 1)
        failAt(QStringLiteral("Ambiguous column \"%1\" in ORDER BY: %2 result columns are headed so")
                   .arg(key.text)
                   .arg(alike),
               key.position);
    return named;
}

} // namespace

void bindOrderKeys(CompiledStatement& compiled)
{
    const ColumnBinder binder(compiled.tables);
    for (OrderItem& item : compiled.syntax.orderBy) {
        Expr& key = *item.expr;
        if (key.kind == ExprKind::Number) {
            bool ok = false;
            const int position = key.text.toInt(&ok);
            if (!ok || position < 1 || position > static_cast<int>(compiled.columns.size()))
                failAt(QStringLiteral("There is no result column %1 to sort by").arg(key.text), key.position);
            item.resultColumn = position - 1;
        } else if (key.kind == ExprKind::Column && key.qualifier.isEmpty()) {
            item.resultColumn = columnNamed(compiled, key);
        }
        if (item.resultColumn >= 0) {
            item.expr.reset();
            continue;
        }
        forEachNode(key, [&binder](Expr& expr) { binder.bind(expr); });
    }
}

} // namespace engine::sql
