// The engine's session: what the engine asks of the program while it works.
// The program installs a password source (its password prompt); passwords
// that opened a table are remembered for the rest of the session. It also
// installs a warning sink, where the engine says what it read in a way the
// user should know of (a missing memo file, an unknown code page mark).
// For server aliases it installs a login source, and the session keeps one
// connection to each server alias's server.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace engine {

namespace server {
class ServerConnections;
}

class PasswordSource {
public:
    virtual ~PasswordSource() = default;
    // The password for the protected table; nothing when the user gives up.
    virtual std::optional<QString> password(const QString& tablePath) = 0;
};

// What the login prompt is asked: the password of a user on the server of
// an alias. failure is empty the first time, and says why when asked again.
struct LoginRequest {
    QString alias;
    QString user;
    QString failure;
};

class LoginSource {
public:
    virtual ~LoginSource() = default;
    // The password; nothing when the user gives up.
    virtual std::optional<QString> serverPassword(const LoginRequest& request) = 0;
};

class WarningSink {
public:
    virtual ~WarningSink() = default;
    virtual void warn(const QString& text) = 0;
};

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Installs the sink of warnings; nullptr removes it (warnings then go to Qt's log).
    void setWarningSink(WarningSink* sink) { sink_ = sink; }
    // Passes a warning on once a session: a table opened again does not repeat it.
    void warn(const QString& text);
    void forgetWarnings() { warned_.clear(); }

    // Installs the source of passwords; nullptr removes it.
    void setPasswordSource(PasswordSource* source) { source_ = source; }
    PasswordSource* passwordSource() const { return source_; }

    void rememberPassword(const QString& tablePath, const QString& password) { known_.insert(tablePath, password); }
    std::optional<QString> knownPassword(const QString& tablePath) const
    {
        const auto found = known_.constFind(tablePath);
        if (found == known_.constEnd())
            return std::nullopt;
        return *found;
    }
    // A remembered password that no longer opens its table is dropped.
    void forgetPassword(const QString& tablePath) { known_.remove(tablePath); }
    void forgetPasswords() { known_.clear(); }

    // Installs the source of server passwords; nullptr removes it.
    void setLoginSource(LoginSource* source) { loginSource_ = source; }
    LoginSource* loginSource() const { return loginSource_; }

    // The connections to the servers of server aliases, kept for the session
    // so the password is asked once. They live with the server code, so the
    // readers of table files, which use the session too, need none of it.
    server::ServerConnections& serverConnections();

private:
    PasswordSource* source_ = nullptr;
    LoginSource* loginSource_ = nullptr;
    WarningSink* sink_ = nullptr;
    QSet<QString> warned_;
    QHash<QString, QString> known_;
};

// The process's one session, as the original engine had.
Session& session();

} // namespace engine
