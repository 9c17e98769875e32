// lineEndAt: where a line meets a row of a field list of a diagram.
#include "lineends.h"

#include "diagram/diagramarea.h"
#include "diagram/linetrack.h"
#include "diagram/scrolllistbox.h"

#include <QScrollArea>

namespace links {

// Works out where a line touches a list's row and carries that into the line's placement record.
// lineEndAt measures one end, with points mapped to the diagram's client coordinates, and
// setStartEnd and setEndEnd copy it into their half of the record. followList does both for the
// lines of a list that has moved, then hands each line its new record and overflows.
LineEnd lineEndAt(const diagram::TScrollEngListBox* list, int row, int x)
{
    using diagram::TPoint;
    LineEnd end;
    const diagram::RowPlace place = diagram::placeOfRow(list, row);
    if (place.shown) {
        // Rows lie in the list's viewport, inside its frame.
        end.point = TPoint::fromQPoint(diagram::mapFromListClient(list, QPoint(x, 0)));
    } else {
        end.point = TPoint::fromQPoint(diagram::mapToClient(list, QPoint(x, 0)));
    }
    // The mapping above serves only for x; the height comes from placeOfRow, whether the row is
    // shown or not.
    end.point.y = qint16(place.y);
    end.overflow = place.overflow;
    end.shown = place.shown;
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

void followList(const diagram::TScrollEngListBox* list, const QList<diagram::TFLine*>& lines)
{
    const QString name = list->objectName();
    for (diagram::TFLine* line : lines) {
        const diagram::TLineRec& placed = line->LineRec();
        // Passes over lines that do not touch this list and lines with a negative row, which have
        // no field to follow.
        if ((placed.StartName != name && placed.EndName != name) || line->StartRow() < 0 || line->EndRow() < 0)
            continue;
        QWidget* client = line->parentWidget();
        const auto* start = client
            ? client->findChild<diagram::TScrollEngListBox*>(placed.StartName, Qt::FindDirectChildrenOnly)
            : nullptr;
        const auto* end = client
            ? client->findChild<diagram::TScrollEngListBox*>(placed.EndName, Qt::FindDirectChildrenOnly)
            : nullptr;
        // Both lists are needed because both ends are measured again, so a line missing either one
        // keeps its old place.
        if (start == nullptr || end == nullptr)
            continue;
        const LineEnd startEnd = lineEndAt(start, line->StartRow());
        const LineEnd endEnd = lineEndAt(end, line->EndRow());
        // Starts as a copy of the line's present record, so anything the two calls below do not
        // set is kept.
        diagram::TLineRec record = placed;
        setStartEnd(record, startEnd);
        setEndEnd(record, endEnd);
        line->SetPoints(record);
        // The overflow is not part of what setStartEnd and setEndEnd fill in, so it is given to
        // the line separately.
        line->setStartOverflow(qint16(startEnd.overflow));
        line->setEndOverflow(qint16(endEnd.overflow));
    }
}

} // namespace links
