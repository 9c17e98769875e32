// The locks of a table on its sidecar and its main file (see tablelock.h).

#include "tablelock.h"

#include "changefault.h"
#include "filesetcommit.h"

#include "engine/engineerror.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr off_t useByte = 0;
constexpr off_t changeByte = 1;

// The tables this process is reading now, by sidecar path. A change of one
// of them would wait for ever on the process's own read lock; it is refused.
class ReadersInThisProcess {
public:
    void add(const QString& sidecar)
    {
        const QMutexLocker locker(&mutex_);
        ++counts_[sidecar];
    }
    void remove(const QString& sidecar)
    {
        const QMutexLocker locker(&mutex_);
        if (--counts_[sidecar] <= 0)
            counts_.remove(sidecar);
    }
    bool reading(const QString& sidecar)
    {
        const QMutexLocker locker(&mutex_);
        return counts_.value(sidecar) > 0;
    }

private:
    QMutex mutex_;
    QHash<QString, int> counts_;
};

ReadersInThisProcess& readersInThisProcess()
{
    static ReadersInThisProcess readers;
    return readers;
}

bool lockByte(int fd, off_t byte, short type, bool wait)
{
    struct flock request { };
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = byte;
    request.l_len = 1;
    request.l_pid = 0; // required for open-file-description locks
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &request) == 0)
            return true;
        if (errno == EINTR)
            continue;
        return false;
    }
}

// Whether another open description holds a lock on the byte that a lock of
// this type would meet. Asking needs only read access to the file.
bool lockedByOthers(int fd, off_t byte, short type)
{
    struct flock request { };
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = byte;
    request.l_len = 1;
    request.l_pid = 0;
    return ::fcntl(fd, F_OFD_GETLK, &request) == 0 && request.l_type != F_UNLCK;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether the descriptor is still the file the path names (a change puts a
// new file in place by a rename).
bool stillNamed(int fd, const QByteArray& path)
{
    struct stat opened { };
    struct stat named { };
    return ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino;
}

[[noreturn]] void throwInUse(const QString& tablePath, bool exclusive)
{
    throw EngineError(
        exclusive
            ? QStringLiteral("Table %1 is in use by another user; it cannot be opened for exclusive use").arg(tablePath)
            : QStringLiteral("Table %1 is open for exclusive use by another user").arg(tablePath));
}

[[noreturn]] void throwLockFailure(const QString& tablePath, bool exclusive, int error)
{
    if (error == EAGAIN || error == EACCES)
        throwInUse(tablePath, exclusive);
    throw EngineError(QStringLiteral("Cannot lock table %1: %2").arg(tablePath, systemError(error)));
}

} // namespace

QString TableLock::sidecarPath(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

// Everyone who shares the table's folder must be able to lock the sidecar,
// whatever this user's umask: the file holds no data, only the locks on its
// bytes. Read locks need only read access, so a sidecar this user may not
// write is opened for reading.
bool TableLock::openSidecar(bool make)
{
    if (fd_ >= 0)
        return true;
    const QByteArray sidecar = QFile::encodeName(sidecarPath(tablePath_));
    if (make) {
        fd_ = ::open(sidecar.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            ::fchmod(fd_, 0666);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    fd_ = ::open(sidecar.constData(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd_ = ::open(sidecar.constData(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

TableLock::TableLock(const QString& tablePath, Use use) : tablePath_(QFileInfo(tablePath).absoluteFilePath()), use_(use)
{
    lockUse();
}

void TableLock::lockUse()
{
    const QByteArray mainFile = QFile::encodeName(tablePath_);
    if (use_ == Use::Exclusive) {
        if (!openSidecar(true))
            throw EngineError(changefault::folderRefusal(tablePath_, errno));
        if (!lockByte(fd_, useByte, F_WRLCK, false)) {
            const int error = errno;
            ::close(fd_);
            fd_ = -1;
            throwLockFailure(tablePath_, true, error);
        }
        // Shared users that found no sidecar hold the main file instead.
        const int main = ::open(mainFile.constData(), O_RDONLY | O_CLOEXEC);
        if (main >= 0) {
            const bool used = lockedByOthers(main, useByte, F_WRLCK);
            ::close(main);
            if (used) {
                ::close(fd_);
                fd_ = -1;
                throwInUse(tablePath_, true);
            }
        }
        return;
    }
    for (;;) {
        if (openSidecar(false)) {
            if (!lockByte(fd_, useByte, F_RDLCK, false)) {
                const int error = errno;
                ::close(fd_);
                fd_ = -1;
                throwLockFailure(tablePath_, false, error);
            }
            return;
        }
        const bool missing = errno == ENOENT;
        mainFd_ = ::open(mainFile.constData(), O_RDONLY | O_CLOEXEC);
        // A table about to be made: its maker's change takes the sidecar.
        if (mainFd_ < 0 && errno == ENOENT && missing)
            return;
        if (mainFd_ < 0)
            throw EngineError(QStringLiteral("Cannot open table %1: %2").arg(tablePath_, systemError(errno)));
        if (!lockByte(mainFd_, useByte, F_RDLCK, false)) {
            const int error = errno;
            ::close(mainFd_);
            mainFd_ = -1;
            throwLockFailure(tablePath_, false, error);
        }
        // An exclusive user who made the sidecar meanwhile may have looked
        // at the main file before this lock was there.
        if (!missing || ::access(QFile::encodeName(sidecarPath(tablePath_)).constData(), F_OK) != 0)
            return;
        ::close(mainFd_);
        mainFd_ = -1;
    }
}

TableLock::~TableLock()
{
    // Closing a description drops its locks.
    if (fd_ >= 0)
        ::close(fd_);
    if (mainFd_ >= 0)
        ::close(mainFd_);
}

TableLock::ChangeGuard::ChangeGuard(TableLock& lock, Mode mode)
{
    const QString sidecar = sidecarPath(lock.tablePath_);
    const bool change = mode == Mode::Change;
    if (change && readersInThisProcess().reading(sidecar))
        throw EngineError(
            QStringLiteral("Table %1 cannot be changed while its records are being read").arg(lock.tablePath_));
    if (change && lock.fd_ < 0) {
        // The first change here makes the sidecar; this user then shows on
        // it as a shared user, as one who found it would.
        if (!lock.openSidecar(true))
            throw EngineError(changefault::folderRefusal(lock.tablePath_, errno));
        if (!lockByte(lock.fd_, useByte, F_RDLCK, false)) {
            const int error = errno;
            ::close(lock.fd_);
            lock.fd_ = -1;
            throwLockFailure(lock.tablePath_, false, error);
        }
    }
    const short type = change ? F_WRLCK : F_RDLCK;
    if (lock.fd_ >= 0) {
        if (!lockByte(lock.fd_, changeByte, type, true)) {
            const int error = errno;
            // A sidecar opened for reading only: this user may not write here.
            const int fault = changefault::folderFault(QFileInfo(lock.tablePath_).absolutePath());
            throw EngineError(
                change && error == EBADF
                    ? changefault::folderRefusal(lock.tablePath_, fault ? fault : EACCES)
                    : QStringLiteral("Cannot lock table %1 for a change: %2").arg(lock.tablePath_, systemError(error)));
        }
        sidecarFd_ = lock.fd_;
    }
    const QByteArray mainFile = QFile::encodeName(lock.tablePath_);
    for (;;) {
        mainFd_ = ::open(mainFile.constData(), (change ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        // No main file yet (a table being made), or one that this user may
        // not write, whose change is refused before anything is written.
        if (mainFd_ < 0)
            break;
        if (!lockByte(mainFd_, changeByte, type, true)) {
            const int error = errno;
            ::close(mainFd_);
            mainFd_ = -1;
            if (sidecarFd_ >= 0)
                lockByte(sidecarFd_, changeByte, F_UNLCK, false);
            throw EngineError(
                QStringLiteral("Cannot lock table %1 for a change: %2").arg(lock.tablePath_, systemError(error)));
        }
        if (stillNamed(mainFd_, mainFile))
            break;
        // A change put a new main file in place while this one waited.
        ::close(mainFd_);
        mainFd_ = -1;
    }
    if (!change) {
        reading_ = sidecar;
        readersInThisProcess().add(reading_);
    }
}

TableLock::ChangeGuard::~ChangeGuard()
{
    if (!reading_.isEmpty())
        readersInThisProcess().remove(reading_);
    if (mainFd_ >= 0)
        ::close(mainFd_);
    if (sidecarFd_ >= 0)
        lockByte(sidecarFd_, changeByte, F_UNLCK, false);
}

std::unique_ptr<TableLock::ChangeGuard> TableLock::holdForReading()
{
    for (;;) {
        auto guard = std::make_unique<ChangeGuard>(*this, ChangeGuard::Mode::Read);
        // Under the read lock no live process is changing the files: what
        // needs recovery was left by one that died.
        if (!FileSetCommit::needsRecovery(tablePath_))
            return guard;
        if (!changefault::folderWritable(QFileInfo(tablePath_).absolutePath())) {
            if (FileSetCommit::hasCommittedChange(tablePath_))
                throw EngineError(QStringLiteral("Table %1 has a change that was not finished, and its folder %2 "
                                                 "cannot be written to finish it. Open the table once where its "
                                                 "folder can be written.")
                                      .arg(tablePath_, QFileInfo(tablePath_).absolutePath()));
            // Stage files of a change that never took place: the committed
            // files are the table.
            return guard;
        }
        guard.reset();
        ChangeGuard repair(*this);
        FileSetCommit::recover(tablePath_);
    }
}

} // namespace engine
