// SelectWriter: what the SQLite and the PostgreSQL translations of a checked
// syntax tree write alike. The clauses in their order, the select and FROM
// lists, comma lists, runs of ANDs and ORs and the operators are written
// here; a translator derives from it and writes the few things its dialect
// does its own way (names, values, LIKE, totals, sort keys).
#pragma once

#include "sqlcompiler.h"
#include "sqltranslator.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <limits>
#include <vector>

namespace engine::sql {

// What a dialect writes in words of its own, and how much its parser takes.
struct SqlDialect {
    static constexpr int noLimit = std::numeric_limits<int>::max();

    QLatin1String commaJoin; // between two tables of a FROM list joined by a comma
    QLatin1String ascending; // after a sort key
    QLatin1String descending;
    int maximumTables = noLimit; // tables of one statement
    int maximumNesting = noLimit; // parentheses open around one expression
    int maximumRun = noLimit; // terms of a run of ANDs or ORs written in one pair of parentheses
};

class SelectWriter {
public:
    SelectWriter(const SelectWriter&) = delete;
    SelectWriter& operator=(const SelectWriter&) = delete;

protected:
    SelectWriter(const CompiledStatement& compiled, const SqlDialect& dialect);
    ~SelectWriter() = default;

    // The whole statement; the result's columns are left in columns_.
    QString statement();
    QString expression(const Expr& expr);
    // Written terms joined by op in parentheses, cut into runs the dialect takes.
    QString joinRuns(QStringList written, const QString& op) const;

    static QString resultName(int index);
    static QString tableAlias(int index);

    const CompiledStatement& compiled_;
    std::vector<ResultColumn> columns_;

private:
    // A field of a table, by FROM position and field position.
    virtual QString column(int table, int field) const = 0;
    // The table of a FROM position, before its AS name.
    virtual QString tableName(int index) const = 0;
    virtual QString literal(const Expr& expr) = 0;
    // [NOT] LIKE; negation is "NOT " or empty.
    virtual QString like(const Expr& expr, const QString& negation) = 0;
    // A total with an argument; COUNT(*) is written here.
    virtual QString aggregate(const Expr& expr) = 0;
    // A value of the select list in the form the result reads back.
    virtual QString resultValue(const QString& sql, FieldType type);
    // A sort key that is not a result column's number or name.
    virtual QString orderExpression(const OrderItem& item);

    QString selectList();
    QString fromList();
    QString orderList();
    QString list(const Expr& expr, size_t from);
    QString chain(const Expr& expr);
    [[noreturn]] void failNesting(const Expr& expr) const;

    // Counts the parentheses open around an expression while it is written.
    class NestingGuard {
    public:
        NestingGuard(SelectWriter& writer, const Expr& expr);
        ~NestingGuard();
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        SelectWriter& writer_;
    };

    const SqlDialect& dialect_;
    int nesting_ = 0;
};

} // namespace engine::sql
