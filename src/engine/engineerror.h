// The one kind of failure the engine reports: a message meant for the user,
// shown by the program's error report at the top of a user action.
#pragma once

#include <QString>
#include <stdexcept>

namespace engine {

class EngineError : public std::runtime_error {
public:
    explicit EngineError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) { }

    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// Raised when the user stops long work; its message is "cancelled".
class CancelledError : public EngineError {
public:
    CancelledError() : EngineError(QStringLiteral("cancelled")) { }
};

} // namespace engine
