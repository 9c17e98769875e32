/*
 * Stands in for the user in tests: each call is first noted in a public list, then answered at
 * once from the front of a queue the test filled beforehand. An empty queue never blocks; it
 * yields the default answer or no value.
 */
#include "scriptedprompter.h"

namespace testsupport {

// installation_ is the last member, so it is set up after the queues and lists and torn down
// before them.
ScriptedPrompter::ScriptedPrompter() : installation_(*this) { }

void ScriptedPrompter::inform(const QString& text, platform::MessageKind kind)
{
    records.append({text, kind, false});
}

bool ScriptedPrompter::confirm(const QString& text, platform::MessageKind kind)
{
    records.append({text, kind, true});
    return answers.isEmpty() ? defaultAnswer : answers.dequeue();
}

std::optional<QString> ScriptedPrompter::askPassword(const QString& tableName)
{
    passwordRequests.append(tableName);
    // A queued nullopt and an empty queue look the same to the caller.
    return passwords.isEmpty() ? std::nullopt : passwords.dequeue();
}

std::optional<QString> ScriptedPrompter::askSaveFileName(const platform::SaveFileRequest& request)
{
    saveFileRequests.append(request);
    return saveFileNames.isEmpty() ? std::nullopt : saveFileNames.dequeue();
}

std::optional<QString> ScriptedPrompter::askOpenFileName(const platform::OpenFileRequest& request)
{
    openFileRequests.append(request);
    return openFileNames.isEmpty() ? std::nullopt : openFileNames.dequeue();
}

std::optional<QString> ScriptedPrompter::askLogin(const engine::LoginRequest& request)
{
    loginRequests.append(request);
    return logins.isEmpty() ? std::nullopt : logins.dequeue();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const PromptRecord& record : records)
        result.append(record.text);
    return result;
}

} // namespace testsupport
