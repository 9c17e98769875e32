// SelectWriter: the clauses, lists, runs and operators both translations write alike.
#include "selectwriter.h"

#include "sqlitedatabase.h"
#include "sqllexer.h"
#include "sqlnames.h"
#include "syntaxwalk.h"

#include "engine/engineerror.h"

namespace engine::sql {
namespace {

// The operators a comparison may write; the tree's text is never written
// without being one of them.
QString comparison(const Expr& expr)
{
    // The list is the whole of what can reach the statement from a comparison's text: one of these
    // six is returned as written, and anything else ends in the error below with its place in the
    // statement.
    static const char* const operators[] = {"=", "<>", "<", ">", "<=", ">="};
    for (const char* op : operators)
        if (expr.text == QLatin1String(op))
            return expr.text;
    failAt(QStringLiteral("Unknown comparison %1").arg(expr.text), expr.position);
}

} // namespace

// Both arguments are kept as references, so the compiled statement and the dialect must outlive
// the writer.
SelectWriter::SelectWriter(const CompiledStatement& compiled, const SqlDialect& dialect)
    : compiled_(compiled), dialect_(dialect)
{
}

// The name depends on the position alone, so the select list and ORDER BY arrive at the same one
// separately: column 0 is r0 in both.
QString SelectWriter::resultName(int index)
{
    return quoteIdentifier(QStringLiteral("r%1").arg(index));
}

// Named by FROM position, so a table listed twice gets two aliases and its fields stay distinct.
QString SelectWriter::tableAlias(int index)
{
    return quoteIdentifier(QStringLiteral("s%1").arg(index));
}

// Clauses are written in the order they stand in the text. The select list also appends to
// columns_, which is not cleared here, so a writer is meant for one call.
QString SelectWriter::statement()
{
    const SelectStatement& syntax = compiled_.syntax;
    // Checked before anything is written. The index maximumTables is the first table over the
    // limit: with a limit of 64 the error points at the 65th.
    if (syntax.tables.size() > static_cast<size_t>(dialect_.maximumTables))
        throw EngineError(QStringLiteral("A statement can read at most %1 tables%2")
                              .arg(dialect_.maximumTables)
                              .arg(atPosition(syntax.tables[dialect_.maximumTables].position)));
    QString sql = syntax.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    sql += selectList();
    sql += QStringLiteral(" FROM ") + fromList();
    if (syntax.where)
        sql += QStringLiteral(" WHERE ") + expression(*syntax.where);
    if (!syntax.groupBy.empty()) {
        QStringList groups;
        for (const ExprPtr& expr : syntax.groupBy)
            groups << expression(*expr);
        sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    }
    if (syntax.having)
        sql += QStringLiteral(" HAVING ") + expression(*syntax.having);
    if (!syntax.orderBy.empty())
        sql += QStringLiteral(" ORDER BY ") + orderList();
    return sql;
}

// By default the value goes out unchanged; the type is there for a dialect that must convert some
// types for the result to read them back.
QString SelectWriter::resultValue(const QString& sql, FieldType type)
{
    return sql;
}

QString SelectWriter::orderExpression(const OrderItem& item)
{
    return expression(*item.expr);
}

QString SelectWriter::selectList()
{
    QStringList items;
    for (size_t i = 0; i < compiled_.columns.size(); ++i) {
        const ResultColumnSource& source = compiled_.columns[i];
        QString sql;
        FieldType type;
        // A column taken straight from a table has a tableIndex of 0 or more and gets its type
        // from the field; otherwise the expression of the select item is written.
        if (source.tableIndex >= 0) {
            sql = column(source.tableIndex, source.fieldIndex);
            type = compiled_.tables[source.tableIndex].source.fields[source.fieldIndex].type;
        } else {
            const Expr& expr = *compiled_.syntax.items[source.item].expr;
            sql = expression(expr);
            // A condition has no field type of its own to offer, so its result column is declared
            // Logical.
            type = expr.valueKind == ValueKind::Condition ? FieldType::Logical : expr.fieldType;
        }
        items << resultValue(sql, type) + QStringLiteral(" AS ") + resultName(static_cast<int>(i));
        // Pushed in step with the names, so columns_[i] describes the column written as r followed
        // by i.
        columns_.push_back(ResultColumn{source.heading, type});
    }
    return items.join(QStringLiteral(", "));
}

QString SelectWriter::fromList()
{
    QString sql;
    const std::vector<TableRef>& tables = compiled_.syntax.tables;
    for (size_t i = 0; i < tables.size(); ++i) {
        const TableRef& table = tables[i];
        if (i > 0) {
            switch (table.join) {
            case JoinKind::Comma:
                // Inserted as it is, so the dialect's text must bring its own spaces, as the joins
                // below do. The join kind of the first table is never looked at.
                sql += dialect_.commaJoin;
                break;
            case JoinKind::Inner:
                sql += QStringLiteral(" INNER JOIN ");
                break;
            case JoinKind::Left:
                sql += QStringLiteral(" LEFT JOIN ");
                break;
            }
        }
        sql += tableName(static_cast<int>(i)) + QStringLiteral(" AS ") + tableAlias(static_cast<int>(i));
        if (table.on)
            sql += QStringLiteral(" ON ") + expression(*table.on);
    }
    return sql;
}

QString SelectWriter::orderList()
{
    QStringList orders;
    for (const OrderItem& item : compiled_.syntax.orderBy) {
        // A key that is a result column is named by its alias rather than having its expression
        // written a second time.
        const QString key = item.resultColumn >= 0 ? resultName(item.resultColumn) : orderExpression(item);
        orders << key + (item.descending ? dialect_.descending : dialect_.ascending);
    }
    return orders.join(QStringLiteral(", "));
}

// IN passes 1 as the start, since its argument 0 is the value tested and not part of the list.
QString SelectWriter::list(const Expr& expr, size_t from)
{
    QStringList parts;
    for (size_t i = from; i < expr.args.size(); ++i)
        parts << expression(*expr.args[i]);
    return parts.join(QStringLiteral(", "));
}

// A run of ANDs (or of ORs) is written as one flat list: a parser takes only
// so many nested parentheses, and the builder writes long runs. A run longer
// than the dialect takes is cut into parenthesized runs of at most maximumRun.
QString SelectWriter::chain(const Expr& expr)
{
    // An explicit stack takes the place of recursion, so a run nested thousands deep does not use
    // up the call stack.
    std::vector<const Expr*> terms;
    std::vector<const Expr*> pending{&expr};
    while (!pending.empty()) {
        const Expr* node = pending.back();
        pending.pop_back();
        if (node->kind == expr.kind) {
            // Pushed last to first so that the leftmost comes off first: (a AND b) AND c gives a,
            // b, c. Written order therefore follows the text.
            for (auto arg = node->args.rbegin(); arg != node->args.rend(); ++arg)
                pending.push_back(arg->get());
        } else {
            // Any other kind is one term, so an OR inside an AND keeps its own parentheses.
            terms.push_back(node);
        }
    }
    const size_t maximumRun = static_cast<size_t>(dialect_.maximumRun);
    int layers = 0;
    // Counts the rounds joinRuns will need, rounding up: with a maximumRun of 100, 250 terms make
    // 3 runs and one layer, 10100 terms make 101, then 2, and two layers. maximumRun must be at
    // least 2, or the count would not shrink.
    for (size_t runs = terms.size(); runs > maximumRun; runs = (runs + maximumRun - 1) / maximumRun)
        ++layers;
    // The parentheses of the runs count as nesting of their terms.
    nesting_ += layers;
    // The outermost pair was already counted by the guard in expression; only the added layers are
    // new here.
    if (nesting_ > dialect_.maximumNesting)
        failNesting(expr);
    QStringList written;
    for (const Expr* term : terms)
        written << expression(*term);
    nesting_ -= layers;
    return joinRuns(written, expr.kind == ExprKind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
}

QString SelectWriter::joinRuns(QStringList written, const QString& op) const
{
    const qsizetype maximumRun = dialect_.maximumRun;
    // With a maximumRun of 3, seven terms become (a AND b AND c), (d AND e AND f) and (g), then
    // one run of three. Grouping does not change the result, as AND and OR are associative.
    while (written.size() > maximumRun) {
        QStringList runs;
        for (qsizetype i = 0; i < written.size(); i += maximumRun)
            runs << QLatin1Char('(') + written.mid(i, maximumRun).join(op) + QLatin1Char(')');
        written = runs;
    }
    return QLatin1Char('(') + written.join(op) + QLatin1Char(')');
}

void SelectWriter::failNesting(const Expr& expr) const
{
    throw EngineError(QStringLiteral("The statement nests its conditions more than %1 levels deep, the engine's "
                                     "limit,%2")
                          .arg(dialect_.maximumNesting)
                          .arg(atPosition(expr.position)));
}

SelectWriter::NestingGuard::NestingGuard(SelectWriter& writer, const Expr& expr) : writer_(writer)
{
    if (++writer_.nesting_ > writer_.dialect_.maximumNesting) {
        // A constructor that throws gets no destructor call, so the level is taken back here.
        --writer_.nesting_;
        writer_.failNesting(expr);
    }
}

SelectWriter::NestingGuard::~NestingGuard()
{
    --writer_.nesting_;
}

// Each operator is written in its own parentheses, so no dialect's precedence matters. Columns and
// literals count as a level too: a limit of 2 admits a = 1 but not NOT (a = 1).
QString SelectWriter::expression(const Expr& expr)
{
    const NestingGuard guard(*this, expr);
    // Carries its trailing space, so the patterns below set no space after it.
    const QString negation = expr.negated ? QStringLiteral("NOT ") : QString();
    switch (expr.kind) {
    case ExprKind::Column:
        return column(expr.tableIndex, expr.fieldIndex);
    case ExprKind::String:
    case ExprKind::Number:
    case ExprKind::Boolean:
    case ExprKind::Null:
        return literal(expr);
    case ExprKind::Compare: {
        // Left before right, so parameters and errors follow the text's order.
        const QString left = expression(*expr.args[0]);
        const QString right = expression(*expr.args[1]);
        // One arg call with all the texts fills the places in a single pass; chained calls would
        // also replace a %2 that stands inside an operand already written.
        return QStringLiteral("(%1 %2 %3)").arg(left, comparison(expr), right);
    }
    case ExprKind::Like:
        return like(expr, negation);
    case ExprKind::Between: {
        // Operands are written in separate statements because C++ does not fix the order in which
        // a call's arguments are evaluated.
        const QString value = expression(*expr.args[0]);
        const QString low = expression(*expr.args[1]);
        const QString high = expression(*expr.args[2]);
        return QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(value, negation, low, high);
    }
    case ExprKind::In: {
        const QString value = expression(*expr.args[0]);
        return QStringLiteral("(%1 %2IN (%3))").arg(value, negation, list(expr, 1));
    }
    case ExprKind::IsNull:
        return QStringLiteral("(%1 IS %2NULL)").arg(expression(*expr.args[0]), negation);
    case ExprKind::Not:
        return QStringLiteral("(NOT %1)").arg(expression(*expr.args[0]));
    case ExprKind::And:
    case ExprKind::Or:
        return chain(expr);
    case ExprKind::Aggregate:
        // Answered here, so aggregate can count on having an argument.
        if (expr.args.empty())
            return QStringLiteral("count(*)");
        return aggregate(expr);
    }
    return QStringLiteral("NULL");
}

} // namespace engine::sql
