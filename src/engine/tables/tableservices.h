// The engine's services on the tables of an alias: listing them, finding a
// table's file without regard to case, and learning its fields from the
// header alone, without opening the table for use.
//
// An alias's directory is the alias registry's aliasDirectory. A server
// alias's tables are those of its schema on the server (server/servercatalog.h);
// each is named as if it lay in the alias's link folder under its bare name,
// so a path of folder and name reads its fields and its rows from the server. Table files are `.db`
// (Paradox) and `.dbf` (dBASE); the engine's own working files (locks,
// journals, files of a write in progress) are hidden files and never listed.
#pragma once

#include "engine/tablereader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace engine {

// The file in the directory whose name equals `name` without regard to case,
// as a path (directory + '/' + the name as it lies on disk); empty when none.
QString findFileIgnoringCase(const QString& directory, const QString& name);

// The file of the table `name` in the directory, the one rule by which every
// part of the program finds a table: a name that ends in ".db" or ".dbf" is
// that file, a bare name is its ".db" file, else its ".dbf" file, each found
// without regard to case (findFileIgnoringCase). A path, directory + '/' +
// the name as on disk; empty when there is no such file.
QString findTableFile(const QString& directory, const QString& name);

// The file name of a table as the program names it: the name on disk of
// findTableFile's file, or `name` itself when there is none, so
// directory + '/' + answer opens the file when it exists.
QString resolveTableFile(const QString& directory, const QString& name);

// The tables of the alias: the `.db` and `.dbf` files of its directory,
// found without regard to case, with or without their extensions; a name in
// both formats is listed twice. Ordered alphabetically without regard to
// case, the `.db` file before the `.dbf` file of the same name. An empty
// list when there is none; EngineError for an unknown alias.
QStringList listTableNames(const QString& alias, bool withExtensions);

// The tables of the alias with each name once: names are compared as
// sections of a profile file are (case folded), since a table is known by its
// bare name there. Of files sharing a name the first in listTableNames order
// is kept (the .db file before the .dbf one); the others are passed over.
struct DistinctTables {
    QStringList names; // without extension, as listTableNames gives them
    QStringList fileNames; // the kept file of each name, as on disk
    QStringList passedOver; // file names, as on disk
};
DistinctTables listDistinctTables(const QString& alias);

// The path of a table file of an alias: findTableFile's file in the alias's
// directory, or on a server alias the schema's table of exactly that name.
// Throws EngineError naming the table when the alias holds none.
QString tableFilePath(const QString& alias, const QString& fileName);

// The same path, or nothing when the alias holds no such table. Throws
// EngineError for an unknown alias or a folder that is not there.
std::optional<QString> tablePathOf(const QString& alias, const QString& fileName);

// All field names of the table, in field order, from its header alone.
QStringList tableFieldNames(const QString& alias, const QString& fileName);

// The fields of a table file from its header alone.
QList<FieldInfo> readTableFields(const QString& path);

// The type of the named field (matched without regard to case); throws
// EngineError naming the field and the table when it has no such field.
FieldType fieldTypeByName(const QString& alias, const QString& fileName, const QString& fieldName);

// A reader of the table's records, by the file's format (the extension:
// ".db" Paradox, ".dbf" dBASE). Throws EngineError for any other file, and
// when another user has the table open for exclusive use. While the reader
// lives, nobody replaces the table's files: keep it only while reading.
std::unique_ptr<TableReader> openTableReader(const QString& path);

enum class TableFormat { Paradox, Dbase };

// Creates an empty table at path (".db": Paradox with the leading
// keyFieldCount fields as its primary key; ".dbf": dBASE IV, no key).
// Throws EngineError when the file exists or the fields cannot be written.
void createTable(const QString& path, const QList<FieldInfo>& fields, int keyFieldCount = 0);
// The format of a table file by its extension; throws EngineError otherwise.
TableFormat tableFormatOf(const QString& path);

} // namespace engine
