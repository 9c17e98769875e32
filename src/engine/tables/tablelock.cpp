// The sidecar lock file of a table and its two locked bytes (see tablelock.h).

#include "tablelock.h"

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

} // namespace

namespace {

// Opens the lock file, creating it when missing. Everyone who shares the
// table's folder must be able to lock it, whatever this user's umask: the
// file holds no data, only the locks on its bytes.
int openSidecar(const QByteArray& sidecar)
{
    int fd = ::open(sidecar.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::fchmod(fd, 0666);
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    return ::open(sidecar.constData(), O_RDWR | O_CLOEXEC);
}

} // namespace

QString TableLock::sidecarPath(const QString& tablePath)
{
    const QFileInfo info(tablePath);
    return info.path() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

TableLock::TableLock(const QString& tablePath, Use use) : tablePath_(QFileInfo(tablePath).absoluteFilePath()), use_(use)
{
    const QByteArray sidecar = QFile::encodeName(sidecarPath(tablePath_));
    fd_ = openSidecar(sidecar);
    if (fd_ < 0 && use == Use::Shared && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A lock file this user may not write still takes read locks, so a
        // shared reader keeps exclusive users out and waits for changes.
        fd_ = ::open(sidecar.constData(), O_RDONLY | O_CLOEXEC);
        // In a folder nobody may write to there is no writer to keep away,
        // and the table cannot change while it is read.
        if (fd_ < 0)
            return;
    }
    if (fd_ < 0)
        throw EngineError(
            QStringLiteral("Cannot lock table %1: %2 cannot be created (%3)")
                .arg(tablePath, QFile::decodeName(sidecar), QString::fromLocal8Bit(std::strerror(errno))));
    const bool exclusive = use == Use::Exclusive;
    if (!lockByte(fd_, useByte, exclusive ? F_WRLCK : F_RDLCK, false)) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        if (error == EAGAIN || error == EACCES)
            throw EngineError(
                exclusive ? QStringLiteral("Table %1 is in use by another user; it cannot be opened for exclusive use")
                                .arg(tablePath)
                          : QStringLiteral("Table %1 is open for exclusive use by another user").arg(tablePath));
        throw EngineError(
            QStringLiteral("Cannot lock table %1: %2").arg(tablePath, QString::fromLocal8Bit(std::strerror(error))));
    }
}

TableLock::~TableLock()
{
    if (fd_ >= 0)
        ::close(fd_); // closing the description drops its locks
}

TableLock::ChangeGuard::ChangeGuard(const TableLock& lock, Mode mode) : fd_(lock.fd_)
{
    if (fd_ < 0)
        return;
    const QString sidecar = sidecarPath(lock.tablePath_);
    if (mode == Mode::Change && readersInThisProcess().reading(sidecar))
        throw EngineError(
            QStringLiteral("Table %1 cannot be changed while its records are being read").arg(lock.tablePath_));
    if (!lockByte(fd_, changeByte, mode == Mode::Read ? F_RDLCK : F_WRLCK, true))
        throw EngineError(QStringLiteral("Cannot lock table %1 for a change: %2")
                              .arg(lock.tablePath_, QString::fromLocal8Bit(std::strerror(errno))));
    if (mode == Mode::Read) {
        reading_ = sidecar;
        readersInThisProcess().add(reading_);
    }
}

std::unique_ptr<TableLock::ChangeGuard> TableLock::holdForReading() const
{
    for (;;) {
        if (FileSetCommit::needsRecovery(tablePath_)) {
            ChangeGuard repair(*this);
            FileSetCommit::recover(tablePath_);
        }
        auto guard = std::make_unique<ChangeGuard>(*this, ChangeGuard::Mode::Read);
        // A writer may have died between the repair and the read lock.
        if (!FileSetCommit::needsRecovery(tablePath_))
            return guard;
    }
}

TableLock::ChangeGuard::~ChangeGuard()
{
    if (!reading_.isEmpty())
        readersInThisProcess().remove(reading_);
    if (fd_ >= 0)
        lockByte(fd_, changeByte, F_UNLCK, false);
}

} // namespace engine
