/*
 * Works out the engine's folders anew on each call, from environment variables, the home
 * directory, the working directory and the program's own place. Nothing is created here: the
 * config and data paths may name folders that do not exist, while the samples folder is returned
 * only if it is there.
 */
#include "enginepaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace engine {
namespace {

// With XDG_CONFIG_HOME set to /tmp/t/ this gives /tmp/t, and configDirectory then /tmp/t/brindor;
// unset, empty or relative values fall back to the folder under home.
QString xdgDirectory(const char* variable, const char* fallbackUnderHome)
{
    const QString fromEnv = qEnvironmentVariable(variable);
    // The XDG rules ignore a relative path.
    if (!fromEnv.isEmpty() && QDir::isAbsolutePath(fromEnv))
        return QDir::cleanPath(fromEnv);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(fallbackUnderHome));
}

bool isDirectory(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString configDirectory()
{
    return xdgDirectory("XDG_CONFIG_HOME", ".config") + QStringLiteral("/brindor");
}

QString dataDirectory()
{
    return xdgDirectory("XDG_DATA_HOME", ".local/share") + QStringLiteral("/brindor");
}

QString workingDirectory()
{
    QString dir = QDir::currentPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString sampleTablesDirectory()
{
    // Installed beside the program (bin/../share/brindor/demo), else the
    // places the build and the installation were configured with.
    QStringList candidates;
    // Qt knows the program's directory only once an application object exists.
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/../share/brindor/demo");
    candidates << QStringLiteral(BRINDOR_SAMPLE_BUILD_DIR) << QStringLiteral(BRINDOR_SAMPLE_INSTALL_DIR);
    // The order is the preference: the first candidate that is a directory wins.
    for (const QString& candidate : candidates) {
        if (isDirectory(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

} // namespace engine
