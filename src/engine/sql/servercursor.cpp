// ServerCursor and watchedExec: a translated statement's rows fetched from
// the server in steps, cancellable while the server works.
#include "servercursor.h"

#include "engine/engineerror.h"
#include "engine/server/pglibrary.h"
#include "engine/server/servererror.h"

#include <atomic>
#include <chrono>
#include <future>

namespace engine::sql {
namespace {

using server::PgConnection;
using server::PgParameter;
using server::PgResult;

// How often the progress callback is asked while the server works.
constexpr auto progressInterval = std::chrono::milliseconds(40);

QList<PgParameter> parametersOf(const ServerQuery& query)
{
    QList<PgParameter> parameters;
    for (const std::optional<QByteArray>& value : query.parameters)
        // The type is written beside each $n in the text, so none is bound here.
        parameters.append(PgParameter{server::pgtype::unknown, value, false});
    return parameters;
}

} // namespace

PgResult watchedExec(PgConnection& connection, const QString& statement, const QList<PgParameter>& parameters,
                     const ProgressCallback& progress, const QDeadlineTimer& deadline)
{
    if (!progress)
        return connection.exec(statement, parameters, deadline);
    std::future<PgResult> running = std::async(std::launch::async, [&connection, &statement, &parameters, deadline] {
        return connection.exec(statement, parameters, deadline);
    });
    bool cancelled = false;
    qint64 waits = 0;
    while (running.wait_for(progressInterval) != std::future_status::ready) {
        if (cancelled)
            continue;
        // The caller's callback runs here, on its own thread, never on the helper.
        bool proceed = false;
        try {
            proceed = progress(QueryProgress{QueryProgress::Stage::Running, QString(), ++waits, -1});
        } catch (...) {
            // The statement must not outlive the run that failed around it.
            connection.cancel();
            running.wait();
            throw;
        }
        if (!proceed) {
            cancelled = true;
            connection.cancel();
        }
    }
    PgResult result = running.get(); // the helper's failure, CancelledError among them, is thrown here
    if (cancelled)
        throw CancelledError();
    return result;
}

ServerCursor::ServerCursor(std::shared_ptr<PgConnection> connection, const ServerQuery& query)
    : connection_(std::move(connection)), deadline_(connection_->statementDeadline())
{
    static std::atomic<qint64> nextCursor{0};
    name_ = QStringLiteral("\"brindor_result_%1\"").arg(nextCursor++);
    beginTransaction();
    PgConnection::CursorTransaction& transaction = connection_->cursorTransaction();
    try {
        limitNextStatement();
        connection_->exec(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(name_, query.sql),
                          parametersOf(query), deadline_);
    } catch (...) {
        // A failed DECLARE spoils the transaction; no other cursor could go on in it.
        try {
            if (transactionStatus() == PQTRANS_INERROR)
                rollBack();
            else if (transaction.openCursors == 0 && !connection_->isLost())
                connection_->exec(QStringLiteral("COMMIT"));
        } catch (...) {
        }
        throw;
    }
    transaction_ = transaction.number;
    ++transaction.openCursors;
    open_ = true;
}

ServerCursor::~ServerCursor()
{
    try {
        close();
    } catch (...) {
    }
}

void ServerCursor::rollBack()
{
    connection_->cursorTransaction().openCursors = 0;
    connection_->exec(QStringLiteral("ROLLBACK"));
}

int ServerCursor::transactionStatus() const
{
    connection_->settle();
    return server::pq().PQtransactionStatus(connection_->handle());
}

void ServerCursor::limitNextStatement()
{
    if (deadline_.isForever())
        return;
    const qint64 left = deadline_.remainingTime();
    if (left <= 0)
        throw connection_->timeLimitError();
    connection_->exec(QStringLiteral("SELECT pg_catalog.set_config('statement_timeout', $1, true)"),
                      {PgParameter::ofType(server::pgtype::text, QString::number(left))}, deadline_);
}

void ServerCursor::beginTransaction()
{
    PgConnection::CursorTransaction& transaction = connection_->cursorTransaction();
    switch (transactionStatus()) {
    case PQTRANS_INERROR:
        // A failure ended every cursor of the transaction already.
        rollBack();
        break;
    case PQTRANS_INTRANS:
        // Another result's cursor is open: this one joins its transaction.
        if (transaction.openCursors > 0)
            return;
        connection_->exec(QStringLiteral("COMMIT"));
        break;
    default:
        break;
    }
    connection_->exec(QStringLiteral("BEGIN"));
    ++transaction.number;
    transaction.openCursors = 0;
    // For this transaction only: floats in their shortest exact digits,
    // timestamps without a zone read as UTC, as the engine keeps them, and
    // cursors planned for all their rows, since the result model reads them all.
    const PgResult settings =
        connection_->exec(QStringLiteral("SELECT pg_catalog.current_setting('server_encoding'), "
                                         "pg_catalog.set_config('extra_float_digits', '1', true), "
                                         "pg_catalog.set_config('TimeZone', 'UTC', true), "
                                         "pg_catalog.set_config('cursor_tuple_fraction', '1', true)"));
    const QString encoding = settings.text(0, 0);
    if (encoding != QLatin1String("UTF8")) {
        connection_->exec(QStringLiteral("ROLLBACK"));
        throw EngineError(QStringLiteral("The server of the alias %1 keeps its texts in %2; statements compare texts "
                                         "by their characters only on a server that keeps them in UTF8")
                              .arg(connection_->alias().name, encoding));
    }
}

ServerCursor::Fetched ServerCursor::fetch(qint64 rows, const ProgressCallback& progress)
{
    if (!open_)
        return {};
    try {
        if (ahead_) {
            const quint64 ticket = *ahead_;
            ahead_.reset();
            return {connection_->takeSent(ticket), aheadRows_};
        }
        limitNextStatement();
        return {watchedExec(*connection_, QStringLiteral("FETCH FORWARD %1 FROM %2").arg(rows).arg(name_), {}, progress,
                            deadline_),
                rows};
    } catch (...) {
        // A failed or cancelled statement leaves a transaction that can only
        // be rolled back; one cancelled just as it ended leaves it whole.
        try {
            if (!connection_->isLost() && transactionStatus() == PQTRANS_INERROR) {
                open_ = false;
                rollBack();
            } else
                close();
        } catch (...) {
        }
        open_ = false;
        throw;
    }
}

void ServerCursor::fetchAhead(qint64 rows)
{
    if (!open_ || ahead_ || (!deadline_.isForever() && deadline_.hasExpired()))
        return;
    try {
        limitNextStatement();
        ahead_ = connection_->send(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(rows).arg(name_), {}, deadline_);
        aheadRows_ = rows;
    } catch (...) {
        // The next fetch asks again and meets the failure.
        ahead_.reset();
    }
}

void ServerCursor::close()
{
    if (!open_)
        return;
    open_ = false;
    if (ahead_) {
        // The rows fetched ahead come in first; nobody wants them now.
        const quint64 ticket = *ahead_;
        ahead_.reset();
        try {
            connection_->takeSent(ticket);
        } catch (const EngineError&) {
        }
    }
    if (connection_->isLost() || connection_->cursorTransaction().number != transaction_)
        return;
    const int status = transactionStatus();
    if (status == PQTRANS_INERROR) {
        // The statement that failed ended its transaction's cursors; its locks go with it.
        rollBack();
        return;
    }
    if (status != PQTRANS_INTRANS)
        return;
    connection_->exec(QStringLiteral("CLOSE %1").arg(name_));
    // The last cursor of the transaction ends it.
    PgConnection::CursorTransaction& transaction = connection_->cursorTransaction();
    if (--transaction.openCursors <= 0) {
        transaction.openCursors = 0;
        connection_->exec(QStringLiteral("COMMIT"));
    }
}

} // namespace engine::sql
