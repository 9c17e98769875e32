// engine::server::PgConnection: connecting, running statements with bound
// values, cancelling and reconnecting, over libpq.
#include "pgconnection.h"

#include "servererror.h"

#include "pglibrary.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace engine::server {
namespace {

// Drives libpq through its non-blocking calls, so that every wait for the server is a poll loop
// held to a time limit. The constructor and reconnect() share waitUntilConnected and setUpSession;
// exec, send and takeSent share sendStatement, receive and checked. libpq works on one statement
// at a time, so exec and send first call settle(), which takes in a result still on its way and
// keeps it under its ticket. cancel() is the part meant for other threads: it sets an atomic flag
// that awaitResult looks at and uses the cancel handle under cancelMutex_. A server that stays
// silent has its socket shut down, after which the connection counts as lost until reconnect().
constexpr int defaultConnectTimeoutSeconds = 10;
// How long past its time limit a server may take to report the statement it
// stopped, and to answer a cancel, before it is taken for silent.
constexpr qint64 silentGraceMilliseconds = 1000;
constexpr qint64 cancelGraceMilliseconds = 3000;
// How often a wait for the server looks whether a cancel was asked for.
constexpr int cancelCheckMilliseconds = 100;

// "2 seconds", "0.2 seconds", "1 second".
QString secondsText(qint64 milliseconds)
{
    // The 'g' format writes no trailing zeros: 1500 gives "1.5" and 2000 gives "2".
    const QString number = QString::number(double(milliseconds) / 1000.0, 'g', 6);
    return milliseconds == 1000 ? QStringLiteral("1 second") : number + QStringLiteral(" seconds");
}

// libpq's keyword/value arrays, kept alive while it reads them.
class ConnectionKeywords {
public:
    void add(const char* keyword, const QString& value)
    {
        // An empty value is left out together with its keyword, so the two lists stay paired by
        // position and libpq looks for the setting elsewhere.
        if (value.isEmpty())
            return;
        // Only the pointer is kept, so the keyword must outlive this object; the callers pass
        // string literals.
        keywords_.push_back(keyword);
        values_.push_back(value.toUtf8());
    }
    std::vector<const char*> keywords() const
    {
        std::vector<const char*> list(keywords_);
        // libpq finds the end of the arrays by a null keyword.
        list.push_back(nullptr);
        return list;
    }
    // The pointers lead into values_, so they hold only while this object lives and nothing more
    // is added.
    std::vector<const char*> values() const
    {
        std::vector<const char*> list;
        for (const QByteArray& value : values_)
            list.push_back(value.constData());
        list.push_back(nullptr);
        return list;
    }

private:
    std::vector<const char*> keywords_;
    std::vector<QByteArray> values_;
};

// Makes one line of libpq's text: "FATAL:  28P01: refused\nLOCATION:  ..." becomes "FATAL:  28P01:
// refused". The "; " put between lines is what serverAnswerIn later cuts at.
QString connectionMessage(pg_conn* connection)
{
    QStringList lines = QString::fromUtf8(pq().PQerrorMessage(connection)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The verbose form adds where in the server's code the error was raised; it means nothing to a user.
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("LOCATION:")); });
    for (QString& line : lines)
        line = line.trimmed();
    return lines.join(QLatin1String("; "));
}

// The server's error code and its message in a connection's verbose error
// ("... FATAL:  28P01: password authentication failed ..."); nothing when the
// failure was not the server's answer.
struct ServerAnswer {
    QString sqlState;
    QString message;
};
std::optional<ServerAnswer> serverAnswerIn(const QString& text)
{
    static const QRegularExpression answer(QStringLiteral("(?:FATAL|ERROR|PANIC):\\s+([0-9A-Z]{5}):\\s*(.*)$"));
    const QRegularExpressionMatch match = answer.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The rest of the text may hold further lines, such as a DETAIL, joined with "; "; only the
    // part before the first one is the message.
    return ServerAnswer{match.captured(1), match.captured(2).section(QLatin1String("; "), 0, 0).trimmed()};
}

// Asks the connection itself for its timeout, so a value that libpq took from the environment
// counts as well. Without one the default of 10 holds; 1 becomes 2, and 0, a negative number or
// text that is no number gives 0, for which waitUntilConnected sets no limit.
int connectTimeoutSeconds(pg_conn* connection)
{
    int seconds = defaultConnectTimeoutSeconds;
    if (PQconninfoOption* options = pq().PQconninfo(connection)) {
        for (PQconninfoOption* option = options; option->keyword; ++option) {
            if (qstrcmp(option->keyword, "connect_timeout") == 0 && option->val)
                seconds = QByteArray(option->val).toInt();
        }
        // The option list is a copy that libpq allocated for the caller.
        pq().PQconninfoFree(options);
    }
    // libpq takes a timeout below 2 seconds as 2, and 0 as none.
    return seconds <= 0 ? 0 : qMax(seconds, 2);
}

QString fieldOf(const PgResult& result, int field)
{
    // A null result and a field the server did not send both come out as an empty string, so
    // callers need only test for that.
    if (result.isNull())
        return {};
    return QString::fromUtf8(pq().PQresultErrorField(result.get(), field));
}

} // namespace

PgConnection::PgConnection(const ServerAlias& alias, const std::optional<QString>& password) : alias_(alias)
{
    ConnectionKeywords keywords;
    keywords.add("service", alias.service);
    keywords.add("host", alias.host);
    keywords.add("port", alias.port);
    keywords.add("dbname", alias.database);
    keywords.add("user", alias.user);
    // add() drops an empty value, so a password given as an empty string is not passed either.
    if (password)
        keywords.add("password", *password);
    keywords.add("application_name", QStringLiteral("brindor"));
    // Texts from the server are decoded as UTF-8 throughout, which holds only while the session's
    // encoding is this one.
    keywords.add("client_encoding", QStringLiteral("UTF8"));
    // The alias's time limit holds for connecting too.
    if (alias.statementTimeoutSeconds > 0)
        keywords.add("connect_timeout", QString::number(alias.statementTimeoutSeconds));
    else if (qEnvironmentVariableIsEmpty("PGCONNECT_TIMEOUT"))
        keywords.add("connect_timeout", QString::number(defaultConnectTimeoutSeconds));

    // Both lists point into `keywords`, which must stay unchanged until the connection is started.
    const std::vector<const char*> names = keywords.keywords();
    const std::vector<const char*> values = keywords.values();
    // The last argument 0 keeps libpq from expanding dbname: a database name that looks like a
    // connection string stays a plain name.
    connection_ = pq().PQconnectStartParams(names.data(), values.data(), 0);
    if (!connection_)
        throw ServerError(ServerError::Kind::Unreachable,
                          QStringLiteral("No connection to the server of the alias %1 could be made").arg(alias_.name));
    // The destructor does not run for an object whose constructor throws, so the handle and the
    // connection are freed here.
    try {
        waitUntilConnected(false);
        setUpSession();
    } catch (...) {
        if (cancelHandle_)
            pq().PQfreeCancel(cancelHandle_);
        pq().PQfinish(connection_);
        throw;
    }
}

PgConnection::~PgConnection()
{
    {
        // Waits for a cancel() that is still using the handle in another thread.
        std::lock_guard lock(cancelMutex_);
        if (cancelHandle_)
            pq().PQfreeCancel(cancelHandle_);
        cancelHandle_ = nullptr;
    }
    pq().PQfinish(connection_);
}

QString PgConnection::user() const
{
    return QString::fromUtf8(pq().PQuser(connection_));
}

// Takes a started connection or reset to its end, then refreshes the cancel handle or throws the
// kind of error that fits. The limit covers the whole attempt, since libpq does not apply
// connect_timeout itself when it is polled.
void PgConnection::waitUntilConnected(bool resetting)
{
    // The server's own answers are wanted with their error codes, whatever language it writes them in.
    pq().PQsetErrorVerbosity(connection_, PQERRORS_VERBOSE);
    const int timeoutSeconds = connectTimeoutSeconds(connection_);
    QElapsedTimer clock;
    clock.start();
    // libpq asks that the first round wait as if the last poll had answered "writing".
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED && pq().PQstatus(connection_) != CONNECTION_BAD) {
        // The socket is asked for in each round, because libpq may change it while connecting, for
        // instance when it tries another address.
        pollfd wanted{pq().PQsocket(connection_), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        int waitMilliseconds = -1;
        if (timeoutSeconds > 0) {
            // What is left of the limit: with 10 seconds and 3200 ms gone, poll waits at most 6800
            // ms. Without a limit the -1 makes it wait for as long as it takes.
            waitMilliseconds = int(qMax<qint64>(0, timeoutSeconds * 1000LL - clock.elapsed()));
            if (waitMilliseconds == 0)
                throw ServerError(ServerError::Kind::Unreachable,
                                  QStringLiteral("The server of the alias %1 (%2) did not answer within %3 seconds")
                                      .arg(alias_.name, alias_.describe())
                                      .arg(timeoutSeconds));
        }
        // A wait broken off by a signal does not end the attempt; another failure of poll does,
        // and is reported below.
        if (wanted.fd >= 0 && ::poll(&wanted, 1, waitMilliseconds) < 0 && errno != EINTR)
            break;
        state = resetting ? pq().PQresetPoll(connection_) : pq().PQconnectPoll(connection_);
    }
    // Later statement errors are shown without codes and source places. The text of a failed
    // attempt was already written in the verbose form and keeps its code.
    pq().PQsetErrorVerbosity(connection_, PQERRORS_DEFAULT);
    if (pq().PQstatus(connection_) == CONNECTION_OK) {
        refreshCancelHandle();
        return;
    }

    const QString text = connectionMessage(connection_);
    // Tested before the search for an error code: when no password was there to send, the message
    // is libpq's own and holds no code, so it would be taken for an unreachable server.
    if (pq().PQconnectionNeedsPassword(connection_))
        throw ServerError(
            ServerError::Kind::PasswordNeeded,
            QStringLiteral("The server of the alias %1 asks for the password of the user %2").arg(alias_.name, user()));
    const std::optional<ServerAnswer> answer = serverAnswerIn(text);
    if (!answer)
        throw ServerError(ServerError::Kind::Unreachable,
                          QStringLiteral("The server of the alias %1 (%2) cannot be reached: %3")
                              .arg(alias_.name, alias_.describe(), text));
    // 28P01 is PostgreSQL's code for a wrong password. It has a kind of its own, apart from
    // refusals such as 3D000, a database that does not exist.
    if (answer->sqlState == QLatin1String("28P01"))
        throw ServerError(
            ServerError::Kind::WrongPassword,
            QStringLiteral("The server of the alias %1 refused the password of the user %2").arg(alias_.name, user()),
            answer->sqlState);
    throw ServerError(ServerError::Kind::Refused,
                      QStringLiteral("The server of the alias %1 (%2) refused the connection: %3")
                          .arg(alias_.name, alias_.describe(), answer->message),
                      answer->sqlState);
}

// Runs after each connect and reconnect, as a new session has none of these settings. The `false`
// in set_config makes them last for the session and not just for the transaction.
void PgConnection::setUpSession()
{
    // The alias's schema is where its names are looked up; set as a quoted
    // identifier, so any schema name means itself. Dates come in ISO form
    // whatever the server's default, and times with a zone in UTC, as the
    // engine's date-times are.
    exec(QStringLiteral("SELECT pg_catalog.set_config('search_path', $1, false), "
                        "pg_catalog.set_config('DateStyle', 'ISO, YMD', false), "
                        "pg_catalog.set_config('TimeZone', 'UTC', false)"),
         {PgParameter::ofType(pgtype::text, quotedIdentifier(alias_.schema))});
    // The alias's limit is taken only while none is set, so a limit given to setStatementTimeout
    // survives a reconnect. A limit of 0 gives way to the alias's again.
    if (alias_.statementTimeoutSeconds > 0 && statementTimeoutMilliseconds_ == 0)
        statementTimeoutMilliseconds_ = alias_.statementTimeoutSeconds * 1000;
    if (statementTimeoutMilliseconds_ > 0)
        setStatementTimeout(statementTimeoutMilliseconds_);
}

// The handle names one server session, so it is made anew after every connect; the mutex keeps
// cancel() from using the one being freed.
void PgConnection::refreshCancelHandle()
{
    std::lock_guard lock(cancelMutex_);
    if (cancelHandle_)
        pq().PQfreeCancel(cancelHandle_);
    cancelHandle_ = pq().PQgetCancel(connection_);
}

void PgConnection::setStatementTimeout(int milliseconds)
{
    // Stored before the statement runs, so the exec below already waits by the new limit. The
    // server reads the bare number as milliseconds, and 0 as no limit.
    statementTimeoutMilliseconds_ = qMax(0, milliseconds);
    exec(QStringLiteral("SELECT pg_catalog.set_config('statement_timeout', $1, false)"),
         {PgParameter::ofType(pgtype::text, QString::number(statementTimeoutMilliseconds_))});
}

void PgConnection::cancel()
{
    // Set before the lock and the request, so awaitResult notices the cancel even while PQcancel
    // is still busy or when there is no handle.
    cancelRequested_ = true;
    std::lock_guard lock(cancelMutex_);
    if (!cancelHandle_)
        return;
    // The outcome is not looked at: if the request does not get through, awaitResult still gives
    // up 3 seconds after it saw the flag.
    char error[256];
    pq().PQcancel(cancelHandle_, error, sizeof error);
}

// libpq learns of a break only when it reads or writes, so false does not prove that the server is
// still there.
bool PgConnection::isLost() const
{
    return pq().PQstatus(connection_) == CONNECTION_BAD;
}

void PgConnection::reconnect()
{
    // Restarts within the same PGconn, so a pointer obtained from handle() stays valid.
    if (!pq().PQresetStart(connection_))
        throw ServerError(ServerError::Kind::Unreachable,
                          QStringLiteral("The server of the alias %1 (%2) cannot be reached: %3")
                              .arg(alias_.name, alias_.describe(), connectionMessage(connection_)));
    streaming_ = false;
    // Results of the old connection are dropped; takeSent answers their tickets with the Lost
    // error.
    sent_.reset();
    kept_.clear();
    // The transaction went with the old connection, and its cursors with it.
    cursorTransaction_.openCursors = 0;
    waitUntilConnected(true);
    setUpSession();
}

void PgConnection::beginStatement(const QString& statement)
{
    if (streaming_)
        throw EngineError(
            QStringLiteral("The connection to the alias %1 is still reading another result").arg(alias_.name));
    // libpq takes the statement as a C string and would send only the part before the zero.
    if (statement.contains(QChar(0)))
        throw EngineError(QStringLiteral("A statement for the alias %1 holds a zero character").arg(alias_.name));
    if (isLost())
        throw ServerError(ServerError::Kind::Lost,
                          QStringLiteral("The connection to the server of the alias %1 was lost").arg(alias_.name));
    // Drops a cancel that was meant for an earlier statement; one asked for from here on stops
    // this statement.
    cancelRequested_ = false;
}

PgResult PgConnection::exec(const QString& statement, const QList<PgParameter>& parameters,
                            const std::optional<QDeadlineTimer>& deadline)
{
    settle();
    sendStatement(statement, parameters);
    return checked(receive(deadline.value_or(statementDeadline())));
}

quint64 PgConnection::send(const QString& statement, const QList<PgParameter>& parameters,
                           const std::optional<QDeadlineTimer>& deadline)
{
    settle();
    sendStatement(statement, parameters);
    // The time limit runs from the sending: with a limit of 10 seconds, a result asked for after 4
    // is waited for 6 more, plus the grace. Tickets start at 1.
    sent_ = Sent{++lastTicket_, deadline.value_or(statementDeadline())};
    return sent_->ticket;
}

PgResult PgConnection::takeSent(quint64 ticket)
{
    // A result that settle() took in was kept unchecked, so its failure is thrown here, to the
    // caller that holds the ticket.
    for (auto kept = kept_.begin(); kept != kept_.end(); ++kept) {
        if (kept->first == ticket) {
            PgResult result = std::move(kept->second);
            kept_.erase(kept);
            return checked(std::move(result));
        }
    }
    if (!sent_ || sent_->ticket != ticket)
        throw ServerError(ServerError::Kind::Lost,
                          QStringLiteral("The connection to the server of the alias %1 was lost").arg(alias_.name));
    // Copied before the reset destroys it. The reset comes before the wait, so a throw from
    // receive leaves no statement marked as sent.
    const QDeadlineTimer deadline = sent_->deadline;
    sent_.reset();
    return checked(receive(deadline));
}

void PgConnection::settle()
{
    if (!sent_)
        return;
    const Sent sent = *sent_;
    // Cleared first, because the ROLLBACK below goes through exec and so through settle() again,
    // which must then find nothing to take in.
    sent_.reset();
    // When receive throws, nothing is kept, and the ticket is later answered as lost.
    kept_.emplace_back(sent.ticket, receive(sent.deadline));
    // A failure there ended the cursors' transaction; the statement that
    // wants the connection now must not meet it aborted.
    if (pq().PQtransactionStatus(connection_) == PQTRANS_INERROR) {
        cursorTransaction_.openCursors = 0;
        exec(QStringLiteral("ROLLBACK"));
    }
}

void PgConnection::sendStatement(const QString& statement, const QList<PgParameter>& parameters)
{
    beginStatement(statement);
    const PgParameterArrays bound(parameters);
    const QByteArray text = statement.toUtf8();
    // The final 0 asks for results in text form. When sending fails there is no result, so an
    // empty one is passed and the message comes from the connection.
    if (!pq().PQsendQueryParams(connection_, text.constData(), bound.count(), bound.types.data(), bound.values.data(),
                                bound.lengths.data(), bound.formats.data(), 0))
        throwFailure(PgResult());
}

PgResult PgConnection::receive(const QDeadlineTimer& deadline)
{
    // One statement gives one result; a failure keeps the first.
    PgResult result(awaitResult(deadline));
    // libpq accepts the next statement only after PQgetResult has answered null, so the rest is
    // read and freed.
    while (pg_result* rest = awaitResult(deadline))
        pq().PQclear(rest);
    return result;
}

PgResult PgConnection::checked(PgResult result) const
{
    // No result at all counts as a failure. So does any status other than the two below, such as
    // that of an empty statement.
    const ExecStatusType status = result.isNull() ? PGRES_FATAL_ERROR : pq().PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throwFailure(result);
    return result;
}

pg_result* PgConnection::awaitResult(const QDeadlineTimer& deadline)
{
    // The extra second lets the server's own time limit error arrive first: a limit of 2000 ms is
    // waited for 3000. An endless deadline is passed on as it is, since its remaining time of -1
    // would turn into 999 ms.
    QDeadlineTimer giveUp =
        deadline.isForever() ? deadline : QDeadlineTimer(deadline.remainingTime() + silentGraceMilliseconds);
    bool cancelSeen = false;
    while (pq().PQisBusy(connection_)) {
        // Done once per call; otherwise each round would start the 3 seconds afresh. qMin means
        // that a cancel can shorten the wait but not lengthen it.
        if (cancelRequested_ && !cancelSeen) {
            cancelSeen = true;
            giveUp = qMin(giveUp, QDeadlineTimer(cancelGraceMilliseconds));
        }
        if (giveUp.hasExpired()) {
            abandon();
            if (cancelRequested_)
                throw CancelledError();
            throw ServerError(ServerError::Kind::Timeout,
                              QStringLiteral("The server of the alias %1 (%2) did not answer within %3 and was given "
                                             "up; its next statement connects again")
                                  .arg(alias_.name, alias_.describe(),
                                       secondsText(statementTimeoutMilliseconds_ > 0 ? statementTimeoutMilliseconds_
                                                                                     : cancelGraceMilliseconds)));
        }
        pollfd wanted{pq().PQsocket(connection_), POLLIN, 0};
        const qint64 remaining = giveUp.remainingTime();
        // cancel() does not wake the poll, so no wait is longer than 100 ms: 5000 ms left gives
        // 100, 40 left gives 40, and -1, for an endless deadline, gives 100.
        const int wait =
            remaining < 0 ? cancelCheckMilliseconds : int(qMin<qint64>(remaining, cancelCheckMilliseconds));
        if (wanted.fd < 0 || (::poll(&wanted, 1, wait) < 0 && errno != EINTR))
            break;
        if (!pq().PQconsumeInput(connection_))
            break; // the connection broke: its result tells
    }
    return pq().PQgetResult(connection_);
}

void PgConnection::abandon()
{
    const int socket = pq().PQsocket(connection_);
    // Shut down and not closed, because the descriptor belongs to libpq, which closes it on finish
    // or reset.
    if (socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
    pq().PQconsumeInput(connection_);
    // Reading to the end leaves no statement open in libpq; the results are of no use any more.
    while (PGresult* rest = pq().PQgetResult(connection_))
        pq().PQclear(rest);
    streaming_ = false;
}

QDeadlineTimer PgConnection::statementDeadline() const
{
    if (statementTimeoutMilliseconds_ <= 0)
        return QDeadlineTimer(QDeadlineTimer::Forever);
    return QDeadlineTimer(statementTimeoutMilliseconds_);
}

ServerError PgConnection::timeLimitError() const
{
    return ServerError(ServerError::Kind::Timeout,
                       QStringLiteral("The statement on the alias %1 ran longer than its time limit of %2 and was "
                                      "stopped")
                           .arg(alias_.name, secondsText(statementTimeoutMilliseconds_)),
                       QStringLiteral("57014"));
}

// Tests the broken connection first, since the result may then be empty or tell only of the break.
void PgConnection::throwFailure(const PgResult& result) const
{
    const QString sqlState = fieldOf(result, PG_DIAG_SQLSTATE);
    if (isLost())
        throw ServerError(ServerError::Kind::Lost,
                          QStringLiteral("The connection to the server of the alias %1 was lost").arg(alias_.name),
                          sqlState);
    // The server uses 57014 both for a cancel and for its time limit; cancelRequested_ tells the
    // two apart.
    if (sqlState == QLatin1String("57014")) {
        if (cancelRequested_)
            throw CancelledError();
        throw timeLimitError();
    }
    QString message = fieldOf(result, PG_DIAG_MESSAGE_PRIMARY);
    if (message.isEmpty())
        message = connectionMessage(connection_);
    const QString detail = fieldOf(result, PG_DIAG_MESSAGE_DETAIL);
    if (!detail.isEmpty())
        message += QStringLiteral(" (%1)").arg(detail);
    throw ServerError(ServerError::Kind::Statement,
                      QStringLiteral("The server of the alias %1 reports: %2").arg(alias_.name, message), sqlState);
}

} // namespace engine::server
