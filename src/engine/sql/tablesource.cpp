// The table sources: an alias's directory of table files, and tables in memory.
#include "tablesource.h"

#include "engine/aliasregistry.h"
#include "engine/tables/filestamp.h"
#include "engine/tables/tableservices.h"

#include <QFileInfo>

#include <atomic>

namespace engine::sql {
namespace {

// Looks tables up by name, on disk or in memory, and answers with a description whose openReader
// starts the read later. The directory source takes a file's stamp and fields anew at each lookup,
// while the memory source numbers each table it is given. In both, openReader captures copies of
// what it needs, so it does not depend on the source staying alive. A memory reader runs once from
// the first record to the last, over records it shares with the source.
class MemoryReader : public TableReader {
public:
    MemoryReader(QList<FieldInfo> fields, std::shared_ptr<const QList<Record>> records)
        : fields_(std::move(fields)), records_(std::move(records))
    {
    }

    const QList<FieldInfo>& fields() const override { return fields_; }
    qint64 recordCount() const override { return records_->size(); }
    bool next(Record& record) override
    {
        if (position_ >= records_->size())
            return false;
        record = records_->at(position_++);
        return true;
    }

private:
    QList<FieldInfo> fields_;
    std::shared_ptr<const QList<Record>> records_;
    qsizetype position_ = 0;
};

// The name on disk of the table's file, found as the program finds it; empty
// when there is none.
QString tableFileName(const QString& directory, const QString& name)
{
    const QString found = findTableFile(directory, name);
    return found.isEmpty() ? QString() : QFileInfo(found).fileName();
}

} // namespace

DirectoryTableSource::DirectoryTableSource(QString directory) : directory_(std::move(directory)) { }

std::optional<SourceTable> DirectoryTableSource::findTable(const QString& name) const
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return std::nullopt;
    const QString fileName = tableFileName(directory_, name);
    if (fileName.isEmpty())
        return std::nullopt;
    const QFileInfo file(directory_ + QLatin1Char('/') + fileName);
    if (!file.isFile())
        return std::nullopt;
    SourceTable table;
    // Only the last extension goes, so a file orders.v2.dbf gives the name orders.v2.
    table.name = file.completeBaseName();
    table.key = file.absoluteFilePath();
    // The stamp is taken before the fields are read. If the file changes in between, the table
    // carries the older stamp and the next lookup sees a different one.
    table.stamp = FileStamp::of(file.filePath()).text();
    table.fields = readTableFields(file.filePath());
    const QString path = file.filePath();
    table.openReader = [path] { return openTableReader(path); };
    return table;
}

DirectoryTableSource aliasTableSource(const QString& alias)
{
    return DirectoryTableSource(aliasDirectory(alias));
}

MemoryTableSource::MemoryTableSource()
{
    // Each source is a table space of its own in the engine's cache.
    static std::atomic<int> sources{0};
    // The number keeps keys apart when two sources hold a table of the same name, as in
    // memory:1/ORDERS and memory:2/ORDERS.
    identity_ = QStringLiteral("memory:%1/").arg(++sources);
}

void MemoryTableSource::setTable(const QString& name, const QList<FieldInfo>& fields, const QList<Record>& records)
{
    // Versions count over the whole source, so a replaced table never gets a number used before.
    // The records are a new shared list; readers already open keep the old one.
    Table table{name, fields, std::make_shared<const QList<Record>>(records), nextVersion_++};
    for (Table& existing : tables_) {
        if (existing.name.compare(name, Qt::CaseInsensitive) == 0) {
            existing = std::move(table);
            return;
        }
    }
    tables_.push_back(std::move(table));
}

std::optional<SourceTable> MemoryTableSource::findTable(const QString& name) const
{
    // A table in memory has no file, so either extension names it.
    QString bare = name;
    for (const QLatin1String extension : {QLatin1String(".dbf"), QLatin1String(".db")}) {
        if (bare.endsWith(extension, Qt::CaseInsensitive)) {
            // One extension at most is removed: orders.DBF becomes orders, but a.db.dbf becomes
            // a.db.
            bare.chop(extension.size());
            break;
        }
    }
    for (const Table& table : tables_) {
        // The name as given is tried too, so a table that was itself set as orders.db is still
        // found.
        if (table.name.compare(name, Qt::CaseInsensitive) != 0 && table.name.compare(bare, Qt::CaseInsensitive) != 0)
            continue;
        SourceTable found;
        found.name = table.name;
        // Upper case gives one key however the name was cased when the table was set again.
        found.key = identity_ + table.name.toUpper();
        found.stamp = QString::number(table.version);
        found.fields = table.fields;
        found.openReader = [fields = table.fields, records = table.records] {
            return std::unique_ptr<TableReader>(new MemoryReader(fields, records));
        };
        return found;
    }
    return std::nullopt;
}

} // namespace engine::sql
