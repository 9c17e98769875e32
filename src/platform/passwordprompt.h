// PromptedPasswords: the engine's password source in the program, answered
// by the prompter, installed for the lifetime of the object.
#pragma once

#include "engine/session.h"

namespace platform {

class PromptedPasswords : public engine::PasswordSource {
public:
    // Installs itself as the engine session's password source; the previous
    // source comes back when it goes.
    PromptedPasswords();
    ~PromptedPasswords() override;
    PromptedPasswords(const PromptedPasswords&) = delete;
    PromptedPasswords& operator=(const PromptedPasswords&) = delete;

    // Asks the prompter for the password of the table named by its file.
    std::optional<QString> password(const QString& tablePath) override;

private:
    engine::PasswordSource* previous_;
};

} // namespace platform
