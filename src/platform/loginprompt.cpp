// PromptedLogins: server passwords asked through the prompter.
#include "loginprompt.h"

#include "prompter.h"

namespace platform {

PromptedLogins::PromptedLogins() : previous_(engine::session().loginSource())
{
    engine::session().setLoginSource(this);
}

PromptedLogins::~PromptedLogins()
{
    engine::session().setLoginSource(previous_);
}

std::optional<QString> PromptedLogins::serverPassword(const engine::LoginRequest& request)
{
    return prompter().askLogin(request);
}

} // namespace platform
