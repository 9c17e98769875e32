// The program's QApplication: the last net of the default error report for
// errors raised by event handlers that are not wrapped in runUserAction.
#pragma once

#include <QApplication>

namespace platform {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
