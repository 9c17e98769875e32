// engine::server::ServerConnections: connections kept for the session, the
// login, reconnecting once.
#include "serverconnections.h"

#include "engine/session.h"
#include "servererror.h"

namespace engine::server {
namespace {

// Keeps one connection for each alias name, logs in and recovers from a loss. sharedConnection
// makes, replaces or reconnects the kept entry, and connection() and query() get theirs through
// it. sameServer decides whether a changed alias needs a new connection; the link directory is not
// compared, so changing it alone keeps the old one.
bool sameServer(const ServerAlias& a, const ServerAlias& b)
{
    return a.host == b.host && a.port == b.port && a.database == b.database && a.user == b.user &&
        a.schema == b.schema && a.service == b.service && a.statementTimeoutSeconds == b.statementTimeoutSeconds;
}

} // namespace

std::unique_ptr<PgConnection> connectWithLogin(const ServerAlias& alias, LoginSource* source)
{
    QString failure;
    try {
        return std::make_unique<PgConnection>(alias);
    } catch (const ServerError& error) {
        if (error.kind() != ServerError::Kind::PasswordNeeded && error.kind() != ServerError::Kind::WrongPassword)
            throw;
        if (!source)
            throw;
        // A password merely needed leaves the message empty, so the first question reports no
        // failure.
        if (error.kind() == ServerError::Kind::WrongPassword)
            failure = error.message();
    }
    for (int attempt = 0;; ++attempt) {
        const std::optional<QString> password = source->serverPassword({alias.name, alias.user, failure});
        if (!password)
            throw CancelledError();
        try {
            return std::make_unique<PgConnection>(alias, *password);
        } catch (const ServerError& error) {
            // With passwordAttempts at 3, a wrong password on attempts 0 and 1 asks again and on
            // attempt 2 is thrown. The try without a password is not counted.
            if (error.kind() != ServerError::Kind::WrongPassword || attempt + 1 >= ServerConnections::passwordAttempts)
                throw;
            failure = error.message();
        }
    }
}

ServerConnections::ServerConnections() = default;
ServerConnections::~ServerConnections() = default;

PgConnection& ServerConnections::connection(const ServerAlias& alias)
{
    return *sharedConnection(alias);
}

std::shared_ptr<PgConnection> ServerConnections::sharedConnection(const ServerAlias& alias)
{
    const QString key = alias.name.toUpper();
    auto found = connections_.find(key);
    if (found != connections_.end() && !sameServer((*found)->alias(), alias)) {
        // Drops only the map's share; a holder of the shared pointer keeps the old connection
        // open.
        connections_.erase(found);
        found = connections_.end();
    }
    if (found == connections_.end()) {
        // Connected before the insert, so a failed or cancelled login leaves no entry behind.
        std::shared_ptr<PgConnection> made = connectWithLogin(alias, session().loginSource());
        found = connections_.insert(key, std::move(made));
    } else if ((*found)->isLost()) {
        (*found)->reconnect();
    }
    return *found;
}

PgResult ServerConnections::query(const ServerAlias& alias, const QString& statement,
                                  const QList<PgParameter>& parameters)
{
    PgConnection& server = connection(alias);
    try {
        return server.exec(statement, parameters);
    } catch (const ServerError& error) {
        if (error.kind() != ServerError::Kind::Lost)
            throw;
    }
    // Outside the try, so a second loss reaches the caller. The loss may come after the server has
    // run the statement, which is why only reading statements belong here.
    server.reconnect();
    return server.exec(statement, parameters);
}

void ServerConnections::close(const QString& alias)
{
    connections_.remove(alias.toUpper());
}

void ServerConnections::closeAll()
{
    connections_.clear();
}

} // namespace engine::server

namespace engine {

server::ServerConnections& Session::serverConnections()
{
    // Made on the first call and shared by all callers, whichever Session they ask.
    static server::ServerConnections theConnections;
    return theConnections;
}

} // namespace engine
