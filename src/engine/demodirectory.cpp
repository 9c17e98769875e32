// fillDemoDirectory: copy into a hidden folder, then one rename.

#include "demodirectory.h"

#include "engineerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

bool holdsSomething(const QString& directory)
{
    const QDir dir(directory);
    return dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

void copyFiles(const QString& from, const QString& to)
{
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (!QFile::copy(entry.filePath(), target))
            throw EngineError(QStringLiteral("Cannot copy the sample table %1 to %2").arg(entry.filePath(), to));
        // Installed files may be read-only; the user's copy must be writable.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
    }
}

} // namespace

void fillDemoDirectory(const QString& directory, const QString& samplesDirectory)
{
    if (holdsSomething(directory))
        return;
    const QFileInfo info(directory);
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent))
        throw EngineError(QStringLiteral("Cannot create the directory of the DEMO alias: %1").arg(directory));
    if (samplesDirectory.isEmpty()) {
        if (!QDir().mkpath(directory))
            throw EngineError(QStringLiteral("Cannot create the directory of the DEMO alias: %1").arg(directory));
        return;
    }
    // Removed again when anything below fails.
    QTemporaryDir filling(parent + QStringLiteral("/.") + info.fileName() + QStringLiteral(".filling-XXXXXX"));
    if (!filling.isValid())
        throw EngineError(QStringLiteral("Cannot create the directory of the DEMO alias: %1: %2")
                              .arg(directory, filling.errorString()));
    copyFiles(samplesDirectory, filling.path());
    // A temporary folder is its owner's alone; the directory is made as its parent was.
    QFile::setPermissions(filling.path(),
                          QFile::permissions(parent) | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An empty directory is what an earlier fill without samples left.
    QDir().rmdir(directory);
    if (std::rename(QFile::encodeName(filling.path()).constData(), QFile::encodeName(directory).constData()) != 0) {
        // Another process may have filled it first.
        if (holdsSomething(directory))
            return;
        throw EngineError(QStringLiteral("Cannot create the directory of the DEMO alias: %1: %2")
                              .arg(directory, QString::fromLocal8Bit(std::strerror(errno))));
    }
    filling.setAutoRemove(false);
}

} // namespace engine
