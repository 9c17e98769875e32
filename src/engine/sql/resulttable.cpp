// ResultTable: a result's rows kept in the engine's database, read by row number.
#include "resulttable.h"

#include "sqlitedatabase.h"
#include "sqlnames.h"
#include "sqlvalues.h"

#include <QStringList>

#include <atomic>

namespace engine::sql {

ResultTable::ResultTable(std::shared_ptr<SqliteDatabase> database, std::vector<ResultColumn> columns)
    : database_(std::move(database)), columns_(std::move(columns))
{
    // Results of several runs (and of several LocalSql objects sharing no
    // database) live side by side; a counter keeps their names apart.
    static std::atomic<qint64> nextResult{0};
    name_ = QStringLiteral("result%1").arg(nextResult++);
    QStringList names;
    for (size_t i = 0; i < columns_.size(); ++i)
        names << quoteIdentifier(QStringLiteral("c%1").arg(i));
    database_->execute(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(name_), names.join(QStringLiteral(", "))));
}

ResultTable::~ResultTable()
{
    reader_.reset();
    writer_.reset();
    // A result that cannot be dropped only costs space in a private database.
    try {
        database_->execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(name_)));
    } catch (...) {
    }
}

void ResultTable::append(const std::vector<QList<QVariant>>& rows)
{
    if (rows.empty())
        return;
    if (!writer_) {
        QStringList places;
        for (size_t i = 0; i < columns_.size(); ++i)
            places << QStringLiteral("?%1").arg(i + 1);
        writer_ = std::make_unique<SqliteStatement>(database_->prepare(
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoteIdentifier(name_), places.join(QLatin1Char(',')))));
    }
    SqliteTransaction transaction(*database_);
    for (const QList<QVariant>& row : rows) {
        writer_->reset();
        for (qsizetype i = 0; i < row.size(); ++i)
            writer_->bind(static_cast<int>(i + 1), row[i]);
        writer_->step();
    }
    writer_->reset();
    transaction.commit();
}

QList<Record> ResultTable::read(qint64 first, int count) const
{
    QList<Record> rows;
    if (count <= 0 || first < 0)
        return rows;
    if (!reader_) {
        // Rows were inserted in order into a fresh table: row n has rowid n + 1.
        reader_ = std::make_unique<SqliteStatement>(database_->prepare(
            QStringLiteral("SELECT * FROM %1 WHERE rowid > ?1 ORDER BY rowid LIMIT ?2").arg(quoteIdentifier(name_))));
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
