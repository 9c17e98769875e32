// ToolLogin: a server password read from the terminal without echo.
#include "toollogin.h"

#include "engine/engineerror.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// The controlling terminal, its echo off while this lives.
class SilentTerminal {
public:
    // Opening /dev/tty reaches the terminal even when standard input or output is redirected, and
    // fails when the process has no controlling terminal.
    SilentTerminal() : descriptor_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        if (descriptor_ < 0)
            return;
        if (::tcgetattr(descriptor_, &saved_) == 0) {
            termios silent = saved_;
            silent.c_lflag &= ~tcflag_t(ECHO);
            // TCSAFLUSH drops what was typed before the echo went off. restore_ becomes true only
            // when the change took effect, so the destructor never writes back settings that were
            // not saved.
            restore_ = ::tcsetattr(descriptor_, TCSAFLUSH, &silent) == 0;
        }
    }
    ~SilentTerminal()
    {
        // The settings go back before the close, because tcsetattr needs the open descriptor.
        if (restore_)
            ::tcsetattr(descriptor_, TCSAFLUSH, &saved_);
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    // A copy would restore and close the same descriptor a second time.
    SilentTerminal(const SilentTerminal&) = delete;
    SilentTerminal& operator=(const SilentTerminal&) = delete;

    bool isOpen() const { return descriptor_ >= 0; }
    void write(const QByteArray& text) const
    {
        if (::write(descriptor_, text.constData(), size_t(text.size())) < 0)
            return;
    }
    // A line without its end; nothing when the input ends first.
    std::optional<QByteArray> readLine() const
    {
        QByteArray line;
        char c = 0;
        for (;;) {
            // One byte at a time, so nothing after the line's end is taken from the terminal.
            const ssize_t got = ::read(descriptor_, &c, 1);
            // End of input and a read error both end here; bytes already typed still count as the
            // line.
            if (got <= 0)
                return line.isEmpty() ? std::nullopt : std::optional<QByteArray>(line);
            if (c == '\n' || c == '\r')
                return line;
            line.append(c);
        }
    }

private:
    int descriptor_;
    termios saved_{};
    bool restore_ = false;
};

} // namespace

ToolLogin::ToolLogin(QString toolName) : toolName_(std::move(toolName))
{
    engine::session().setLoginSource(this);
}

ToolLogin::~ToolLogin()
{
    // The session was given a pointer to this object, so it is taken back before the object goes.
    engine::session().setLoginSource(nullptr);
}

std::optional<QString> ToolLogin::serverPassword(const engine::LoginRequest& request)
{
    // Lives until the function returns or throws, so the echo comes back on each way out.
    const SilentTerminal terminal;
    if (!terminal.isOpen())
        throw engine::EngineError(
            QStringLiteral("The server of the alias %1 asks for a password%2; "
                           "give it in ~/.pgpass (or the file PGPASSFILE names), or run %3 on "
                           "a terminal to type it")
                .arg(request.alias,
                     request.user.isEmpty() ? QString() : QStringLiteral(" (the user %1)").arg(request.user),
                     toolName_));
    if (!request.failure.isEmpty())
        terminal.write(request.failure.toUtf8() + '\n');
    const QString prompt = request.user.isEmpty()
        ? QStringLiteral("Password on the alias %1: ").arg(request.alias)
        : QStringLiteral("Password of the user %1 on the alias %2: ").arg(request.user, request.alias);
    terminal.write(prompt.toUtf8());
    const std::optional<QByteArray> line = terminal.readLine();
    // With the echo off the user's Enter does not show, so the line is ended here.
    terminal.write("\n");
    // Enter alone gives an empty password, which is an answer; only an input that ended gives
    // nothing.
    if (!line)
        return std::nullopt;
    return QString::fromUtf8(*line);
}
