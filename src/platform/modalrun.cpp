#include "modalrun.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>

#include <algorithm>

namespace platform {
namespace {

ModalRunner& currentRunner()
{
    static ModalRunner runner;
    return runner;
}

// The window a tool belongs to: its parent's, or else the window the user
// was working in when it was opened: the modal tool on top, the active
// window, or (with no window manager to make one active) the main window.
const QWidget* ownerOf(const QDialog& dialog)
{
    if (const QWidget* parent = dialog.parentWidget())
        return parent->window();
    for (const QWidget* candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (candidate != nullptr && candidate != &dialog && candidate->isVisible())
            return candidate;
    }
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window != &dialog && window->isVisible() && (type == Qt::Window || type == Qt::Dialog) &&
            window->parentWidget() == nullptr && !qobject_cast<const QDialog*>(window))
            return window;
    }
    return nullptr;
}

} // namespace

void centreOnOwner(QDialog& dialog)
{
    const QWidget* owner = ownerOf(dialog);
    if (owner == nullptr || !owner->isVisible())
        return;
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(owner->frameGeometry().center());
    // Kept on the owner's screen, its top-left corner first.
    if (const QScreen* screen = owner->screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveRight(std::min(frame.right(), room.right()));
        frame.moveBottom(std::min(frame.bottom(), room.bottom()));
        frame.moveLeft(std::max(frame.left(), room.left()));
        frame.moveTop(std::max(frame.top(), room.top()));
    }
    dialog.move(frame.topLeft());
}

int runModal(QDialog& dialog)
{
    centreOnOwner(dialog);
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
