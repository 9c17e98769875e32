// Coordinates of a diagram.
//
// The table boxes and lines of a diagram are children of one widget. When that
// widget is the content widget of a QScrollArea, the area is the diagram's
// scroll box: positions of the diagram (placement records, the Left and Top
// that line tracking compares) are then taken in the scroll box's client
// coordinates, those of its viewport, which shift as the area scrolls, just as
// the children of a scroll box moved when it scrolled. For any other parent the
// client coordinates are the parent's own.
#pragma once

#include <QPoint>
#include <QRect>

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace diagram {

// The scroll area whose content widget is the child's parent, or null.
QScrollArea* scrollBoxOf(const QWidget* child);

// The horizontal and vertical scroll positions of the area (its scroll bars' values).
QPoint scrollPosition(const QScrollArea* box);

// The child's rectangle in the client coordinates of the diagram that holds it.
QRect clientBounds(const QWidget* child);

// Places the child at a rectangle given in the diagram's client coordinates.
void setClientBounds(QWidget* child, const QRect& bounds);

// A point of a child of the diagram (a list, a panel, a line), in the child's
// own coordinates, in the client coordinates of the diagram (the same as going
// through screen coordinates).
QPoint mapToClient(const QWidget* child, const QPoint& point);

// A point of a list's client area (inside its border, where its rows are) in
// the client coordinates of the diagram that holds the list.
QPoint mapFromListClient(const QAbstractScrollArea* list, const QPoint& point);

} // namespace diagram
