// engine::server::PgResult: a PGresult owned and read.
#include "pgresult.h"

#include "pglibrary.h"

namespace engine::server {

// Owns one PGresult and reads it through libpq, the deleter clearing it when the last owner lets
// go. The two counts answer 0 for an empty wrapper, so loops over it do nothing; the other readers
// pass the pointer on and expect a row and column in range, counted from 0.
void PgResult::Clear::operator()(pg_result* result) const
{
    pq().PQclear(result);
}

PgResult::PgResult(pg_result* result) : result_(result) { }

int PgResult::rowCount() const
{
    return result_ ? pq().PQntuples(result_.get()) : 0;
}

int PgResult::columnCount() const
{
    return result_ ? pq().PQnfields(result_.get()) : 0;
}

QString PgResult::columnName(int column) const
{
    return QString::fromUtf8(pq().PQfname(result_.get(), column));
}

unsigned PgResult::columnType(int column) const
{
    return pq().PQftype(result_.get(), column);
}

int PgResult::columnModifier(int column) const
{
    return pq().PQfmod(result_.get(), column);
}

bool PgResult::isNullValue(int row, int column) const
{
    return pq().PQgetisnull(result_.get(), row, column) != 0;
}

QString PgResult::text(int row, int column) const
{
    return QString::fromUtf8(pq().PQgetvalue(result_.get(), row, column), pq().PQgetlength(result_.get(), row, column));
}

QByteArray PgResult::bytes(int row, int column) const
{
    // The explicit length keeps zero bytes inside binary values, and the copy outlives the result.
    return QByteArray(pq().PQgetvalue(result_.get(), row, column), pq().PQgetlength(result_.get(), row, column));
}

} // namespace engine::server
