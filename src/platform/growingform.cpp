// GrowingForm: the controls of a form take their shares of its growth.
#include "growingform.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

GrowingForm::GrowingForm(QWidget& client) : QObject(&client), client_(client), designed_(client.size())
{
    client.installEventFilter(this);
}

void GrowingForm::add(QWidget& control, Share share)
{
    controls_.push_back({&control, control.geometry(), share});
    // Places the control at once, since the client may already be larger than its designed size.
    place(client_.size());
}

bool GrowingForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &client_ && event->type() == QEvent::Resize)
        place(client_.size());
    return QObject::eventFilter(watched, event);
}

void GrowingForm::place(QSize client)
{
    // Clamped at zero, so a client smaller than designed leaves the controls at their designed
    // places.
    const int dx = std::max(0, client.width() - designed_.width());
    const int dy = std::max(0, client.height() - designed_.height());
    const auto part = [](double share, int growth) { return int(std::lround(share * growth)); };
    for (const Control& control : controls_) {
        if (control.widget == nullptr)
            continue;
        // Always computed from the designed rectangle, not the present one, so rounding errors do
        // not add up over many resizes. With a width growth of 5, a moveX of 0.5 moves the control
        // by 3.
        QRect at = control.designed.translated(part(control.share.moveX, dx), part(control.share.moveY, dy));
        at.setWidth(at.width() + part(control.share.growWidth, dx));
        at.setHeight(at.height() + part(control.share.growHeight, dy));
        control.widget->setGeometry(at);
    }
}

} // namespace platform
