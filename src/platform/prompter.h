// Every message box, question and prompt of the program goes through one
// Prompter, so tests can answer them and record their exact texts.
#pragma once

#include "engine/session.h"

#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace platform {

enum class MessageKind { Warning, Error, Information, Confirmation };

struct SaveFileRequest {
    QString title;
    QString defaultSuffix; // without the point, such as "SQL"
    QString filter; // such as "SQL files (*.sql)"
    QString initialName;
    QString directory; // where the dialog starts; empty: the platform's choice
};

struct OpenFileRequest {
    QString title;
    QString filter; // such as "SQL files (*.sql)"
    QString directory; // where the dialog starts; empty: the platform's choice
};

class Prompter {
public:
    virtual ~Prompter() = default;

    // A message with the button OK.
    virtual void inform(const QString& text, MessageKind kind) = 0;
    // A question with OK and Cancel; true on OK.
    virtual bool confirm(const QString& text, MessageKind kind) = 0;
    // The password of a protected table; nothing when the user cancels.
    virtual std::optional<QString> askPassword(const QString& tableName) = 0;
    // A file to save to; nothing when the user cancels.
    virtual std::optional<QString> askSaveFileName(const SaveFileRequest& request) = 0;
    // An existing file to open; nothing when the user cancels. A prompter
    // that has nobody to ask gives up.
    virtual std::optional<QString> askOpenFileName(const OpenFileRequest&) { return std::nullopt; }
    // The password of a user on the server of a server alias; nothing when
    // the user cancels. A prompter that has nobody to ask gives up.
    virtual std::optional<QString> askLogin(const engine::LoginRequest&) { return std::nullopt; }
};

// The prompter in use. Until one is installed, message boxes on the active window.
Prompter& prompter();

// Installs a prompter for the lifetime of this object, then restores the previous one.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& replacement);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    Prompter* previous_;
};

// The standard dialogs of the platform.
class MessageBoxPrompter : public Prompter {
public:
    void inform(const QString& text, MessageKind kind) override;
    bool confirm(const QString& text, MessageKind kind) override;
    std::optional<QString> askPassword(const QString& tableName) override;
    std::optional<QString> askSaveFileName(const SaveFileRequest& request) override;
    std::optional<QString> askOpenFileName(const OpenFileRequest& request) override;
    std::optional<QString> askLogin(const engine::LoginRequest& request) override;
};

} // namespace platform
