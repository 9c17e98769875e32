// Start-up of the program: its command line, the title, the main window, the
// message loop.
#include "commandline.h"
#include "programtools.h"

#include "engine/session.h"
#include "platform/application.h"
#include "platform/loginprompt.h"
#include "platform/passwordprompt.h"
#include "platform/prompter.h"
#include "shell/mainwindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>

namespace {

// Qt aborts when no display can be reached; say plainly what to do instead.
bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "xcb")
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The engine's warnings (a table's missing memo file ...) as warning boxes;
// the engine says each once a session.
class PromptedWarnings : public engine::WarningSink {
public:
    void warn(const QString& text) override { platform::prompter().inform(text, platform::MessageKind::Warning); }
};

const char* const usage = "usage: brindor [--help | --version]\n";

// The program takes no arguments of its own: what is wrong with the command
// line, empty when nothing is. --help and --version end the process with
// their answer.
QString commandLineProblem(const QStringList& arguments)
{
    commandline::describeApplication(QStringLiteral("brindor"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Designs SQL SELECT statements visually over the Paradox and dBASE tables of a database alias."));
    if (!commandline::parse(parser, arguments))
        return parser.errorText();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst());
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (!displayAvailable()) {
        {
            // --help and --version need no display. Qt's own options (-platform,
            // -style ...) cannot be told from wrong ones here, so only the
            // missing display is reported.
            const QCoreApplication application(argc, argv);
            commandLineProblem(QCoreApplication::arguments());
        }
        std::fprintf(stderr,
                     "brindor: no display found (DISPLAY is not set).\n"
                     "Run it on a desktop, or without one under a virtual display:\n"
                     "  xvfb-run -a %s\n",
                     argv[0]);
        return 2;
    }
    platform::Application app(argc, argv);
    // The application object has taken Qt's own options out by now.
    if (const QString problem = commandLineProblem(QCoreApplication::arguments()); !problem.isEmpty()) {
        commandline::reportWrongUsage("brindor", problem, usage);
        return commandline::usageStatus;
    }
    // No display name: the platform would add it to every window's title,
    // and the main window's title is its caption alone.
    QCoreApplication::setApplicationName(QStringLiteral("Brindor"));
    // The installed menu entry, so a desktop shows its name and icon for the windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brindor.Brindor"));
    // A protected table asks its password as the program opens it.
    const platform::PromptedPasswords passwords;
    // A server alias asks its password through the login prompt, once a session.
    const platform::PromptedLogins logins;

    PromptedWarnings warnings;
    engine::session().setWarningSink(&warnings);
    shell::TForm1 mainWindow(programTools());
    mainWindow.show();
    const int status = app.exec();
    engine::session().setWarningSink(nullptr);
    return status;
}
