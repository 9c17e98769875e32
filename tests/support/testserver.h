// testsupport::TestServer: a real PostgreSQL server for the tests of one
// test program, started from Debian's server programs in a temporary folder
// on first use and stopped when the program ends.
//
// It listens on 127.0.0.1 only, on a free port, with its socket in its own
// folder, and takes passwords only (scram-sha-256, no trusted logins). When
// the tests run as root, the server runs as the unprivileged user "nobody".
// It also stops when the test program dies (the parent-death signal).
//
// The database `database()` belongs to the ordinary role `user()` with the
// password `password()`; adminExec() runs as a superuser, for what a test does
// behind the user's back (such as ending a user's connection).
#pragma once

#include "engine/server/pgconnection.h"
#include "engine/session.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

namespace testsupport {

struct ServerColumn {
    QString name;
    QString type; // as PostgreSQL writes it: "integer", "varchar(20)", "numeric(10,2)"
};

class StandbyServer;

class TestServer {
public:
    // The program's server, started on the first call. Throws
    // std::runtime_error saying what is missing when no server can be
    // started (no server package installed, initdb failing ...): call it in
    // initTestCase through QVERIFY_THROWS_NO_EXCEPTION or startOrFail().
    static TestServer& shared();

    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return port_; }
    QString database() const { return QStringLiteral("brindor"); }
    QString user() const { return QStringLiteral("brindor_user"); }
    QString password() const { return QStringLiteral("Kq7-server-test"); }
    QString socketDirectory() const;

    // An aliases.ini section defining the alias on this server.
    QString aliasSection(const QString& alias, const QString& schema, const QString& linkDirectory) const;
    // The alias's parameters as the registry reads them.
    engine::server::ServerAlias serverAlias(const QString& alias,
                                            const QString& schema = QStringLiteral("public")) const;

    // A connection as the user, the password given.
    std::unique_ptr<engine::server::PgConnection> connectAsUser(const QString& schema = QStringLiteral("public")) const;

    // Runs a statement as the user / as the superuser (each on a connection of its own kept by the server object).
    engine::server::PgResult userExec(const QString& statement, const QVariantList& values = {});
    engine::server::PgResult adminExec(const QString& statement, const QVariantList& values = {});

    // Makes the schema anew (dropped first with all it holds), owned by the user.
    void recreateSchema(const QString& schema);
    // A hot standby of this server, started from a base backup of it and
    // streaming its changes over 127.0.0.1; stopped with the object.
    std::unique_ptr<StandbyServer> startStandby();
    // Stops this server, as a failing primary stops; the program's later
    // tests find no server.
    void halt() { stop(); }

    // Makes a table in the schema with these rows (each value bound by its
    // Qt kind; a null QVariant is NULL), owned by the user.
    void createTable(const QString& schema, const QString& table, const QList<ServerColumn>& columns,
                     const QList<QVariantList>& rows = {});

private:
    friend class StandbyServer;
    TestServer();
    void start();
    void initialise();
    bool startOnce(QString& failure);
    void stop();
    void setUpDatabase();
    QString log() const;

    QTemporaryDir root_;
    QString binaryDirectory_;
    int port_ = 0;
    std::unique_ptr<QProcess> postgres_;
    std::unique_ptr<engine::server::PgConnection> admin_;
    std::unique_ptr<engine::server::PgConnection> userConnection_;
};

// A hot standby of the test server: the same database, user and password,
// read-only until promoted.
class StandbyServer {
public:
    ~StandbyServer();
    StandbyServer(const StandbyServer&) = delete;
    StandbyServer& operator=(const StandbyServer&) = delete;

    int port() const { return port_; }
    // The primary's alias, on this server.
    engine::server::ServerAlias serverAlias(const QString& alias, const QString& schema) const;
    // Runs a statement as the superuser on the standby.
    engine::server::PgResult adminExec(const QString& statement, const QVariantList& values = {});
    // Makes it the primary (pg_promote), waiting until it is.
    void promote();

private:
    friend class TestServer;
    StandbyServer(const TestServer& primary, const QString& root);
    const TestServer& primary_;
    QString root_;
    int port_ = 0;
    std::unique_ptr<QProcess> postgres_;
    std::unique_ptr<engine::server::PgConnection> admin_;
};

// Answers the engine session's login with the test server's password while
// it lives, counting how often it was asked.
class ServerLogin : public engine::LoginSource {
public:
    ServerLogin();
    ~ServerLogin() override;
    ServerLogin(const ServerLogin&) = delete;
    ServerLogin& operator=(const ServerLogin&) = delete;
    std::optional<QString> serverPassword(const engine::LoginRequest& request) override;
    int asked = 0;

private:
    engine::LoginSource* previous_;
};

// A port on 127.0.0.1 nothing listens on at the moment.
int freeLoopbackPort();

// The server, or a test failure saying why there is none; for initTestCase.
#define BRINDOR_REQUIRE_TEST_SERVER()                                                                                  \
    do {                                                                                                               \
        try {                                                                                                          \
            testsupport::TestServer::shared();                                                                         \
        } catch (const std::exception& error) {                                                                        \
            QFAIL(error.what());                                                                                       \
        }                                                                                                              \
    } while (false)

} // namespace testsupport
