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

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void moved();
    void resized();

    int savedTop_ = 0;
    int savedLeft_ = 0;
    QPointer<QListWidget> listBox_;
};

} // namespace diagram
