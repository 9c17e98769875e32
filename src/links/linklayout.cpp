// Box positions and row anchors of the diagrams.
#include "linklayout.h"

namespace links {

QPoint boxPanelPosition(int index)
{
    const int column = index % 4;
    const int row = index / 4;
    // A row takes 127 pixels, the gap of 10 and 117 of caption and list: index 5 is column 1, row
    // 1, at (195, 137).
    return {55 + 140 * column, 10 * (row + 1) + 117 * row};
}

QPoint alternatingBoxPanelPosition(int index)
{
    return {10 + 140 * index, index % 2 == 0 ? 5 : 45};
}

int visibleRows(int listHeight, int rowHeight)
{
    if (rowHeight <= 0)
        return 0;
    const int numerator = listHeight - 2;
    int quotient = numerator / rowHeight;
    const int twiceRemainder = 2 * (numerator % rowHeight);
    // Doubling the remainder keeps the rounding in integers: heights 97 and 16 give 5 remainder
    // 15, and 30 > 16 makes it 6.
    if (twiceRemainder > rowHeight || (twiceRemainder == rowHeight && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

RowAnchor rowAnchor(int row, int listHeight, int rowHeight)
{
    const int shown = visibleRows(listHeight, rowHeight);
    if (row < shown)
        return {QPoint(5, rowHeight * row + rowHeight / 2), 0};
    // The first hidden row has overflow 0: row 6 when 6 are shown.
    return {QPoint(5, listHeight + 1), row - shown};
}

} // namespace links
