// QueryResult: an open result of the local SQL, whichever back end ran it:
// its columns, its rows read on demand, and their number. A local result
// (SqliteQueryResult) is whole when it opens; a server's result streams, so
// it opens with its first rows, its count grows as more rows arrive, and it
// is exact once complete() answers true.
#pragma once

#include "resulttable.h"
#include "sqltranslator.h"

#include "engine/tablereader.h"

#include <memory>
#include <vector>

namespace engine::sql {

class QueryResult {
public:
    virtual ~QueryResult() = default;

    virtual const std::vector<ResultColumn>& columns() const = 0;
    // The rows the result holds so far; exact once complete().
    virtual qint64 rowCount() const = 0;
    // True once every row has arrived.
    virtual bool complete() const = 0;
    // Takes up to `rows` more rows from the back end; answers how many came
    // (none once complete). Throws EngineError when the back end fails.
    virtual qint64 fetchMore(qint64 rows) = 0;
    // Up to `count` rows from row `first` (counted from 0), in order; rows
    // that have not arrived yet are fetched first.
    virtual QList<Record> readRows(qint64 first, int count) const = 0;
};

// Fetches the rest of the result and answers its exact number of rows.
qint64 fetchAll(QueryResult& result);

// A result of the local run: every row is in its result table when it opens.
class SqliteQueryResult : public QueryResult {
public:
    SqliteQueryResult(std::unique_ptr<ResultTable> table, qint64 rowCount);

    const std::vector<ResultColumn>& columns() const override { return table_->columns(); }
    qint64 rowCount() const override { return rowCount_; }
    bool complete() const override { return true; }
    qint64 fetchMore(qint64) override { return 0; }
    QList<Record> readRows(qint64 first, int count) const override;

private:
    std::unique_ptr<ResultTable> table_;
    qint64 rowCount_;
};

} // namespace engine::sql
