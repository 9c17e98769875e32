/*
 * Sets the name and version Qt prints, and parses so that a wrong command line comes back to the
 * caller to report. describeApplication has to run before parse, which answers --version itself.
 */
#include "commandline.h"

#include <QCoreApplication>

#include <cstdio>

namespace commandline {

void describeApplication(const QString& name)
{
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(QStringLiteral(BRINDOR_VERSION));
}

bool parse(QCommandLineParser& parser, const QStringList& arguments)
{
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Unlike process(), parse() does not print the error and exit, which leaves the caller its own
    // message and status.
    if (!parser.parse(arguments))
        return false;
    // Qt's own answers, the Qt options of --help-all among them; each ends the process.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")) || parser.isSet(version))
        parser.process(arguments);
    return true;
}

void reportWrongUsage(const char* name, const QString& problem, const char* usage)
{
    std::fprintf(stderr, "%s: %s\n%s", name, problem.toLocal8Bit().constData(), usage);
}

} // namespace commandline
