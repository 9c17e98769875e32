// PromptedLogins: the engine's source of server passwords in the program,
// answered by the prompter's login request, installed for the lifetime of
// the object. The password goes to the connection and nowhere else.
#pragma once

#include "engine/session.h"

namespace platform {

class PromptedLogins : public engine::LoginSource {
public:
    // Installs itself as the engine session's login source; the previous
    // source comes back when it goes.
    PromptedLogins();
    ~PromptedLogins() override;
    PromptedLogins(const PromptedLogins&) = delete;
    PromptedLogins& operator=(const PromptedLogins&) = delete;

    std::optional<QString> serverPassword(const engine::LoginRequest& request) override;

private:
    engine::LoginSource* previous_;
};

} // namespace platform
