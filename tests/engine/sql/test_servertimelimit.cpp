// The time limit of a server alias (TIMEOUT): it holds for the whole of a
// statement whose rows keep coming, a server that stops answering (its
// process frozen) is given up after it with a message naming the alias and
// the limit, the session goes on with one new connection, and a server that
// takes the connection and never answers is given up after the alias's limit.
#include "support/testenvironment.h"
#include "support/testserver.h"

#include "engine/engineerror.h"
#include "engine/server/serverconnections.h"
#include "engine/server/servererror.h"
#include "engine/session.h"
#include "engine/sql/localsql.h"

#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

using engine::server::ServerError;
using namespace engine::sql;

namespace {

constexpr const char* aliasName = "LIMITED";
constexpr int limitSeconds = 2;
// Rows that come slowly: half a millisecond each, ten seconds for all.
constexpr int trickleRows = 20000;

// Reads the result's rows as a grid does, a thousand at a time; answers the
// failure that stopped them, empty when they all came.
QString readInSteps(QueryResult& result)
{
    try {
        while (!result.complete())
            result.fetchMore(1000);
    } catch (const engine::EngineError& error) {
        return error.message();
    }
    return {};
}

// A server process stopped, as on a frozen machine, while this lives; let
// go on after, whatever the test did, so the server can stop at the end.
class FrozenProcess {
public:
    explicit FrozenProcess(int pid) : pid_(pid), frozen_(::kill(pid_t(pid), SIGSTOP) == 0) { }
    ~FrozenProcess() { thaw(); }
    FrozenProcess(const FrozenProcess&) = delete;
    FrozenProcess& operator=(const FrozenProcess&) = delete;
    bool frozen() const { return frozen_; }
    void thaw()
    {
        if (frozen_)
            ::kill(pid_t(pid_), SIGCONT);
        frozen_ = false;
    }

private:
    int pid_;
    bool frozen_;
};

// A socket on 127.0.0.1 that listens and never accepts: the system takes
// connections into its queue, and nothing ever answers on them.
class SilentListener {
public:
    SilentListener() : socket_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket_, 8) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("no listening socket");
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(socket_); }
    int port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

} // namespace

class TestServerTimeLimit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theLimitHoldsForTheWholeStatement();
    void aFrozenServerIsGivenUp();
    void cancelGivesAFrozenServerUpWithoutALimit();
    void aSilentListenerIsGivenUpAfterTheAliasesLimit();

private:
    std::unique_ptr<testsupport::TestEnvironment> environment_;
};

void TestServerTimeLimit::initTestCase()
{
    BRINDOR_REQUIRE_TEST_SERVER();
    testsupport::TestServer& server = testsupport::TestServer::shared();
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    server.recreateSchema(QStringLiteral("limited"));
    server.userExec(
        QStringLiteral("CREATE FUNCTION limited.slowly(n integer) RETURNS integer LANGUAGE sql VOLATILE "
                       "AS 'SELECT pg_catalog.pg_sleep(0.0005); SELECT n'"));
    server.userExec(QStringLiteral("CREATE VIEW limited.\"TRICKLE\" AS SELECT limited.slowly(g) AS \"N\" "
                                   "FROM generate_series(1, %1) g")
                        .arg(trickleRows));
    server.userExec(QStringLiteral("CREATE TABLE limited.\"ONE\" AS SELECT 1 AS \"N\""));
    environment_->writeAliasFile(server.aliasSection(QLatin1String(aliasName), QStringLiteral("limited"),
                                                     environment_->makeDirectory(QStringLiteral("links"))) +
                                 QStringLiteral("TIMEOUT=%1\n").arg(limitSeconds) +
                                 server.aliasSection(QStringLiteral("UNLIMITED"), QStringLiteral("limited"),
                                                     environment_->makeDirectory(QStringLiteral("links-unlimited"))));
    qputenv("PGPASSWORD", server.password().toUtf8());
}

void TestServerTimeLimit::cleanupTestCase()
{
    qunsetenv("PGPASSWORD");
}

void TestServerTimeLimit::theLimitHoldsForTheWholeStatement()
{
    // Every fetch is quick; together they take five times the limit.
    LocalSql sql;
    const std::shared_ptr<QueryResult> result =
        sql.runOnAlias(QStringLiteral("SELECT T.\"N\" FROM TRICKLE T"), QLatin1String(aliasName));
    const QString failure = readInSteps(*result);
    QVERIFY2(failure.contains(QStringLiteral("time limit of %1 seconds").arg(limitSeconds)), qPrintable(failure));
    QVERIFY2(failure.contains(QLatin1String(aliasName)), qPrintable(failure));
    QVERIFY(result->rowCount() < trickleRows);
    // The session goes on.
    const std::shared_ptr<QueryResult> after =
        sql.runOnAlias(QStringLiteral("SELECT O.\"N\" FROM ONE O"), QLatin1String(aliasName));
    QCOMPARE(after->rowCount(), qint64(1));
}

void TestServerTimeLimit::aFrozenServerIsGivenUp()
{
    LocalSql sql;
    const std::shared_ptr<QueryResult> result =
        sql.runOnAlias(QStringLiteral("SELECT T.\"N\" FROM TRICKLE T"), QLatin1String(aliasName));
    // The session's connection, found by the last statement it sent (the session itself would wait for it).
    // On a busy machine the server may show that statement a moment late, so it is asked again for a while.
    int backend = 0;
    for (QDeadlineTimer patience(10000); backend <= 0 && !patience.hasExpired(); QThread::msleep(20))
        backend = testsupport::TestServer::shared()
                      .adminExec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = "
                                                "'brindor' AND query LIKE 'FETCH%' AND pid <> pg_backend_pid()"))
                      .text(0, 0)
                      .toInt();
    QVERIFY(backend > 0);
    FrozenProcess frozen(backend);
    QVERIFY(frozen.frozen());
    const QString failure = readInSteps(*result);
    // The next statement finds a server that answers, on a connection made anew.
    QString afterFailure;
    qint64 afterRows = -1;
    try {
        afterRows = sql.runOnAlias(QStringLiteral("SELECT O.\"N\" FROM ONE O"), QLatin1String(aliasName))->rowCount();
    } catch (const engine::EngineError& error) {
        afterFailure = error.message();
    }
    frozen.thaw();
    QVERIFY2(failure.contains(QStringLiteral("did not answer within %1 seconds").arg(limitSeconds)),
             qPrintable(failure));
    QVERIFY2(failure.contains(QLatin1String(aliasName)), qPrintable(failure));
    QVERIFY2(afterFailure.isEmpty(), qPrintable(afterFailure));
    QCOMPARE(afterRows, qint64(1));
}

void TestServerTimeLimit::cancelGivesAFrozenServerUpWithoutALimit()
{
    // Without TIMEOUT only the user ends the wait: the server's process is
    // frozen while it sends the first rows, then the user cancels.
    testsupport::TestServer& server = testsupport::TestServer::shared();
    std::unique_ptr<FrozenProcess> frozen;
    int asked = 0;
    const ProgressCallback freezeThenCancel = [&](const QueryProgress& progress) {
        if (progress.stage != QueryProgress::Stage::Running)
            return true;
        if (!frozen) {
            const engine::server::PgResult running = server.adminExec(
                QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name = 'brindor' AND state = "
                               "'active' AND query LIKE 'FETCH%' AND pid <> pg_backend_pid()"));
            if (running.rowCount() == 1)
                frozen = std::make_unique<FrozenProcess>(running.text(0, 0).toInt());
            return true;
        }
        return ++asked < 3;
    };
    LocalSql sql;
    bool cancelled = false;
    try {
        sql.runOnAlias(QStringLiteral("SELECT T.\"N\" FROM TRICKLE T"), QStringLiteral("UNLIMITED"), freezeThenCancel);
    } catch (const engine::CancelledError&) {
        cancelled = true;
    }
    const bool wasFrozen = frozen && frozen->frozen();
    // The session goes on, on a connection made anew, the old process still frozen.
    QString afterFailure;
    try {
        QCOMPARE(sql.runOnAlias(QStringLiteral("SELECT O.\"N\" FROM ONE O"), QStringLiteral("UNLIMITED"))->rowCount(),
                 qint64(1));
    } catch (const engine::EngineError& error) {
        afterFailure = error.message();
    }
    frozen.reset();
    QVERIFY(wasFrozen);
    QVERIFY(cancelled);
    QVERIFY2(afterFailure.isEmpty(), qPrintable(afterFailure));
}

void TestServerTimeLimit::aSilentListenerIsGivenUpAfterTheAliasesLimit()
{
    const SilentListener silent;
    engine::server::ServerAlias alias = testsupport::TestServer::shared().serverAlias(QStringLiteral("SILENT"));
    alias.port = QString::number(silent.port());
    alias.statementTimeoutSeconds = 3;
    qunsetenv("PGCONNECT_TIMEOUT");
    try {
        engine::server::PgConnection connection(alias, QStringLiteral("unused"));
        QFAIL("a connection was made to a server that never answers");
    } catch (const ServerError& error) {
        QCOMPARE(error.kind(), ServerError::Kind::Unreachable);
        QVERIFY2(error.message().contains(QStringLiteral("did not answer within 3 seconds")),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("SILENT")), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(TestServerTimeLimit)
#include "test_servertimelimit.moc"
