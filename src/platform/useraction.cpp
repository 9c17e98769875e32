/*
 * Runs an action and turns a std::exception it throws into a false result, rethrowing it in one
 * place to choose the message by type.
 */
#include "useraction.h"

#include "prompter.h"

#include "engine/engineerror.h"

#include <QString>
#include <exception>

namespace platform {

void reportCurrentException()
{
    try {
        // Recovers the type of the exception being handled; with none, this throw ends the
        // program.
        throw;
    } catch (const engine::CancelledError&) {
        // The user stopped the work; there is nothing to report.
    } catch (const engine::EngineError& error) {
        prompter().inform(error.message(), MessageKind::Error);
    } catch (const std::exception& error) {
        prompter().inform(QString::fromLocal8Bit(error.what()), MessageKind::Error);
    }
}

bool runUserAction(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const std::exception&) {
        reportCurrentException();
    }
    return false;
}

} // namespace platform
