// lineEndAt: the row-anchor rule applied to a field list of a diagram.
#include "lineends.h"

#include "linklayout.h"

#include "diagram/diagramarea.h"
#include "diagram/scrolllistbox.h"

#include <QScrollArea>

namespace links {

LineEnd lineEndAt(const diagram::TScrollEngListBox* list, int row)
{
    using diagram::TPoint;
    LineEnd end;
    const int h = list->ItemHeight();
    const RowAnchor anchor = rowAnchor(row, list->height(), h);
    if (row < visibleRows(list->height(), h)) {
        // The middle of the row where the list shows it; rows lie in the
        // list's viewport, inside its frame.
        const QPoint inViewport(anchor.point.x(), h * (row - list->TopIndex()) + h / 2);
        end.point = TPoint::fromQPoint(diagram::mapToClient(list, list->viewport()->mapToParent(inViewport)));
    } else {
        end.point = TPoint::fromQPoint(diagram::mapToClient(list, anchor.point));
    }
    end.overflow = anchor.overflow;
    end.bottomRight = TPoint::fromQPoint(diagram::mapToClient(list, QPoint(list->width(), list->height())));
    end.topLeft = TPoint::fromQPoint(diagram::mapToClient(list, QPoint(0, 0)));
    const QScrollArea* box = diagram::scrollBoxOf(list);
    end.scroll = TPoint::fromQPoint(box ? diagram::scrollPosition(box) : QPoint());
    end.listName = list->objectName();
    return end;
}

void setStartEnd(diagram::TLineRec& record, const LineEnd& end)
{
    record.StartPt = end.point;
    record.StartBR = end.bottomRight;
    record.StartTL = end.topLeft;
    record.StartScroll = end.scroll;
    record.StartName = end.listName;
}

void setEndEnd(diagram::TLineRec& record, const LineEnd& end)
{
    record.EndPt = end.point;
    record.EndBR = end.bottomRight;
    record.EndTL = end.topLeft;
    record.EndScroll = end.scroll;
    record.EndName = end.listName;
}

} // namespace links
