// ToolLogin: the login of a command-line tool on a server alias, installed
// in the engine's session while it lives. libpq's own sources come first
// (~/.pgpass, PGPASSFILE, the service file); when the server still asks, the
// password is read from the terminal without echo, as psql does. A password
// never goes on the command line, where other users could read it.
#pragma once

#include "engine/session.h"

#include <QString>

class ToolLogin : public engine::LoginSource {
public:
    explicit ToolLogin(QString toolName);
    ~ToolLogin() override;
    ToolLogin(const ToolLogin&) = delete;
    ToolLogin& operator=(const ToolLogin&) = delete;

    // The typed password; nothing when the input ends. Throws EngineError
    // saying where a password can be given when there is no terminal.
    std::optional<QString> serverPassword(const engine::LoginRequest& request) override;

private:
    QString toolName_;
};
