// FileStamp: what tells whether a table's file has changed since it was last
// read, shared by the table component and the local SQL's table cache.
//
// A change of a table puts new files in place by a rename, so the file's
// identity (device and inode) changes with it; size and the modification
// and change times, to the nanosecond, catch a file written in place by
// another program.
#pragma once

#include <QString>
#include <QtGlobal>

namespace engine {

class FileStamp {
public:
    // The stamp of no file: what a missing one has.
    FileStamp() = default;
    // The file's stamp now; the stamp of no file when it cannot be read.
    static FileStamp of(const QString& path);

    bool exists() const { return exists_; }
    // The stamp as text, equal for equal stamps: for caches keyed by text.
    QString text() const;

    bool operator==(const FileStamp&) const = default;

private:
    bool exists_ = false;
    quint64 device_ = 0;
    quint64 inode_ = 0;
    qint64 size_ = 0;
    qint64 modifiedSeconds_ = 0;
    qint64 modifiedNanoseconds_ = 0;
    qint64 changedSeconds_ = 0;
    qint64 changedNanoseconds_ = 0;
};

} // namespace engine
