// Line ends that follow a scrolling field list (see linetrack.h).
#include "diagram/linetrack.h"

#include "diagram/diagramarea.h"

#include <QScrollArea>

#include <cstdlib>

namespace diagram {

namespace {

// Moves one end (its y and overflow count) with the rows of the list, parking
// it outside the list when its field leaves the visible rows.
class EndMover {
public:
    EndMover(TFLine* line, TScrollEngListBox* list, int& hiddenCount) : line_(line), list_(list), hidden_(hiddenCount)
    {
    }

    void move(qint16& y, qint16 overflow, void (TFLine::*storeOverflow)(qint16))
    {
        const QRect bounds = clientBounds(list_);
        const int top = bounds.y();
        const int bottom = bounds.y() + bounds.height();
        const int h = list_->ItemHeight();
        const int current = list_->TopIndex();
        const int last = list_->LastTopIndex;
        const int n = std::abs(last - current);
        int ov = overflow;
        int yy = y;
        for (int i = 0; i < n; ++i) {
            if (current < last) { // rows moved down
                if (ov >= 0 && yy <= bottom) {
                    yy += h;
                    if (yy > bottom) {
                        yy = bottom + 1;
                        hide();
                    }
                } else {
                    ++ov;
                }
            } else { // rows moved up
                if (ov <= 0 && yy >= top) {
                    yy -= h;
                    if (yy < top) {
                        yy = top - 10;
                        hide();
                    }
                } else {
                    --ov;
                }
            }
            (line_->*storeOverflow)(qint16(ov));
        }
        y = qint16(yy);
    }

private:
    void hide()
    {
        MarkEndHidden(line_, list_);
        --hidden_;
    }

    TFLine* line_;
    TScrollEngListBox* list_;
    int& hidden_;
};

TPoint shifted(TPoint p, const QPoint& by)
{
    return TPoint::fromQPoint(p.toQPoint() + by);
}

// Brings the record to the diagram's present scroll position: each half (its
// point and its list's corners) was taken at its own scroll position.
void correctForScroll(TLineRec& rec, const QPoint& scroll)
{
    const QPoint startBy = rec.StartScroll.toQPoint() - scroll;
    const QPoint endBy = rec.EndScroll.toQPoint() - scroll;
    rec.StartPt = shifted(rec.StartPt, startBy);
    rec.StartTL = shifted(rec.StartTL, startBy);
    rec.StartBR = shifted(rec.StartBR, startBy);
    rec.EndPt = shifted(rec.EndPt, endBy);
    rec.EndTL = shifted(rec.EndTL, endBy);
    rec.EndBR = shifted(rec.EndBR, endBy);
    rec.StartScroll = TPoint::fromQPoint(scroll);
    rec.EndScroll = TPoint::fromQPoint(scroll);
}

// The side of the line whose marker belongs to the list.
bool listIsLeftEnd(const TFLine* line, const QWidget* list)
{
    const QRect lb = clientBounds(line);
    const QRect l = clientBounds(list);
    if (line->LineMode() == ldDiagLeft || line->LineMode() == ldDiagRight)
        return l.x() + l.width() - 5 < lb.x(); // the list lies left of the line
    return l.y() < lb.y() + 11;
}

bool endInside(int y, const QRect& list)
{
    return list.y() < y && y < list.y() + list.height();
}

} // namespace

void LineTracker::ListScroll(TScrollEngListBox* Sender, TScrollCode ScrollCode, qint16& /*ScrollPos*/)
{
    const QString name = Sender->objectName();
    const QRect list = clientBounds(Sender);
    const QScrollArea* box = scrollBoxOf(Sender);
    const bool correct = ScrollCode != TScrollCode::EndScroll && box != nullptr;

    const QList<TFLine*> lines = Sender->window()->findChildren<TFLine*>();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        TFLine* line = *it;
        const bool startMoves = line->StartBoxName() == name;
        if (!startMoves && line->EndBoxName() != name)
            continue; // the line does not touch this list

        int hidden = (line->LinkColorLeft() == clRed ? 1 : 0) + (line->LinkColorRight() == clRed ? 1 : 0);
        R = line->LineRec();
        // The record may have been taken at another scroll position of the
        // diagram: bring it to the present one before comparing with the list
        // and parking, so that ends park at the list's present edges and the
        // line stays between the lists as they now stand.
        if (correct)
            correctForScroll(R, scrollPosition(box));

        if (const int row = startMoves ? line->StartRow() : line->EndRow(); row >= 0) {
            const RowPlace place = placeOfRow(Sender, row);
            if (startMoves) {
                R.StartPt.y = qint16(place.y);
                line->setStartOverflow(place.overflow);
            } else {
                R.EndPt.y = qint16(place.y);
                line->setEndOverflow(place.overflow);
            }
            line->SetPoints(R);
            if (place.shown)
                MarkEndShown(line, Sender);
            else
                MarkEndHidden(line, Sender);
            continue;
        }

        EndMover mover(line, Sender, hidden);
        if (startMoves) {
            const int m = std::min(R.StartPt.y, R.EndPt.y);
            const int d = std::abs(R.StartPt.y - R.EndPt.y);
            const QRect lb = clientBounds(line);
            const TLineSet mode = line->LineMode();
            const int listFoot = list.y() + list.height() + 2;
            const bool startIsUpper = (mode == ldDiagLeft && list.x() < lb.x()) ||
                (mode == ldDiagRight && lb.x() < list.x()) ||
                (mode == ldCrossLeft && lb.y() < listFoot && listFoot < lb.y() + lb.height());
            if (startIsUpper) {
                R.StartPt.y = qint16(m);
                R.EndPt.y = qint16(m + d);
            } else {
                R.EndPt.y = qint16(m);
                R.StartPt.y = qint16(m + d);
            }
            mover.move(R.StartPt.y, line->StartOverflow(), &TFLine::setStartOverflow);
        } else {
            mover.move(R.EndPt.y, line->EndOverflow(), &TFLine::setEndOverflow);
        }

        line->SetPoints(R);
        if (hidden > 0)
            RestoreEndShown(line, Sender, hidden);
    }
}

TScrollListBoxEvent LineTracker::handler()
{
    return [this](TScrollEngListBox* sender, TScrollCode code, qint16& pos) { ListScroll(sender, code, pos); };
}

RowPlace placeOfRow(const TScrollEngListBox* list, int row)
{
    const QRect bounds = clientBounds(list);
    const int h = std::max(list->ItemHeight(), 1);
    const int top = list->TopIndex();
    // Rows lie inside the frame; the viewport may not be laid out before the
    // list is first shown, so its height is taken from the list's.
    const int rowsHeight = list->height() - 2 * list->frameWidth();
    const int middle = h * (row - top) + h / 2;
    if (row >= top && middle < rowsHeight) {
        const int y = mapFromListClient(list, QPoint(0, middle)).y();
        return {y, 0, true};
    }
    if (row < top)
        return {bounds.y() - 10, qint16(row - top), false};
    const int firstHidden = top + (rowsHeight - h / 2 + h - 1) / h;
    return {bounds.y() + bounds.height() + 1, qint16(row - firstHidden), false};
}

void MarkEndHidden(TFLine* line, const QWidget* list)
{
    if (listIsLeftEnd(line, list))
        line->setLinkColorLeft(clRed);
    else
        line->setLinkColorRight(clRed);
}

void MarkEndShown(TFLine* line, const QWidget* list)
{
    if (listIsLeftEnd(line, list))
        line->setLinkColorLeft(clBlue);
    else
        line->setLinkColorRight(clBlue);
}

void RestoreEndShown(TFLine* line, const QWidget* list, int count)
{
    const QRect lb = clientBounds(line);
    const QRect l = clientBounds(list);
    bool left;
    int y;
    switch (line->LineMode()) {
    case ldDiagLeft:
        left = l.x() + l.width() - 5 < lb.x();
        y = left ? lb.y() : lb.y() + lb.height();
        break;
    case ldDiagRight:
        left = l.x() + l.width() - 5 < lb.x();
        y = left ? lb.y() + lb.height() : lb.y();
        break;
    case ldCrossLeft:
        left = l.y() - 11 < lb.y();
        y = left ? lb.y() : lb.y() + lb.height();
        break;
    default:
        return; // a level or right-crossing figure: no end is picked
    }
    if (!endInside(y, l))
        return;
    const TColor marker = left ? line->LinkColorLeft() : line->LinkColorRight();
    if (count == 2 || (count == 1 && marker == clRed)) {
        if (left)
            line->setLinkColorLeft(clBlue);
        else
            line->setLinkColorRight(clBlue);
    }
}

} // namespace diagram
