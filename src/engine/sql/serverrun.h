// runOnServer: a statement of the local SQL run on a server alias. The same
// passes check it over the server's catalog, the PostgreSQL back end
// translates it, and its result streams from a cursor of the session's
// connection to the alias's server: the first rows are fetched before it
// answers (with the progress callback, whose Cancel cancels the server's
// statement), the rest as they are read.
#pragma once

#include "queryprogress.h"
#include "queryresult.h"

#include <memory>

namespace engine::server {
struct ServerAlias;
}

namespace engine::sql {

class SqliteDatabase;

// Rows fetched before a run answers.
inline constexpr qint64 serverFirstRows = 500;

// `database` keeps the result's rows. Throws EngineError (ServerError for
// the server's failures), CancelledError when progress answers false.
std::shared_ptr<QueryResult> runOnServer(const QString& statement, const server::ServerAlias& alias,
                                         std::shared_ptr<SqliteDatabase> database, const ProgressCallback& progress);

} // namespace engine::sql
