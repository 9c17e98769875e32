/*
 * Points the process at a temporary folder tree and puts everything back at the end. The variables
 * and the working directory belong to the whole process, so two environments may only be nested,
 * the inner one ending first.
 */
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace testsupport {

// The old values are read here, before the body overwrites them.
TestEnvironment::TestEnvironment()
    : savedConfigHome_(qgetenv("XDG_CONFIG_HOME")),
      savedDataHome_(qgetenv("XDG_DATA_HOME")),
      savedHome_(qgetenv("HOME")),
      savedWorkingDirectory_(QDir::currentPath())
{
    if (!root_.isValid())
        throw std::runtime_error("cannot create a temporary directory");
    QDir().mkpath(configHome());
    QDir().mkpath(dataHome());
    QDir().mkpath(workingDirectory());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    // Anything that still falls back to the home directory lands here too.
    qputenv("HOME", (root() + QStringLiteral("/home")).toLocal8Bit());
    // Comes after mkpath, because changing to a folder that does not exist fails.
    QDir::setCurrent(workingDirectory());
}

TestEnvironment::~TestEnvironment()
{
    // Leaves the temporary tree first; root_ removes it once this body has ended.
    QDir::setCurrent(savedWorkingDirectory_);
    qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    qputenv("XDG_DATA_HOME", savedDataHome_);
    qputenv("HOME", savedHome_);
    // qgetenv answers an empty array for an unset variable too, so an empty value is restored as
    // unset.
    if (savedConfigHome_.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    if (savedDataHome_.isEmpty())
        qunsetenv("XDG_DATA_HOME");
}

QString TestEnvironment::configHome() const
{
    return root() + QStringLiteral("/config");
}
QString TestEnvironment::dataHome() const
{
    return root() + QStringLiteral("/data");
}
QString TestEnvironment::workingDirectory() const
{
    return root() + QStringLiteral("/work");
}

void TestEnvironment::writeAliasFile(const QString& text) const
{
    // The folder is made on demand, so an environment has none until a test writes aliases.
    QDir().mkpath(configHome() + QStringLiteral("/brindor"));
    QFile file(configHome() + QStringLiteral("/brindor/aliases.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write aliases.ini");
    file.write(text.toUtf8());
}

QString TestEnvironment::makeDirectory(const QString& relativePath) const
{
    const QString path = root() + QLatin1Char('/') + relativePath;
    // Makes missing parent folders as well and accepts a folder that already exists.
    QDir().mkpath(path);
    return path;
}

} // namespace testsupport
