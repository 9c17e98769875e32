#include "tablestore.h"

#include "sqltranslator.h"
#include "sqlvalues.h"

#include "engine/engineerror.h"

#include <QStringList>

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

void TableStore::load(const SourceTable& table, const QString& storedName, const ProgressCallback& progress)
{
    std::unique_ptr<TableReader> reader = table.openReader();
    const QList<FieldInfo>& fields = table.fields;
    if (reader->fields().size() != fields.size())
        throw EngineError(QStringLiteral("The table %1 changed while it was read").arg(table.name));

    QStringList columns;
    QStringList placeholders;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        columns << quoteIdentifier(storedColumnName(static_cast<int>(i))) + QLatin1Char(' ') + storageTypeName(fields[i].type);
        placeholders << QStringLiteral("?%1").arg(i + 1);
    }
    if (columns.isEmpty())
        columns << QStringLiteral("\"none\"");

    SqliteTransaction transaction(database_);
    database_.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(storedName), columns.join(QStringLiteral(", "))));
    SqliteStatement insert = database_.prepare(
        fields.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(storedName))
                         : QStringLiteral("INSERT INTO %1 VALUES (%2)")
                               .arg(quoteIdentifier(storedName), placeholders.join(QStringLiteral(", "))));
    QueryProgress report{QueryProgress::Stage::Loading, table.name, 0, reader->recordCount()};
    if (progress && !progress(report))
        throw CancelledError();
    Record record;
    while (reader->next(record)) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            insert.bind(static_cast<int>(i + 1), i < record.size() ? toStorage(record[i], fields[i].type) : QVariant());
        insert.step();
        insert.reset();
        if (++report.done % progressInterval == 0 && progress && !progress(report))
            throw CancelledError();
    }
    if (progress && !progress(report))
        throw CancelledError();
    transaction.commit();
}

} // namespace engine::sql
