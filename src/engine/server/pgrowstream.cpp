// engine::server::PgRowStream: a statement's rows read one at a time.
#include "pgrowstream.h"

#include "servererror.h"

#include "pglibrary.h"

#include <vector>

namespace engine::server {

// The deadline is taken once here and passed to every later wait, so a long run of rows shares a
// single limit.
PgRowStream::PgRowStream(PgConnection& connection, const QString& statement, const QList<PgParameter>& parameters)
    : connection_(connection), deadline_(connection.statementDeadline())
{
    connection_.settle();
    connection_.beginStatement(statement);
    // The arrays point into parameters, which lives until the constructor returns; libpq has
    // copied the values by the time the send call is back.
    const PgParameterArrays bound(parameters);
    const QByteArray text = statement.toUtf8();
    pg_conn* handle = connection_.handle();
    // The last argument, 0, asks for the values in text form.
    if (!pq().PQsendQueryParams(handle, text.constData(), bound.count(), bound.types.data(), bound.values.data(),
                                bound.lengths.data(), bound.formats.data(), 0))
        connection_.throwFailure(PgResult());
    // Set only after a successful send: a constructor that throws runs no destructor, so nothing
    // would reset the flag.
    connection_.streaming_ = true;
    // libpq accepts this mode only between the send and the first fetched result.
    pq().PQsetSingleRowMode(handle);
}

PgRowStream::~PgRowStream()
{
    if (!finished_) {
        connection_.cancel();
        drain();
    }
}

void PgRowStream::drain()
{
    try {
        // libpq takes no new statement until a null result has marked the end of this one, so the
        // leftovers are fetched and freed.
        while (PGresult* rest = connection_.awaitResult(deadline_))
            pq().PQclear(rest);
    } catch (...) {
        // A server given up as silent has no more rows to send.
    }
    finished_ = true;
    connection_.streaming_ = false;
}

bool PgRowStream::next(PgResult& row)
{
    if (finished_)
        return false;
    PgResult result;
    try {
        result = PgResult(connection_.awaitResult(deadline_));
    } catch (...) {
        finished_ = true;
        connection_.streaming_ = false;
        throw;
    }
    const ExecStatusType status = result.isNull() ? PGRES_FATAL_ERROR : pq().PQresultStatus(result.get());
    if (status == PGRES_SINGLE_TUPLE) {
        // The row itself goes to the caller, so the columns are kept as a copy of the attributes
        // alone, made once at the first row.
        if (columns_.isNull())
            columns_ = PgResult(pq().PQcopyResult(result.get(), PG_COPYRES_ATTRS));
        ++rowsRead_;
        row = std::move(result);
        return true;
    }
    // In single-row mode a result without rows follows the last row: three rows give three single
    // tuples, then this. For a query that finds nothing it is the only result, so the columns come
    // from it.
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        if (columns_.isNull())
            columns_ = std::move(result);
        drain();
        return false;
    }
    // The failed result is owned here and outlives the drain, so its error can still be reported
    // once the connection is free again.
    drain();
    connection_.throwFailure(result);
}

} // namespace engine::server
