// Copies tables into the engine's database, once per change of the source.
#include "tablestore.h"

#include "sqltranslator.h"
#include "sqlvalues.h"

#include "engine/engineerror.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace engine::sql {
namespace {

// How often, in records, a load reports its progress.
constexpr qint64 progressInterval = 4096;

} // namespace

QString TableStore::ensureLoaded(const SourceTable& table, const ProgressCallback& progress)
{
    const auto existing = copies_.constFind(table.key);
    if (existing != copies_.constEnd() && existing->stamp == table.stamp)
        return existing->storedName;
    if (existing != copies_.constEnd()) {
        database_.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(existing->storedName)));
        copies_.remove(table.key);
    }
    const QString storedName = QStringLiteral("t%1").arg(nextTable_++);
    load(table, storedName, progress);
    copies_.insert(table.key, Copy{storedName, table.stamp});
    ++loads_;
    return storedName;
}

namespace {

// Rows go in by many a statement: one statement step costs about as much
// as the rows it carries, so batches of rows load several times faster.
constexpr int rowsPerInsert = 64;
constexpr int maximumParameters = 32000; // below SQLite's 32766

QString insertStatement(const QString& storedName, int fieldCount, int rows)
{
    QStringList rowTexts;
    int parameter = 1;
    for (int row = 0; row < rows; ++row) {
        QStringList placeholders;
        for (int i = 0; i < fieldCount; ++i)
            placeholders << QStringLiteral("?%1").arg(parameter++);
        rowTexts << QLatin1Char('(') + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO %1 VALUES %2")
        .arg(quoteIdentifier(storedName), rowTexts.join(QStringLiteral(", ")));
}

} // namespace

void TableStore::load(const SourceTable& table, const QString& storedName, const ProgressCallback& progress)
{
    std::unique_ptr<TableReader> reader = table.openReader();
    const QList<FieldInfo>& fields = table.fields;
    if (reader->fields().size() != fields.size())
        throw EngineError(QStringLiteral("The table %1 changed while it was read").arg(table.name));

    QStringList columns;
    for (qsizetype i = 0; i < fields.size(); ++i)
        columns << quoteIdentifier(storedColumnName(static_cast<int>(i))) + QLatin1Char(' ') +
                storageTypeName(fields[i].type);
    // A table without fields still has its rows; they are kept with no value.
    const bool noFields = columns.isEmpty();
    if (noFields)
        columns << QStringLiteral("\"none\"");
    const int fieldCount = static_cast<int>(columns.size());
    const int batchRows = std::max(1, std::min(rowsPerInsert, maximumParameters / fieldCount));

    SqliteTransaction transaction(database_);
    database_.execute(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(storedName), columns.join(QStringLiteral(", "))));
    SqliteStatement batchInsert = database_.prepare(insertStatement(storedName, fieldCount, batchRows));
    SqliteStatement singleInsert = database_.prepare(insertStatement(storedName, fieldCount, 1));
    QueryProgress report{QueryProgress::Stage::Loading, table.name, 0, reader->recordCount()};
    if (progress && !progress(report))
        throw CancelledError();

    auto bindRecord = [&](SqliteStatement& statement, int row, const Record& record) {
        const int first = row * fieldCount + 1;
        if (noFields) {
            statement.bind(first, QVariant());
            return;
        }
        for (int i = 0; i < fieldCount; ++i)
            statement.bind(first + i, i < record.size() ? toStorage(record[i], fields[i].type) : QVariant());
    };
    Record record;
    int pending = 0;
    std::vector<Record> tail; // the rows of an unfinished batch, for the single-row statement
    while (reader->next(record)) {
        bindRecord(batchInsert, pending, record);
        tail.push_back(record);
        if (++pending == batchRows) {
            batchInsert.step();
            batchInsert.reset();
            pending = 0;
            tail.clear();
        }
        if (++report.done % progressInterval == 0 && progress && !progress(report))
            throw CancelledError();
    }
    batchInsert.reset();
    for (const Record& left : tail) {
        bindRecord(singleInsert, 0, left);
        singleInsert.step();
        singleInsert.reset();
    }
    if (progress && !progress(report))
        throw CancelledError();
    transaction.commit();
}

} // namespace engine::sql
