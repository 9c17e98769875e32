// chartData: the categories and the numbers, read from the result once.
#include "chartdata.h"

#include "engine/sql/queryresult.h"
#include "engine/tables/fieldvalues.h"

namespace resultview {

// Returns column positions, not names, in the result's own order. They index result.columns() and
// the values of a record alike, and chartData takes them as its valueColumns.
QList<int> numberColumns(const engine::sql::QueryResult& result)
{
    using engine::FieldType;
    QList<int> numbers;
    const auto& columns = result.columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        switch (columns[i].type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Word:
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD:
            numbers << int(i);
            break;
        default:
            break;
        }
    }
    return numbers;
}

std::optional<QString> chartRefusal(const engine::sql::QueryResult& result)
{
    // Completeness is tested before the row count, because a count taken while rows still arrive
    // says nothing final about the limit or about an empty result.
    if (!result.complete())
        return QStringLiteral("The rows are still arriving: chart them once they are all in.");
    // The limit itself passes: 1000 rows are charted, 1001 are refused.
    if (result.rowCount() > chartMaximumRows)
        return QStringLiteral("The result has %1 rows, too many for a chart (at most %2): narrow the query down first.")
            .arg(result.rowCount())
            .arg(chartMaximumRows);
    if (result.rowCount() == 0)
        return QStringLiteral("The result has no rows to chart.");
    if (numberColumns(result).isEmpty())
        return QStringLiteral("The result has no number field to chart.");
    return std::nullopt;
}

ChartData chartData(const engine::sql::QueryResult& result, int categoryColumn, const QList<int>& valueColumns)
{
    ChartData data;
    // One series is made for each value column in the same order, so index i below means the same
    // field in both lists. The column positions are not checked here and must be valid for the
    // result.
    for (int column : valueColumns)
        data.series.append(ChartSeries{result.columns()[size_t(column)].name, {}});
    const QList<engine::Record> rows = result.readRows(0, chartMaximumRows);
    for (const engine::Record& row : rows) {
        data.categories << engine::fieldvalues::text(row.value(categoryColumn));
        for (qsizetype i = 0; i < valueColumns.size(); ++i) {
            const QVariant value = row.value(valueColumns[i]);
            bool number = false;
            const double read = value.toDouble(&number);
            // A blank still takes its place in the list, which keeps each series as long as the
            // categories: 5, blank, 7 is stored as three entries. Null is tested apart from the
            // conversion, since a null variant of a number type can read as a successful 0.
            data.series[i].values.append(value.isNull() || !number ? std::nullopt : std::optional<double>(read));
        }
    }
    return data;
}

} // namespace resultview
