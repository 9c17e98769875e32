// testsupport::TestServer: a PostgreSQL server started for one test program.
#include "testserver.h"

#include "engine/server/pgparameter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QVersionNumber>
#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Superuser that initdb creates under this name; setUpDatabase, the base backup and the standby's
// admin connection all log in with it.
constexpr const char* adminUser = "brindor_admin";
constexpr const char* adminPassword = "Zp4-admin-test";
// Each attempt takes a new port, so a port that another program grabs before the server binds it
// does not decide the outcome.
constexpr int startAttempts = 5;

// Returns the pointer by reference, so that shared() can fill and stopSharedServer() can empty the
// same one.
std::unique_ptr<TestServer>& sharedServer()
{
    static std::unique_ptr<TestServer> server;
    return server;
}

// Runs as a Qt post routine when the application object goes. Emptying the pointer destroys the
// server object, whose stop() closes the connections before it ends the process.
void stopSharedServer()
{
    sharedServer().reset();
}

// Marked noreturn because serverProgramsDirectory() ends with this call instead of a return value.
[[noreturn]] void failForMissingServer()
{
    throw std::runtime_error(
        "The tests of server aliases need a PostgreSQL server, and its programs (initdb, "
        "postgres) are not installed: install the Debian package \"postgresql\" (listed in "
        "scripts/debian-packages.txt), or name their folder in BRINDOR_PG_BINDIR");
}

bool holdsServerPrograms(const QString& folder)
{
    return QFile::exists(folder + QStringLiteral("/initdb")) && QFile::exists(folder + QStringLiteral("/postgres"));
}

// The folder named by BRINDOR_PG_BINDIR, else the newest of Debian's server
// versions, else where initdb is found on the PATH.
QString serverProgramsDirectory()
{
    const QString named = qEnvironmentVariable("BRINDOR_PG_BINDIR");
    if (!named.isEmpty()) {
        // A folder named explicitly has no fallback: if either program is absent from it, the
        // search ends here and does not quietly use another version.
        if (!holdsServerPrograms(named))
            failForMissingServer();
        return named;
    }
    QString best;
    QVersionNumber bestVersion;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    for (const QString& version : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = versions.filePath(version) + QStringLiteral("/bin");
        const QVersionNumber number = QVersionNumber::fromString(version);
        // Versions compare as numbers: 10 beats 9.6, though as text "9.6" would sort last. The
        // isEmpty() test lets the first usable folder win even if its name is not a number.
        if (holdsServerPrograms(bin) && (best.isEmpty() || number > bestVersion)) {
            best = bin;
            bestVersion = number;
        }
    }
    if (!best.isEmpty())
        return best;
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    // An initdb on the PATH counts only with postgres beside it, since both are later run from
    // this one folder.
    if (!initdb.isEmpty() && holdsServerPrograms(QFileInfo(initdb).absolutePath()))
        return QFileInfo(initdb).absolutePath();
    failForMissingServer();
}

// The server refuses to run as root; as root, it runs as "nobody".
struct ServerAccount {
    // While this is false, uid and gid mean nothing; handOver() and prepareChild() test it before
    // they use them.
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

ServerAccount serverAccount()
{
    ServerAccount account;
    // Without root there is nobody to switch to: the server runs as the user of the tests, who
    // already owns the files made here.
    if (::geteuid() != 0)
        return account;
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        throw std::runtime_error("The tests run as root and there is no user \"nobody\" to run the test server as");
    account.switchUser = true;
    account.uid = nobody->pw_uid;
    account.gid = nobody->pw_gid;
    return account;
}

// Changes this one path and not what lies below it, so each folder or file that the server's user
// needs is handed over by itself. Does nothing unless the account is switched.
void handOver(const QString& path, const ServerAccount& account)
{
    if (account.switchUser && ::chown(QFile::encodeName(path).constData(), account.uid, account.gid) != 0)
        throw std::runtime_error(("cannot give " + path + " to the server's user").toStdString());
}

// Runs the program as the server's account, stopping it when the test program dies.
void prepareChild(QProcess& process, const ServerAccount& account, int deathSignal)
{
    // The modifier runs in the child between fork and exec. It captures by value because the
    // process object keeps it, and postgres_ outlives the function that prepared it.
    process.setChildProcessModifier([account, deathSignal] {
        if (account.switchUser) {
            // The user is changed last, since after setuid the process may no longer change its
            // groups. A failure leaves through _exit, which skips the exit handlers the child
            // inherited from the test program; the program is then never run.
            if (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0)
                ::_exit(126);
        }
        // After the change of user, which clears it.
        ::prctl(PR_SET_PDEATHSIG, deathSignal);
    });
}

// Keeps the order and makes one parameter per value; createTable() relies on this when it matches
// parameters to row values by index.
QList<engine::server::PgParameter> parametersOf(const QVariantList& values)
{
    QList<engine::server::PgParameter> parameters;
    for (const QVariant& value : values)
        parameters.append(engine::server::PgParameter::fromVariant(value));
    return parameters;
}

// The server's command line: its folder, port and settings.
QStringList serverArguments(const QString& data, int port, const QString& socketDirectory)
{
    // The durability settings are off because the data is thrown away with its temporary folder,
    // so a crash need not be survived. With the logging collector off, messages stay on stderr,
    // which the callers send to postgres.log.
    const QStringList settings{
        QStringLiteral("listen_addresses=127.0.0.1"),   QStringLiteral("unix_socket_directories=") + socketDirectory,
        QStringLiteral("unix_socket_permissions=0700"), QStringLiteral("fsync=off"),
        QStringLiteral("synchronous_commit=off"),       QStringLiteral("full_page_writes=off"),
        QStringLiteral("shared_buffers=16MB"),          QStringLiteral("max_connections=40"),
        QStringLiteral("logging_collector=off"),
    };
    QStringList arguments{QStringLiteral("-D"), data, QStringLiteral("-p"), QString::number(port)};
    // Each setting becomes two arguments, "-c" and "name=value". They reach the server without a
    // shell, so the folder names need no quoting.
    for (const QString& setting : settings)
        arguments << QStringLiteral("-c") << setting;
    return arguments;
}

// Whether the server of the folder says in its postmaster.pid that it takes connections on the port.
bool serverReady(const QString& data, int port)
{
    QFile pidFile(data + QStringLiteral("/postmaster.pid"));
    // The file is absent until the server has begun to start, so failing to open it just means not
    // ready yet.
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    // Counting from zero, lines[3] is the port and lines[7] the status. The server fills the file
    // in steps, so the size test must come before lines[7] is read, and the status is padded with
    // blanks, hence trimmed().
    const QList<QByteArray> lines = pidFile.readAll().split('\n');
    // A hot standby says "standby" once it takes read-only connections.
    return lines.size() > 7 && lines[3].trimmed().toInt() == port &&
        (lines[7].trimmed() == "ready" || lines[7].trimmed() == "standby");
}

void stopServerProcess(QProcess& postgres)
{
    // Without a running process processId() is 0, and kill() with 0 would signal the test
    // program's own process group.
    if (postgres.state() != QProcess::Running)
        return;
    ::kill(pid_t(postgres.processId()), SIGINT);
    // SIGINT asks PostgreSQL for a fast shutdown, which ends open sessions instead of waiting for
    // them. After 20 seconds the process is killed outright, and the second wait collects it.
    if (!postgres.waitForFinished(20000)) {
        postgres.kill();
        postgres.waitForFinished(5000);
    }
}

} // namespace

// Binds a probe socket to port 0, so that the kernel picks a free port, and reads the choice back.
// The probe is closed before returning, so nothing reserves the port for the caller; startOnce()
// therefore asks anew on each attempt.
int freeLoopbackPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        throw std::runtime_error("cannot open a socket to find a free port");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(probe);
        throw std::runtime_error("cannot find a free port on 127.0.0.1");
    }
    ::close(probe);
    // The port is stored in network byte order: 5432 is 0x1538, which a little-endian machine
    // would read as 0x3815, or 14357, without ntohs.
    return ntohs(address.sin_port);
}

TestServer& TestServer::shared()
{
    std::unique_ptr<TestServer>& server = sharedServer();
    if (!server) {
        // Held locally until start() succeeds: if it throws, the half-made server is destroyed,
        // the shared pointer stays empty and the next call tries again. Plain new is used because
        // make_unique cannot reach the private constructor.
        std::unique_ptr<TestServer> made(new TestServer);
        made->start();
        server = std::move(made);
        // Stopped while the application still runs its event machinery.
        if (QCoreApplication::instance())
            qAddPostRoutine(stopSharedServer);
    }
    return *server;
}

// The folder is created here, with the X's replaced by random characters, but start() is what
// checks that this worked. It is removed again when root_ is destroyed.
TestServer::TestServer() : root_(QDir::tempPath() + QStringLiteral("/brindor-pg-XXXXXX")) { }

TestServer::~TestServer()
{
    // The destructor's body runs before the members are destroyed, so the server has ended by the
    // time root_ removes the folder it works in.
    stop();
}

QString TestServer::socketDirectory() const
{
    return root_.path() + QStringLiteral("/socket");
}

void TestServer::start()
{
    if (!root_.isValid())
        throw std::runtime_error("cannot make a temporary folder for the test server");
    binaryDirectory_ = serverProgramsDirectory();
    // Done once: all attempts below start the same data folder and differ only in their port.
    initialise();
    QString failure;
    // Each failed attempt overwrites failure, so the exception reports the last one.
    for (int attempt = 0; attempt < startAttempts; ++attempt) {
        if (startOnce(failure)) {
            setUpDatabase();
            return;
        }
    }
    throw std::runtime_error(("The test server did not start: " + failure).toStdString());
}

void TestServer::initialise()
{
    const ServerAccount account = serverAccount();
    // A temporary folder opens to its owner only, so when the tests run as root the server's user
    // could not enter it before this.
    handOver(root_.path(), account);
    QDir().mkpath(socketDirectory());
    handOver(socketDirectory(), account);
    const QString passwordFile = root_.path() + QStringLiteral("/admin-password");
    {
        // The inner block closes the file, and so writes it out, before initdb reads it.
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the test server's password file");
        file.write(adminPassword);
    }
    handOver(passwordFile, account);

    QProcess initdb;
    prepareChild(initdb, account, SIGKILL);
    initdb.setWorkingDirectory(root_.path());
    // Merges stderr into stdout, so that the single readAll() below puts initdb's error messages
    // into the exception.
    initdb.setProcessChannelMode(QProcess::MergedChannels);
    initdb.start(binaryDirectory_ + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), root_.path() + QStringLiteral("/data"), QStringLiteral("-U"),
                  QLatin1String(adminUser), QStringLiteral("--pwfile=") + passwordFile,
                  QStringLiteral("--auth=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync"),
                  QStringLiteral("--no-instructions")});
    // waitForFinished() is also false when the program could not be started. The exit code has a
    // meaning only after a normal exit, so that is tested first.
    if (!initdb.waitForFinished(120000) || initdb.exitStatus() != QProcess::NormalExit || initdb.exitCode() != 0)
        throw std::runtime_error(("initdb of the test server failed: " + initdb.errorString() + "\n" +
                                  QString::fromLocal8Bit(initdb.readAll()))
                                     .toStdString());
    // Only initdb reads the password file. If initdb fails, the file goes with the temporary
    // folder instead.
    QFile::remove(passwordFile);
}

bool TestServer::startOnce(QString& failure)
{
    const ServerAccount account = serverAccount();
    port_ = freeLoopbackPort();
    const QString data = root_.path() + QStringLiteral("/data");
    // Removes the log of an earlier attempt, so that log() quotes this one only.
    QFile::remove(root_.path() + QStringLiteral("/postgres.log"));
    postgres_ = std::make_unique<QProcess>();
    // A dying test program takes its server with it: fast shutdown.
    prepareChild(*postgres_, account, SIGINT);
    postgres_->setWorkingDirectory(root_.path());
    postgres_->setStandardOutputFile(root_.path() + QStringLiteral("/postgres.log"));
    // Both streams share one file; stderr appends, since opening it afresh would cut off what
    // stdout wrote.
    postgres_->setStandardErrorFile(root_.path() + QStringLiteral("/postgres.log"), QIODevice::Append);
    postgres_->start(binaryDirectory_ + QStringLiteral("/postgres"), serverArguments(data, port_, socketDirectory()));
    // This proves only that the program was launched. Whether it takes connections is found out by
    // the polling below.
    if (!postgres_->waitForStarted(30000)) {
        failure = postgres_->errorString();
        return false;
    }

    // Ready once the server writes "ready" in its postmaster.pid; a server of
    // another test that took the port first is never taken for ours.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        if (postgres_->state() != QProcess::Running) {
            failure = log();
            postgres_.reset();
            return false;
        }
        if (serverReady(data, port_))
            return true;
        QThread::msleep(50);
    }
    failure = QStringLiteral("it was not ready after 60 seconds\n") + log();
    // No connections exist yet, so stop() merely ends the process, which frees the data folder for
    // the next attempt.
    stop();
    return false;
}

QString TestServer::log() const
{
    QFile file(root_.path() + QStringLiteral("/postgres.log"));
    // Gives an empty text when there is no log to open, so failure messages can append it without
    // a check.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

void TestServer::setUpDatabase()
{
    // serverAlias() names the test database and its role, neither of which exists yet. The admin
    // user and the "postgres" database, both made by initdb, stand in until they do.
    engine::server::ServerAlias admin = serverAlias(QStringLiteral("TEST_ADMIN"));
    admin.user = QLatin1String(adminUser);
    admin.database = QStringLiteral("postgres");
    {
        // This connection lives only for the block; a PostgreSQL session cannot change its
        // database, so a second one is opened below for the new database.
        engine::server::PgConnection setup(admin, QLatin1String(adminPassword));
        // Names and passwords of the test's own making, never from outside.
        setup.exec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(user(), password()));
        // The role must exist before it can be named as owner. CREATE DATABASE is sent as a
        // statement of its own because PostgreSQL refuses it inside a transaction block.
        setup.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(database(), user()));
    }
    admin.database = database();
    admin_ = std::make_unique<engine::server::PgConnection>(admin, QLatin1String(adminPassword));
    userConnection_ = connectAsUser();
}

// Closes the connections while their server still runs, then ends the process. It may run twice,
// as after halt() and then the destructor: the pointers are empty the second time and nothing
// happens.
void TestServer::stop()
{
    userConnection_.reset();
    admin_.reset();
    if (!postgres_)
        return;
    stopServerProcess(*postgres_);
    postgres_.reset();
}

QString TestServer::aliasSection(const QString& alias, const QString& schema, const QString& linkDirectory) const
{
    // Each arg() call fills the lowest markers left: alias and host take %1 and %2, the port %3,
    // the last call %4 to %7. The calls must keep the order of the text.
    return QStringLiteral("[%1]\nDRIVER=POSTGRESQL\nHOST=%2\nPORT=%3\nDATABASE=%4\nUSER=%5\nSCHEMA=%6\nPATH=%7\n")
        .arg(alias, host())
        .arg(port_)
        .arg(database(), user(), schema, linkDirectory);
}

engine::server::ServerAlias TestServer::serverAlias(const QString& alias, const QString& schema) const
{
    // The alias carries no password, so whoever connects with it supplies one separately.
    engine::server::ServerAlias result;
    result.name = alias;
    result.host = host();
    result.port = QString::number(port_);
    result.database = database();
    result.user = user();
    result.schema = schema;
    return result;
}

std::unique_ptr<engine::server::PgConnection> TestServer::connectAsUser(const QString& schema) const
{
    // A new connection owned by the caller, apart from the one userExec() uses; ending one leaves
    // the other open.
    return std::make_unique<engine::server::PgConnection>(serverAlias(QStringLiteral("TEST_USER"), schema), password());
}

engine::server::PgResult TestServer::userExec(const QString& statement, const QVariantList& values)
{
    // A test may have ended this connection through adminExec(). Reconnecting opens a new session,
    // so temporary tables and settings of the old one are gone.
    if (userConnection_->isLost())
        userConnection_->reconnect();
    return userConnection_->exec(statement, parametersOf(values));
}

engine::server::PgResult TestServer::adminExec(const QString& statement, const QVariantList& values)
{
    return admin_->exec(statement, parametersOf(values));
}

void TestServer::recreateSchema(const QString& schema)
{
    // Quoting keeps the name's case and allows characters that a bare identifier could not hold.
    const QString name = engine::server::quotedIdentifier(schema);
    userExec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(name));
    userExec(QStringLiteral("CREATE SCHEMA %1").arg(name));
}

void TestServer::createTable(const QString& schema, const QString& table, const QList<ServerColumn>& columns,
                             const QList<QVariantList>& rows)
{
    using engine::server::quotedIdentifier;
    const QString qualified = quotedIdentifier(schema) + QLatin1Char('.') + quotedIdentifier(table);
    QStringList definitions;
    QStringList placeholders;
    for (const ServerColumn& column : columns) {
        // The name is quoted but the type goes in as written, so that "numeric(10,2)" keeps its
        // meaning.
        definitions.append(quotedIdentifier(column.name) + QLatin1Char(' ') + column.type);
        // The size is read before the append, so numbering starts at $1. Columns id and name give
        // VALUES ($1, $2).
        placeholders.append(QLatin1Char('$') + QString::number(placeholders.size() + 1));
    }
    userExec(QStringLiteral("CREATE TABLE %1 (%2)").arg(qualified, definitions.join(QLatin1String(", "))));
    const QString insert =
        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(qualified, placeholders.join(QLatin1String(", ")));
    // The insert names no columns, so a row must hold its values in the order of the columns, one
    // for each.
    for (const QVariantList& row : rows) {
        QList<engine::server::PgParameter> parameters = parametersOf(row);
        // Texts are taken as the column's type, as a literal would be.
        for (qsizetype i = 0; i < parameters.size(); ++i) {
            // With the type left unknown the server takes it from the column, so the text
            // "2024-01-31" can fill a date column; declared as text it would be refused.
            if (row[i].metaType().id() == QMetaType::QString)
                parameters[i].type = engine::server::pgtype::unknown;
        }
        userConnection_->exec(insert, parameters);
    }
}

std::unique_ptr<StandbyServer> TestServer::startStandby()
{
    static int standbys = 0;
    // The counter gives each standby a folder of its own, the first being standby1, inside root_.
    // The standby keeps a reference to this server and so must be destroyed before it.
    return std::unique_ptr<StandbyServer>(
        new StandbyServer(*this, root_.path() + QStringLiteral("/standby%1").arg(++standbys)));
}

StandbyServer::StandbyServer(const TestServer& primary, const QString& root) : primary_(primary), root_(root)
{
    const ServerAccount account = serverAccount();
    const QString socket = root_ + QStringLiteral("/socket");
    // Creates root_ as well as the socket folder; as root both would belong to root, so both are
    // handed over.
    QDir().mkpath(socket);
    handOver(root_, account);
    handOver(socket, account);
    const QString data = root_ + QStringLiteral("/data");
    // The base backup writes the standby's settings too (-R): where its primary is, with the password.
    QProcess backup;
    prepareChild(backup, account, SIGKILL);
    backup.setWorkingDirectory(root_);
    backup.setProcessChannelMode(QProcess::MergedChannels);
    // Setting an environment replaces the whole of it, so the system's own is copied first and the
    // password added for pg_basebackup to log in without a prompt.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), QLatin1String(adminPassword));
    backup.setProcessEnvironment(environment);
    // Streaming the log alongside the copy brings the changes made during the backup, which the
    // standby needs to reach a consistent state. The fast checkpoint lets the copy begin without
    // waiting for a spread-out one.
    backup.start(primary_.binaryDirectory_ + QStringLiteral("/pg_basebackup"),
                 {QStringLiteral("-h"), primary_.host(), QStringLiteral("-p"), QString::number(primary_.port()),
                  QStringLiteral("-U"), QLatin1String(adminUser), QStringLiteral("-D"), data, QStringLiteral("-R"),
                  QStringLiteral("-X"), QStringLiteral("stream"), QStringLiteral("--checkpoint=fast"),
                  QStringLiteral("--no-sync")});
    if (!backup.waitForFinished(120000) || backup.exitStatus() != QProcess::NormalExit || backup.exitCode() != 0)
        throw std::runtime_error(("pg_basebackup of the test server failed: " + backup.errorString() + "\n" +
                                  QString::fromLocal8Bit(backup.readAll()))
                                     .toStdString());
    port_ = freeLoopbackPort();
    postgres_ = std::make_unique<QProcess>();
    prepareChild(*postgres_, account, SIGINT);
    postgres_->setWorkingDirectory(root_);
    postgres_->setStandardOutputFile(root_ + QStringLiteral("/postgres.log"));
    postgres_->setStandardErrorFile(root_ + QStringLiteral("/postgres.log"), QIODevice::Append);
    // A hot standby may not have a lower max_connections than its primary; building both command
    // lines with serverArguments() keeps them equal.
    postgres_->start(primary_.binaryDirectory_ + QStringLiteral("/postgres"), serverArguments(data, port_, socket));
    postgres_->waitForStarted(30000);
    QElapsedTimer clock;
    clock.start();
    while (!serverReady(data, port_)) {
        if (postgres_->state() != QProcess::Running || clock.elapsed() > 60000) {
            QFile log(root_ + QStringLiteral("/postgres.log"));
            log.open(QIODevice::ReadOnly);
            // A throw from the constructor skips ~StandbyServer, so it is the destructor of
            // postgres_ that kills the process.
            throw std::runtime_error(
                ("The standby server did not start: " + QString::fromLocal8Bit(log.readAll())).toStdString());
        }
        QThread::msleep(50);
    }
    engine::server::ServerAlias admin = serverAlias(QStringLiteral("TEST_STANDBY_ADMIN"), QStringLiteral("public"));
    // The base backup copied the roles and databases, so the primary's superuser and password are
    // valid here too.
    admin.user = QLatin1String(adminUser);
    admin_ = std::make_unique<engine::server::PgConnection>(admin, QLatin1String(adminPassword));
}

StandbyServer::~StandbyServer()
{
    admin_.reset();
    if (postgres_)
        stopServerProcess(*postgres_);
}

engine::server::ServerAlias StandbyServer::serverAlias(const QString& alias, const QString& schema) const
{
    // Host, database and user are the primary's; only the port tells the two servers apart.
    engine::server::ServerAlias result = primary_.serverAlias(alias, schema);
    result.port = QString::number(port_);
    return result;
}

engine::server::PgResult StandbyServer::adminExec(const QString& statement, const QVariantList& values)
{
    return admin_->exec(statement, parametersOf(values));
}

void StandbyServer::promote()
{
    // The arguments make pg_promote wait up to 60 seconds for the promotion. It returns a boolean,
    // whose text form is "t" on success and "f" when the time runs out.
    if (adminExec(QStringLiteral("SELECT pg_catalog.pg_promote(true, 60)")).text(0, 0) != QLatin1String("t"))
        throw std::runtime_error("the standby server was not promoted within a minute");
}

} // namespace testsupport

namespace testsupport {

// The earlier login source is saved before the body replaces it. Nested objects must therefore end
// in reverse order, or the session is left with the wrong source.
ServerLogin::ServerLogin() : previous_(engine::session().loginSource())
{
    engine::session().setLoginSource(this);
}

ServerLogin::~ServerLogin()
{
    engine::session().setLoginSource(previous_);
}

std::optional<QString> ServerLogin::serverPassword(const engine::LoginRequest&)
{
    // Counts every request, whatever it asks for; the request itself is not looked at and the same
    // password answers all. If no shared server exists yet, the next line starts one.
    ++asked;
    return TestServer::shared().password();
}

} // namespace testsupport
