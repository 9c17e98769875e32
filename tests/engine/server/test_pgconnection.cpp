// One connection to a real server: connecting, what libpq is left to find,
// bound values, the failures each reported with the alias's name, cancel
// from another thread, rows streamed.
#include "engine/engineerror.h"
#include "engine/server/pgconnection.h"
#include "engine/server/pgrowstream.h"
#include "engine/server/servererror.h"

#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QFile>
#include <QTest>
#include <QThread>
#include <atomic>

using engine::server::PgConnection;
using engine::server::PgParameter;
using engine::server::PgResult;
using engine::server::PgRowStream;
using engine::server::ServerAlias;
using engine::server::ServerError;
using testsupport::TestServer;

// Runs PgConnection and PgRowStream against a live PostgreSQL server and compares what comes back
// with literal expected values. The tests share one TestServer but each opens its own connection,
// so a session that is ended, timed out or cancelled in one test does not reach the next. Failure
// tests put the call that must throw in a try block, with QFAIL after it, and check the kind and
// message of the caught error. Tests that change how libpq connects set an environment variable
// first, because the connection is made inside the PgConnection constructor. Several tests finish
// by running another statement, to show whether the connection is still usable.
Q_DECLARE_METATYPE(ServerError::Kind)

namespace {

// Sets an environment variable for a scope, libpq reading it at each connection.
class ScopedVariable {
public:
    // All three members are read before the body overwrites the variable; reading them after
    // qputenv would save the new value and lose the old one.
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name), saved_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        // A variable that was unset has to be unset again. Putting back the empty saved_ would
        // leave it set to nothing, which is a different state to a program that reads it.
        if (had_)
            qputenv(name_, saved_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    QByteArray saved_;
    // Tells a variable that was set but empty from one that was not set, since saved_ is empty in
    // both cases.
    bool had_;
};

// The process id of the server process behind the connection. It identifies the session to other
// connections, and a changed id shows that a new session was made.
int backendOf(PgConnection& connection)
{
    return connection.exec(QStringLiteral("SELECT pg_backend_pid()")).text(0, 0).toInt();
}

} // namespace

// Qt Test calls each private slot as a test, and a slot with the suffix _data supplies the rows
// for the slot of the same name, which then runs once per row.
class TestPgConnection : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the tests, and a failure or skip here keeps all of them from
    // running.
    void initTestCase() { BRINDOR_REQUIRE_TEST_SERVER(); }

    void connectsAsTheUserIntoTheAliasesSchema()
    {
        TestServer& server = TestServer::shared();
        // Capitals, a space and double quotes make a name that works only as a quoted identifier
        // with its inner quotes doubled: "Sales ""Q1""". Unquoted, it would be folded to lower
        // case and split at the space.
        const QString schema = QStringLiteral("Sales \"Q1\"");
        // The schema must exist before connecting, because current_schema() passes over names in
        // the search path that have no schema.
        server.recreateSchema(schema);
        PgConnection connection(server.serverAlias(QStringLiteral("SALES"), schema), server.password());
        QCOMPARE(connection.user(), server.user());
        const PgResult result = connection.exec(
            QStringLiteral("SELECT current_schema(), current_user, current_setting('application_name'), "
                           "current_setting('client_encoding')"));
        QCOMPARE(result.text(0, 0), schema);
        QCOMPARE(result.text(0, 1), server.user());
        QCOMPARE(result.text(0, 2), QStringLiteral("brindor"));
        QCOMPARE(result.text(0, 3), QStringLiteral("UTF8"));
    }

    void valuesAreBoundByTheirKind_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        // The quote, semicolon and comment marks must come back unchanged, which shows that the
        // value travels apart from the SQL text.
        QTest::newRow("text with quotes") << QVariant(QStringLiteral("O'Brien'; DROP TABLE x; --")) << "text"
                                          << "O'Brien'; DROP TABLE x; --";
        QTest::newRow("hebrew text") << QVariant(QString::fromUtf8("שלום")) << "text" << QString::fromUtf8("שלום");
        // This is -(2^53 + 1), which a double cannot hold. A detour through floating point would
        // give -9007199254740992.
        QTest::newRow("whole number") << QVariant(qint64(-9007199254740993)) << "bigint"
                                      << "-9007199254740993";
        QTest::newRow("double") << QVariant(0.1) << "double precision"
                                << "0.1";
        QTest::newRow("bool") << QVariant(true) << "boolean"
                              << "t";
        QTest::newRow("date") << QVariant(QDate(1999, 12, 31)) << "date"
                              << "1999-12-31";
        // The server drops trailing zeros of the fraction, so 250 milliseconds read back as .25.
        QTest::newRow("time") << QVariant(QTime(23, 5, 7, 250)) << "time without time zone"
                              << "23:05:07.25";
        QTest::newRow("timestamp") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(8, 0)))
                                   << "timestamp without time zone"
                                   << "2024-02-29 08:00:00";
        // The explicit length 3 keeps the byte after the zero; without it the array would end at
        // "a". The bytes 61 00 62 come back in the server's hex form.
        QTest::newRow("bytes with zero") << QVariant(QByteArray("a\0b", 3)) << "bytea"
                                         << "\\x610062";
    }
    void valuesAreBoundByTheirKind()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        QFETCH(QString, text);
        std::unique_ptr<PgConnection> connection = TestServer::shared().connectAsUser();
        // $1 carries no cast, so pg_typeof reports the type the parameter was bound with and not
        // one the statement forces on it.
        const PgResult result = connection->exec(QStringLiteral("SELECT $1, pg_typeof($1)::text, $1 IS NULL"),
                                                 {PgParameter::fromVariant(value)});
        QCOMPARE(result.text(0, 0), text);
        QCOMPARE(result.text(0, 1), type);
        QCOMPARE(result.text(0, 2), QStringLiteral("f"));
    }

    void aNullValueIsNull()
    {
        std::unique_ptr<PgConnection> connection = TestServer::shared().connectAsUser();
        // An empty QVariant has no type of its own to offer, so the cast supplies one. The check
        // uses isNullValue because text alone need not tell a null from an empty string.
        const PgResult result = connection->exec(QStringLiteral("SELECT $1::integer"), {PgParameter::fromVariant({})});
        QVERIFY(result.isNullValue(0, 0));
    }

    void failuresNameTheAliasAndNeverThePassword_data()
    {
        QTest::addColumn<QString>("what");
        // A column of this enum, and the QFETCH that reads it, need the metatype declaration at
        // the top of the file.
        QTest::addColumn<ServerError::Kind>("kind");
        QTest::newRow("nothing listening") << "port" << ServerError::Kind::Unreachable;
        QTest::newRow("wrong password") << "password" << ServerError::Kind::WrongPassword;
        QTest::newRow("no password") << "no password" << ServerError::Kind::PasswordNeeded;
        QTest::newRow("no such database") << "database" << ServerError::Kind::Refused;
        // Under password authentication PostgreSQL answers an unknown role as it does a wrong
        // password, so the two cases share a kind.
        QTest::newRow("no such user") << "user" << ServerError::Kind::WrongPassword;
    }
    void failuresNameTheAliasAndNeverThePassword()
    {
        QFETCH(QString, what);
        QFETCH(ServerError::Kind, kind);
        TestServer& server = TestServer::shared();
        ServerAlias alias = server.serverAlias(QStringLiteral("Accounts"));
        // Starts out correct. Each row then spoils exactly one thing, so the kind reported can
        // only come from that change.
        std::optional<QString> password = server.password();
        if (what == QLatin1String("port"))
            alias.port = QString::number(testsupport::freeLoopbackPort());
        else if (what == QLatin1String("password"))
            password = QStringLiteral("not-%1").arg(server.password());
        else if (what == QLatin1String("no password"))
            password.reset();
        else if (what == QLatin1String("database"))
            alias.database = QStringLiteral("nowhere_db");
        else if (what == QLatin1String("user"))
            alias.user = QStringLiteral("nobody_here");
        try {
            PgConnection connection(alias, password);
            QFAIL("the connection was made");
        } catch (const ServerError& error) {
            QCOMPARE(error.kind(), kind);
            QVERIFY2(error.message().contains(QStringLiteral("Accounts")), qPrintable(error.message()));
            // The wrong password is the real one with "not-" in front, so this check also catches
            // a message that repeats the password that was tried.
            QVERIFY2(!error.message().contains(server.password()), qPrintable(error.message()));
            if (what == QLatin1String("database"))
                QVERIFY2(error.message().contains(QStringLiteral("nowhere_db")), qPrintable(error.message()));
        }
    }

    void theUsersPasswordFileIsHonoured()
    {
        TestServer& server = TestServer::shared();
        testsupport::TestEnvironment environment;
        const QString passwordFile = environment.root() + QStringLiteral("/pgpass");
        QFile file(passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The fields are host, port, database, user and password. libpq uses the line only if the
        // first four match the connection being made, so they are taken from the same server as
        // the alias.
        file.write(QStringLiteral("%1:%2:%3:%4:%5\n")
                       .arg(server.host())
                       .arg(server.port())
                       .arg(server.database(), server.user(), server.password())
                       .toUtf8());
        // Closing writes out what QFile still buffers; libpq opens the file by its path and would
        // otherwise find it incomplete.
        file.close();
        // libpq ignores a password file others may read.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        ScopedVariable variable("PGPASSFILE", passwordFile.toLocal8Bit());
        // No password is passed, so libpq has to find it in the file.
        PgConnection connection(server.serverAlias(QStringLiteral("P")));
        QCOMPARE(connection.exec(QStringLiteral("SELECT current_user")).text(0, 0), server.user());
    }

    void theServiceFileIsHonoured()
    {
        TestServer& server = TestServer::shared();
        testsupport::TestEnvironment environment;
        const QString serviceFile = environment.root() + QStringLiteral("/pg_service.conf");
        QFile file(serviceFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[books]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n")
                       .arg(server.host())
                       .arg(server.port())
                       .arg(server.database(), server.user())
                       .toUtf8());
        file.close();
        ScopedVariable variable("PGSERVICEFILE", serviceFile.toLocal8Bit());
        // Host, port, database and user are left unset here and come from the [books] section. The
        // password is not in that file and is passed on its own.
        ServerAlias alias;
        alias.name = QStringLiteral("BOOKS");
        alias.service = QStringLiteral("books");
        alias.schema = QStringLiteral("public");
        PgConnection connection(alias, server.password());
        QCOMPARE(connection.exec(QStringLiteral("SELECT current_database(), current_user")).text(0, 1), server.user());
    }

    void theSslModeOfTheEnvironmentIsHonoured()
    {
        // The test server speaks no SSL, so a connection that requires it is not made.
        TestServer& server = TestServer::shared();
        ScopedVariable variable("PGSSLMODE", "require");
        try {
            PgConnection connection(server.serverAlias(QStringLiteral("SECURE")), server.password());
            QFAIL("a connection without SSL was made though SSL was required");
        } catch (const ServerError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("SECURE")) &&
                         error.message().contains(QStringLiteral("SSL")),
                     qPrintable(error.message()));
        }
    }

    void aLostConnectionIsReportedAndMadeAgain()
    {
        TestServer& server = TestServer::shared();
        std::unique_ptr<PgConnection> connection = server.connectAsUser();
        const int backend = backendOf(*connection);
        // Sent over a separate administrative session; "t" says that the signal was delivered to
        // the backend.
        QCOMPARE(server.adminExec(QStringLiteral("SELECT pg_terminate_backend($1::integer)"), {backend}).text(0, 0),
                 QStringLiteral("t"));
        try {
            connection->exec(QStringLiteral("SELECT 1"));
            QFAIL("a statement ran on an ended connection");
        } catch (const ServerError& error) {
            QCOMPARE(error.kind(), ServerError::Kind::Lost);
            QVERIFY2(error.message().contains(QStringLiteral("TEST_USER")), qPrintable(error.message()));
        }
        // The lost state lasts until reconnect() is called; the failed statement did not quietly
        // open a new session.
        QVERIFY(connection->isLost());
        connection->reconnect();
        QVERIFY(!connection->isLost());
        QVERIFY(backendOf(*connection) != backend);
    }

    void aStatementPastTheTimeoutIsStopped()
    {
        std::unique_ptr<PgConnection> connection = TestServer::shared().connectAsUser();
        // In milliseconds: 200 against a sleep of 20 seconds, so only the timeout can end the
        // statement early.
        connection->setStatementTimeout(200);
        try {
            connection->exec(QStringLiteral("SELECT pg_sleep(20)"));
            QFAIL("the statement was not stopped");
        } catch (const ServerError& error) {
            QCOMPARE(error.kind(), ServerError::Kind::Timeout);
            QVERIFY2(error.message().contains(QStringLiteral("TEST_USER")), qPrintable(error.message()));
        }
        // The connection goes on, the timeout kept.
        QCOMPARE(connection->exec(QStringLiteral("SHOW statement_timeout")).text(0, 0), QStringLiteral("200ms"));
    }

    void theAliasesTimeoutIsSetOnConnecting()
    {
        TestServer& server = TestServer::shared();
        ServerAlias alias = server.serverAlias(QStringLiteral("T"));
        alias.statementTimeoutSeconds = 3;
        PgConnection connection(alias, server.password());
        // The server shows a time in the largest unit that divides it evenly, so three seconds
        // read "3s" while the 200 above read "200ms".
        QCOMPARE(connection.exec(QStringLiteral("SHOW statement_timeout")).text(0, 0), QStringLiteral("3s"));
    }

    void cancelFromAnotherThreadStopsTheStatement()
    {
        TestServer& server = TestServer::shared();
        std::unique_ptr<PgConnection> connection = server.connectAsUser();
        const int backend = backendOf(*connection);
        // Another thread waits until the statement runs on the server, then cancels it.
        std::atomic<bool> sawItRunning = false;
        std::unique_ptr<QThread> canceller(QThread::create([&] {
            // The watcher needs its own connection, since the one under test is busy with the
            // sleeping statement.
            std::unique_ptr<PgConnection> watcher = server.connectAsUser();
            // At most 400 looks with 25 ms between them, about ten seconds, well inside the 30
            // second sleep. If the statement is never seen active, the cancel is still sent and
            // the check on sawItRunning fails the test.
            for (int i = 0; i < 400 && !sawItRunning; ++i) {
                const PgResult state =
                    watcher->exec(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = $1::integer"),
                                  {PgParameter::fromVariant(backend)});
                sawItRunning = state.rowCount() == 1 && state.text(0, 0) == QLatin1String("active");
                if (!sawItRunning)
                    QThread::msleep(25);
            }
            connection->cancel();
        }));
        canceller->start();
        try {
            connection->exec(QStringLiteral("SELECT pg_sleep(30)"));
            // QFAIL returns from the slot, and destroying a QThread that still runs ends the
            // program, so the thread is waited for first.
            canceller->wait();
            QFAIL("the statement ran to its end");
        } catch (const engine::CancelledError&) {
        }
        canceller->wait();
        QVERIFY(sawItRunning);
        QCOMPARE(connection->exec(QStringLiteral("SELECT 1")).text(0, 0), QStringLiteral("1"));
    }

    void rowsStreamOneAtATimeAndCountExactly()
    {
        std::unique_ptr<PgConnection> connection = TestServer::shared().connectAsUser();
        PgRowStream stream(*connection,
                           QStringLiteral("SELECT n, 'row ' || n AS label FROM generate_series(1, $1::integer) n"),
                           {PgParameter::fromVariant(100000)});
        PgResult row;
        qint64 sum = 0;
        // The same row object is filled again on each call and holds a single row; next() returns
        // false after the last one.
        while (stream.next(row)) {
            QCOMPARE(row.rowCount(), 1);
            sum += row.text(0, 0).toLongLong();
        }
        QCOMPARE(stream.rowsRead(), 100000);
        // The count and the sum together reveal a row that is missing or repeated. The sum is
        // 5000050000, too large for 32 bits, hence the LL.
        QCOMPARE(sum, 100000LL * 100001 / 2);
        QCOMPARE(stream.columns().columnCount(), 2);
        QCOMPARE(stream.columns().columnName(1), QStringLiteral("label"));
    }

    void aStreamLeftEarlyStopsItsStatementAndFreesTheConnection()
    {
        std::unique_ptr<PgConnection> connection = TestServer::shared().connectAsUser();
        {
            // Without a cancel, the server would make all of these rows first.
            PgRowStream stream(*connection, QStringLiteral("SELECT generate_series(1, 1000000000) AS n"));
            PgResult row;
            QVERIFY(stream.next(row));
            QCOMPARE(row.text(0, 0), QStringLiteral("1"));
            // While the stream is open it holds the connection, and another statement on it is
            // refused with an error.
            QVERIFY_THROWS_EXCEPTION(engine::EngineError, connection->exec(QStringLiteral("SELECT 2")));
        }
        // The stream was destroyed at the end of the block above, which must have stopped its
        // statement for this one to run.
        QCOMPARE(connection->exec(QStringLiteral("SELECT 2")).text(0, 0), QStringLiteral("2"));
    }

    void aStatementErrorIsTheServersMessage()
    {
        std::unique_ptr<PgConnection> connection = TestServer::shared().connectAsUser();
        try {
            connection->exec(QStringLiteral("SELECT * FROM no_such_table"));
            QFAIL("no error");
        } catch (const ServerError& error) {
            QCOMPARE(error.kind(), ServerError::Kind::Statement);
            // 42P01 is PostgreSQL's code for an undefined table.
            QCOMPARE(error.sqlState(), QStringLiteral("42P01"));
            QVERIFY2(error.message().contains(QStringLiteral("no_such_table")), qPrintable(error.message()));
        }
        // A statement error, unlike a lost connection, leaves the session usable without
        // reconnect().
        QCOMPARE(connection->exec(QStringLiteral("SELECT 3")).text(0, 0), QStringLiteral("3"));
    }
};

// Supplies main(). The moc output is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestPgConnection)
#include "test_pgconnection.moc"
