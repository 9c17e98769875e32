// Start-up time to the first painted main window, divided by that of a bare
// Qt program that shows one empty window, both measured in this run as whole
// processes (this program started again in each role).
#include "app/programtools.h"
#include "platform/application.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Ends the process as soon as the watched window has painted once.
class FirstPaint : public QObject {
public:
    // The filter sees the window's events before the window does, and the base class returns
    // false, so each event still goes on to the window and the paint takes place.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The exit is queued because this runs ahead of the window's own painting. The event loop
        // takes up the queued call after the current event is done, so the first paint is complete
        // before exec() returns 0.
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(
                qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

int runChild(int argc, char** argv, bool brindor)
{
    if (brindor) {
        platform::Application app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Brindor"));
        // The application object must exist before any widget. The watcher is declared last, so it
        // is destroyed first, while the window it watches is still there.
        shell::TForm1 window(programTools());
        FirstPaint watcher;
        window.installEventFilter(&watcher);
        window.show();
        return app.exec();
    }
    QApplication app(argc, argv);
    QWidget window;
    window.resize(488, 389);
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.show();
    return app.exec();
}

double runOnce(const QString& program, const QString& role, const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    // The clock starts before the process does, so loading the program and shutting it down count
    // as well as the paint.
    timer.start();
    child.start(program, {QStringLiteral("--child"), role});
    // waitForFinished gives false both after 60 seconds and when the child could not be started.
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        std::fprintf(stderr, "bench_startup: the %s child failed\n", qPrintable(role));
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // The child role is settled before the QCoreApplication below is made, because a process can
    // hold just one application object and runChild makes its own.
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, qstrcmp(argv[2], "brindor") == 0);

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const QString self = QCoreApplication::applicationFilePath();
    const int rounds = 11;
    std::vector<double> bare, brindor;
    runOnce(self, QStringLiteral("bare"), environment); // warm the file cache
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(runOnce(self, QStringLiteral("bare"), environment));
        brindor.push_back(runOnce(self, QStringLiteral("brindor"), environment));
    }
    std::printf("bare_window_ms: %.1f\n", median(bare));
    std::printf("main_window_ms: %.1f\n", median(brindor));
    // This divides one median by the other; with 11 rounds each median is the sixth smallest time.
    std::printf("startup_vs_bare_window: %.2f\n", median(brindor) / median(bare));
    return 0;
}
