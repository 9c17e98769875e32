// fetchAll and SqliteQueryResult: the local result, whole from the start.
#include "queryresult.h"

namespace engine::sql {

qint64 fetchAll(QueryResult& result)
{
    // Large steps: each one is a round trip to the back end.
    constexpr qint64 step = 10000;
    while (!result.complete())
        result.fetchMore(step);
    return result.rowCount();
}

SqliteQueryResult::SqliteQueryResult(std::unique_ptr<ResultTable> table, qint64 rowCount)
    : table_(std::move(table)), rowCount_(rowCount)
{
}

QList<Record> SqliteQueryResult::readRows(qint64 first, int count) const
{
    if (first >= rowCount_)
        return {};
    return table_->read(first, count);
}

} // namespace engine::sql
