// Where a diagram's line meets the row of a field in a table box's list: the
// end point by the row-anchor rule, the list's corners and name, and the
// scroll position they were taken at. The link editor and the query designer
// place their lines' ends through this one routine.
#pragma once

#include "diagram/linkline.h"

#include <QList>

namespace diagram {
class TScrollEngListBox;
}

namespace links {

struct LineEnd {
    diagram::TPoint point; // in the diagram's client coordinates
    diagram::TPoint bottomRight; // the list's (Width, Height)
    diagram::TPoint topLeft; // the list's (0, 0)
    diagram::TPoint scroll; // the scroll box's position, (0, 0) outside one
    QString listName;
    int overflow = 0; // rows the field lies beyond the visible ones
    bool shown = true; // the list shows the field's row
};

// The end on the row's middle while the list shows the row (at x of the
// list's rows), otherwise parked outside the list (diagram::placeOfRow).
LineEnd lineEndAt(const diagram::TScrollEngListBox* list, int row, int x = 5);

// Fills the start (or end) half of the placement record from the line end.
void setStartEnd(diagram::TLineRec& record, const LineEnd& end);
void setEndEnd(diagram::TLineRec& record, const LineEnd& end);

// Places again, on their fields' rows, the lines that end in the list (after
// its box was moved): each line's two lists are found by name among its
// siblings, its rows are those the line was made with. A line made without
// rows stays where it is.
void followList(const diagram::TScrollEngListBox* list, const QList<diagram::TFLine*>& lines);

} // namespace links
