// engine::server::ServerError: a failure of a server alias, with what kind it
// is, so the login can ask again for a wrong password and the session can
// reconnect a lost connection. Its message names the alias, never a password.
#pragma once

#include "engine/engineerror.h"

namespace engine::server {

class ServerError : public EngineError {
public:
    enum class Kind {
        Unreachable, // nothing answers at the address, or it does not answer in time
        Refused, // the server answers and refuses the connection
        PasswordNeeded, // the server asks for a password and none was given
        WrongPassword,
        Lost, // the connection broke while in use
        Timeout, // the statement ran longer than the statement timeout
        Statement, // the server refused or failed the statement
    };

    ServerError(Kind kind, const QString& message, const QString& sqlState = {})
        : EngineError(message), kind_(kind), sqlState_(sqlState)
    {
    }

    Kind kind() const { return kind_; }
    // The server's five-character error code; empty when the server sent none.
    const QString& sqlState() const { return sqlState_; }

private:
    Kind kind_;
    QString sqlState_;
};

} // namespace engine::server
