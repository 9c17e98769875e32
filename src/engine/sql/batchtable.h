// BatchTable: an SQLite virtual table over a stream of row batches, the
// source a copy is loaded from and the rows a pushed condition is tested on.
// Its columns are named as the copy's (storedColumnName) and have no declared
// type, so values compare as they are, as bound values do. A row's rowid is
// its place in its batch.
#pragma once

#include "rowbatch.h"

#include <QString>

#include <exception>
#include <vector>

struct sqlite3;

namespace engine::sql {

class BatchStream {
public:
    virtual ~BatchStream() = default;
    // Starts a scan; false when the stream has no other scan to give.
    virtual bool restart() = 0;
    // False for a stream of one scan only, so that no plan of several
    // scans (an OR of bounds) is chosen over it.
    virtual bool scansAgain() const { return true; }
    // The next batch of the scan, or null after the last. It stays as it is
    // until the call after next. May throw; the table keeps what it threw.
    virtual const RowBatch* next() = 0;
};

// The virtual table temp.<name> over the stream while the object lives.
// Throws EngineError when SQLite refuses it.
class BatchTable {
public:
    // With `copyValues`, texts and blobs are copied as SQLite takes them,
    // for a statement that may keep a value past its batch (a MIN of a text).
    BatchTable(sqlite3* database, const QString& name, const std::vector<int>& fields, BatchStream& stream,
               bool copyValues = false);
    ~BatchTable();
    BatchTable(const BatchTable&) = delete;
    BatchTable& operator=(const BatchTable&) = delete;

    // "temp"."<name>", for a statement.
    QString qualifiedName() const;
    // What the stream threw inside SQLite, for the caller to raise outside
    // it; null when nothing did.
    std::exception_ptr fault() const { return source_.fault; }

    struct Source {
        BatchStream* stream = nullptr;
        std::vector<int> fields;
        std::exception_ptr fault;
        bool copyValues = false;
    };

private:
    sqlite3* database_;
    QString name_;
    Source source_;
};

} // namespace engine::sql
