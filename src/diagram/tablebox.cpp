// TPanelListBox, the caption panel of a table box.
#include "diagram/tablebox.h"

#include <QMouseEvent>

namespace diagram {

TPanelListBox::TPanelListBox(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::ButtonText);
    resize(width(), 20);
    savedTop_ = y();
    savedLeft_ = x();
}

// The list keeps its own height and takes the panel's left edge and width: a panel at (10, 30),
// 100 wide and 20 high, puts its list at (10, 50). moved() and resized() pass the stored list back
// in here to place it again.
void TPanelListBox::setListBox(QListWidget* list)
{
    listBox_ = list;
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
    // The saved corner stops a repeated notice: once SetBounds() has placed the list of a hidden
    // panel, the move notice that arrives on showing finds the corner unchanged.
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

} // namespace diagram
