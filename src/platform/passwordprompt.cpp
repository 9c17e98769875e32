// PromptedPasswords: the engine's password source answered by the prompter.
#include "passwordprompt.h"

#include "prompter.h"

#include <QFileInfo>

namespace platform {

PromptedPasswords::PromptedPasswords() : previous_(engine::session().passwordSource())
{
    engine::session().setPasswordSource(this);
}

PromptedPasswords::~PromptedPasswords()
{
    engine::session().setPasswordSource(previous_);
}

std::optional<QString> PromptedPasswords::password(const QString& tablePath)
{
    return prompter().askPassword(QFileInfo(tablePath).fileName());
}

} // namespace platform
