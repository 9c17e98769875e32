// Where the link editor and the query designer put their table boxes and where a line meets a row.
#pragma once

#include <QPoint>

namespace links {

// A table box: a caption panel of this size with its field list below.
inline constexpr int boxPanelWidth = 100;
inline constexpr int boxPanelHeight = 20;
inline constexpr int boxListHeight = 97;
// The height of one row of a field list.
inline constexpr int fieldRowHeight = 16;

// The top-left corner of the caption panel of the box with this index:
// rows of four boxes, 40 pixels apart, the rows 10 pixels apart.
QPoint boxPanelPosition(int index);
// The same for the query designer's diagram: one row of boxes, 140 pixels
// apart, their tops alternating between 5 and 45.
QPoint alternatingBoxPanelPosition(int index);

// How many rows of a list of this height show: (height - 2) / rowHeight,
// rounded to the nearest whole number, a half to the even one.
int visibleRows(int listHeight, int rowHeight);

// Where a line meets a row of a field list, in the list's coordinates. A row
// below the visible part parks the end just under the list and counts the
// rows it lies beyond as overflow.
struct RowAnchor {
    QPoint point;
    int overflow = 0;
};
RowAnchor rowAnchor(int row, int listHeight, int rowHeight);

} // namespace links
