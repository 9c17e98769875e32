// TPanelListBox, the caption panel of a table box.
#include "diagram/tablebox.h"

#include <QMouseEvent>

#include <algorithm>

namespace diagram {

// Shows a caption label and keeps a separate list widget placed directly under it. Qt's move and
// resize events and SetBounds all end in setListBox, which works out the list's place from the
// label's current geometry. A drag runs from press through move to release and shares grip_, which
// the press sets, the move requires and the release clears.
TPanelListBox::TPanelListBox(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::ButtonText);
    resize(width(), 20);
    setCursor(Qt::OpenHandCursor);
    savedTop_ = y();
    savedLeft_ = x();
}

void TPanelListBox::setListBox(QListWidget* list)
{
    listBox_ = list;
    // The list keeps its own height: a panel at (10, 30) sized 120 by 20 puts it at (10, 50), 120
    // wide.
    if (listBox_ != nullptr)
        listBox_->setGeometry(x(), y() + height(), width(), listBox_->height());
}

void TPanelListBox::SetBounds(int left, int top, int width, int height)
{
    const QRect before = geometry();
    setGeometry(left, top, width, height);
    if (isVisible())
        return; // the move and resize notices have run already
    if (before.topLeft() != geometry().topLeft())
        moved();
    if (before.size() != geometry().size())
        resized();
}

void TPanelListBox::moved()
{
    // When a hidden panel is shown, Qt delivers the move event it held back; SetBounds has already
    // saved that position, so the repeat ends here.
    if (y() == savedTop_ && x() == savedLeft_)
        return;
    savedTop_ = y();
    savedLeft_ = x();
    setListBox(listBox_);
}

void TPanelListBox::resized()
{
    setListBox(listBox_);
}

void TPanelListBox::moveEvent(QMoveEvent* event)
{
    QLabel::moveEvent(event);
    moved();
}

void TPanelListBox::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    resized();
}

void TPanelListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit DblClick();
}

void TPanelListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    grip_ = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
    raise();
    if (listBox_ != nullptr)
        listBox_->raise();
    event->accept();
}

void TPanelListBox::mouseMoveEvent(QMouseEvent* event)
{
    if (!grip_ || !(event->buttons() & Qt::LeftButton)) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    // Kept inside the parent's client area at the top and the left, where
    // the scroll box cannot reach beyond.
    const QPoint to = mapToParent(event->position().toPoint()) - *grip_;
    // With the grip at (5, 5) and the pointer at (3, 40) in the parent, the target (-2, 35)
    // becomes (0, 35).
    const QPoint place(std::max(0, to.x()), std::max(0, to.y()));
    if (place != pos()) {
        move(place);
        emit Dragged();
    }
    event->accept();
}

void TPanelListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (!grip_ || event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    grip_.reset();
    setCursor(Qt::OpenHandCursor);
    event->accept();
}

} // namespace diagram
