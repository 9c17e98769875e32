/*
 * Hands each dialog to one process-wide runner, empty at first so that exec runs; scoped
 * replacements nest, each holding the one before, and must end in reverse order.
 */
#include "modalrun.h"

#include <QDialog>

namespace platform {
namespace {

ModalRunner& currentRunner()
{
    static ModalRunner runner;
    return runner;
}

} // namespace

int runModal(QDialog& dialog)
{
    if (const ModalRunner& runner = currentRunner())
        return runner(dialog);
    return dialog.exec();
}

ScopedModalRunner::ScopedModalRunner(ModalRunner runner) : previous_(std::move(currentRunner()))
{
    currentRunner() = std::move(runner);
}

ScopedModalRunner::~ScopedModalRunner()
{
    currentRunner() = std::move(previous_);
}

} // namespace platform
