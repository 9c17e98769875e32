// Coordinates of a diagram: see diagramarea.h.
#include "diagram/diagramarea.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace diagram {

namespace {

// How far the diagram's client origin lies from the child's parent origin.
QPoint clientOffset(const QWidget* child)
{
    if (scrollBoxOf(child) == nullptr)
        return {};
    // The content widget's position in the viewport is the negated scroll position: scrolled down
    // by 40 it stands at y -40, so a child at y 100 has client y 60.
    return child->parentWidget()->pos();
}

} // namespace

QScrollArea* scrollBoxOf(const QWidget* child)
{
    if (child == nullptr)
        return nullptr;
    QWidget* parent = child->parentWidget();
    if (parent == nullptr || parent->parentWidget() == nullptr)
        return nullptr;
    // QScrollArea puts its content widget inside its viewport, so the chain upwards is child,
    // content widget, viewport, area.
    auto* box = qobject_cast<QScrollArea*>(parent->parentWidget()->parentWidget());
    if (box == nullptr || box->widget() != parent)
        return nullptr;
    return box;
}

QPoint scrollPosition(const QScrollArea* box)
{
    return {box->horizontalScrollBar()->value(), box->verticalScrollBar()->value()};
}

QRect clientBounds(const QWidget* child)
{
    return child->geometry().translated(clientOffset(child));
}

void setClientBounds(QWidget* child, const QRect& bounds)
{
    // The exact inverse of clientBounds, so a rectangle read there and set here leaves the child
    // in place.
    child->setGeometry(bounds.translated(-clientOffset(child)));
}

QPoint mapToClient(const QWidget* child, const QPoint& point)
{
    if (child->parentWidget() == nullptr)
        return point;
    return child->mapToParent(point) + clientOffset(child);
}

QPoint mapFromListClient(const QAbstractScrollArea* list, const QPoint& point)
{
    // The viewport starts inside the list's frame, so mapTo adds the border before the list's own
    // position is added.
    return mapToClient(list, list->viewport()->mapTo(list, point));
}

} // namespace diagram
