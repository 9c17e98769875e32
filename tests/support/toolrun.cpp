// testsupport::runTool: a command-line tool run as a program.
#include "toolrun.h"

#include <QProcess>

#include <unistd.h>

namespace testsupport {

ToolRun runTool(const QString& program, const QStringList& arguments, const ToolOptions& options)
{
    QProcess process;
    process.setProcessEnvironment(options.environment);
    // setsid() runs in the child before the tool is executed, leaving it no controlling terminal,
    // so opening /dev/tty for a prompt fails.
    if (options.withoutTerminal)
        process.setChildProcessModifier([] { ::setsid(); });
    if (!options.outputFile.isEmpty())
        process.setStandardOutputFile(options.outputFile);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(-1))
        return run;
    // Only queued here; waitForFinished() feeds it while collecting output, so large data cannot
    // stall both sides.
    process.write(options.input);
    // Without end of input, a tool reading to the end would wait forever.
    process.closeWriteChannel();
    if (!process.waitForFinished(-1))
        return run;
    // After a crash exitCode() means nothing: exit 3 gives 3, a killing signal -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace testsupport
