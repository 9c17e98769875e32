// Locks between the processes that use one table, taken so that reading a
// table never creates a file in its folder.
//
// Two bytes are locked: byte 0 says how the table is used (every shared user
// holds a read lock, an exclusive user a write lock, so the two exclude each
// other); byte 1 is held for writing while a process repairs, loads or
// replaces the table's files, and for reading by a reader, so nobody reads a
// file set halfway through a change.
//
// They are locked on two files. The sidecar beside the table
// (".NAME.EXT.lock") is made by the first process that changes the table or
// opens it for exclusive use, and is never removed; every user locks it when
// it is there, as every version of the program does. A reader never makes
// it: where it is missing (a table nobody changed here, a folder that cannot
// be written) a reader locks the table's main file instead, which needs only
// read access. So that those readers count as well, a change also holds byte
// 1 of the main file for writing, and an exclusive user looks for shared
// users' locks on byte 0 of the main file. A change replaces the main file,
// so a reader that waited on the old one reads the new one afresh.
// Open-file-description locks are used: they also part two users of one
// table within the same process, and the system drops them when a process
// dies.
#pragma once

#include <QString>

#include <memory>

namespace engine {

class TableLock {
public:
    enum class Use { Shared, Exclusive };

    // Takes the use lock at once or throws EngineError naming the table. An
    // exclusive user makes the sidecar; a shared one makes no file.
    TableLock(const QString& tablePath, Use use);
    ~TableLock();
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    Use use() const { return use_; }
    static QString sidecarPath(const QString& tablePath);

    // Holds byte 1 for the lifetime of the guard, waiting for another
    // process's change to finish: for writing (Change) or, beside other
    // readers, for reading (Read). A change makes the sidecar when it is
    // missing, and is refused at once when this process is reading the
    // table, rather than waiting on itself.
    class ChangeGuard {
    public:
        enum class Mode { Change, Read };
        explicit ChangeGuard(TableLock& lock, Mode mode = Mode::Change);
        ~ChangeGuard();
        ChangeGuard(const ChangeGuard&) = delete;
        ChangeGuard& operator=(const ChangeGuard&) = delete;

    private:
        int sidecarFd_ = -1; // the lock's own descriptor: not closed here
        int mainFd_ = -1; // the main file as it was when locked
        QString reading_; // the sidecar's path, while this guard is a reader's
    };

    // Holds the table's files unchanged for reading, after finishing or
    // undoing a change that a dead process left half done when the folder
    // can be written; other readers may read at the same time. In a folder
    // that cannot be written, what such a process left is passed over and the
    // committed files are read.
    std::unique_ptr<ChangeGuard> holdForReading();

private:
    // Opens the sidecar, making it when `make`; false when there is none.
    bool openSidecar(bool make);
    void lockUse();

    QString tablePath_;
    Use use_;
    int fd_ = -1; // the sidecar
    int mainFd_ = -1; // the main file, for a shared user without a sidecar
};

} // namespace engine
