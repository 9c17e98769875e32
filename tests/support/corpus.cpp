// Finding the corpus: upwards from the sources, as a worktree may lie deeper.
#include "corpus.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

QString corpusDirectory(const QString& part)
{
    const QByteArray fromEnvironment = qgetenv("BRINDOR_CORPUS");
    // Once set, the variable alone decides: a part missing there gives an empty string, with no
    // search from the sources.
    if (!fromEnvironment.isEmpty()) {
        const QString candidate = QDir(QString::fromLocal8Bit(fromEnvironment)).filePath(part);
        return QFileInfo(candidate).isDir() ? candidate : QString();
    }
    QDir dir(QStringLiteral(BRINDOR_SOURCE_ROOT));
    // From a root of /a/b/c this tries /a/b/shared/corpus, /a/shared/corpus, then /shared/corpus;
    // the nearest match wins.
    for (int level = 0; level < 4; ++level) {
        const QString candidate = dir.absoluteFilePath(QStringLiteral("../shared/corpus/") + part);
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
        if (!dir.cdUp())
            break;
    }
    return {};
}

} // namespace testsupport
