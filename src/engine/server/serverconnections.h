// engine::server::ServerConnections: the session's connections to the
// servers of server aliases, one an alias, made on first use with the login
// (the password asked through the session's login source only when libpq
// has none), and made again once when found lost.
#pragma once

#include "engine/server/pgconnection.h"

#include <QHash>
#include <memory>

namespace engine {
class LoginSource;
}

namespace engine::server {

// Connects to the alias's server: first with what libpq finds itself
// (~/.pgpass, PGPASSWORD, the service file), then with a password from the
// source, asked again after a wrong one. Throws CancelledError when the user
// gives up, ServerError otherwise.
std::unique_ptr<PgConnection> connectWithLogin(const ServerAlias& alias, LoginSource* source);

class ServerConnections {
public:
    ServerConnections();
    ~ServerConnections();
    ServerConnections(const ServerConnections&) = delete;
    ServerConnections& operator=(const ServerConnections&) = delete;

    // The connection to the alias's server, ready for a statement: made on
    // first use, made again when the alias's parameters changed or the
    // connection was found lost.
    PgConnection& connection(const ServerAlias& alias);
    // The same connection, shared by what outlives the call (a result still
    // reading its rows keeps its connection even when the alias changes).
    std::shared_ptr<PgConnection> sharedConnection(const ServerAlias& alias);

    // Runs a statement that only reads (such as a catalog query). When the
    // connection turns out lost, it is made again once and the statement run again.
    PgResult query(const ServerAlias& alias, const QString& statement, const QList<PgParameter>& parameters = {});

    // Closes the connection of one alias, or all of them.
    void close(const QString& alias);
    void closeAll();

    static constexpr int passwordAttempts = 3;

private:
    QHash<QString, std::shared_ptr<PgConnection>> connections_; // by the alias's name, upper case
};

} // namespace engine::server
