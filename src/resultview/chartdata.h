// ChartData: what a chart of result rows draws, taken from the engine's
// result: the texts of one field along the axis (one category a row, in the
// statement's order) and, for each field charted, its numbers (a blank is no
// point). Only a result of at most maximumRows rows is charted: more would
// be a picture nobody reads and would keep the window busy drawing it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace engine::sql {
class QueryResult;
}

namespace resultview {

struct ChartSeries {
    QString name; // the field's heading
    QList<std::optional<double>> values; // one a category
};

struct ChartData {
    QStringList categories;
    QList<ChartSeries> series;
};

constexpr int chartMaximumRows = 1000;

// The columns of the result whose values are numbers.
QList<int> numberColumns(const engine::sql::QueryResult& result);

// The rows of a complete result of at most chartMaximumRows rows; the
// caller checks the size first (chartRefusal).
ChartData chartData(const engine::sql::QueryResult& result, int categoryColumn, const QList<int>& valueColumns);

// Why the result cannot be charted, or nothing when it can.
std::optional<QString> chartRefusal(const engine::sql::QueryResult& result);

} // namespace resultview
