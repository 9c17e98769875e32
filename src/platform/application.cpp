#include "application.h"

#include "enterpressesbutton.h"
#include "fonts.h"
#include "useraction.h"

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    installFontSubstitutes();
    installEventFilter(new EnterPressesButton(this));
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception&) {
        reportCurrentException();
    }
    return false;
}

} // namespace platform
