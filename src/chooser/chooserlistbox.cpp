// The chooser's list box: sorted insertion, its own drag start with the
// single or multiple drag cursor, and drag, drop and key events handed on.

#include "chooserlistbox.h"

#include "dragcursors.h"
#include "rowheightdelegate.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace chooser {
namespace {

// The drag carries no data the drop needs: the drop moves the source list's
// selected names, as the buttons do. The type only marks the drag as ours.
const QString dragMimeType = QStringLiteral("application/x-brindor-chooser-names");

} // namespace

ChooserListBox::ChooserListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setUniformItemSizes(true);
}

void ChooserListBox::addName(QListWidgetItem* item)
{
    if (!sortedNames_) {
        addItem(item);
        return;
    }
    // After every name that does not sort behind it: equal names keep the
    // order in which they came.
    int row = count();
    for (int i = 0; i < count(); ++i) {
        if (QString::compare(this->item(i)->text(), item->text(), Qt::CaseInsensitive) > 0) {
            row = i;
            break;
        }
    }
    insertItem(row, item);
}

void ChooserListBox::setItemHeight(int height)
{
    setItemDelegate(new RowHeightDelegate(height, false, this));
}

void ChooserListBox::setDragCursor(DragCursor cursor)
{
    dragCursor_ = cursor;
    applyDragCursor();
}

void ChooserListBox::applyDragCursor()
{
    if (!activeDrag_)
        return;
    activeDrag_->setDragCursor(dragCursor_ == DragCursor::Multiple ? multipleDragCursor() : singleDragCursor(),
                               Qt::MoveAction);
}

void ChooserListBox::startDrag(Qt::DropActions)
{
    if (selectedItems().isEmpty())
        return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(dragMimeType, QByteArray());
    drag->setMimeData(data);
    activeDrag_ = drag;
    dragCursor_ = selectedItems().size() >= 2 ? DragCursor::Multiple : DragCursor::Single;
    applyDragCursor();
    // The target moves the names itself, whatever exec answers. Qt frees
    // the drag object once the drag is over.
    drag->exec(Qt::MoveAction);
    activeDrag_.clear();
}

void ChooserListBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (dragOver_ && dragOver_(event->source(), *this))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ChooserListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (dragOver_ && dragOver_(event->source(), *this))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ChooserListBox::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

void ChooserListBox::dropEvent(QDropEvent* event)
{
    if (drop_)
        drop_(event->source(), *this);
    event->acceptProposedAction();
}

void ChooserListBox::keyPressEvent(QKeyEvent* event)
{
    if (keyDown_ && keyDown_(*this, event->key())) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace chooser
