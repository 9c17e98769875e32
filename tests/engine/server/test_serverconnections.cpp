// The session's connections to server aliases: the password asked once a
// session and only when libpq has none, asked again after a wrong one, a
// cancelled login, a lost connection made again once.
#include "engine/engineerror.h"
#include "engine/server/pgconnection.h"
#include "engine/server/serverconnections.h"
#include "engine/server/servererror.h"
#include "engine/session.h"

#include "support/testserver.h"

#include <QQueue>
#include <QTest>

using engine::LoginRequest;
using engine::server::ServerConnections;
using engine::server::ServerError;
using testsupport::TestServer;

namespace {

// Answers the login from a queue and records what it was asked.
class ScriptedLogins : public engine::LoginSource {
public:
    // Registers itself with the session, so a test just has to keep one alive in its scope while
    // it connects.
    ScriptedLogins() { engine::session().setLoginSource(this); }
    // Takes the pointer back, or the session would go on asking an object that is gone.
    ~ScriptedLogins() override { engine::session().setLoginSource(nullptr); }

    // The request is recorded before an answer is sought, so unanswered ones are counted as well.
    // An empty queue answers like a cancelled login, which makes one question too many end the
    // test's call instead of waiting for a user.
    std::optional<QString> serverPassword(const LoginRequest& request) override
    {
        requests.append(request);
        return answers.isEmpty() ? std::nullopt : answers.dequeue();
    }

    QQueue<std::optional<QString>> answers;
    QList<LoginRequest> requests;
};

} // namespace

// Runs the session's ServerConnections against the test server with scripted passwords. Each test
// queues the answers it allows, makes its calls and then checks how often and with what words it
// was asked.
class TestServerConnections : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { BRINDOR_REQUIRE_TEST_SERVER(); }
    // The connections belong to the session and outlive a test, so they are closed here; otherwise
    // the next test would find one open and its first login would not be asked.
    void cleanup() { engine::session().serverConnections().closeAll(); }

    void thePasswordIsAskedOnceASession()
    {
        TestServer& server = TestServer::shared();
        ScriptedLogins logins;
        logins.answers.enqueue(server.password());
        ServerConnections& connections = engine::session().serverConnections();
        const auto alias = server.serverAlias(QStringLiteral("Orders"));
        QCOMPARE(connections.query(alias, QStringLiteral("SELECT current_user")).text(0, 0), server.user());
        QCOMPARE(connections.query(alias, QStringLiteral("SELECT 1")).text(0, 0), QStringLiteral("1"));
        // Compares addresses: asking twice has to give the very same connection object, not an
        // equal one.
        QCOMPARE(&connections.connection(alias), &connections.connection(alias));
        QCOMPARE(logins.requests.size(), 1);
        QCOMPARE(logins.requests[0].alias, QStringLiteral("Orders"));
        QCOMPARE(logins.requests[0].user, server.user());
        // A first question has no failure to report; the text is filled when an earlier password
        // was refused.
        QVERIFY(logins.requests[0].failure.isEmpty());
    }

    void aWrongPasswordIsAskedAgainSayingSo()
    {
        TestServer& server = TestServer::shared();
        ScriptedLogins logins;
        logins.answers.enqueue(QStringLiteral("wrong"));
        logins.answers.enqueue(server.password());
        const auto alias = server.serverAlias(QStringLiteral("Orders"));
        engine::session().serverConnections().connection(alias);
        QCOMPARE(logins.requests.size(), 2);
        QVERIFY(logins.requests[0].failure.isEmpty());
        QVERIFY2(logins.requests[1].failure.contains(QStringLiteral("Orders")), qPrintable(logins.requests[1].failure));
        // The refused password must not appear in the message shown to the user.
        QVERIFY(!logins.requests[1].failure.contains(QStringLiteral("wrong")));
    }

    void wrongPasswordsEndInAnErrorNamingTheAlias()
    {
        TestServer& server = TestServer::shared();
        ScriptedLogins logins;
        // One answer more than the permitted attempts is queued. If the engine asked too often it
        // would get it and the count below would be off, whereas a queue run dry would look like a
        // cancelled login.
        for (int i = 0; i < ServerConnections::passwordAttempts + 1; ++i)
            logins.answers.enqueue(QStringLiteral("wrong %1").arg(i));
        try {
            engine::session().serverConnections().connection(server.serverAlias(QStringLiteral("Orders")));
            QFAIL("connected with wrong passwords");
        } catch (const ServerError& error) {
            QCOMPARE(error.kind(), ServerError::Kind::WrongPassword);
            QVERIFY2(error.message().contains(QStringLiteral("Orders")), qPrintable(error.message()));
        }
        QCOMPARE(logins.requests.size(), ServerConnections::passwordAttempts);
    }

    void aCancelledLoginStopsSilently()
    {
        TestServer& server = TestServer::shared();
        ScriptedLogins logins;
        // An empty answer stands for the user pressing cancel. It must raise CancelledError, not a
        // ServerError, and must not be followed by a second question.
        logins.answers.enqueue(std::nullopt);
        QVERIFY_THROWS_EXCEPTION(
            engine::CancelledError,
            engine::session().serverConnections().connection(server.serverAlias(QStringLiteral("Orders"))));
        QCOMPARE(logins.requests.size(), 1);
    }

    void aLostConnectionIsMadeAgainOnceWithoutAskingAgain()
    {
        TestServer& server = TestServer::shared();
        ScriptedLogins logins;
        logins.answers.enqueue(server.password());
        ServerConnections& connections = engine::session().serverConnections();
        const auto alias = server.serverAlias(QStringLiteral("Orders"));
        // The process number tells the server's sessions apart, so it shows whether a later query
        // runs on the same connection.
        const QString backend = connections.query(alias, QStringLiteral("SELECT pg_backend_pid()")).text(0, 0);
        // Ends that process from the administrator's side, so the engine's connection is lost
        // without the engine having closed it.
        server.adminExec(QStringLiteral("SELECT pg_terminate_backend($1::integer)"), {backend.toInt()});
        // The query has to notice the loss, connect anew and run again within this one call. A
        // single password was queued, so a second question would be answered as cancelled and the
        // call would fail.
        const QString after = connections.query(alias, QStringLiteral("SELECT pg_backend_pid()")).text(0, 0);
        QVERIFY(after != backend);
        QCOMPARE(logins.requests.size(), 1);
    }

    // Both aliases are called S and differ in their schema alone. Connections kept by name only
    // would hand back the first one, and the second query would answer public again. Two passwords
    // are queued so that the new connection may ask for its own.
    void changedParametersMakeANewConnection()
    {
        TestServer& server = TestServer::shared();
        server.recreateSchema(QStringLiteral("second"));
        ScriptedLogins logins;
        logins.answers.enqueue(server.password());
        logins.answers.enqueue(server.password());
        ServerConnections& connections = engine::session().serverConnections();
        QCOMPARE(connections.query(server.serverAlias(QStringLiteral("S")), QStringLiteral("SELECT current_schema()"))
                     .text(0, 0),
                 QStringLiteral("public"));
        QCOMPARE(connections
                     .query(server.serverAlias(QStringLiteral("S"), QStringLiteral("second")),
                            QStringLiteral("SELECT current_schema()"))
                     .text(0, 0),
                 QStringLiteral("second"));
    }
};

QTEST_MAIN(TestServerConnections)
#include "test_serverconnections.moc"
