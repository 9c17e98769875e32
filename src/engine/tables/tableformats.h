// The one place where the table part meets the file formats: reading a
// header, reading records and writing a whole table, for either format.
#pragma once

#include "tableservices.h"

#include <QList>
#include <QString>
#include <memory>

namespace engine {
class FileSetCommit;
}

namespace engine::tableformats {

QList<FieldInfo> readFields(TableFormat format, const QString& path);
std::unique_ptr<TableReader> openReader(TableFormat format, const QString& path);

// A whole table as read: what the table component works on.
struct LoadedTable {
    TableFormat format = TableFormat::Paradox;
    QList<FieldInfo> fields;
    int keyFieldCount = 0; // leading fields that form the primary key
    QList<Record> records; // in the table's order
    // The format's own description of the file (block size, code page ...),
    // kept so that a rewrite keeps the table as it was.
    std::shared_ptr<const void> layout;
};

LoadedTable loadTable(const QString& path);

// A table's fields and key from its header alone.
struct TableHeader {
    QList<FieldInfo> fields;
    int keyFieldCount = 0;
};
TableHeader readHeader(const QString& path);

// Writes a new empty Paradox table with these fields and primary key into
// stage files of `commit`, for the file at `path`.
void stageNewTable(const QString& path, const QList<FieldInfo>& fields, int keyFieldCount, FileSetCommit& commit);

// Writes `records` as the new content of the table at `path`, with the
// layout of `table`, into stage files of `commit`; the caller commits.
void stageTable(const QString& path, const LoadedTable& table, const QList<Record>& records, FileSetCommit& commit);

} // namespace engine::tableformats
