// The two drag cursors of the chooser's lists: one page while a single name
// is dragged, a stack of pages while several are. Drawn here, since Qt has
// no such cursors of its own.
#pragma once

#include <QPixmap>

namespace chooser {

QPixmap singleDragCursor();
QPixmap multipleDragCursor();

} // namespace chooser
