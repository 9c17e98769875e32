// ServerCursor: the rows of one translated statement read from the server
// through a cursor of the session's connection (DECLARE ... NO SCROLL
// CURSOR, FETCH n), so the server makes rows only as they are fetched and
// the connection is free between fetches for the catalog and other results.
//
// The next rows may be asked for ahead (fetchAhead): the server makes them
// while the caller stores the rows it has, and any other statement on the
// connection first takes them in for the cursor.
//
// Cursors live in a transaction: the first cursor of the connection begins
// one, the last to close (at its last row, or when its result is let go)
// ends it, so no lock on a table outlives the cursors reading it. A fetch with a progress callback runs on a
// helper thread while the caller's thread asks the callback, and a false
// answer cancels the server's statement (CancelledError). The alias's time
// limit holds from the DECLARE to the last FETCH: each fetch may take what
// is left of it.
#pragma once

#include "queryprogress.h"
#include "servertranslator.h"

#include "engine/server/pgconnection.h"

#include <memory>
#include <optional>

namespace engine::sql {

class ServerCursor {
public:
    ServerCursor(std::shared_ptr<server::PgConnection> connection, const ServerQuery& query);
    // Closes the cursor when still open; failures then only cost the server's memory.
    ~ServerCursor();
    ServerCursor(const ServerCursor&) = delete;
    ServerCursor& operator=(const ServerCursor&) = delete;

    // The next rows, and how many were asked for: fewer than that means the
    // end was reached. Rows fetched ahead are these next rows.
    struct Fetched {
        server::PgResult rows;
        qint64 asked = 0;
    };
    Fetched fetch(qint64 rows, const ProgressCallback& progress = {});
    // Asks the server for the next rows now, taken by the next fetch: the
    // server makes them while the caller keeps the rows it has. Failures
    // show at that fetch.
    void fetchAhead(qint64 rows);
    void close();
    bool isOpen() const { return open_; }

private:
    void beginTransaction();
    // Ends a transaction that failed: every cursor of it is gone.
    void rollBack();
    // The connection's transaction state, once a statement sent ahead is in.
    int transactionStatus() const;
    // Gives the server's next statement what is left of the time limit.
    void limitNextStatement();

    std::shared_ptr<server::PgConnection> connection_;
    QString name_; // quoted
    QDeadlineTimer deadline_;
    quint64 transaction_ = 0;
    bool open_ = false;
    std::optional<quint64> ahead_; // the ticket of the rows fetched ahead
    qint64 aheadRows_ = 0;
};

// Runs one statement on the connection; with a progress callback on a
// helper thread, asking the callback every few hundredths of a second and
// cancelling the statement when it answers false.
server::PgResult watchedExec(server::PgConnection& connection, const QString& statement,
                             const QList<server::PgParameter>& parameters, const ProgressCallback& progress,
                             const QDeadlineTimer& deadline);

} // namespace engine::sql
