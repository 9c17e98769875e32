// Paradox and dBASE behind one face: loading a whole table with the layout
// needed to rewrite it as it was, and staging a rewrite or a new table as
// files of a FileSetCommit, companions (.MB, .PX, .DBT) included.

#include "tableformats.h"

#include "fieldvalues.h"
#include "filesetcommit.h"

#include "engine/aliasregistry.h"
#include "engine/codepages.h"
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
    // completeBaseName keeps everything up to the last dot, so A.B.DB gives A.B.MB. The case is
    // judged by the suffix alone: a mixed one such as Customer.Db is not equal to its upper-case
    // form and gives Customer.mb, while a path without a suffix counts as upper case.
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
    // The name found keeps its spelling on disk, so a rewrite replaces that file instead of
    // putting a second one beside it that differs in case.
    return found.isEmpty() ? companionName(mainPath, upperExtension) : QFileInfo(found).fileName();
}

// Stages one companion file; takes it back when the writer did not need it,
// and then drops the old one, which belongs to the old records only.
struct Companion {
    // A bare file name without its folder, which is the form the commit is given for staging,
    // unstaging and removing.
    QString target;
    bool existed = false;
    QString stage;
};

// Has to run before the writer: the writer needs the stage path, and whether an old companion
// exists is noted here for settleCompanion to use later.
Companion stageCompanion(const QString& mainPath, const QString& upperExtension, FileSetCommit& commit)
{
    Companion companion;
    companion.target = companionOnDisk(mainPath, upperExtension, &companion.existed);
    companion.stage = commit.stagePath(companion.target);
    return companion;
}

// Call it once the writer has finished, because the presence of the stage file is the sign that
// the companion was needed. If it is there, the commit puts it in place and nothing more is to be
// done.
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
    // The extension must start with X or Y, then have an optional G and one or two hex digits.
    // X02, Y0A and XG0 match; PX and MB do not, so the companions settled separately are left
    // alone.
    static const QRegularExpression indexExtension(QStringLiteral("^[XY](G?[0-9A-F]{1,2})$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    for (const QString& name : QDir(info.absolutePath()).entryList(QDir::Files)) {
        const QFileInfo file(name);
        if (file.completeBaseName().compare(info.completeBaseName(), Qt::CaseInsensitive) == 0 &&
            indexExtension.match(file.suffix()).hasMatch())
            commit.removeOnCommit(name);
    }
}

// Answers the layout of the files written.
paradox::ParadoxLayout stageParadoxFiles(const QString& path, const paradox::ParadoxLayout& layout,
                                         const QList<Record>& records, FileSetCommit& commit)
{
    paradox::ParadoxOutputPaths out;
    out.db = commit.stagePath(QFileInfo(path).fileName());
    const Companion blobs = stageCompanion(path, QStringLiteral("MB"), commit);
    const Companion index = stageCompanion(path, QStringLiteral("PX"), commit);
    out.mb = blobs.stage;
    out.px = index.stage;
    paradox::ParadoxWriter writer(out, layout);
    for (const Record& record : records)
        writer.append(record);
    // Finish comes before the companions are settled, since they are judged by the files the
    // writer leaves behind.
    writer.finish();
    settleCompanion(blobs, commit);
    settleCompanion(index, commit);
    dropSecondaryIndexes(path, commit);
    // Only the autoincrement counter is taken from the writer. A caller that rewrites the table
    // again must use this copy, or the counter would start from its older value.
    paradox::ParadoxLayout written = layout;
    written.nextAutoIncrement = writer.nextAutoIncrement();
    return written;
}

class ParadoxOrder : public ValueOrder {
public:
    explicit ParadoxOrder(const paradox::ParadoxLayout& layout) : order_(layout) { }
    int compare(int field, const QVariant& a, const QVariant& b) const override { return order_.compare(field, a, b); }

private:
    paradox::ParadoxValueOrder order_;
};

// Every record of the reader, in the table's order.
void readAllRecords(TableReader& reader, LoadedTable& table)
{
    table.records.reserve(static_cast<qsizetype>(reader.recordCount()));
    Record record;
    // One Record is reused for the whole loop; append stores a copy, so the next read does not
    // disturb the rows already in the list.
    while (reader.next(record))
        table.records.append(record);
}

LoadedTable loadParadox(const QString& path)
{
    paradox::ParadoxLayout layout = paradox::readParadoxLayout(path);
    LoadedTable table;
    std::unique_ptr<TableReader> reader = paradox::openParadoxReader(path);
    table.fields = reader->fields();
    table.keyFieldCount = layout.keyFieldCount;
    readAllRecords(*reader, table);
    // The order is built from the layout before the next line moves it away; swapping the two
    // would hand it an emptied layout.
    table.order = std::make_shared<ParadoxOrder>(layout);
    table.layout = std::move(layout);
    return table;
}

FileLayout stageParadox(const QString& path, const paradox::ParadoxLayout& layout, const QList<Record>& records,
                        FileSetCommit& commit)
{
    // Rewriting it would take its protection away.
    if (layout.encrypted)
        throw EngineError(
            QStringLiteral("Table %1 is password-protected; the engine does not change protected tables").arg(path));
    return stageParadoxFiles(path, layout, records, commit);
}

// ---- dBASE ----

// dBASE keeps no key of its own; its index files order text by the bytes of
// the table's code page, and other values by value.
class DbaseOrder : public ValueOrder {
public:
    DbaseOrder(const QList<FieldInfo>& fields, int codePage) : fields_(fields)
    {
        try {
            // If the constructor throws, the optional stays empty, and compare then takes its
            // fallback for text as well.
            text_.emplace(codePage);
        } catch (const EngineError&) {
            // A code page the platform lacks: text keeps the order of its characters.
        }
    }

    int compare(int field, const QVariant& a, const QVariant& b) const override
    {
        const FieldType type = fields_.value(field).type;
        const bool blank = !a.isValid() || a.isNull() || !b.isValid() || b.isNull();
        // Bytes are compared only for text and memo fields with two non-blank values and a usable
        // code page. Everything else, blanks included, goes to the general comparison by type.
        if (blank || !text_ || (type != FieldType::String && type != FieldType::Memo))
            return fieldvalues::compare(type, a, b);
        const std::optional<QByteArray> x = text_->encode(a.toString());
        const std::optional<QByteArray> y = text_->encode(b.toString());
        // When either text cannot be encoded, both are compared as characters; comparing bytes
        // with characters would mean nothing.
        if (!x || !y)
            return fieldvalues::compare(type, a, b);
        const int order = x->compare(*y);
        // QByteArray::compare promises just a sign, while ValueOrder promises -1, 0 or 1. In an
        // ASCII-based code page "Z" (0x5A) against "a" (0x61) gives -1.
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }

private:
    QList<FieldInfo> fields_;
    std::optional<codepages::CodePage> text_;
};

// The code page an alias names for the tables of its folder, or 0.
int aliasCodePage(const QString& path)
{
    return codePageOfAliasFolder(QFileInfo(path).absolutePath());
}

LoadedTable loadDbase(const QString& path)
{
    // The alias's code page is handed to both the header and the record reader, so that both work
    // from the same choice. The order below uses the code page the header reports in the end.
    const int codePage = aliasCodePage(path);
    DbaseLayout layout;
    layout.header = dbase::readDbaseHeader(path, codePage);
    const QString memo = dbase::findMemoFile(path);
    layout.memoFileName = memo.isEmpty() ? companionName(path, QStringLiteral("DBT")) : QFileInfo(memo).fileName();
    LoadedTable table;
    std::unique_ptr<TableReader> reader = dbase::openDbaseReader(path, codePage);
    table.fields = reader->fields();
    readAllRecords(*reader, table);
    // Needs table.fields filled and the layout not yet moved, so it stands between those two
    // steps.
    table.order = std::make_shared<DbaseOrder>(table.fields, layout.header.codePage);
    table.layout = std::move(layout);
    return table;
}

FileLayout stageDbase(const QString& path, const DbaseLayout& layout, const QList<FieldInfo>& fields,
                      const QList<Record>& records, FileSetCommit& commit)
{
    dbase::DbaseWriteOptions options;
    // The version byte read at load picks the format written: 0x03 and 0x83 give dBASE III, 0x8B
    // gives dBASE IV. Any other byte throws here, before a file is staged.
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
    // A code page of 0 or less in the header leaves the writer's default in place.
    if (layout.header.codePage > 0)
        options.codePage = layout.header.codePage;
    const QString mainName = QFileInfo(path).fileName();
    const QString mainStage = commit.stagePath(mainName);
    if (layout.header.needsMemoFile)
        options.memoPath = commit.stagePath(layout.memoFileName);
    dbase::writeDbaseTable(mainStage, fields, records, options);
    // The same rule as settleCompanion: no memo file at the stage path means the writer needed
    // none, so the stage is taken back and an old memo file, if one is on disk, goes with the
    // commit.
    if (layout.header.needsMemoFile && !QFileInfo::exists(options.memoPath)) {
        commit.unstage(layout.memoFileName);
        if (!dbase::findMemoFile(path).isEmpty())
            commit.removeOnCommit(layout.memoFileName);
    }
    // Returned unchanged, because unlike the Paradox layout it has no counter that a rewrite moves
    // on.
    return layout;
}

void stageNew(const QString& path, const QList<FieldInfo>& fields, int keyFieldCount, FileSetCommit& commit,
              int codePage)
{
    if (tableFormatOf(path) == TableFormat::Paradox) {
        paradox::ParadoxLayout layout;
        layout.fields = fields;
        layout.keyFieldCount = keyFieldCount;
        // Zero must not be copied into the layout, since it stands for keeping the default that
        // ParadoxLayout starts with.
        if (codePage != 0)
            layout.codePage = codePage;
        // An empty record list goes through the same path as a rewrite, so secondary indexes left
        // in the folder under this table's name are dropped at the commit too.
        stageParadoxFiles(path, layout, {}, commit);
        return;
    }
    // Refused before anything is staged. The codePage argument has no effect from here on; it
    // applies to Paradox tables.
    if (keyFieldCount != 0)
        throw EngineError(QStringLiteral("Table %1: the engine makes dBASE tables without a key").arg(path));
    dbase::DbaseWriteOptions options;
    const QString memoName = companionName(path, QStringLiteral("DBT"));
    options.memoPath = commit.stagePath(memoName);
    dbase::writeDbaseTable(commit.stagePath(QFileInfo(path).fileName()), fields, {}, options);
    // The memo path is staged whatever the fields are, and given back if the writer made no file
    // there.
    if (!QFileInfo::exists(options.memoPath))
        commit.unstage(memoName);
}

} // namespace

QList<FieldInfo> readFields(TableFormat format, const QString& path)
{
    // The format comes from the caller and is not checked against the path's extension.
    if (format == TableFormat::Dbase)
        return dbase::readDbaseFields(path, aliasCodePage(path));
    return paradox::readParadoxHeader(path).layout.fields;
}

std::unique_ptr<TableReader> openReader(TableFormat format, const QString& path)
{
    if (format == TableFormat::Dbase)
        return dbase::openDbaseReader(path, aliasCodePage(path));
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
    // The key count is 0 because a dBASE table has no primary key, which matches what loadTable
    // gives.
    if (tableFormatOf(path) == TableFormat::Dbase)
        return {dbase::readDbaseFields(path, aliasCodePage(path)), 0};
    const paradox::ParadoxHeader header = paradox::readParadoxHeader(path);
    return {header.layout.fields, header.layout.keyFieldCount};
}

FileLayout stageTable(const QString& path, const LoadedTable& table, const QList<Record>& records,
                      FileSetCommit& commit)
{
    try {
        // The layout loaded with the table decides the format, not the path. The variant has two
        // alternatives, so the std::get below cannot fail once this test has.
        if (const auto* dbaseLayout = std::get_if<DbaseLayout>(&table.layout))
            return stageDbase(path, *dbaseLayout, table.fields, records, commit);
        return stageParadox(path, std::get<paradox::ParadoxLayout>(table.layout), records, commit);
    } catch (const EngineError& error) {
        // The writers work on stage paths and may name them in their errors; the message is passed
        // through the commit so that it speaks of the table's own files.
        throw EngineError(commit.withTargetNames(error.message()));
    }
}

qint64 nextAutoIncrement(const LoadedTable& table, const QList<Record>& records, int field)
{
    // Starts at 1, the answer for a dBASE table without records. With a Paradox counter of 8 and
    // records holding 3 and 5 the answer is 8, so numbers of deleted records are not given again;
    // with a record holding 11 it is 12.
    qint64 next = 1;
    if (const auto* paradoxLayout = std::get_if<paradox::ParadoxLayout>(&table.layout))
        next = std::max<qint64>(next, paradoxLayout->nextAutoIncrement);
    // A blank value converts to 0 and proposes 1, and a negative one proposes 0 or less, so
    // neither can lower the result.
    for (const Record& record : records)
        next = std::max(next, record.value(field).toLongLong() + 1);
    return next;
}

void stageNewTable(const QString& path, const QList<FieldInfo>& fields, int keyFieldCount, FileSetCommit& commit,
                   int codePage)
{
    try {
        stageNew(path, fields, keyFieldCount, commit, codePage);
    } catch (const EngineError& error) {
        throw EngineError(commit.withTargetNames(error.message()));
    }
}

} // namespace engine::tableformats
