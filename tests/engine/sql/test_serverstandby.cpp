// A server alias on a read-only replica: a hot standby of the test server,
// made from a base backup and fed by streaming replication on 127.0.0.1.
// What only reads works there (the catalog, statements with their cursor,
// brindor-query and brindor-table); and an alias naming the primary and then
// the standby meets a failover (the primary stopped, the standby promoted)
// with one reconnection, and says so clearly when neither answers.
#include "support/testenvironment.h"
#include "support/testserver.h"
#include "support/toolrun.h"

#include "engine/aliasregistry.h"
#include "engine/engineerror.h"
#include "engine/server/servercatalog.h"
#include "engine/server/serverconnections.h"
#include "engine/session.h"
#include "engine/sql/localsql.h"

#include <QtTest>

using namespace engine::sql;
using testsupport::TestServer;

namespace {

constexpr int partRows = 2000;

// The server's rows as "n|name" lines, every row read.
QStringList rowsOf(QueryResult& result)
{
    fetchAll(result);
    QStringList rows;
    for (const engine::Record& record : result.readRows(0, static_cast<int>(result.rowCount())))
        rows << record[0].toString() + QLatin1Char('|') + record[1].toString();
    return rows;
}

} // namespace

class TestServerStandby : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void theStandbyStreamsThePrimarysChanges();
    void statementsReadOnTheStandby();
    void theToolsReadOnTheStandby_data();
    void theToolsReadOnTheStandby();
    void aFailoverIsMetWithOneReconnection();

private:
    std::unique_ptr<testsupport::TestEnvironment> environment_;
    std::unique_ptr<testsupport::StandbyServer> standby_;
};

void TestServerStandby::initTestCase()
{
    BRINDOR_REQUIRE_TEST_SERVER();
    TestServer& server = TestServer::shared();
    server.recreateSchema(QStringLiteral("replica"));
    server.userExec(QStringLiteral("CREATE TABLE replica.\"PARTS\" AS SELECT g AS \"NO\", 'part ' || g AS \"NAME\" "
                                   "FROM generate_series(1, %1) g")
                        .arg(partRows));
    try {
        standby_ = server.startStandby();
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    const QString links = environment_->makeDirectory(QStringLiteral("links"));
    // FAILOVER names the primary first and then the standby, as libpq takes a list of hosts.
    environment_->writeAliasFile(
        QStringLiteral("[STANDBY]\nDRIVER=POSTGRESQL\nHOST=127.0.0.1\nPORT=%1\nDATABASE=%2\nUSER=%3\nSCHEMA=replica\n"
                       "PATH=%4\n[FAILOVER]\nDRIVER=POSTGRESQL\nHOST=127.0.0.1,127.0.0.1\nPORT=%5,%1\nDATABASE=%2\n"
                       "USER=%3\nSCHEMA=replica\nTIMEOUT=10\nPATH=%4\n")
            .arg(standby_->port())
            .arg(server.database(), server.user(), links)
            .arg(server.port()));
    qputenv("PGPASSWORD", server.password().toUtf8());
}

void TestServerStandby::cleanupTestCase()
{
    qunsetenv("PGPASSWORD");
}

void TestServerStandby::theStandbyStreamsThePrimarysChanges()
{
    TestServer::shared().userExec(QStringLiteral("CREATE TABLE replica.\"LATER\" AS SELECT 1 AS \"N\""));
    QTRY_COMPARE_WITH_TIMEOUT(standby_
                                  ->adminExec(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_class WHERE "
                                                             "relname = 'LATER'"))
                                  .text(0, 0),
                              QStringLiteral("1"), 30000);
    QCOMPARE(standby_->adminExec(QStringLiteral("SELECT pg_catalog.pg_is_in_recovery()")).text(0, 0),
             QStringLiteral("t"));
}

void TestServerStandby::statementsReadOnTheStandby()
{
    const engine::server::ServerAlias alias =
        standby_->serverAlias(QStringLiteral("STANDBY"), QStringLiteral("replica"));
    QVERIFY(engine::server::serverTableNames(alias).contains(QStringLiteral("PARTS")));
    QCOMPARE(engine::server::serverTableFields(alias, QStringLiteral("PARTS")).size(), 2);
    LocalSql sql;
    // More rows than the first fetch: the cursor reads them in steps.
    const std::shared_ptr<QueryResult> all = sql.runOnAlias(
        QStringLiteral("SELECT P.\"NO\", P.\"NAME\" FROM PARTS P ORDER BY P.\"NO\" DESC"), QStringLiteral("STANDBY"));
    const QStringList rows = rowsOf(*all);
    QCOMPARE(rows.size(), partRows);
    QCOMPARE(rows.first(), QStringLiteral("%1|part %1").arg(partRows));
    const std::shared_ptr<QueryResult> some =
        sql.runOnAlias(QStringLiteral("SELECT P.\"NO\", P.\"NAME\" FROM PARTS P WHERE P.\"NAME\" LIKE '%99' AND "
                                      "P.\"NO\" < 1000 ORDER BY 1"),
                       QStringLiteral("STANDBY"));
    QCOMPARE(rowsOf(*some),
             (QStringList{"99|part 99", "199|part 199", "299|part 299", "399|part 399", "499|part 499", "599|part 599",
                          "699|part 699", "799|part 799", "899|part 899", "999|part 999"}));
    // Its transaction ended with its rows: the standby holds nothing for it.
    QCOMPARE(standby_
                 ->adminExec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                                            "'brindor' AND state LIKE 'idle in transaction%'"))
                 .text(0, 0),
             QStringLiteral("0"));
}

void TestServerStandby::theToolsReadOnTheStandby_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("firstLines");
    QTest::newRow("brindor-query") << QStringLiteral(BRINDOR_QUERY_PATH)
                                   << QStringList{"--alias", "STANDBY",
                                                  "SELECT P.\"NO\", P.\"NAME\" FROM PARTS P ORDER BY 1"}
                                   << QByteArray("NO,NAME\r\n1,part 1\r\n2,part 2\r\n");
    QTest::newRow("brindor-table") << QStringLiteral(BRINDOR_TABLE_PATH) << QStringList{"--alias", "STANDBY", "PARTS"}
                                   << QByteArray("NO,NAME\r\n1,part 1\r\n2,part 2\r\n");
}

void TestServerStandby::theToolsReadOnTheStandby()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, firstLines);
    const testsupport::ToolRun run = testsupport::runTool(program, arguments);
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(firstLines), run.out.left(200).constData());
    QCOMPARE(run.out.count('\n'), partRows + 1);
}

void TestServerStandby::aFailoverIsMetWithOneReconnection()
{
    TestServer& primary = TestServer::shared();
    LocalSql sql;
    const QString statement = QStringLiteral("SELECT P.\"NO\", P.\"NAME\" FROM PARTS P WHERE P.\"NO\" <= 3 ORDER BY 1");
    const QStringList expected{"1|part 1", "2|part 2", "3|part 3"};
    // The port of the server the session's connection is on.
    const auto serverPort = [] {
        const engine::server::ServerAlias alias = engine::serverAlias(QStringLiteral("FAILOVER"));
        return engine::session()
            .serverConnections()
            .connection(alias)
            .exec(QStringLiteral("SELECT pg_catalog.inet_server_port()"))
            .text(0, 0)
            .toInt();
    };
    // On the primary, the first host of the list.
    const std::shared_ptr<QueryResult> before = sql.runOnAlias(statement, QStringLiteral("FAILOVER"));
    QCOMPARE(rowsOf(*before), expected);
    QCOMPARE(serverPort(), primary.port());
    primary.halt();
    standby_->promote();
    // The session's connection is found lost and made again once, on the promoted standby.
    QString failure;
    try {
        const std::shared_ptr<QueryResult> after = sql.runOnAlias(statement, QStringLiteral("FAILOVER"));
        QCOMPARE(rowsOf(*after), expected);
    } catch (const engine::EngineError& error) {
        failure = error.message();
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(serverPort(), standby_->port());
    // With neither server there, the message names the alias and why.
    standby_.reset();
    try {
        sql.runOnAlias(statement, QStringLiteral("FAILOVER"));
        QFAIL("a statement ran with no server");
    } catch (const engine::EngineError& error) {
        failure = error.message();
    }
    QVERIFY2(failure.contains(QStringLiteral("FAILOVER")) && failure.contains(QStringLiteral("cannot be reached")),
             qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestServerStandby)
#include "test_serverstandby.moc"
