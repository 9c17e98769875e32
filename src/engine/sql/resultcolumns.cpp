// buildResultColumns: the columns of the result, once, for every later
// reader (ORDER BY by name or number, the grouping check, the translator).
#include "compilerpasses.h"
#include "syntaxwalk.h"

#include "engine/engineerror.h"

#include <QSet>

namespace engine::sql {
namespace {

// SQLite's limit on the columns of a result.
constexpr int maximumColumns = 2000;

// Works down through an aggregate's first argument: an aggregate with text SUM over field AMOUNT
// gives SUM OF AMOUNT, and over a calculation SUM OF EXPR. Columns must already be resolved, as
// their table and field indexes are used unchecked.
QString headingOf(const Expr& expr, const CompiledStatement& compiled)
{
    if (expr.kind == ExprKind::Column)
        return compiled.tables[expr.tableIndex].source.fields[expr.fieldIndex].name;
    if (expr.kind == ExprKind::Aggregate) {
        if (expr.args.empty())
            return expr.text;
        return expr.text + QStringLiteral(" OF ") + headingOf(*expr.args[0], compiled);
    }
    return QStringLiteral("EXPR");
}

class ResultColumnsBuilder {
public:
    explicit ResultColumnsBuilder(CompiledStatement& compiled) : compiled_(compiled) { }

    // Columns come out in the order of the select list. A star for one table gives that table's
    // fields, a bare star those of every table in turn, and all of them carry the index of the
    // same item.
    void run()
    {
        const std::vector<SelectItem>& items = compiled_.syntax.items;
        for (size_t i = 0; i < items.size(); ++i) {
            const SelectItem& item = items[i];
            const int index = static_cast<int>(i);
            if (item.star && item.starTable >= 0) {
                addTable(index, item.starTable);
            } else if (item.star) {
                for (size_t t = 0; t < compiled_.tables.size(); ++t)
                    addTable(index, static_cast<int>(t));
            } else {
                ResultColumnSource column;
                column.item = index;
                column.named = !item.alias.isEmpty();
                column.writtenHeading = column.named ? item.alias : headingOf(*item.expr, compiled_);
                add(std::move(column));
            }
        }
    }

private:
    void addTable(int item, int table)
    {
        const QList<FieldInfo>& fields = compiled_.tables[table].source.fields;
        for (qsizetype f = 0; f < fields.size(); ++f) {
            ResultColumnSource column;
            column.item = item;
            column.tableIndex = table;
            column.fieldIndex = static_cast<int>(f);
            column.writtenHeading = fields[f].name;
            add(std::move(column));
        }
    }

    void add(ResultColumnSource column)
    {
        // Tested before adding, so column 2000 still fits and the next one throws.
        if (compiled_.columns.size() >= static_cast<size_t>(maximumColumns))
            throw EngineError(QStringLiteral("A result can have at most %1 columns").arg(maximumColumns));
        // Repeated headings get a number, as CUSTNO and CUSTNO_1.
        column.heading = column.writtenHeading;
        // Three columns CUSTNO become CUSTNO, CUSTNO_1 and CUSTNO_2: the number is put on the
        // written heading each time, not on the last try. Case is ignored, so Name after NAME
        // becomes Name_1.
        for (int n = 1; headings_.contains(column.heading.toUpper()); ++n)
            column.heading = QStringLiteral("%1_%2").arg(column.writtenHeading).arg(n);
        // The final heading is stored, so a later column written as CUSTNO_1 also finds it taken.
        headings_.insert(column.heading.toUpper());
        compiled_.columns.push_back(std::move(column));
    }

    CompiledStatement& compiled_;
    QSet<QString> headings_;
};

} // namespace

// Columns are appended to `compiled.columns` without clearing it, so this runs once for a
// statement, after its tables and fields are resolved.
void buildResultColumns(CompiledStatement& compiled)
{
    ResultColumnsBuilder(compiled).run();
}

} // namespace engine::sql
