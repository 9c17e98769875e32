// Paradox and dBASE behind one face: loading a whole table with the layout
// needed to rewrite it as it was, and staging a rewrite or a new table as
// files of a FileSetCommit, companions (.MB, .PX, .DBT) included.

#include "tableformats.h"

#include "filesetcommit.h"

#include "engine/dbase/dbasereader.h"
#include "engine/dbase/dbasewriter.h"
#include "engine/engineerror.h"
#include "engine/paradox/paradoxtable.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace engine::tableformats {
namespace {

// A companion file named like the main file: CUSTOMER.DB → CUSTOMER.MB,
// customer.db → customer.mb.
QString companionName(const QString& mainPath, const QString& upperExtension)
{
    const QFileInfo info(mainPath);
    const QString suffix = info.suffix();
    const bool upper = suffix == suffix.toUpper();
    return info.completeBaseName() + QLatin1Char('.') + (upper ? upperExtension : upperExtension.toLower());
}

// ---- Paradox ----

// The companion file that holds the table's files of one kind, as on disk
// when there is one, else the name a new one gets.
QString companionOnDisk(const QString& mainPath, const QString& upperExtension, bool* exists = nullptr)
{
    const QFileInfo info(mainPath);
    const QString found =
        findFileIgnoringCase(info.absolutePath(), info.completeBaseName() + QLatin1Char('.') + upperExtension);
    if (exists)
        *exists = !found.isEmpty();
    return found.isEmpty() ? companionName(mainPath, upperExtension) : QFileInfo(found).fileName();
}

// Stages one companion file; takes it back when the writer did not need it,
// and then drops the old one, which belongs to the old records only.
struct Companion {
    QString target;
    bool existed = false;
    QString stage;
};

Companion stageCompanion(const QString& mainPath, const QString& upperExtension, FileSetCommit& commit)
{
    Companion companion;
    companion.target = companionOnDisk(mainPath, upperExtension, &companion.existed);
    companion.stage = commit.stagePath(companion.target);
    return companion;
}

void settleCompanion(const Companion& companion, FileSetCommit& commit)
{
    if (QFileInfo::exists(companion.stage))
        return;
    commit.unstage(companion.target);
    if (companion.existed)
        commit.removeOnCommit(companion.target);
}

// Secondary indexes (CUSTOMER.X02, CUSTOMER.Y02, CUSTOMER.XG0 ...) describe
// the old records; once they are rewritten the indexes would point wrong.
void dropSecondaryIndexes(const QString& mainPath, FileSetCommit& commit)
{
    const QFileInfo info(mainPath);
    static const QRegularExpression indexExtension(QStringLiteral("^[XY](G?[0-9A-F]{1,2})$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : QDir(info.absolutePath()).entryList(QDir::Files)) {
        const QFileInfo file(name);
        if (file.completeBaseName().compare(info.completeBaseName(), Qt::CaseInsensitive) == 0 &&
            indexExtension.match(file.suffix()).hasMatch())
            commit.removeOnCommit(name);
    }
}

void stageParadoxFiles(const QString& path, const paradox::ParadoxLayout& layout, const QList<Record>& records,
                       FileSetCommit& commit)
{
    paradox::ParadoxOutputPaths out;
    out.db = commit.stagePath(QFileInfo(path).fileName());
    const Companion blobs = stageCompanion(path, QStringLiteral("MB"), commit);
    const Companion index = stageCompanion(path, QStringLiteral("PX"), commit);
    out.mb = blobs.stage;
    out.px = index.stage;
    paradox::writeParadoxTable(out, layout, records);
    settleCompanion(blobs, commit);
    settleCompanion(index, commit);
    dropSecondaryIndexes(path, commit);
}

// Every record of the reader, in the table's order.
void readAllRecords(TableReader& reader, LoadedTable& table)
{
    table.records.reserve(static_cast<qsizetype>(reader.recordCount()));
    Record record;
    while (reader.next(record))
        table.records.append(record);
}

LoadedTable loadParadox(const QString& path)
{
    auto layout = std::make_shared<paradox::ParadoxLayout>(paradox::readParadoxLayout(path));
    LoadedTable table;
    table.format = TableFormat::Paradox;
    std::unique_ptr<TableReader> reader = paradox::openParadoxReader(path);
    table.fields = reader->fields();
    table.keyFieldCount = layout->keyFieldCount;
    readAllRecords(*reader, table);
    table.layout = layout;
    return table;
}

void stageParadox(const QString& path, const LoadedTable& table, const QList<Record>& records, FileSetCommit& commit)
{
    const auto& layout = *static_cast<const paradox::ParadoxLayout*>(table.layout.get());
    // Rewriting it would take its protection away.
    if (layout.encrypted)
        throw EngineError(
            QStringLiteral("Table %1 is password-protected; the engine does not change protected tables").arg(path));
    stageParadoxFiles(path, layout, records, commit);
}

// ---- dBASE ----

struct DbaseLayout {
    dbase::DbaseHeader header;
    QString memoFileName; // as on disk, or the name a new one gets
};

LoadedTable loadDbase(const QString& path)
{
    auto layout = std::make_shared<DbaseLayout>();
    layout->header = dbase::readDbaseHeader(path);
    const QString memo = dbase::findMemoFile(path);
    layout->memoFileName = memo.isEmpty() ? companionName(path, QStringLiteral("DBT")) : QFileInfo(memo).fileName();
    LoadedTable table;
    table.format = TableFormat::Dbase;
    std::unique_ptr<TableReader> reader = dbase::openDbaseReader(path);
    table.fields = reader->fields();
    readAllRecords(*reader, table);
    table.layout = layout;
    return table;
}

void stageDbase(const QString& path, const LoadedTable& table, const QList<Record>& records, FileSetCommit& commit)
{
    const auto& layout = *static_cast<const DbaseLayout*>(table.layout.get());
    dbase::DbaseWriteOptions options;
    switch (layout.header.versionByte) {
    case 0x03:
    case 0x83:
        options.format = dbase::DbaseFormat::DBase3;
        break;
    case 0x8B:
        options.format = dbase::DbaseFormat::DBase4;
        break;
    default:
        // Rewriting it in another version would change the file under its other users.
        throw EngineError(QStringLiteral("Table %1 is a %2 table; the engine changes only dBASE III and IV tables")
                              .arg(path, layout.header.versionName));
    }
    if (layout.header.codePage > 0)
        options.codePage = layout.header.codePage;
    const QString mainName = QFileInfo(path).fileName();
    const QString mainStage = commit.stagePath(mainName);
    if (layout.header.needsMemoFile)
        options.memoPath = commit.stagePath(layout.memoFileName);
    dbase::writeDbaseTable(mainStage, table.fields, records, options);
    if (layout.header.needsMemoFile && !QFileInfo::exists(options.memoPath)) {
        commit.unstage(layout.memoFileName);
        if (!dbase::findMemoFile(path).isEmpty())
            commit.removeOnCommit(layout.memoFileName);
    }
}

void stageNew(const QString& path, const QList<FieldInfo>& fields, int keyFieldCount, FileSetCommit& commit)
{
    if (tableFormatOf(path) == TableFormat::Paradox) {
        paradox::ParadoxLayout layout;
        layout.fields = fields;
        layout.keyFieldCount = keyFieldCount;
        stageParadoxFiles(path, layout, {}, commit);
        return;
    }
    if (keyFieldCount != 0)
        throw EngineError(QStringLiteral("Table %1: the engine makes dBASE tables without a key").arg(path));
    dbase::DbaseWriteOptions options;
    const QString memoName = companionName(path, QStringLiteral("DBT"));
    options.memoPath = commit.stagePath(memoName);
    dbase::writeDbaseTable(commit.stagePath(QFileInfo(path).fileName()), fields, {}, options);
    if (!QFileInfo::exists(options.memoPath))
        commit.unstage(memoName);
}

} // namespace

QList<FieldInfo> readFields(TableFormat format, const QString& path)
{
    if (format == TableFormat::Dbase)
        return dbase::readDbaseFields(path);
    return paradox::readParadoxHeader(path).layout.fields;
}

std::unique_ptr<TableReader> openReader(TableFormat format, const QString& path)
{
    if (format == TableFormat::Dbase)
        return dbase::openDbaseReader(path);
    return paradox::openParadoxReader(path);
}

LoadedTable loadTable(const QString& path)
{
    if (tableFormatOf(path) == TableFormat::Dbase)
        return loadDbase(path);
    return loadParadox(path);
}

TableHeader readHeader(const QString& path)
{
    if (tableFormatOf(path) == TableFormat::Dbase)
        return {dbase::readDbaseFields(path), 0};
    const paradox::ParadoxHeader header = paradox::readParadoxHeader(path);
    return {header.layout.fields, header.layout.keyFieldCount};
}

void stageTable(const QString& path, const LoadedTable& table, const QList<Record>& records, FileSetCommit& commit)
{
    try {
        if (table.format == TableFormat::Dbase)
            return stageDbase(path, table, records, commit);
        stageParadox(path, table, records, commit);
    } catch (const EngineError& error) {
        throw EngineError(commit.withTargetNames(error.message()));
    }
}

void stageNewTable(const QString& path, const QList<FieldInfo>& fields, int keyFieldCount, FileSetCommit& commit)
{
    try {
        stageNew(path, fields, keyFieldCount, commit);
    } catch (const EngineError& error) {
        throw EngineError(commit.withTargetNames(error.message()));
    }
}

} // namespace engine::tableformats
