// ServerCursor: the rows of one translated statement read from the server
// through a cursor of the session's connection (DECLARE ... NO SCROLL
// CURSOR, FETCH n), so the server makes rows only as they are fetched and
// the connection is free between fetches for the catalog and other results.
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

namespace engine::sql {

class ServerCursor {
public:
    ServerCursor(std::shared_ptr<server::PgConnection> connection, const ServerQuery& query);
    // Closes the cursor when still open; failures then only cost the server's memory.
    ~ServerCursor();
    ServerCursor(const ServerCursor&) = delete;
    ServerCursor& operator=(const ServerCursor&) = delete;

    // The next rows, at most `rows`; fewer means the end was reached.
    server::PgResult fetch(qint64 rows, const ProgressCallback& progress = {});
    void close();
    bool isOpen() const { return open_; }

private:
    void beginTransaction();
    // Ends a transaction that failed: every cursor of it is gone.
    void rollBack();
    // Whether the connection's transaction is still the one this cursor was declared in.
    bool inItsTransaction() const;
    // Gives the server's next statement what is left of the time limit.
    void limitNextStatement();

    std::shared_ptr<server::PgConnection> connection_;
    QString name_; // quoted
    QDeadlineTimer deadline_;
    quint64 transaction_ = 0;
    bool open_ = false;
};

// Runs one statement on the connection; with a progress callback on a
// helper thread, asking the callback every few hundredths of a second and
// cancelling the statement when it answers false.
server::PgResult watchedExec(server::PgConnection& connection, const QString& statement,
                             const QList<server::PgParameter>& parameters, const ProgressCallback& progress,
                             const QDeadlineTimer& deadline);

} // namespace engine::sql
