// ResultTable: the table of the engine's SQLite database that keeps the rows
// of one result in their order, created with the result and dropped with it.
// A local run fills it with one INSERT ... SELECT; a server's rows are
// appended as they arrive.
#pragma once

#include "sqltranslator.h"

#include "engine/tablereader.h"

#include <memory>
#include <vector>

namespace engine::sql {

class SqliteDatabase;
class SqliteStatement;

class ResultTable {
public:
    // Creates the table under a name no other result of the database has.
    ResultTable(std::shared_ptr<SqliteDatabase> database, std::vector<ResultColumn> columns);
    ~ResultTable();
    ResultTable(const ResultTable&) = delete;
    ResultTable& operator=(const ResultTable&) = delete;

    const QString& name() const { return name_; }
    const std::vector<ResultColumn>& columns() const { return columns_; }
    SqliteDatabase& database() const { return *database_; }

    // Appends rows of stored values (see sqlvalues.h), one for each column,
    // in one transaction.
    void append(const std::vector<QList<QVariant>>& rows);

    // Up to `count` rows from row `first` (counted from 0), as engine values.
    QList<Record> read(qint64 first, int count) const;

private:
    std::shared_ptr<SqliteDatabase> database_;
    QString name_;
    std::vector<ResultColumn> columns_;
    mutable std::unique_ptr<SqliteStatement> reader_;
    std::unique_ptr<SqliteStatement> writer_;
};

} // namespace engine::sql
