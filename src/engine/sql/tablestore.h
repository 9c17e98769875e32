// The engine's SQLite copies of the tables statements read. A copy holds the
// fields a statement uses and, where the statement filters a table by
// conditions of its own, only the rows that pass them. A copy serves again
// while its table's stamp (for a file: its FileStamp) is unchanged, for any
// statement whose fields it holds and whose pushed conditions are the same
// (or that needs none, from a copy of every row); a changed table is copied
// afresh. The copies together stay within a memory bound, the least
// recently used dropped first.
#pragma once

#include "loadplan.h"
#include "queryprogress.h"
#include "sqlitedatabase.h"
#include "tablesource.h"

#include <QHash>
#include <QString>

namespace engine::sql {

class TableScan;

class TableStore {
public:
    // 512 MiB of copies, about, before the least recently used go.
    static constexpr qint64 defaultMemoryBound = qint64(512) << 20;

    explicit TableStore(SqliteDatabase& database, qint64 memoryBound = defaultMemoryBound)
        : database_(database), memoryBound_(memoryBound)
    {
    }

    // Starts the loads of one statement: the copies it uses are not dropped
    // for the bound until the next statement starts.
    void beginStatement() { ++clock_; }

    // The stored name of a copy for the load, loading it first when there
    // is none, from `opened` when the caller has begun the read. Throws
    // CancelledError when progress answers false; a copy whose load was
    // stopped or failed is not kept.
    QString ensureLoaded(const SourceTable& table, const TableLoad& load, const ProgressCallback& progress,
                         TableScan* opened = nullptr);

    // True when a kept copy serves the load as it is.
    bool holds(const SourceTable& table, const TableLoad& load) const;

    // The bytes of the kept copy of that stored name, about; 0 when there is none.
    qint64 bytesOf(const QString& storedName) const;

    void setMemoryBound(qint64 bytes) { memoryBound_ = bytes; }
    // How many threads read a large table; 0 for as many as the machine has cores for.
    void setLoadThreads(int threads) { loadThreads_ = threads; }
    int loadThreads() const { return loadThreads_; }
    // How many times a copy was made; lets tests see the reuse.
    int loadCount() const { return loads_; }
    // How many copies are kept, and their bytes, about.
    int copyCount() const { return static_cast<int>(copies_.size()); }
    qint64 memoryUsed() const { return memoryUsed_; }

private:
    struct Copy {
        QString storedName;
        QString sourceKey;
        QString stamp;
        std::vector<int> fields;
        QString condition;
        QList<QVariant> parameters;
        qint64 bytes = 0;
        quint64 lastUse = 0;
    };

    const Copy* reusable(const SourceTable& table, const TableLoad& load) const;
    qint64 load(const SourceTable& table, const TableLoad& load, const QString& storedName,
                const ProgressCallback& progress, TableScan* opened);
    void drop(const QString& key);
    void keepWithinBound();

    SqliteDatabase& database_;
    qint64 memoryBound_;
    QHash<QString, Copy> copies_; // by a key of source, stamp, fields and condition
    qint64 memoryUsed_ = 0;
    quint64 clock_ = 0;
    int nextTable_ = 0;
    int loadThreads_ = 0;
    int loads_ = 0;
};

} // namespace engine::sql
