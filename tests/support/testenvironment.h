// A private environment for one test: temporary XDG configuration and data
// folders and a temporary working directory, all restored afterwards, so no
// test reads or writes the user's own files.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString root() const { return root_.path(); }
    QString configHome() const;
    QString dataHome() const;
    QString workingDirectory() const;

    // Writes $XDG_CONFIG_HOME/brindor/aliases.ini with this text (UTF-8).
    void writeAliasFile(const QString& text) const;
    // Makes a folder under the environment's root and answers its path.
    QString makeDirectory(const QString& relativePath) const;

private:
    QTemporaryDir root_;
    QByteArray savedConfigHome_;
    QByteArray savedDataHome_;
    QByteArray savedHome_;
    QString savedWorkingDirectory_;
};

} // namespace testsupport
