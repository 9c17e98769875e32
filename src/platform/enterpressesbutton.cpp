// EnterPressesButton: a focused button answers Enter as it answers Space.
#include "enterpressesbutton.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace platform {

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QObject::eventFilter(watched, event);
    // Check boxes and radio buttons keep Enter for the window's default button.
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button)))
        return QObject::eventFilter(watched, event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier || !button->hasFocus() || !button->isEnabled())
        return QObject::eventFilter(watched, event);
    if (!key->isAutoRepeat())
        button->click();
    return true;
}

} // namespace platform
