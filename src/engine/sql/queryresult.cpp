// A result kept as a table of the engine's database, read by row number.
#include "queryresult.h"

#include "sqlitedatabase.h"
#include "sqlvalues.h"

#include <QStringList>

#include <sqlite3.h>

namespace engine::sql {

QueryResult::QueryResult(std::shared_ptr<SqliteDatabase> database, QString tableName, std::vector<ResultColumn> columns,
                         qint64 rowCount)
    : database_(std::move(database)),
      tableName_(std::move(tableName)),
      columns_(std::move(columns)),
      rowCount_(rowCount)
{
}

QueryResult::~QueryResult()
{
    reader_.reset();
    // A result that cannot be dropped only costs space in a private database.
    try {
        database_->execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(tableName_)));
    } catch (...) {
    }
}

QList<Record> QueryResult::readRows(qint64 first, int count) const
{
    QList<Record> rows;
    if (count <= 0 || first < 0 || first >= rowCount_)
        return rows;
    if (!reader_) {
        // Rows were inserted in order into a fresh table: row n has rowid n + 1.
        reader_ = std::make_unique<SqliteStatement>(
            database_->prepare(QStringLiteral("SELECT * FROM %1 WHERE rowid > ?1 ORDER BY rowid LIMIT ?2")
                                   .arg(quoteIdentifier(tableName_))));
    }
    reader_->reset();
    reader_->bind(1, QVariant(first));
    reader_->bind(2, QVariant(qint64(count)));
    while (reader_->step()) {
        Record record;
        record.reserve(static_cast<qsizetype>(columns_.size()));
        for (size_t i = 0; i < columns_.size(); ++i)
            record.append(fromStorage(reader_->handle(), static_cast<int>(i), columns_[i].type));
        rows.append(std::move(record));
    }
    reader_->reset();
    return rows;
}

} // namespace engine::sql
