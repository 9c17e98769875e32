// Copies tables into the engine's database; see tablestore.h.
#include "tablestore.h"

#include "sqltranslator.h"
#include "sqlvalues.h"
#include "valuebinder.h"

#include "engine/engineerror.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace engine::sql {
namespace {

// How often, in records, a load reports its progress.
constexpr qint64 progressInterval = 4096;

// Rows go in by many a statement: one statement step costs about as much
// as the rows it carries, so batches of rows load several times faster.
constexpr int rowsPerInsert = 64;
constexpr int maximumParameters = 32000; // below SQLite's 32766

bool sameParameters(const QList<QVariant>& a, const QList<QVariant>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].typeId() != b[i].typeId() || a[i] != b[i])
            return false;
    return true;
}

QString copyKey(const SourceTable& table, const TableLoad& load)
{
    QString key = table.key + QLatin1Char('\n') + table.stamp + QLatin1Char('\n');
    for (const int field : load.fields)
        key += QString::number(field) + QLatin1Char(',');
    key += QLatin1Char('\n') + load.condition + QLatin1Char('\n');
    for (const QVariant& value : load.parameters) {
        const QString text = value.toString();
        key += QStringLiteral("%1:%2:").arg(value.typeId()).arg(text.size()) + text;
    }
    return key;
}

// INSERT of `rows` rows whose values are the parameters after the
// condition's; with a condition, only the rows that pass it go in.
QString insertStatement(const QString& storedName, const TableLoad& load, int valueCount, int rows)
{
    QStringList rowTexts;
    int parameter = static_cast<int>(load.parameters.size()) + 1;
    for (int row = 0; row < rows; ++row) {
        QStringList placeholders;
        for (int i = 0; i < valueCount; ++i)
            placeholders << QStringLiteral("?%1").arg(parameter++);
        rowTexts << QLatin1Char('(') + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    const QString values = QStringLiteral("VALUES ") + rowTexts.join(QStringLiteral(", "));
    if (load.condition.isEmpty())
        return QStringLiteral("INSERT INTO %1 %2").arg(quoteIdentifier(storedName), values);
    // The condition reads the row under the names the statement gives it.
    QStringList columns;
    for (size_t i = 0; i < load.fields.size(); ++i)
        columns << QStringLiteral("column%1 AS %2").arg(i + 1).arg(quoteIdentifier(storedColumnName(load.fields[i])));
    return QStringLiteral("INSERT INTO %1 SELECT * FROM (SELECT %2 FROM (%3)) AS %4 WHERE %5")
        .arg(quoteIdentifier(storedName), columns.join(QStringLiteral(", ")), values, loadAlias(load.tableIndex),
             load.condition);
}

} // namespace

const TableStore::Copy* TableStore::reusable(const SourceTable& table, const TableLoad& load) const
{
    const Copy* best = nullptr;
    for (const Copy& copy : copies_) {
        if (copy.sourceKey != table.key || copy.stamp != table.stamp)
            continue;
        // A copy of every row serves any condition, as the statement keeps its conditions.
        if (!copy.condition.isEmpty() &&
            (copy.condition != load.condition || !sameParameters(copy.parameters, load.parameters)))
            continue;
        if (!std::includes(copy.fields.begin(), copy.fields.end(), load.fields.begin(), load.fields.end()))
            continue;
        if (!best || copy.bytes < best->bytes)
            best = &copy;
    }
    return best;
}

QString TableStore::ensureLoaded(const SourceTable& table, const TableLoad& load, const ProgressCallback& progress)
{
    // Copies of an earlier state of the table serve no statement again.
    QStringList stale;
    for (auto it = copies_.cbegin(); it != copies_.cend(); ++it)
        if (it->sourceKey == table.key && it->stamp != table.stamp)
            stale << it.key();
    for (const QString& key : stale)
        drop(key);

    const QString key = copyKey(table, load);
    auto exact = copies_.find(key);
    if (exact != copies_.end()) {
        exact->lastUse = clock_;
        return exact->storedName;
    }
    if (const Copy* found = reusable(table, load)) {
        copies_[copyKey(table, TableLoad{load.tableIndex, found->fields, found->condition, found->parameters})]
            .lastUse = clock_;
        return found->storedName;
    }
    const QString storedName = QStringLiteral("t%1").arg(nextTable_++);
    const qint64 bytes = this->load(table, load, storedName, progress);
    copies_.insert(
        key, Copy{storedName, table.key, table.stamp, load.fields, load.condition, load.parameters, bytes, clock_});
    memoryUsed_ += bytes;
    ++loads_;
    keepWithinBound();
    return storedName;
}

void TableStore::drop(const QString& key)
{
    const auto it = copies_.find(key);
    if (it == copies_.end())
        return;
    database_.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(it->storedName)));
    memoryUsed_ -= it->bytes;
    copies_.erase(it);
}

void TableStore::keepWithinBound()
{
    while (memoryUsed_ > memoryBound_) {
        QString oldest;
        quint64 oldestUse = clock_;
        for (auto it = copies_.cbegin(); it != copies_.cend(); ++it) {
            if (it->lastUse < oldestUse) {
                oldestUse = it->lastUse;
                oldest = it.key();
            }
        }
        // The copies of the running statement stay, whatever they take.
        if (oldest.isEmpty())
            return;
        drop(oldest);
    }
}

qint64 TableStore::load(const SourceTable& table, const TableLoad& load, const QString& storedName,
                        const ProgressCallback& progress)
{
    std::unique_ptr<TableReader> reader = table.openReader();
    const QList<FieldInfo>& fields = table.fields;
    if (reader->fields().size() != fields.size())
        throw EngineError(QStringLiteral("The table %1 changed while it was read").arg(table.name));

    QStringList columns;
    std::vector<FieldType> types;
    for (const int field : load.fields) {
        columns << quoteIdentifier(storedColumnName(field)) + QLatin1Char(' ') + storageTypeName(fields[field].type);
        types.push_back(fields[field].type);
    }
    // A copy of no field still has its rows; they are kept with no value.
    if (columns.isEmpty())
        columns << QStringLiteral("\"none\"");
    const int valueCount = static_cast<int>(columns.size());
    const int conditionCount = static_cast<int>(load.parameters.size());
    const int batchRows = std::max(1, std::min(rowsPerInsert, (maximumParameters - conditionCount) / valueCount));

    SqliteTransaction transaction(database_);
    database_.execute(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(storedName), columns.join(QStringLiteral(", "))));
    SqliteStatement batchInsert = database_.prepare(insertStatement(storedName, load, valueCount, batchRows));
    // The condition's values stay bound; only the rows' change.
    for (int i = 0; i < conditionCount; ++i)
        batchInsert.bind(i + 1, load.parameters[i]);
    QueryProgress report{QueryProgress::Stage::Loading, table.name, 0, reader->recordCount()};
    if (progress && !progress(report))
        throw CancelledError();

    sqlite3* handle = database_.handle();
    const auto insert = [&](SqliteStatement& statement, HeldRows& rows, qint64 boundBytes) {
        const int count = rows.rowCount();
        rows.bindAll(statement.handle(), conditionCount + 1);
        statement.step();
        sqlite3_reset(statement.handle());
        rows.clear();
        // Only the rows that went in take room, the size of a row's values about.
        return boundBytes * sqlite3_changes(handle) / count;
    };
    // The values go from the reader's typed record into the batch, which
    // holds them until it is full: the reader's views last one record.
    HeldRows batch(types);
    FieldValues values;
    qint64 stored = 0;
    qint64 batchBytes = 0;
    while (reader->nextValues(values)) {
        batchBytes += batch.hold(values, load.fields) + 16;
        if (batch.rowCount() == batchRows) {
            stored += insert(batchInsert, batch, batchBytes);
            batchBytes = 0;
        }
        if (++report.done % progressInterval == 0 && progress && !progress(report))
            throw CancelledError();
    }
    if (batch.rowCount() > 0) {
        // The last rows by a statement of as many.
        SqliteStatement lastInsert = database_.prepare(insertStatement(storedName, load, valueCount, batch.rowCount()));
        for (int i = 0; i < conditionCount; ++i)
            lastInsert.bind(i + 1, load.parameters[i]);
        stored += insert(lastInsert, batch, batchBytes);
    }
    if (progress && !progress(report))
        throw CancelledError();
    transaction.commit();
    return stored;
}

} // namespace engine::sql
