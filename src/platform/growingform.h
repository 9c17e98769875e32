// GrowingForm: a window laid out at fixed places, as its form was designed,
// that can still be made larger. Each control named to it takes a share of
// what the client area has grown by beyond its designed size, as a move, a
// growth or both (a grid grows, the buttons beside it move along); below the
// designed size nothing changes, as the window is not let smaller than that.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace platform {

class GrowingForm : public QObject {
public:
    // The share of the growth along each axis a control moves and grows by
    // (0 to 1).
    struct Share {
        double moveX = 0;
        double moveY = 0;
        double growWidth = 0;
        double growHeight = 0;
    };

    // Watches the client area, whose present size is its designed size.
    explicit GrowingForm(QWidget& client);

    // The control keeps its present geometry as its designed one.
    void add(QWidget& control, Share share);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Control {
        QPointer<QWidget> widget;
        QRect designed;
        Share share;
    };
    void place(QSize client);

    QWidget& client_;
    QSize designed_;
    std::vector<Control> controls_;
};

} // namespace platform
