// The server password in the command-line tools: brindor-table and
// brindor-query both ask for it on their terminal without echo when libpq
// has none, and without a terminal both say how to give it.
#include "support/testenvironment.h"
#include "support/testserver.h"
#include "support/toolrun.h"

#include <QElapsedTimer>
#include <QTest>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using testsupport::TestServer;

namespace {

// The placeholder takes the server's user name, and STORE has to match both the section that
// init() writes and the --alias argument in toolRows(). The whole text is searched for in the
// terminal's output, so a changed wording in either tool counts as never having asked.
const QString prompt = QStringLiteral("Password of the user %1 on the alias STORE: ");

// A tool run on a terminal of its own (a pseudo-terminal): what the terminal
// showed, whether it echoed while the tool asked, how the tool ended.
struct TerminalRun {
    QByteArray shown;
    // Starts as true so that a failed tcgetattr() makes the test fail instead of passing without
    // proof.
    bool echoWhileAsked = true;
    bool asked = false;
    // Stays -1 when the fork fails or the tool ends by a signal, so neither can be taken for a
    // normal exit.
    int exitCode = -1;
};

// Reads what the terminal shows until `until` is there or the tool ends; false when neither within 30 seconds.
bool readUntil(int terminal, QByteArray& shown, const QByteArray& until)
{
    QElapsedTimer clock;
    clock.start();
    // An empty `until` means reading to the end: there is no text to stop at, so only a closed
    // terminal or the clock ends the loop.
    while (until.isEmpty() || !shown.contains(until)) {
        if (clock.elapsed() > 30000)
            return false;
        pollfd wanted{terminal, POLLIN, 0};
        // The short wait brings the loop back to the clock at least five times a second; a timeout
        // or an interrupted poll just goes round again.
        if (::poll(&wanted, 1, 200) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        // On Linux, reading this side of a pseudo-terminal fails once the other side is closed, so
        // an error counts as the end just like 0 bytes. That is success only when the end was what
        // the caller waited for.
        if (got <= 0)
            return until.isEmpty();
        shown.append(buffer, qsizetype(got));
    }
    return true;
}

TerminalRun runOnTerminal(const QString& program, const QStringList& arguments, const QByteArray& typed)
{
    TerminalRun run;
    QList<QByteArray> words{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        words.append(argument.toUtf8());
    // These pointers reach into the byte arrays of `words`, which therefore must not change or go
    // away before the exec.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int terminal = -1;
    // forkpty() makes the new terminal the child's controlling terminal as well as its standard
    // streams, so a tool that opens /dev/tty reaches it too.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0)
        return run;
    // In the child, _exit() ends the process without running the exit handlers or flushing the
    // buffers copied from the test program; 127 is the shell's code for a command that could not
    // be run.
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    run.asked = readUntil(terminal, run.shown, prompt.arg(TestServer::shared().user()).toUtf8());
    if (run.asked) {
        // The settings are read before anything is typed, while the tool is still waiting; once it
        // has its answer it may switch echo on again.
        termios settings{};
        if (::tcgetattr(terminal, &settings) == 0)
            run.echoWhileAsked = (settings.c_lflag & ECHO) != 0;
        if (::write(terminal, typed.constData(), size_t(typed.size())) != typed.size())
            run.asked = false;
    }
    // The output is drained before waitpid(), because a tool blocked on a full terminal buffer
    // would never end.
    readUntil(terminal, run.shown, {});
    ::close(terminal);
    int status = 0;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

} // namespace

class TestToolPasswordPrompt : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { environment_.reset(); }
    void asksOnTheTerminalWithoutEcho_data();
    void asksOnTheTerminalWithoutEcho();
    void withoutATerminalSaysHowToGiveIt_data();
    void withoutATerminalSaysHowToGiveIt();

private:
    // Made anew by init() and dropped by cleanup() around each data row, so no row sees the alias
    // file of another.
    std::unique_ptr<testsupport::TestEnvironment> environment_;
};

void TestToolPasswordPrompt::initTestCase()
{
    BRINDOR_REQUIRE_TEST_SERVER();
    TestServer& server = TestServer::shared();
    server.recreateSchema(QStringLiteral("prompt"));
    server.createTable(QStringLiteral("prompt"), QStringLiteral("PARTS"), {{"NAME", "varchar(10)"}},
                       {{QStringLiteral("gear")}});
    // The tools inherit this environment, and libpq would take the password from the variable
    // without any prompt.
    qunsetenv("PGPASSWORD");
}

void TestToolPasswordPrompt::init()
{
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    environment_->writeAliasFile(TestServer::shared().aliasSection(
        QStringLiteral("STORE"), QStringLiteral("prompt"), environment_->makeDirectory(QStringLiteral("links"))));
    // libpq finds no password of its own.
    qputenv("PGPASSFILE", QFile::encodeName(environment_->root() + QStringLiteral("/no-pgpass")));
}

namespace {

// Shared by both tests, so each tool is tried with and without a terminal. Both commands read the
// one row of PARTS, so the same output check fits both.
void toolRows()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("brindor-table") << QStringLiteral(BRINDOR_TABLE_TOOL) << QStringList{"--alias", "STORE", "PARTS"};
    QTest::newRow("brindor-query") << QStringLiteral(BRINDOR_QUERY_TOOL)
                                   << QStringList{"--alias", "STORE", "SELECT P.NAME FROM PARTS P"};
}

} // namespace

void TestToolPasswordPrompt::asksOnTheTerminalWithoutEcho_data()
{
    toolRows();
}

void TestToolPasswordPrompt::asksOnTheTerminalWithoutEcho()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const QByteArray password = TestServer::shared().password().toUtf8();
    // The newline ends the typed line; without it the terminal would not hand the password to the
    // reading tool.
    const TerminalRun run = runOnTerminal(program, arguments, password + '\n');
    QVERIFY2(run.asked, run.shown.constData());
    QVERIFY(!run.echoWhileAsked);
    QVERIFY2(!run.shown.contains(password), run.shown.constData());
    // The column and its value can only appear if the typed password opened the connection.
    QVERIFY2(run.shown.contains("NAME") && run.shown.contains("gear"), run.shown.constData());
    QCOMPARE(run.exitCode, 0);
}

void TestToolPasswordPrompt::withoutATerminalSaysHowToGiveIt_data()
{
    toolRows();
}

void TestToolPasswordPrompt::withoutATerminalSaysHowToGiveIt()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    testsupport::ToolOptions options;
    options.withoutTerminal = true;
    const testsupport::ToolRun run = testsupport::runTool(program, arguments, options);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    const QString error = QString::fromUtf8(run.err);
    QVERIFY2(error.contains(QStringLiteral("STORE")) && error.contains(QStringLiteral("~/.pgpass")) &&
                 error.contains(QStringLiteral("PGPASSFILE")),
             qPrintable(error));
}

QTEST_GUILESS_MAIN(TestToolPasswordPrompt)
#include "test_toolpasswordprompt.moc"
