// engine::server::PgConnection: one connection to the server of a server
// alias, owning libpq's PGconn.
//
// It connects with PQconnectdbParams's keywords for what the alias gives and
// leaves the rest to libpq, so the service file, the PG* environment
// variables (PGSSLMODE among them) and ~/.pgpass keep working. Every value of
// a statement is a bound parameter. cancel() may be called from any thread
// while another runs a statement. Errors are ServerError, naming the alias
// and never the password.
//
// The alias's time limit (TIMEOUT) is kept twice: the server stops a
// statement past it, and the connection waits for the server no longer than
// the limit and a moment more. A server that has not answered by then (its
// process frozen, the network gone) is given up: the connection is closed,
// reported lost, and made again on its next use.
#pragma once

#include "engine/server/pgparameter.h"
#include "engine/server/pgresult.h"
#include "engine/server/serveralias.h"
#include "engine/server/servererror.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_cancel;

namespace engine::server {

class PgConnection {
public:
    // Connects now; the password is sent only when given (libpq may still
    // find one in ~/.pgpass or PGPASSWORD). Throws ServerError: PasswordNeeded
    // when the server wants a password none was given for, WrongPassword,
    // Refused, Unreachable.
    explicit PgConnection(const ServerAlias& alias, const std::optional<QString>& password = std::nullopt);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    const ServerAlias& alias() const { return alias_; }
    // The user the connection logged in as (the alias's USER or libpq's default).
    QString user() const;

    // Runs one statement with its $1, $2 ... bound to the parameters and
    // answers its whole result, waiting for the server until the deadline
    // (by default the time limit from now). Throws ServerError: Statement,
    // Timeout (also for a server given up as silent), Lost; CancelledError
    // when cancel() stopped it.
    PgResult exec(const QString& statement, const QList<PgParameter>& parameters = {},
                  const std::optional<QDeadlineTimer>& deadline = std::nullopt);

    // Sends a statement whose result is taken later with takeSent, so the
    // server works on it while the caller does something else. One is sent
    // at a time; a statement run before it is taken first takes its result
    // in and keeps it. Answers the ticket to take it with.
    quint64 send(const QString& statement, const QList<PgParameter>& parameters = {},
                 const std::optional<QDeadlineTimer>& deadline = std::nullopt);
    // The result of the statement sent with the ticket, waiting for it when
    // it is not in yet. Throws as exec does.
    PgResult takeSent(quint64 ticket);
    // Takes in the result of a statement sent and not yet taken, so the
    // connection's state is that after it.
    void settle();

    // Statements running longer than this are stopped by the server (0: no limit).
    void setStatementTimeout(int milliseconds);
    int statementTimeout() const { return statementTimeoutMilliseconds_; }
    // The time limit from now; forever without one.
    QDeadlineTimer statementDeadline() const;
    // The error of a statement stopped at the time limit.
    ServerError timeLimitError() const;

    // Asks the server to stop the statement running now; safe from any thread.
    void cancel();

    // True once the connection is known to be broken.
    bool isLost() const;
    // Connects again with the same parameters (the password among them) and
    // sets the session up as at first. Throws as the constructor does.
    void reconnect();

    pg_conn* handle() const { return connection_; }

    // The transaction the engine's cursors read in, kept by them
    // (engine::sql::ServerCursor): which one it is, counted over the
    // connection's life, and how many cursors are open in it.
    struct CursorTransaction {
        quint64 number = 0;
        int openCursors = 0;
    };
    CursorTransaction& cursorTransaction() { return cursorTransaction_; }

private:
    friend class PgRowStream;

    void waitUntilConnected(bool resetting);
    void setUpSession();
    void refreshCancelHandle();
    // Starts a statement: the connection must be free, no cancel pending.
    void beginStatement(const QString& statement);
    // The next result of the statement sent, null after its last. Waits
    // until the deadline and a moment more (a little after a cancel), then
    // gives the server up as silent.
    pg_result* awaitResult(const QDeadlineTimer& deadline);
    // Closes the connection under libpq's feet: it then reads the end of the
    // connection and counts it lost.
    void abandon();
    // Sends the statement with its values bound.
    void sendStatement(const QString& statement, const QList<PgParameter>& parameters);
    // The whole result of the statement sent.
    PgResult receive(const QDeadlineTimer& deadline);
    // The result as exec answers it: thrown when it failed.
    PgResult checked(PgResult result) const;
    // The error of a failed result or of the connection, as the engine reports it.
    [[noreturn]] void throwFailure(const PgResult& result) const;

    ServerAlias alias_;
    pg_conn* connection_ = nullptr;
    int statementTimeoutMilliseconds_ = 0;
    bool streaming_ = false;
    CursorTransaction cursorTransaction_;
    // The statement sent and not yet taken in, and the result of one taken in by another statement.
    struct Sent {
        quint64 ticket = 0;
        QDeadlineTimer deadline;
    };
    std::optional<Sent> sent_;
    std::vector<std::pair<quint64, PgResult>> kept_;
    quint64 lastTicket_ = 0;

    std::mutex cancelMutex_;
    pg_cancel* cancelHandle_ = nullptr;
    std::atomic<bool> cancelRequested_ = false;
};

} // namespace engine::server
