// testsupport::runTool: one of the command-line tools run as a program, as
// a script runs it, with what it wrote and how it ended.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

struct ToolRun {
    int exitCode = -1; // -1 when the program did not start or did not exit normally
    QByteArray out;
    QByteArray err;
};

struct ToolOptions {
    QByteArray input; // standard input, closed after it
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    bool withoutTerminal = false; // in a session of its own, with no terminal to ask on
    QString outputFile; // standard output written there instead of read back
};

// Waits until the program ends; the test's own time limit ends one that hangs.
ToolRun runTool(const QString& program, const QStringList& arguments, const ToolOptions& options = {});

} // namespace testsupport
