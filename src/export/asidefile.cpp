// AsideFile: mkstemp beside the chosen name, fsync, rename.
#include "asidefile.h"

#include "engine/engineerror.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace resultexport {
namespace {

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The process's umask, read where the kernel shows it: setting it to learn
// it would change it for a moment for every thread that makes a file then.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (!line.startsWith("Umask:"))
                continue;
            bool octal = false;
            const uint mask = line.mid(6).trimmed().toUInt(&octal, 8);
            if (octal)
                return mode_t(mask & 0777);
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The mode a new file of the user gets, or that of the file it replaces.
mode_t modeFor(const QString& path)
{
    struct stat existing { };
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0)
        return existing.st_mode & 07777;
    return 0666 & ~currentUmask();
}

} // namespace

AsideFile::AsideFile(QString finalPath) : finalPath_(std::move(finalPath))
{
    const QFileInfo target(finalPath_);
    QByteArray pattern =
        QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) {
        const int error = errno;
        throw engine::EngineError(
            QStringLiteral("Nothing can be written in the folder %1: %2").arg(target.absolutePath(), reasonOf(error)));
    }
    asidePath_ = QFile::decodeName(pattern);
    ::fchmod(descriptor, modeFor(finalPath_));
    if (!file_.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        ::unlink(pattern.constData());
        throw engine::EngineError(QStringLiteral("%1 cannot be written: %2").arg(finalPath_, file_.errorString()));
    }
}

AsideFile::~AsideFile()
{
    if (committed_)
        return;
    file_.close();
    ::unlink(QFile::encodeName(asidePath_).constData());
}

QString AsideFile::folder() const
{
    return QFileInfo(finalPath_).absolutePath();
}

void AsideFile::fail(const QString& what, int error) const
{
    throw engine::EngineError(QStringLiteral("%1 cannot be written: %2").arg(what, reasonOf(error)));
}

void AsideFile::commit()
{
    const QByteArray aside = QFile::encodeName(asidePath_);
    if (file_.isOpen()) {
        if (!file_.flush())
            throw engine::EngineError(QStringLiteral("%1 cannot be written: %2").arg(finalPath_, file_.errorString()));
        if (::fsync(file_.handle()) != 0)
            fail(finalPath_, errno);
        file_.close();
    } else {
        // Written by another writer under the aside name: synced through a descriptor of its own.
        const int descriptor = ::open(aside.constData(), O_RDONLY);
        if (descriptor < 0 || ::fsync(descriptor) != 0) {
            const int error = errno;
            if (descriptor >= 0)
                ::close(descriptor);
            fail(finalPath_, error);
        }
        ::close(descriptor);
    }
    if (::rename(aside.constData(), QFile::encodeName(finalPath_).constData()) != 0)
        fail(finalPath_, errno);
    committed_ = true;
}

} // namespace resultexport
