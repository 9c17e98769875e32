// writeStatementFile and withStatementExtension.
#include "statementfile.h"

#include "engine/engineerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace saved {

void writeStatementFile(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    QSaveFile file(path);
    const auto fail = [&path, &file] {
        throw engine::EngineError(QStringLiteral("The query cannot be written to %1: %2")
                                      .arg(QDir::toNativeSeparators(path), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    // The bytes are pushed out before the commit: QSaveFile's commit puts a
    // file whose buffered bytes could not be written in place all the same.
    if (file.write(bytes) != bytes.size() || !file.flush())
        fail();
    if (!file.commit())
        fail();
}

QString withStatementExtension(const QString& path)
{
    // Only the last path component is examined, so a dot in a folder name does not count. "query."
    // stays as it is.
    return QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.')) ? path + QStringLiteral(".SQL")
                                                                                  : path;
}

} // namespace saved
