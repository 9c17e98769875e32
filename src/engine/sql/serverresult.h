// ServerQueryResult: the result of a statement run on a server alias. Its
// rows arrive through a cursor on the server and are kept in a result table
// of the engine's database as they come, so any row read once stays
// readable; rowCount() grows with them and is exact once complete().
#pragma once

#include "queryresult.h"
#include "servercursor.h"

namespace engine::sql {

class ServerQueryResult : public QueryResult {
public:
    ServerQueryResult(std::unique_ptr<ResultTable> table, std::unique_ptr<ServerCursor> cursor,
                      std::vector<ServerValueForm> forms);

    const std::vector<ResultColumn>& columns() const override { return table_->columns(); }
    qint64 rowCount() const override { return rowCount_; }
    bool complete() const override { return !cursor_->isOpen(); }
    qint64 fetchMore(qint64 rows) override;
    QList<Record> readRows(qint64 first, int count) const override;

    // The first fetch of a run, with the run's progress callback (its Cancel
    // cancels the server's statement).
    qint64 fetchFirst(qint64 rows, const ProgressCallback& progress);

private:
    // Reading counts as looking at the result: rows that arrive on the way
    // change only how many it holds so far.
    qint64 take(qint64 rows, const ProgressCallback& progress) const;
    static constexpr qint64 readStep = 1000;
    // Rows asked for ahead while those fetched are stored.
    static constexpr qint64 aheadStep = 5000;

    std::unique_ptr<ResultTable> table_;
    std::unique_ptr<ServerCursor> cursor_;
    std::vector<ServerValueForm> forms_;
    mutable qint64 rowCount_ = 0;
};

} // namespace engine::sql
