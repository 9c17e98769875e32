// The drag cursors, painted once a drag starts.

#include "dragcursors.h"

#include <QPainter>
#include <QPolygon>

namespace chooser {
namespace {

constexpr int cursorSize = 32;

// An arrow with its tip at the hot spot (the top left corner) and `pages`
// small pages below and right of it, each a little offset from the last.
QPixmap dragCursor(int pages)
{
    QPixmap pixmap(cursorSize, cursorSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QPolygon arrow({{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}});
    painter.setPen(Qt::white);
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow);

    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    for (int page = pages - 1; page >= 0; --page) {
        const int offset = page * 3;
        painter.drawRect(12 + offset, 14 + offset, 10, 12);
    }
    return pixmap;
}

} // namespace

QPixmap singleDragCursor()
{
    return dragCursor(1);
}
QPixmap multipleDragCursor()
{
    return dragCursor(3);
}

} // namespace chooser
