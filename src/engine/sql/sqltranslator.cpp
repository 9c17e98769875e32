// translateStatement, translateCondition and loadAlias: a checked tree written as SQLite SQL with bound parameters.
#include "sqltranslator.h"

#include "selectwriter.h"
#include "sqlitedatabase.h"
#include "sqlnames.h"
#include "syntaxwalk.h"

namespace engine::sql {
namespace {

// SQLite's parser stack holds about a hundred entries, and a condition
// nested to the right costs it three or four a level; every level written
// opens one parenthesis. SQLite reads a run of n terms as a tree n deep and
// takes at most 1000; a join reads at most 64 tables.
constexpr SqlDialect sqliteDialect{.commaJoin = QLatin1String(", "),
                                   .ascending = QLatin1String(" ASC"),
                                   .descending = QLatin1String(" DESC"),
                                   .maximumTables = 64,
                                   .maximumNesting = 24,
                                   .maximumRun = 64};

// A LIKE pattern as a GLOB pattern: % and _ become * and ?, and GLOB's own
// wildcards stand for themselves in brackets.
QString globPattern(const QString& like, const QString& escape)
{
    QString glob;
    glob.reserve(like.size() + 8);
    for (qsizetype i = 0; i < like.size(); ++i) {
        // The character after the escape stands for itself.
        const bool escaped = !escape.isEmpty() && like[i] == escape.front() && i + 1 < like.size();
        const QChar c = escaped ? like[++i] : like[i];
        if (!escaped && c == QLatin1Char('%'))
            glob += QLatin1Char('*');
        else if (!escaped && c == QLatin1Char('_'))
            glob += QLatin1Char('?');
        else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
            glob += QLatin1Char('[') + c + QLatin1Char(']');
        else
            glob += c;
    }
    return glob;
}

class Translator final : private SelectWriter {
public:
    Translator(const CompiledStatement& compiled, const std::vector<QString>& storedTableNames)
        : SelectWriter(compiled, sqliteDialect), storedTableNames_(storedTableNames)
    {
    }

    TranslatedQuery run()
    {
        result_.sql = statement();
        result_.columns = std::move(columns_);
        return std::move(result_);
    }

    TranslatedCondition condition(const std::vector<const Expr*>& terms)
    {
        QStringList written;
        for (const Expr* term : terms)
            written << expression(*term);
        return TranslatedCondition{joinRuns(written, QStringLiteral(" AND ")), std::move(result_.parameters)};
    }

    using SelectWriter::tableAlias;

private:
    QString column(int table, int field) const override
    {
        return tableAlias(table) + QLatin1Char('.') + quoteIdentifier(storedColumnName(field));
    }

    QString tableName(int index) const override { return quoteIdentifier(storedTableNames_[index]); }

    QString literal(const Expr& expr) override { return parameter(expr.storedValue); }

    QString parameter(const QVariant& value)
    {
        result_.parameters.push_back(value);
        return QStringLiteral("?%1").arg(result_.parameters.size());
    }

    QString like(const Expr& expr, const QString& negation) override
    {
        const QString value = expression(*expr.args[0]);
        // On a text, SQLite's GLOB has the engine's LIKE: case-sensitive,
        // one character for one, no escape; a number keeps the engine's
        // own matcher, which reads it in the engine's digits.
        const Expr& pattern = *expr.args[1];
        const QString escape = expr.args.size() == 3 ? expr.args[2]->storedValue.toString() : QString();
        // GLOB is read one character at a time, so only an escape of one
        // UTF-16 unit can be turned into it.
        if (expr.args[0]->valueKind == ValueKind::Text && isLiteral(pattern) && pattern.kind != ExprKind::Null &&
            escape.size() <= 1)
            return QStringLiteral("(%1 %2GLOB %3)")
                .arg(value, negation, parameter(globPattern(pattern.storedValue.toString(), escape)));
        const QString written = expression(pattern);
        if (expr.args.size() == 3)
            return QStringLiteral("(%1%2(%3, %4, %5))")
                .arg(negation, QLatin1String(likeFunctionName), written, value, expression(*expr.args[2]));
        return QStringLiteral("(%1%2(%3, %4))").arg(negation, QLatin1String(likeFunctionName), written, value);
    }

    QString aggregate(const Expr& expr) override
    {
        return QStringLiteral("%1(%2%3)")
            .arg(expr.text.toLower(), expr.distinct ? QStringLiteral("DISTINCT ") : QString(),
                 expression(*expr.args[0]));
    }

    const std::vector<QString>& storedTableNames_;
    TranslatedQuery result_;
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
