// An open result of the local SQL: its columns, its exact number of rows,
// and its rows read on demand. The rows are kept by the engine's SQLite
// database in a result table of their own, in the statement's order, so a
// result of any size is open at once and costs no memory of ours until rows
// are read.
#pragma once

#include "sqltranslator.h"

#include "engine/tablereader.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine::sql {

class SqliteDatabase;
class SqliteStatement;

class QueryResult {
public:
    QueryResult(std::shared_ptr<SqliteDatabase> database, QString tableName, std::vector<ResultColumn> columns,
                qint64 rowCount);
    ~QueryResult();
    QueryResult(const QueryResult&) = delete;
    QueryResult& operator=(const QueryResult&) = delete;

    const std::vector<ResultColumn>& columns() const { return columns_; }
    qint64 rowCount() const { return rowCount_; }

    // Up to `count` rows from row `first` (counted from 0), in order.
    QList<Record> readRows(qint64 first, int count) const;

private:
    friend class LocalSql; // sets the count once the result table is filled
    std::shared_ptr<SqliteDatabase> database_;
    QString tableName_;
    std::vector<ResultColumn> columns_;
    qint64 rowCount_;
    mutable std::unique_ptr<SqliteStatement> reader_;
};

} // namespace engine::sql
