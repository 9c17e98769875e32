// Line ends that follow a scrolling field list.
//
// Every field list of a diagram has ListScroll as its OnScroll handler. When
// the list scrolls, ListScroll moves the end of every line attached to it: an
// end whose row the line knows is placed on that row (placeOfRow); any other
// moves by one row height per row scrolled, so that the end follows its field. An end
// whose field leaves the visible rows is parked just outside the list (below:
// Top + Height + 1; above: Top - 10, on the caption panel) with a red marker,
// and the rows beyond are counted in the line's overflow; the marker turns
// blue again once the field is back. Lines find their lists by name: every
// field list of one window must have its own objectName.
//
// All positions are in the diagram's client coordinates (diagramarea.h). A
// line's record may have been taken while the scroll box stood elsewhere (its
// StartScroll and EndScroll say where); ListScroll first brings the record's
// points and list corners to the box's present position, then compares them
// with the list and parks them, so that ends park at the list's present edges.
#pragma once

#include "diagram/linkline.h"
#include "diagram/scrolllistbox.h"

class QWidget;

namespace diagram {

// The tracking handler of one window. It keeps a placement record of its own,
// the working record, so the record in which a window builds its new lines is
// never touched by scrolling.
class LineTracker {
public:
    // The OnScroll handler: moves the ends of the lines of Sender's window that
    // belong to Sender. ScrollPos is not used; of ScrollCode only the end of a
    // scroll counts, which moves nothing and skips the scroll-area correction
    // but still places and repaints the lines.
    void ListScroll(TScrollEngListBox* Sender, TScrollCode ScrollCode, qint16& ScrollPos);

    // ListScroll bound to this tracker, to set as a list's OnScroll; the
    // tracker must outlive the lists it is set on.
    TScrollListBoxEvent handler();

    const TLineRec& WorkingRecord() const { return R; }

private:
    TLineRec R;
};

// Where a line meets a row of a field list, in the diagram's client
// coordinates: the row's middle while the list shows it; otherwise parked
// just under the list (Top + Height + 1) or on its caption (Top - 10), with
// the rows it lies beyond counted in overflow (positive below, negative above).
struct RowPlace {
    int y = 0;
    qint16 overflow = 0;
    bool shown = false;
};
RowPlace placeOfRow(const TScrollEngListBox* list, int row);

// Paints red the marker of the line's end that belongs to the list.
void MarkEndHidden(TFLine* line, const QWidget* list);

// Paints blue the marker of the line's end that belongs to the list.
void MarkEndShown(TFLine* line, const QWidget* list);

// Paints blue again the marker of the line's end that belongs to the list,
// when that end lies inside the list. count is the number of ends that were
// hidden before the scroll and are still candidates (1 or 2).
void RestoreEndShown(TFLine* line, const QWidget* list, int count);

} // namespace diagram
