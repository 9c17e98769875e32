// The refusals of a table change, by their cause (see changefault.h).

#include "changefault.h"

#include "engine/engineerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace engine::changefault {
namespace {

// The system's own wording in the current locale. writeFault() also searches for it, so it must be
// built as the writers build theirs.
QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString directoryOf(const QString& tablePath)
{
    return QDir::toNativeSeparators(QFileInfo(tablePath).absolutePath());
}

} // namespace

// The file system is asked first, because any failure of access() is answered as EACCES and would
// hide a read-only disk. When statvfs() itself fails, access() alone decides.
int folderFault(const QString& directory)
{
    const QByteArray name = QFile::encodeName(directory);
    struct statvfs disk { };
    if (::statvfs(name.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY))
        return EROFS;
    return ::access(name.constData(), W_OK) == 0 ? 0 : EACCES;
}

bool folderWritable(const QString& directory)
{
    return folderFault(directory) == 0;
}

// Names are filled in by one arg() call, so a path that itself holds "%2" is not substituted
// again.
QString folderRefusal(const QString& tablePath, int error)
{
    const QString table = QDir::toNativeSeparators(tablePath);
    const QString folder = directoryOf(tablePath);
    switch (error) {
    case EROFS:
        return QStringLiteral(
                   "Table %1 cannot be changed: its folder %2 is on a disk that is only read (%3). Copy the "
                   "table to a folder that can be written to change it.")
            .arg(table, folder, reason(error));
    case EACCES:
    case EPERM:
        return QStringLiteral(
                   "Table %1 cannot be changed: you may not write to its folder %2 (%3). Ask for the right "
                   "to write there, or copy the table to a folder of your own.")
            .arg(table, folder, reason(error));
    case ENOSPC:
    case EDQUOT:
        // Promises an unchanged table, so it fits only failures before the change takes effect;
        // FileSetCommit::commit() raises it only until its journal is in place.
        return QStringLiteral(
                   "Table %1 cannot be changed: %2 in %3. Free some space there and try again; the table "
                   "is as it was.")
            .arg(table, reason(error), folder);
    default:
        return QStringLiteral("Table %1 cannot be changed: %2 in %3.").arg(table, reason(error), folder);
    }
}

QString readOnlyFileRefusal(const QString& tablePath, const QString& filePath)
{
    return QStringLiteral(
               "Table %1 cannot be changed: its file %2 is read-only. Make the file writable to change "
               "the table.")
        .arg(QDir::toNativeSeparators(tablePath), QDir::toNativeSeparators(filePath));
}

// A rename over a file needs rights to the folder only, so the file's own mode would not stop the
// change. Mode 0444 has no bit of 0222 and throws; 0644 keeps 0200 and passes. A file that does
// not exist yet passes too.
void requireWritableFile(const QString& tablePath, const QString& filePath)
{
    struct stat info { };
    if (::stat(QFile::encodeName(filePath).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & 0222) == 0)
        throw EngineError(readOnlyFileRefusal(tablePath, filePath));
}

QString writeFault(const QString& tablePath, const QString& detail)
{
    const QString table = QDir::toNativeSeparators(tablePath);
    // A refusal already worded for this table passes through, so it is not wrapped twice.
    if (detail.startsWith(QStringLiteral("Table %1 cannot be changed").arg(table)))
        return detail;
    // Only the message is left here, not errno, so the cause is found by its text: a detail ending
    // in the system's words for ENOSPC becomes the full-disk refusal. The first match wins.
    for (const int error : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM}) {
        if (detail.contains(reason(error)))
            return folderRefusal(tablePath, error);
    }
    return QStringLiteral("Table %1 cannot be changed: %2").arg(table, detail);
}

} // namespace engine::changefault
