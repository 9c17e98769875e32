// Copies tables into the engine's database; see tablestore.h.
#include "tablestore.h"

#include "batchtable.h"
#include "loadpipeline.h"
#include "sqlnames.h"
#include "sqltranslator.h"
#include "sqlvalues.h"
#include "tablescan.h"

#include "engine/engineerror.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace engine::sql {
namespace {

// Keeps copies of source tables in SQLite and decides for each load whether a kept copy will do. A
// load first drops copies with an outdated stamp, then looks for the exact key, then for a wider
// copy, and only then reads the table. The read passes through a pipeline that SQLite sees as a
// table, inside one transaction, and the copy is registered once that has committed. The hash of
// copies, the byte total and the clock must change together, as eviction relies on all three.
bool sameParameters(const QList<QVariant>& a, const QList<QVariant>& b)
{
    if (a.size() != b.size())
        return false;
    // The type is checked besides the value because QVariant can call an integer and a
    // floating-point number equal.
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
        // The length before each text keeps neighbouring values apart: "ab", "c" and "a", "bc"
        // would otherwise run together into the same key.
        key += QStringLiteral("%1:%2:").arg(value.typeId()).arg(text.size()) + text;
    }
    return key;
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
        // std::includes needs both field lists in ascending order. A copy of fields 1, 3, 5 serves
        // a load of 1, 5 but not one of 1, 2.
        if (!std::includes(copy.fields.begin(), copy.fields.end(), load.fields.begin(), load.fields.end()))
            continue;
        // The smallest copy that fits wins, as it has the least to scan.
        if (!best || copy.bytes < best->bytes)
            best = &copy;
    }
    return best;
}

QString TableStore::ensureLoaded(const SourceTable& table, const TableLoad& load, const ProgressCallback& progress,
                                 TableScan* opened)
{
    // Copies of an earlier state of the table serve no statement again.
    QStringList stale;
    // The keys are gathered first because drop erases from the hash being walked here.
    for (auto it = copies_.cbegin(); it != copies_.cend(); ++it)
        if (it->sourceKey == table.key && it->stamp != table.stamp)
            stale << it.key();
    for (const QString& key : stale)
        drop(key);

    const QString key = copyKey(table, load);
    auto exact = copies_.find(key);
    if (exact != copies_.end()) {
        // Marking the copy with the present clock protects it from eviction for the rest of the
        // statement.
        exact->lastUse = clock_;
        return exact->storedName;
    }
    if (const Copy* found = reusable(table, load)) {
        // The pointer found is const, so the entry is reached again through its key. That key must
        // be built from the copy's own fields and condition, not the load's, or the lookup would
        // insert an empty entry.
        copies_[copyKey(table, TableLoad{load.tableIndex, found->fields, found->condition, found->parameters})]
            .lastUse = clock_;
        return found->storedName;
    }
    // The number is used up even when the load fails, so no later copy takes the same name.
    const QString storedName = QStringLiteral("t%1").arg(nextTable_++);
    const qint64 bytes = this->load(table, load, storedName, progress, opened);
    copies_.insert(
        key, Copy{storedName, table.key, table.stamp, load.fields, load.condition, load.parameters, bytes, clock_});
    memoryUsed_ += bytes;
    ++loads_;
    // This runs after the insert, so the new copy counts towards the bound; its lastUse equals the
    // clock, which keeps it from being the one dropped.
    keepWithinBound();
    return storedName;
}

bool TableStore::holds(const SourceTable& table, const TableLoad& load) const
{
    return copies_.contains(copyKey(table, load)) || reusable(table, load);
}

qint64 TableStore::bytesOf(const QString& storedName) const
{
    for (const Copy& copy : copies_)
        if (copy.storedName == storedName)
            return copy.bytes;
    return 0;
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
            // The strict comparison starts from the clock itself, so only copies last used by an
            // earlier statement qualify.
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
                        const ProgressCallback& progress, TableScan* opened)
{
    QStringList columns;
    for (const int field : load.fields)
        columns << quoteIdentifier(storedColumnName(field)) + QLatin1Char(' ') +
                storageTypeName(table.fields[field].type);
    // A copy of no field still has its rows; they are kept with no value.
    if (columns.isEmpty())
        columns << QStringLiteral("\"none\"");

    std::optional<TableScan> own;
    // A scan begun by the caller is carried on; otherwise one is started here and lives until the
    // function ends.
    TableScan& scan = opened ? *opened : own.emplace(table, load, loadThreads_, progress);
    SqliteTransaction transaction(database_);
    database_.execute(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(storedName), columns.join(QStringLiteral(", "))));
    LoadPipeline& pipeline = scan.pipeline();
    qint64 stored = 0;
    {
        // The statement is declared after its source table and so is destroyed before it. The
        // inner block ends both before the transaction commits.
        const BatchTable source(database_.handle(), QStringLiteral("source_%1").arg(storedName), load.fields, pipeline);
        SqliteStatement insert = database_.prepare(
            QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(quoteIdentifier(storedName), source.qualifiedName()));
        const int code = sqlite3_step(insert.handle());
        // What stopped the scan inside SQLite is raised here, outside it.
        if (source.fault())
            std::rethrow_exception(source.fault());
        if (code != SQLITE_DONE)
            throw EngineError(QStringLiteral("Local SQL: cannot load the table %1: %2")
                                  .arg(table.name, QString::fromUtf8(sqlite3_errmsg(database_.handle()))));
        // With 1000 rows read at 80000 bytes and 250 inserted, the copy counts as 20000 bytes. The
        // test for zero avoids a division by zero on an empty table.
        const qint64 read = pipeline.recordsRead();
        // Only the rows that went in take room, the size of a row's values about.
        stored = read > 0 ? pipeline.bytesRead() * sqlite3_changes(database_.handle()) / read : 0;
    }
    // Finishing comes before the commit, so an error raised here leaves the copy uncommitted and
    // unregistered.
    scan.finish();
    transaction.commit();
    return stored;
}

} // namespace engine::sql
