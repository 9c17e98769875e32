// ScratchDisk: a tmpfs mounted for one test (see scratchdisk.h).
#include "scratchdisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

ScratchDisk::ScratchDisk(int kilobytes)
{
    if (::geteuid() != 0) {
        unavailable_ = QStringLiteral("mounting a small tmpfs needs the superuser");
        return;
    }
    // The default of 512 gives "size=512k,mode=0755".
    const QByteArray options = QStringLiteral("size=%1k,mode=0755").arg(kilobytes).toLatin1();
    if (::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) !=
        0) {
        unavailable_ =
            QStringLiteral("a tmpfs cannot be mounted here: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    mounted_ = true;
}

ScratchDisk::~ScratchDisk()
{
    // This runs before mountPoint_ is destroyed, so the mount is gone when the temporary folder is
    // removed. MNT_DETACH lets the unmount succeed even while a file on the disk is still open.
    if (mounted_)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

bool ScratchDisk::fill()
{
    const QByteArray name = QFile::encodeName(QDir(path()).filePath(QStringLiteral("filler")));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    static const char block[4096] = {};
    // Whole blocks, then single bytes, until not one more fits.
    for (size_t size : {sizeof block, size_t(1)}) {
        // A short write counts as progress and the loop goes on; only a write that stores nothing
        // or fails ends the pass for this size.
        for (;;) {
            const ssize_t written = ::write(fd, block, size);
            if (written <= 0)
                break;
        }
    }
    // errno still belongs to the last failed write here, and close() could overwrite it. An end
    // for another reason, such as an I/O error, answers false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

void ScratchDisk::release()
{
    QFile::remove(QDir(path()).filePath(QStringLiteral("filler")));
}

bool ScratchDisk::makeReadOnly()
{
    // A remount replaces the mount's flags, so MS_NOSUID and MS_NODEV are given again beside
    // MS_RDONLY.
    return mounted_ &&
        ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                nullptr) == 0;
}

} // namespace testsupport
