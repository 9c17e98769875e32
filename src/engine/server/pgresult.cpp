// engine::server::PgResult: a PGresult owned and read.
#include "pgresult.h"

#include <libpq-fe.h>

namespace engine::server {

void PgResult::Clear::operator()(pg_result* result) const
{
    PQclear(result);
}

PgResult::PgResult(pg_result* result) : result_(result) { }

int PgResult::rowCount() const
{
    return result_ ? PQntuples(result_.get()) : 0;
}

int PgResult::columnCount() const
{
    return result_ ? PQnfields(result_.get()) : 0;
}

QString PgResult::columnName(int column) const
{
    return QString::fromUtf8(PQfname(result_.get(), column));
}

unsigned PgResult::columnType(int column) const
{
    return PQftype(result_.get(), column);
}

int PgResult::columnModifier(int column) const
{
    return PQfmod(result_.get(), column);
}

bool PgResult::isNullValue(int row, int column) const
{
    return PQgetisnull(result_.get(), row, column) != 0;
}

QString PgResult::text(int row, int column) const
{
    return QString::fromUtf8(PQgetvalue(result_.get(), row, column), PQgetlength(result_.get(), row, column));
}

QByteArray PgResult::bytes(int row, int column) const
{
    return QByteArray(PQgetvalue(result_.get(), row, column), PQgetlength(result_.get(), row, column));
}

} // namespace engine::server
