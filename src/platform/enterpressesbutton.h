// EnterPressesButton: Enter (or Return) on a focused push button or tool
// button presses it, as on the desktop the windows were designed for. Qt
// presses only a dialog's auto-default push buttons on Enter, so the main
// window's buttons and every tool button answered Space alone. Installed on
// the application, it filters key presses for every window.
#pragma once

#include <QObject>

namespace platform {

class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform
