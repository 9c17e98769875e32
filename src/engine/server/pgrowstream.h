// engine::server::PgRowStream: the rows of one statement as the server sends
// them, one at a time (libpq's single-row mode), so the first rows are there
// before the last is made and a result of any size needs no memory for all of it.
#pragma once

#include "engine/server/pgconnection.h"

namespace engine::server {

class PgRowStream {
public:
    // Sends the statement; its rows are then read with next(). The
    // connection runs nothing else while the stream lives.
    PgRowStream(PgConnection& connection, const QString& statement, const QList<PgParameter>& parameters = {});
    // A stream not read to its end cancels the rest of its statement.
    ~PgRowStream();
    PgRowStream(const PgRowStream&) = delete;
    PgRowStream& operator=(const PgRowStream&) = delete;

    // The next row as a result of one row; false at the end. Throws as
    // PgConnection::exec does.
    bool next(PgResult& row);
    // The result's columns (names and types, no rows), known once next() has answered.
    const PgResult& columns() const { return columns_; }
    qint64 rowsRead() const { return rowsRead_; }
    bool atEnd() const { return finished_; }

private:
    void drain();

    PgConnection& connection_;
    // The time limit holds for the whole statement.
    QDeadlineTimer deadline_;
    PgResult columns_;
    qint64 rowsRead_ = 0;
    bool finished_ = false;
};

} // namespace engine::server
