// The list boxes of the table chooser. A QListWidget that can keep its names
// sorted without regard to case, starts a drag of its selected names on its
// own, and hands drag-over, drop and key presses to the dialog's handlers.
// The handlers get the drag's source as an argument, so they can be called
// directly: a drop made by hand (offscreen, in tests) has no source.
#pragma once

#include <QListWidget>
#include <QPointer>
#include <functional>

class QDrag;

namespace chooser {

class ChooserListBox : public QListWidget {
    Q_OBJECT

public:
    enum class DragCursor { Single, Multiple };

    // Answers whether a drag of `source` may be dropped on this list.
    using DragOverHandler = std::function<bool(QObject* source, ChooserListBox& target)>;
    using DropHandler = std::function<void(QObject* source, ChooserListBox& target)>;
    // Answers whether the key was handled.
    using KeyHandler = std::function<bool(ChooserListBox& list, int key)>;

    explicit ChooserListBox(QWidget* parent = nullptr);

    // A sorted list puts every name it receives at its place in the
    // case-insensitive order; an unsorted one appends it.
    void setSortedNames(bool sorted) { sortedNames_ = sorted; }
    bool sortedNames() const { return sortedNames_; }
    // Adds the item (and whatever data it carries); the list takes it.
    void addName(QListWidgetItem* item);

    void setItemHeight(int height);

    // The cursor a drag from this list shows.
    void setDragCursor(DragCursor cursor);
    DragCursor dragCursor() const { return dragCursor_; }

    void setDragOverHandler(DragOverHandler handler) { dragOver_ = std::move(handler); }
    void setDropHandler(DropHandler handler) { drop_ = std::move(handler); }
    void setKeyHandler(KeyHandler handler) { keyDown_ = std::move(handler); }

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyDragCursor();

    bool sortedNames_ = false;
    DragCursor dragCursor_ = DragCursor::Single;
    QPointer<QDrag> activeDrag_;
    DragOverHandler dragOver_;
    DropHandler drop_;
    KeyHandler keyDown_;
};

} // namespace chooser
