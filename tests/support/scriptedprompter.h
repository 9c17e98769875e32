// A prompter for tests: records every message with its kind and answers
// questions and prompts from queues the test fills.
#pragma once

#include "platform/prompter.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <optional>

namespace testsupport {

struct PromptRecord {
    QString text;
    platform::MessageKind kind;
    bool question = false;
};

class ScriptedPrompter : public platform::Prompter {
public:
    // Installs itself for its lifetime.
    ScriptedPrompter();

    void inform(const QString& text, platform::MessageKind kind) override;
    bool confirm(const QString& text, platform::MessageKind kind) override;
    std::optional<QString> askPassword(const QString& tableName) override;
    std::optional<QString> askSaveFileName(const platform::SaveFileRequest& request) override;
    std::optional<QString> askOpenFileName(const platform::OpenFileRequest& request) override;
    std::optional<QString> askLogin(const engine::LoginRequest& request) override;

    // Answers for the next questions, in order; once they run out, a
    // question answers defaultAnswer.
    QQueue<bool> answers;
    bool defaultAnswer = false;
    QQueue<std::optional<QString>> passwords;
    QQueue<std::optional<QString>> saveFileNames;
    QQueue<std::optional<QString>> openFileNames;
    QQueue<std::optional<QString>> logins; // server passwords

    QList<PromptRecord> records;
    QStringList passwordRequests;
    QList<platform::SaveFileRequest> saveFileRequests;
    QList<platform::OpenFileRequest> openFileRequests;
    QList<engine::LoginRequest> loginRequests;

    QStringList texts() const;
    void clear() { records.clear(); }

private:
    platform::ScopedPrompter installation_;
};

} // namespace testsupport
