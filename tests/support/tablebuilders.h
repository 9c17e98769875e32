// The tests' table and field builders: field (one FieldInfo),
// makeTable (a table made and filled through the engine's component),
// FixtureTable with writeTableFile (records written straight by a format's
// writer), makeAliasFolder (an alias over a new folder) and the file helpers
// writeFile and readFile.
#pragma once

#include "engine/tablereader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>

namespace testsupport {

class TestEnvironment;

// A field of the engine's kind; size and decimals as the kind needs them,
// and the format's own type where the test names it.
engine::FieldInfo field(const QString& name, engine::FieldType type, int size = 0, int decimals = 0,
                        const QString& nativeType = {});
// A field given by its format's own type alone (a Paradox type name or a
// dBASE field letter), as a table of another program declares it.
engine::FieldInfo field(const QString& name, const QString& nativeType, int size = 0, int decimals = 0);

// Creates the table file in the directory through engine::createTable and
// appends the rows through engine::Table; answers the file's path.
QString makeTable(const QString& directory, const QString& fileName, const QList<engine::FieldInfo>& fields,
                  int keyFieldCount = 0, const QList<QVariantList>& rows = {});

// A table written straight by its format's writer, without the component.
struct FixtureTable {
    QString name; // without extension
    bool dbase = false; // NAME.DBF; otherwise NAME.DB with NAME.MB
    QList<engine::FieldInfo> fields;
    QList<engine::Record> records;
};
void writeTableFile(const QString& directory, const FixtureTable& table);

// A new folder of the environment under folderName and an alias file that
// names it as the one alias; answers the folder.
QString makeAliasFolder(const TestEnvironment& environment, const QString& alias, const QString& folderName);

// The whole file; throws std::runtime_error when it cannot be written.
void writeFile(const QString& path, const QByteArray& bytes);
// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString& path);

} // namespace testsupport
