// runOnServer: compile over the server's catalog, translate, open a cursor.
#include "serverrun.h"

#include "serverresult.h"
#include "servertablesource.h"

#include "engine/engineerror.h"
#include "engine/server/serverconnections.h"
#include "engine/session.h"

namespace engine::sql {

// Compiles a statement against the alias's tables, translates it for the server and returns a
// result that already holds its first rows.
std::shared_ptr<QueryResult> runOnServer(const QString& statement, const server::ServerAlias& alias,
                                         std::shared_ptr<SqliteDatabase> database, const ProgressCallback& progress)
{
    std::shared_ptr<server::PgConnection> connection = session().serverConnections().sharedConnection(alias);
    const ServerTableSource source(alias);
    const CompiledStatement compiled = compileStatement(statement, source);
    ServerQuery query;
    try {
        // Errors from translating gain the alias's name; those from compileStatement above pass
        // unchanged.
        query = translateForServer(compiled, alias.schema);
    } catch (const EngineError& error) {
        throw EngineError(QStringLiteral("The statement cannot run on the server of the alias %1: %2")
                              .arg(alias.name, error.message()));
    }
    auto table = std::make_unique<ResultTable>(std::move(database), query.columns);
    auto cursor = std::make_unique<ServerCursor>(connection, query);
    // The forms are moved out only now, since the cursor is built from the whole query.
    auto result = std::make_shared<ServerQueryResult>(std::move(table), std::move(cursor), std::move(query.forms));
    // If this throws, on a server failure or a cancel, the result is destroyed and its cursor's
    // destructor closes what is still open.
    result->fetchFirst(serverFirstRows, progress);
    return result;
}

} // namespace engine::sql
