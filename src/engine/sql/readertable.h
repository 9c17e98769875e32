// ReaderTable: an SQLite virtual table over one table reader, the source a
// copy is loaded from. SQLite asks for a row's fields one by one as the load
// statement needs them, so a pushed condition is tested on its own fields and
// the other fields of a row that fails it are never handed over. Values go
// from the reader's typed record (engine/tablereader.h) in their stored form
// (sqlvalues.h), with no QVariant a value.
#pragma once

#include "engine/fieldtype.h"
#include "engine/tablereader.h"

#include <QString>

#include <exception>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace engine::sql {

// What the virtual table reads and what it saw, for one load.
struct ReaderFeed {
    TableReader* reader = nullptr;
    std::vector<int> fields; // the record's field of each column, in order
    std::vector<FieldType> types; // the field type of each column
    // Called every few thousand records with the records read so far; false stops the load.
    std::function<bool(qint64)> proceed;
    static constexpr qint64 recordsPerCall = 4096;

    qint64 read = 0; // records read
    qint64 bytes = 0; // their columns' stored bytes, about (16 a row)
    std::exception_ptr fault; // what the reader raised, passed on after the statement
    bool stopped = false; // `proceed` answered false
};

// The virtual table temp.<name> over the feed while the object lives; its
// columns are named as the copy's (storedColumnName). Only one scan of it
// can run, the reader's. Throws EngineError when SQLite refuses it.
class ReaderTable {
public:
    ReaderTable(sqlite3* database, const QString& name, ReaderFeed& feed);
    ~ReaderTable();
    ReaderTable(const ReaderTable&) = delete;
    ReaderTable& operator=(const ReaderTable&) = delete;

    // "temp"."<name>", for a statement.
    QString qualifiedName() const;

private:
    sqlite3* database_;
    QString name_;
};

} // namespace engine::sql
