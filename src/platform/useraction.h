// The program's default error report: an error raised in a user action is
// shown in an error box and the program goes on.
#pragma once

#include <functional>

namespace platform {

// Runs one user action; an engine error or any other exception it raises is
// reported through the prompter, except the engine's CancelledError: work the
// user stopped ends silently. Answers false when the action failed or was
// cancelled.
bool runUserAction(const std::function<void()>& action);

// Shows the exception being handled in an error box; call it inside a catch block.
void reportCurrentException();

} // namespace platform
