// The one place where the table part meets the file formats: reading a
// header, reading records and writing a whole table, for either format.
#pragma once

#include "tableservices.h"

#include "engine/dbase/dbasereader.h"
#include "engine/paradox/paradoxtable.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <variant>

namespace engine {
class FileSetCommit;
}

namespace engine::tableformats {

QList<FieldInfo> readFields(TableFormat format, const QString& path);
std::unique_ptr<TableReader> openReader(TableFormat format, const QString& path);

// What a dBASE table's rewrite keeps: its version, code page and memo file.
struct DbaseLayout {
    dbase::DbaseHeader header;
    QString memoFileName; // as on disk, or the name a new one gets
};

// The format's own description of a table's files (block size, code page,
// next autoincrement value ...), kept so that a rewrite keeps the table as
// it was.
using FileLayout = std::variant<paradox::ParadoxLayout, DbaseLayout>;

// How a format orders the values of a table's fields: the order its files
// keep records and keys in, which the table component follows for its
// primary key and its indexes.
class ValueOrder {
public:
    virtual ~ValueOrder() = default;
    // -1, 0 or 1 for two values of the field at this position.
    virtual int compare(int field, const QVariant& a, const QVariant& b) const = 0;
};

// A whole table as read: what the table component works on.
struct LoadedTable {
    QList<FieldInfo> fields;
    int keyFieldCount = 0; // leading fields that form the primary key
    QList<Record> records; // in the table's order
    FileLayout layout;
    std::shared_ptr<const ValueOrder> order; // the format's order of this table's values

    TableFormat format() const
    {
        return std::holds_alternative<DbaseLayout>(layout) ? TableFormat::Dbase : TableFormat::Paradox;
    }
};

LoadedTable loadTable(const QString& path);

// A table's fields and key from its header alone.
struct TableHeader {
    QList<FieldInfo> fields;
    int keyFieldCount = 0;
};
TableHeader readHeader(const QString& path);

// Writes a new empty Paradox table with these fields and primary key into
// stage files of `commit`, for the file at `path`; a Paradox table keeps its
// text in the code page given (0: the engine's default).
void stageNewTable(const QString& path, const QList<FieldInfo>& fields, int keyFieldCount, FileSetCommit& commit,
                   int codePage = 0);

// Writes `records` as the new content of the table at `path`, with the
// layout of `table`, into stage files of `commit`; the caller commits.
// Answers the layout of the new files (its next autoincrement value moved
// past the records').
FileLayout stageTable(const QString& path, const LoadedTable& table, const QList<Record>& records,
                      FileSetCommit& commit);

// The value a new record's autoincrement field at this position gets: past
// every value the table's records hold and every value it ever gave.
qint64 nextAutoIncrement(const LoadedTable& table, const QList<Record>& records, int field);

} // namespace engine::tableformats
