// Locks between the processes that use one table. They live in a sidecar
// file beside the table (".NAME.EXT.lock"), so the table's own files are
// never touched for locking, and the system drops them when a process dies.
//
// Byte 0 of the sidecar says how the table is used: every user holds a read
// lock on it, an exclusive user a write lock, so the two exclude each other.
// Byte 1 is held for writing while a process repairs, loads or replaces the
// table's files, and for reading by a reader streaming the records, so
// nobody reads a file set halfway through a change.
// Open-file-description locks are used: they also part two users of one
// table within the same process.
#pragma once

#include <QString>

#include <memory>

namespace engine {

class TableLock {
public:
    enum class Use { Shared, Exclusive };

    // Takes the use lock at once or throws EngineError naming the table.
    // Shared use of a table in a folder that cannot be written takes none.
    TableLock(const QString& tablePath, Use use);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    Use use() const { return use_; }
    static QString sidecarPath(const QString& tablePath);

    // Holds byte 1 for the lifetime of the guard, waiting for another
    // process's change to finish: for writing (Change) or, beside other
    // readers, for reading (Read). A change of a table that this process is
    // reading is refused at once rather than waiting on itself.
    class ChangeGuard {
    public:
        enum class Mode { Change, Read };
        explicit ChangeGuard(const TableLock& lock, Mode mode = Mode::Change);
        ~ChangeGuard();
        ChangeGuard(const ChangeGuard&) = delete;
        ChangeGuard& operator=(const ChangeGuard&) = delete;

    private:
        int fd_;
        QString reading_; // the sidecar, while this guard is a reader's
    };

    // Holds the table's files unchanged for reading, after finishing or
    // undoing a change that a dead process left half done; other readers
    // may read at the same time.
    std::unique_ptr<ChangeGuard> holdForReading() const;

private:
    QString tablePath_;
    Use use_;
    int fd_ = -1;
};

} // namespace engine
