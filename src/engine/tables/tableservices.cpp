// Listing an alias's tables and finding their files without regard to case;
// the header-only field services go through tableformats.

#include "tableservices.h"

#include "filesetcommit.h"
#include "tableformats.h"
#include "tablelock.h"

#include "engine/aliasregistry.h"
#include "engine/engineerror.h"
#include "engine/server/servercatalog.h"
#include "engine/server/servertablereader.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <optional>

namespace engine {
namespace {

// Maps an alias and a table name to a file on disk or to a table on a server, and builds listing,
// field lookup, reading and creation on that. No state is kept here between calls; the alias
// registry is asked for again where it is needed. Calls that get only a path work back from its
// folder to a server alias first, and then let the extension choose the format. Reading holds a
// shared lock and a read guard as long as the reader lives; creating holds an exclusive lock and a
// change guard until the new file set is committed.
const QLatin1String paradoxExtension(".db");
const QLatin1String dbaseExtension(".dbf");

// The strict size test refuses a name that is nothing but the extension: ".db" has 3 characters,
// not more than 3. "a.dbf" does not end in ".db", so the two extensions never match the same name
// and may be tested in either order.
bool hasExtension(const QString& name, QLatin1String extension)
{
    return name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive);
}

// Files of the engine's own (locks, journals, writes in progress) start with
// a point, so they never show as tables.
bool isWorkingFile(const QString& name)
{
    return name.startsWith(QLatin1Char('.'));
}

// A server alias's tables are named in its link folder by their bare names,
// so the callers that join the alias's folder and a table's name reach them
// as they reach files.
struct ServerTable {
    server::ServerAlias alias;
    QString table;
};

// Works a path back to a server table, so that callers holding only a path need no alias. With an
// alias whose folder is /links/sales, the path /links/sales/ORDERS gives the table ORDERS.
std::optional<ServerTable> serverTableOfPath(const QString& path)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    // The registry is read only for a name that cannot be a table file. Anything that exists under
    // the path, a folder included, also rules a server table out.
    if (name.isEmpty() || hasExtension(name, paradoxExtension) || hasExtension(name, dbaseExtension) || file.exists())
        return std::nullopt;
    // Both sides of the comparison go through cleanPath, since it compares text: "/links//sales/"
    // and "/links/sales" must count as one folder. Symbolic links are not followed.
    const QString folder = QDir::cleanPath(file.absolutePath());
    const AliasRegistry registry = AliasRegistry::fromEnvironment();
    for (const QString& alias : registry.aliasNames()) {
        if (!registry.isServerAlias(alias))
            continue;
        // The try stands inside the loop so that one alias that throws does not end the search;
        // the aliases after it are still compared.
        try {
            if (QDir::cleanPath(registry.aliasDirectory(alias)) == folder)
                return ServerTable{registry.serverAlias(alias), name};
        } catch (const EngineError&) {
            // An alias whose folder is missing names no table.
        }
    }
    return std::nullopt;
}

} // namespace

QString findFileIgnoringCase(const QString& directory, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QDir dir(directory);
    // The exact name first: the common case costs no directory scan.
    const QFileInfo exact(dir.filePath(name));
    if (exact.isFile())
        return exact.filePath();
    // Hidden is asked for because the listing otherwise leaves out names that start with a point.
    // Where several entries differ only in case, the first one listed is taken; a folder that
    // cannot be listed gives no entries and so an empty answer.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QString findTableFile(const QString& directory, const QString& name)
{
    if (hasExtension(name, paradoxExtension) || hasExtension(name, dbaseExtension))
        return findFileIgnoringCase(directory, name);
    // The order decides between formats: for "orders", a file ORDERS.DB wins over orders.dbf,
    // although the latter matches in case. The extension is appended, not substituted, so "a.b" is
    // looked for as "a.b.db".
    for (const QLatin1String extension : {paradoxExtension, dbaseExtension}) {
        const QString found = findFileIgnoringCase(directory, name + extension);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString resolveTableFile(const QString& directory, const QString& name)
{
    const QString found = findTableFile(directory, name);
    return found.isEmpty() ? name : QFileInfo(found).fileName();
}

QStringList listTableNames(const QString& alias, bool withExtensions)
{
    const AliasRegistry registry = AliasRegistry::fromEnvironment();
    // Server names are returned as the server's listing gives them: withExtensions has no effect
    // on them, and the sort below is not applied.
    if (registry.isServerAlias(alias))
        return server::serverTableNames(registry.serverAlias(alias));
    const QDir dir(registry.aliasDirectory(alias));
    struct Entry {
        QString name; // without extension
        QString fileName; // as on disk
        int format; // 0 Paradox, 1 dBASE: the .db file comes first
    };
    QList<Entry> entries;
    for (const QString& fileName : dir.entryList(QDir::Files)) {
        if (isWorkingFile(fileName))
            continue;
        if (hasExtension(fileName, dbaseExtension))
            entries.append({fileName.left(fileName.size() - dbaseExtension.size()), fileName, 1});
        else if (hasExtension(fileName, paradoxExtension))
            entries.append({fileName.left(fileName.size() - paradoxExtension.size()), fileName, 0});
    }
    // Orders.db, orders.dbf and ORDERS.DB come out as ORDERS.DB, Orders.db, orders.dbf: equal
    // names, then format 0 before 1, then the case-sensitive file name. listDistinctTables keeps
    // the first of equal names, so this order also decides which file it keeps.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (const int byName = a.name.compare(b.name, Qt::CaseInsensitive))
            return byName < 0;
        if (a.format != b.format)
            return a.format < b.format;
        // Names that differ only in case: a fixed order all the same.
        return a.fileName < b.fileName;
    });
    QStringList names;
    names.reserve(entries.size());
    for (const Entry& entry : entries)
        names.append(withExtensions ? entry.fileName : entry.name);
    return names;
}

DistinctTables listDistinctTables(const QString& alias)
{
    DistinctTables tables;
    // Holds folded names, so on a server too a table whose name differs from an earlier one only
    // in case is passed over.
    QSet<QString> seen;
    const bool onServer = isServerAlias(alias);
    for (const QString& fileName : listTableNames(alias, true)) {
        // A server's table name is all name, points and all.
        const QString name = onServer ? fileName : QFileInfo(fileName).completeBaseName();
        if (seen.contains(name.toCaseFolded())) {
            tables.passedOver << fileName;
            continue;
        }
        seen.insert(name.toCaseFolded());
        // Both lists grow together, so one index finds a name and its file.
        tables.names << name;
        tables.fileNames << fileName;
    }
    return tables;
}

std::optional<QString> tablePathOf(const QString& alias, const QString& fileName)
{
    const AliasRegistry registry = AliasRegistry::fromEnvironment();
    const QString directory = registry.aliasDirectory(alias);
    if (registry.isServerAlias(alias)) {
        // The server is asked for the name as given, with no search by case or extension. The path
        // returned need not exist on disk; it is the form serverTableOfPath takes apart again.
        if (!server::serverTableExists(registry.serverAlias(alias), fileName))
            return std::nullopt;
        return directory + QLatin1Char('/') + fileName;
    }
    const QString path = findTableFile(directory, fileName);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QString tableFilePath(const QString& alias, const QString& fileName)
{
    if (std::optional<QString> path = tablePathOf(alias, fileName))
        return *path;
    // Reached only when the table was not found; the registry is read again just to word the
    // message.
    const AliasRegistry registry = AliasRegistry::fromEnvironment();
    if (registry.isServerAlias(alias)) {
        const server::ServerAlias onServer = registry.serverAlias(alias);
        throw EngineError(QStringLiteral("Table %1 does not exist in the schema %2 of the alias %3")
                              .arg(fileName, onServer.schema, onServer.name));
    }
    throw EngineError(QStringLiteral("Table %1 does not exist in %2").arg(fileName, registry.aliasDirectory(alias)));
}

TableFormat tableFormatOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (hasExtension(name, paradoxExtension))
        return TableFormat::Paradox;
    if (hasExtension(name, dbaseExtension))
        return TableFormat::Dbase;
    throw EngineError(QStringLiteral("%1 is not a table: a table file ends in .db or .dbf").arg(path));
}

QList<FieldInfo> readTableFields(const QString& path)
{
    // Asked before the format, because a server table's path has no table extension and
    // tableFormatOf would throw on it.
    if (const std::optional<ServerTable> onServer = serverTableOfPath(path))
        return server::serverTableFields(onServer->alias, onServer->table);
    return tableformats::readFields(tableFormatOf(path), path);
}

QStringList tableFieldNames(const QString& alias, const QString& fileName)
{
    QStringList names;
    for (const FieldInfo& field : readTableFields(tableFilePath(alias, fileName)))
        names.append(field.name);
    return names;
}

FieldType fieldTypeByName(const QString& alias, const QString& fileName, const QString& fieldName)
{
    const QString path = tableFilePath(alias, fileName);
    for (const FieldInfo& field : readTableFields(path)) {
        if (field.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return field.type;
    }
    throw EngineError(QStringLiteral("Field %1 does not exist in table %2").arg(fieldName, path));
}

void createTable(const QString& path, const QList<FieldInfo>& fields, int keyFieldCount)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    // Called only for its exception: a name with another extension is refused before any lock is
    // taken.
    tableFormatOf(target);
    // Checked before locking too, because an exclusive lock makes the sidecar file, which a
    // refused call should not leave behind. Case is ignored, so ORDERS.DB blocks orders.db, but
    // orders.dbf does not.
    if (!findFileIgnoringCase(QFileInfo(target).absolutePath(), QFileInfo(target).fileName()).isEmpty())
        throw EngineError(QStringLiteral("Table %1 exists already").arg(target));
    // The order matters: recovery runs only under both locks, and the check after it sees the
    // folder as recovery left it. Destruction runs backwards, so the guard, which uses the lock's
    // descriptor, goes before the lock.
    TableLock lock(target, TableLock::Use::Exclusive);
    TableLock::ChangeGuard guard(lock);
    FileSetCommit::recover(target);
    // Another program may have made it while this one waited for the lock.
    if (!findFileIgnoringCase(QFileInfo(target).absolutePath(), QFileInfo(target).fileName()).isEmpty())
        throw EngineError(QStringLiteral("Table %1 exists already").arg(target));
    FileSetCommit commit(target);
    tableformats::stageNewTable(target, fields, keyFieldCount, commit);
    // If staging throws, this call is not reached.
    commit.commit();
}

namespace {

// A reader that keeps the table's files from being replaced while it reads
// them (the blob file is opened only when a record needs it).
class GuardedReader final : public TableReader {
public:
    explicit GuardedReader(const QString& path)
    {
        // Found first, so that a path that is no table file throws before a lock is taken.
        const TableFormat format = tableFormatOf(path);
        lock_ = std::make_unique<TableLock>(path, TableLock::Use::Shared);
        guard_ = lock_->holdForReading();
        // Opened only once the guard is held, so the header and the rows come from one file set.
        // If opening throws, the members already made are destroyed and the locks go with them.
        reader_ = tableformats::openReader(format, path);
    }

    const QList<FieldInfo>& fields() const override { return reader_->fields(); }
    qint64 recordCount() const override { return reader_->recordCount(); }
    bool next(Record& record) override { return reader_->next(record); }
    bool nextValues(FieldValues& values) override { return reader_->nextValues(values); }
    void readOnly(const std::vector<int>& fields) override { reader_->readOnly(fields); }
    bool readPart(int part, int parts, int runRecords) override { return reader_->readPart(part, parts, runRecords); }
    qint64 currentRun() const override { return reader_->currentRun(); }
    qint64 runCount() const override { return reader_->runCount(); }

private:
    // Declared before the guard, and so destroyed after it: the guard works on descriptors that
    // belong to this lock.
    std::unique_ptr<TableLock> lock_;
    std::unique_ptr<TableLock::ChangeGuard> guard_;
    std::unique_ptr<TableReader> reader_; // destroyed first, before the locks
};

} // namespace

std::unique_ptr<TableReader> openTableReader(const QString& path)
{
    // Server tables are read without a TableLock, which covers only files.
    if (const std::optional<ServerTable> onServer = serverTableOfPath(path))
        return std::make_unique<server::ServerTableReader>(onServer->alias, onServer->table);
    return std::make_unique<GuardedReader>(path);
}

} // namespace engine
