// TScrollEngListBox, the field list of a table box.
//
// An ordinary list that, after every vertical scroll, raises OnScroll with the
// scroll-bar request and the new position, and then remembers which row is
// first shown (LastTopIndex). The connection lines of a diagram follow the
// rows through the handler of that event (linetrack.h).
//
// Requests made from the mouse:
//   arrow click            LineUp / LineDown, EndScroll on release
//   click beside the thumb PageUp / PageDown, EndScroll on release
//   dragging the thumb     ThumbTrack while moving, ThumbPosition and EndScroll on release
//   the wheel              LineUp / LineDown, then EndScroll
//   scroll-bar menu        Top / Bottom / PageUp / ... , then EndScroll
// Rows also move without the scroll bar: the current row moved with the keyboard,
// or the top row set by the program. Such a move is reported too, as
// ThumbPosition followed by EndScroll, so that the lines follow their rows.
//
// The list scrolls a whole row at a time, so its scroll position is its top index.
#pragma once

#include <QListWidget>

#include <functional>

namespace diagram {

// The scroll-bar requests, numbered as the platform's scroll messages were.
enum class TScrollCode : quint8 {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
    EndScroll = 8,
};

class TScrollEngListBox;

// Sender, the request, and the scroll bar's position after the scroll.
using TScrollListBoxEvent = std::function<void(TScrollEngListBox* Sender, TScrollCode ScrollCode, qint16& ScrollPos)>;

class TScrollEngListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TScrollEngListBox(QWidget* parent = nullptr);
    ~TScrollEngListBox() override;

    const TScrollListBoxEvent& OnScroll() const { return onScroll_; }
    void setOnScroll(TScrollListBoxEvent handler) { onScroll_ = std::move(handler); }

    // The top index as it was at the end of the previous vertical scroll; 0 at
    // creation. Set after OnScroll has returned, so that during the event it
    // still holds the index from before the scroll.
    qint16 LastTopIndex = 0;

    // The index of the row shown first.
    int TopIndex() const;
    // The height of one row as the list lays it out.
    int ItemHeight() const;
    // The row of the field: the first whose text is its name exactly; -1
    // when none is.
    int rowOf(const QString& field) const;

    // A text shown greyed in the middle of the list while it has no rows, so
    // an empty list can say why it is empty.
    QString EmptyText() const { return emptyText_; }
    void setEmptyText(const QString& text);

protected:
    // Raises OnScroll with this list as Sender if a handler is set.
    virtual void DoScroll(TScrollCode& ScrollCode, qint16& ScrollPos);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The rows have moved already: read the position, raise the event, then
    // remember the new top index.
    void scrolled(TScrollCode code);
    void actionTriggered(int action);
    void thumbReleased();
    void valueChanged();
    void endGesture();

    TScrollListBoxEvent onScroll_;
    QString emptyText_;
    bool applyingAction_ = false; // the scroll bar's value is being set by one of our requests
    bool buttonHeld_ = false; // a mouse button is down on the scroll bar
    bool gestureOpen_ = false; // a request was raised since that button went down
    bool redelivering_ = false; // the scroll bar is handling a release we hold back
};

} // namespace diagram
