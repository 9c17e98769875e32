// markQuotedValues: the statement builder writes its values in double
// quotes, so a bare double-quoted word on the value side of a predicate is
// a text, not a field.
#include "compilerpasses.h"
#include "syntaxwalk.h"

namespace engine::sql {

void markQuotedValues(SelectStatement& statement)
{
    forEachRoot(statement, [](ExprPtr& root, Place) {
        forEachNode(*root, [](Expr& expr) {
            if (expr.kind != ExprKind::Compare && expr.kind != ExprKind::Like && expr.kind != ExprKind::Between &&
                expr.kind != ExprKind::In)
                return;
            for (size_t i = 1; i < expr.args.size(); ++i) {
                Expr& value = *expr.args[i];
                if (value.kind == ExprKind::Column && value.quotedName)
                    value.kind = ExprKind::String;
            }
        });
    });
}

} // namespace engine::sql
