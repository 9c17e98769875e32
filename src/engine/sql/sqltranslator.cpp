// Writes a checked tree as SQLite SQL with bound parameters.
#include "sqltranslator.h"

#include "sqlitedatabase.h"
#include "sqllexer.h"
#include "syntaxwalk.h"

#include "engine/engineerror.h"

namespace engine::sql {
namespace {

// SQLite's parser stack holds about a hundred entries, and a condition
// nested to the right costs it three or four a level; every level written
// here opens one parenthesis.
constexpr int maximumNesting = 24;
constexpr int maximumRun = 64;

// SQLite's limit on the tables of a join.
constexpr int maximumTables = 64;

// A LIKE pattern as a GLOB pattern: % and _ become * and ?, and GLOB's own
// wildcards stand for themselves in brackets.
QString globPattern(const QString& like)
{
    QString glob;
    glob.reserve(like.size() + 8);
    for (const QChar c : like) {
        if (c == QLatin1Char('%'))
            glob += QLatin1Char('*');
        else if (c == QLatin1Char('_'))
            glob += QLatin1Char('?');
        else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            glob += QLatin1Char('[') + c + QLatin1Char(']');
        else
            glob += c;
    }
    return glob;
}

class Translator {
public:
    Translator(const CompiledStatement& compiled, const std::vector<QString>& storedTableNames)
        : compiled_(compiled), storedTableNames_(storedTableNames)
    {
    }

    TranslatedQuery run()
    {
        const SelectStatement& syntax = compiled_.syntax;
        if (syntax.tables.size() > static_cast<size_t>(maximumTables))
            throw EngineError(QStringLiteral("A statement can read at most %1 tables%2")
                                  .arg(maximumTables)
                                  .arg(atPosition(syntax.tables[maximumTables].position)));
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
        if (!syntax.orderBy.empty()) {
            QStringList orders;
            for (const OrderItem& item : syntax.orderBy) {
                const QString key = item.resultColumn >= 0 ? resultName(item.resultColumn) : expression(*item.expr);
                orders << key + (item.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
            }
            sql += QStringLiteral(" ORDER BY ") + orders.join(QStringLiteral(", "));
        }
        result_.sql = sql;
        return std::move(result_);
    }

    TranslatedCondition condition(const std::vector<const Expr*>& terms)
    {
        QStringList written;
        for (const Expr* term : terms)
            written << expression(*term);
        return TranslatedCondition{joinRuns(written, QStringLiteral(" AND ")), std::move(result_.parameters)};
    }

    static QString tableAlias(int index) { return quoteIdentifier(QStringLiteral("s%1").arg(index)); }

private:
    static QString resultName(int index) { return quoteIdentifier(QStringLiteral("r%1").arg(index)); }

    QString column(int table, int field) const
    {
        return tableAlias(table) + QLatin1Char('.') + quoteIdentifier(storedColumnName(field));
    }

    QString selectList()
    {
        QStringList items;
        for (size_t i = 0; i < compiled_.columns.size(); ++i) {
            const ResultColumnSource& column = compiled_.columns[i];
            QString sql;
            FieldType type;
            if (column.tableIndex >= 0) {
                sql = this->column(column.tableIndex, column.fieldIndex);
                type = compiled_.tables[column.tableIndex].source.fields[column.fieldIndex].type;
            } else {
                const Expr& expr = *compiled_.syntax.items[column.item].expr;
                sql = expression(expr);
                type = expr.valueKind == ValueKind::Condition ? FieldType::Logical : expr.fieldType;
            }
            items << sql + QStringLiteral(" AS ") + resultName(static_cast<int>(i));
            result_.columns.push_back(ResultColumn{column.heading, type});
        }
        return items.join(QStringLiteral(", "));
    }

    QString fromList()
    {
        QString sql;
        const std::vector<TableRef>& tables = compiled_.syntax.tables;
        for (size_t i = 0; i < tables.size(); ++i) {
            const TableRef& table = tables[i];
            if (i > 0) {
                switch (table.join) {
                case JoinKind::Comma:
                    sql += QStringLiteral(", ");
                    break;
                case JoinKind::Inner:
                    sql += QStringLiteral(" INNER JOIN ");
                    break;
                case JoinKind::Left:
                    sql += QStringLiteral(" LEFT JOIN ");
                    break;
                }
            }
            sql += quoteIdentifier(storedTableNames_[i]) + QStringLiteral(" AS ") + tableAlias(static_cast<int>(i));
            if (table.on)
                sql += QStringLiteral(" ON ") + expression(*table.on);
        }
        return sql;
    }

    QString parameter(const QVariant& value)
    {
        result_.parameters.push_back(value);
        return QStringLiteral("?%1").arg(result_.parameters.size());
    }

    QString list(const Expr& expr, size_t from)
    {
        QStringList parts;
        for (size_t i = from; i < expr.args.size(); ++i)
            parts << expression(*expr.args[i]);
        return parts.join(QStringLiteral(", "));
    }

    // A run of ANDs (or of ORs) is written as one flat list: SQLite's parser
    // takes only so many nested parentheses, and the builder writes long runs.
    // SQLite reads a run of n terms as a tree n deep and takes at most 1000,
    // so a longer run is cut into parenthesized runs of at most maximumRun.
    QString chain(const Expr& expr)
    {
        std::vector<const Expr*> terms;
        std::vector<const Expr*> pending{&expr};
        while (!pending.empty()) {
            const Expr* node = pending.back();
            pending.pop_back();
            if (node->kind == expr.kind) {
                for (auto arg = node->args.rbegin(); arg != node->args.rend(); ++arg)
                    pending.push_back(arg->get());
            } else {
                terms.push_back(node);
            }
        }
        int layers = 0;
        for (size_t runs = terms.size(); runs > static_cast<size_t>(maximumRun);
             runs = (runs + maximumRun - 1) / maximumRun)
            ++layers;
        // The parentheses of the runs count as nesting of their terms.
        nesting_ += layers;
        if (nesting_ > maximumNesting)
            failNesting(expr);
        QStringList written;
        for (const Expr* term : terms)
            written << expression(*term);
        nesting_ -= layers;
        return joinRuns(written, expr.kind == ExprKind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }

    static QString joinRuns(QStringList written, const QString& op)
    {
        while (written.size() > maximumRun) {
            QStringList runs;
            for (qsizetype i = 0; i < written.size(); i += maximumRun)
                runs << QLatin1Char('(') + written.mid(i, maximumRun).join(op) + QLatin1Char(')');
            written = runs;
        }
        return QLatin1Char('(') + written.join(op) + QLatin1Char(')');
    }

    [[noreturn]] static void failNesting(const Expr& expr)
    {
        throw EngineError(QStringLiteral("The statement nests its conditions more than %1 levels deep, the engine's "
                                         "limit,%2")
                              .arg(maximumNesting)
                              .arg(atPosition(expr.position)));
    }

    // Counts the parentheses open around an expression while it is written.
    struct NestingGuard {
        NestingGuard(Translator& translator, const Expr& expr) : translator_(translator)
        {
            if (++translator_.nesting_ > maximumNesting)
                failNesting(expr);
        }
        ~NestingGuard() { --translator_.nesting_; }
        Translator& translator_;
    };

    QString expression(const Expr& expr)
    {
        const NestingGuard guard(*this, expr);
        const QString negation = expr.negated ? QStringLiteral("NOT ") : QString();
        switch (expr.kind) {
        case ExprKind::Column:
            return column(expr.tableIndex, expr.fieldIndex);
        case ExprKind::String:
        case ExprKind::Number:
        case ExprKind::Boolean:
        case ExprKind::Null:
            return parameter(expr.storedValue);
        case ExprKind::Compare: {
            // Left before right, so parameters and errors follow the text's order.
            const QString left = expression(*expr.args[0]);
            const QString right = expression(*expr.args[1]);
            return QStringLiteral("(%1 %2 %3)").arg(left, expr.text, right);
        }
        case ExprKind::Like: {
            const QString value = expression(*expr.args[0]);
            // On a text, SQLite's GLOB has the engine's LIKE: case-sensitive,
            // one character for one, no escape; a number keeps the engine's
            // own matcher, which reads it in the engine's digits.
            const Expr& pattern = *expr.args[1];
            if (expr.args[0]->valueKind == ValueKind::Text && isLiteral(pattern) && pattern.kind != ExprKind::Null)
                return QStringLiteral("(%1 %2GLOB %3)")
                    .arg(value, negation, parameter(globPattern(pattern.storedValue.toString())));
            const QString written = expression(pattern);
            return QStringLiteral("(%1%2(%3, %4))").arg(negation, QLatin1String(likeFunctionName), written, value);
        }
        case ExprKind::Between: {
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
        case ExprKind::Aggregate: {
            const QString function = expr.text.toLower();
            if (expr.args.empty())
                return QStringLiteral("count(*)");
            return QStringLiteral("%1(%2%3)")
                .arg(function, expr.distinct ? QStringLiteral("DISTINCT ") : QString(), expression(*expr.args[0]));
        }
        }
        return QStringLiteral("NULL");
    }

    const CompiledStatement& compiled_;
    const std::vector<QString>& storedTableNames_;
    TranslatedQuery result_;
    int nesting_ = 0;
};

} // namespace

QString storedColumnName(int fieldIndex)
{
    return QStringLiteral("c%1").arg(fieldIndex);
}

TranslatedQuery translateStatement(const CompiledStatement& compiled, const std::vector<QString>& storedTableNames)
{
    return Translator(compiled, storedTableNames).run();
}

TranslatedCondition translateCondition(const CompiledStatement& compiled, const std::vector<const Expr*>& terms)
{
    const std::vector<QString> noTables;
    return Translator(compiled, noTables).condition(terms);
}

QString loadAlias(int tableIndex)
{
    return Translator::tableAlias(tableIndex);
}

} // namespace engine::sql
