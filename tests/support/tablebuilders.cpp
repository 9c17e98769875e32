// The tests' table and field builders of tablebuilders.h.
#include "tablebuilders.h"

#include "testenvironment.h"

#include "engine/dbase/dbasewriter.h"
#include "engine/paradox/paradoxtable.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace testsupport {

// Chosen when the second argument is an engine::FieldType; a text there picks the overload below.
engine::FieldInfo field(const QString& name, engine::FieldType type, int size, int decimals, const QString& nativeType)
{
    engine::FieldInfo info;
    info.name = name;
    info.type = type;
    info.size = size;
    info.decimals = decimals;
    info.nativeType = nativeType;
    return info;
}

// Leaves info.type as FieldInfo sets it, so only nativeType says what the field is.
engine::FieldInfo field(const QString& name, const QString& nativeType, int size, int decimals)
{
    engine::FieldInfo info;
    info.name = name;
    info.nativeType = nativeType;
    info.size = size;
    info.decimals = decimals;
    return info;
}

QString makeTable(const QString& directory, const QString& fileName, const QList<engine::FieldInfo>& fields,
                  int keyFieldCount, const QList<QVariantList>& rows)
{
    const QString path = QDir(directory).filePath(fileName);
    // The file is made before the component opens it; without rows it is never opened here.
    engine::createTable(path, fields, keyFieldCount);
    if (rows.isEmpty())
        return path;
    engine::Table table;
    // Directory and file name are given apart and together name the file just created.
    table.setDatabaseName(directory);
    table.setTableName(fileName);
    table.open();
    for (const QVariantList& row : rows)
        table.appendRecord(row);
    return path;
}

void writeTableFile(const QString& directory, const FixtureTable& table)
{
    const QString base = QDir(directory).filePath(table.name);
    // The two formats part here: dBASE gets a single path, Paradox a set of paths with the memo
    // file named beside the table.
    if (table.dbase) {
        engine::dbase::writeDbaseTable(base + QStringLiteral(".DBF"), table.fields, table.records);
        return;
    }
    engine::paradox::ParadoxOutputPaths paths;
    paths.db = base + QStringLiteral(".DB");
    paths.mb = base + QStringLiteral(".MB");
    engine::paradox::ParadoxLayout layout;
    // Only the fields are set; the rest of the layout keeps its defaults.
    layout.fields = table.fields;
    engine::paradox::writeParadoxTable(paths, layout, table.records);
}

QString makeAliasFolder(const TestEnvironment& environment, const QString& alias, const QString& folderName)
{
    const QString directory = environment.makeDirectory(folderName);
    // writeAliasFile replaces the whole file, so a second call in the same environment drops the
    // first alias.
    environment.writeAliasFile(QStringLiteral("[%1]\nPATH=%2\n").arg(alias, directory));
    return directory;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure too, so a full disk cannot leave a test with half a
    // fixture.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An empty file gives the same result as one that cannot be read; a test that must tell them
    // apart has to check that the file exists.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace testsupport
