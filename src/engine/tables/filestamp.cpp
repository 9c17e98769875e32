// FileStamp: a file's identity, size and times, from stat(2).

#include "filestamp.h"

#include <QFile>

#include <sys/stat.h>

namespace engine {

// When stat fails for whatever reason, the default stamp is returned; its exists_ is false, so it
// differs from the stamp of every file that could be read.
FileStamp FileStamp::of(const QString& path)
{
    struct stat info { };
    FileStamp stamp;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return stamp;
    stamp.exists_ = true;
    stamp.device_ = static_cast<quint64>(info.st_dev);
    stamp.inode_ = static_cast<quint64>(info.st_ino);
    stamp.size_ = static_cast<qint64>(info.st_size);
    stamp.modifiedSeconds_ = static_cast<qint64>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds_ = static_cast<qint64>(info.st_mtim.tv_nsec);
    stamp.changedSeconds_ = static_cast<qint64>(info.st_ctim.tv_sec);
    stamp.changedNanoseconds_ = static_cast<qint64>(info.st_ctim.tv_nsec);
    return stamp;
}

QString FileStamp::text() const
{
    if (!exists_)
        return QStringLiteral("none");
    // The nanoseconds are padded to nine digits so that they read as a decimal fraction: 12
    // seconds and 5 nanoseconds give "12.000000005". Text in this form starts with a digit and so
    // cannot equal "none".
    return QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
        .arg(device_)
        .arg(inode_)
        .arg(size_)
        .arg(modifiedSeconds_)
        .arg(modifiedNanoseconds_, 9, 10, QLatin1Char('0'))
        .arg(changedSeconds_)
        .arg(changedNanoseconds_, 9, 10, QLatin1Char('0'));
}

} // namespace engine
