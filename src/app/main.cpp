// Start-up of the program: the title, the main window, the message loop.
#include "programtools.h"

#include "platform/application.h"
#include "shell/mainwindow.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (!displayAvailable()) {
        std::fprintf(stderr,
                     "brindor: no display found (DISPLAY is not set).\n"
                     "Run it on a desktop, or without one under a virtual display:\n"
                     "  xvfb-run -a %s\n",
                     argv[0]);
        return 2;
    }
    platform::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brindor"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Brindor"));

    shell::TForm1 mainWindow(programTools());
    mainWindow.show();
    return app.exec();
}
