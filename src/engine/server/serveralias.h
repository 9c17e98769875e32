// engine::server::ServerAlias: the parameters of an alias on a PostgreSQL
// server, read from its NAME=VALUE lines and checked.
//
//   [SALES]
//   DRIVER=POSTGRESQL
//   HOST=db.example.org    ; optional: libpq's default (PGHOST, the local socket)
//   PORT=5432              ; optional
//   DATABASE=sales         ; optional: libpq's default
//   USER=clerk             ; optional: libpq's default (PGUSER, the login name)
//   SCHEMA=public          ; optional, "public" when not given
//   SERVICE=sales          ; optional: a service of libpq's service file
//   TIMEOUT=30             ; optional: statement timeout in seconds, 0 for none
//   PATH=/srv/links/sales  ; the folder of the alias's link file
//
// A parameter not given is left to libpq, so its service file, its
// environment variables and ~/.pgpass keep working.
#pragma once

#include <QString>
#include <QStringList>

namespace engine::server {

struct ServerAlias {
    QString name;
    QString host;
    QString port;
    QString database;
    QString user;
    QString schema;
    QString service;
    int statementTimeoutSeconds = 0;
    QString linkDirectory;

    // Reads the alias's NAME=VALUE lines (DRIVER=POSTGRESQL among them).
    // Throws EngineError naming the alias and the parameter when a value
    // cannot be used.
    static ServerAlias fromParameters(const QString& alias, const QStringList& parameters);

    // Where the server is, for messages: "user@host:port/database", leaving
    // out what was not given. Never holds a password.
    QString describe() const;

    static constexpr const char* driverName = "POSTGRESQL";
    static constexpr const char* defaultSchema = "public";
};

// True when the alias's lines name the server driver.
bool isServerDriver(const QStringList& parameters);

// An SQL identifier quoted for PostgreSQL: in double quotes, any double quote
// doubled, so a name from outside can never change a statement.
QString quotedIdentifier(const QString& name);

} // namespace engine::server
