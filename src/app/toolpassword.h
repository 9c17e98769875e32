// ToolPassword: the password source of a command-line tool, answering what
// --password gave, installed in the engine's session while it lives. Without
// the option the tool has nobody to ask, and a protected table is refused
// saying that no password was given.
#pragma once

#include "engine/session.h"

#include <QString>
#include <optional>

class ToolPassword : public engine::PasswordSource {
public:
    explicit ToolPassword(std::optional<QString> password) : password_(std::move(password))
    {
        engine::session().setPasswordSource(this);
    }
    ~ToolPassword() override { engine::session().setPasswordSource(nullptr); }
    ToolPassword(const ToolPassword&) = delete;
    ToolPassword& operator=(const ToolPassword&) = delete;

    std::optional<QString> password(const QString&) override { return password_; }

private:
    std::optional<QString> password_;
};
