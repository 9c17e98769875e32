// TPanelListBox, the caption panel of a table box.
//
// A table box is a narrow panel carrying the table's name, with the table's
// field list directly below it. The list is not a child of the panel: both are
// children of the diagram, and the panel keeps the list glued below itself
// whenever the panel moves or changes size.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPointer>

#include <optional>

namespace diagram {

class TPanelListBox : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QListWidget* ListBox READ ListBox WRITE setListBox)

public:
    // Height 20, a single-line border, the current Top and Left saved.
    explicit TPanelListBox(QWidget* parent = nullptr);

    // The list kept below the panel; empty once that list has been destroyed
    // (the panel never frees it).
    QListWidget* ListBox() const { return listBox_; }
    // Stores the list and places it below the panel, as wide as the panel;
    // an empty list only clears the reference.
    void setListBox(QListWidget* list);

    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }

    // Sets the panel's bounds (in its parent's coordinates) and glues the list
    // at once, also while the panel is hidden and the platform holds its move
    // and resize notices back until it is shown.
    void SetBounds(int left, int top, int width, int height);

signals:
    void DblClick();
    // The user has moved the box by its caption (its list moved with it);
    // the owner moves the lines that end in the list.
    void Dragged();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The caption is a handle: pressed with the left button and moved, it
    // carries the box along inside its parent.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void moved();
    void resized();

    std::optional<QPoint> grip_; // where the caption was taken, while it is carried

    int savedTop_ = 0;
    int savedLeft_ = 0;
    QPointer<QListWidget> listBox_;
};

} // namespace diagram
