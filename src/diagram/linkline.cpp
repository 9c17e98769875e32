// TFLine, the connection line of a diagram: placement and painting.
#include "diagram/linkline.h"

#include "diagram/diagramarea.h"

#include <QEvent>
#include <QPainter>
#include <QPolygon>

#include <cstdlib>

namespace diagram {

// Draws a link between two field lists as a bent line with a coloured square at each end.
// SetPoints turns a placement record into bounds and a shape; paintEvent then works from the shape
// and the widget's size alone, so the record must be passed again whenever an end moves. Colours
// stay encoded until toQColor converts them for painting. Separately, an event filter on the
// parent reapplies the alignment when the parent is resized, and a change of parent moves that
// filter along.
QColor toQColor(TColor color)
{
    const auto bits = quint32(color);
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

TFLine::TFLine(QWidget* parent) : QWidget(parent)
{
    // A graphic control of its parent: no background of its own, no mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    resize(100, 100);
    // The constructor's own parent change reaches only the base class.
    watchedParent_ = parent;
    if (parent != nullptr) {
        parent->installEventFilter(this);
        // Siblings made earlier, such as table boxes, stay above the line.
        lower();
    }
}

void TFLine::setLineMode(TLineSet mode)
{
    lineMode_ = mode;
    update();
}

void TFLine::setColor(TColor color)
{
    color_ = color;
    repaint();
}

void TFLine::setLinkColorLeft(TColor color)
{
    // The colour is also tracking state: LineTracker::ListScroll counts an end as hidden when its
    // value is clRed.
    linkColorLeft_ = color;
    repaint();
}

void TFLine::setLinkColorRight(TColor color)
{
    linkColorRight_ = color;
    repaint();
}

void TFLine::setPenWidth(qint16 width)
{
    penWidth_ = width;
    update();
}

void TFLine::setAlign(TAlign align)
{
    align_ = align;
    applyAlign();
}

void TFLine::applyAlign()
{
    const QWidget* parent = parentWidget();
    // Without a parent there is no edge to follow; the stored alignment takes effect when a parent
    // is set.
    if (align_ == alNone || parent == nullptr)
        return;
    const int pw = parent->width();
    const int ph = parent->height();
    switch (align_) {
    case alTop:
        // An edge alignment keeps the line's own thickness and stretches only its length. These
        // are the parent's own coordinates, not the client coordinates that SetPoints uses.
        setGeometry(0, 0, pw, height());
        break;
    case alBottom:
        setGeometry(0, ph - height(), pw, height());
        break;
    case alLeft:
        setGeometry(0, 0, width(), ph);
        break;
    case alRight:
        setGeometry(pw - width(), 0, width(), ph);
        break;
    case alClient:
        setGeometry(0, 0, pw, ph);
        break;
    case alNone:
        break;
    }
}

// No rule below picks ldCrossRight, so a caller that wants it sets it with setLineMode after this
// call, and a later call may replace it.
void TFLine::SetPoints(TLineRec rec)
{
    lineRec_ = rec;
    const TPoint p1 = rec.StartPt;
    const TPoint p2 = rec.EndPt;
    const int sLeft = rec.StartTL.x;
    const int sRight = rec.StartBR.x;
    const int eLeft = rec.EndTL.x;
    const int eRight = rec.EndBR.x;
    const int eTop = rec.EndTL.y;
    const int eBottom = rec.EndBR.y;

    // The width is the gap between the facing edges of the lists. With the start list at x 10 to
    // 110 and the end list at 180 to 280, left is 110 and w is 70; swapping the lists gives the
    // same.
    int w = sRight < eRight ? std::abs(eLeft - sRight) : std::abs(sLeft - eRight);
    int left = std::min(sRight, eRight);
    const int top = std::min(p1.y, p2.y);
    // A level line still needs 5 pixels of height to hold its square markers.
    const int h = std::max(std::abs(p1.y - p2.y), 5);

    // Later rules win; equal x with different heights keeps the shape.
    if (p1.y < p2.y && p1.x < p2.x)
        lineMode_ = ldDiagLeft;
    // As y grows downwards, the shape tells which side is higher, not which end is the start: (15,
    // 100) to (185, 60) gives ldDiagRight, and so does the reverse.
    if (p1.y > p2.y && p1.x < p2.x)
        lineMode_ = ldDiagRight;
    if (p1.y < p2.y && p1.x > p2.x)
        lineMode_ = ldDiagRight;
    if (p1.y > p2.y && p1.x > p2.x)
        lineMode_ = ldDiagLeft;
    if (p1.y == p2.y && p1.x != p2.x)
        lineMode_ = ldMiddle;

    // The start point stands over or under the end list: the line goes round
    // the outside of the start list and comes back in from beyond the end list.
    const bool besideEndList = eLeft - 30 < p1.x && p1.x < eRight + 30;
    const bool outsideEndRows = p1.y <= eTop || p1.y >= eBottom;
    if (besideEndList && outsideEndRows) {
        lineMode_ = ldCrossLeft;
        // With both lists at x 330 to 430, w was 100 and left 430. Now left becomes 300 and w 160,
        // so the line reaches 30 pixels beyond the lists on either side.
        left = left - (sRight - sLeft) - 30;
        w = 2 * std::abs(eLeft - sLeft) + w + 60;
    }

    // The record holds diagram client coordinates, so the bounds must go through the scroll offset
    // rather than straight to setGeometry.
    setClientBounds(this, QRect(left, top, w, h));
    // The shape may change while the bounds stay the same, and then setting the geometry alone
    // would not repaint.
    update();
}

void TFLine::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    const int p = penWidth_;
    // Height of the lower stroke, kept clear of the bottom edge so that the pen is not cut off:
    // height 100 and pen width 1 give 97.
    const int yb = h - p - 2;

    QPolygon points;
    QRect leftMarker;
    QRect rightMarker;
    switch (lineMode_) {
    case ldDiagLeft:
        points << QPoint(0, 2) << QPoint(30, 2) << QPoint(w - 30, yb) << QPoint(w, yb);
        leftMarker = QRect(0, 0, 5, 5);
        rightMarker = QRect(w - 6, h - 5, 5, 5);
        break;
    case ldDiagRight:
        points << QPoint(0, yb) << QPoint(30, yb) << QPoint(w - 30, 2) << QPoint(w, 2);
        leftMarker = QRect(0, h - 5, 5, 5);
        rightMarker = QRect(w - 6, 0, 5, 5);
        break;
    case ldMiddle:
        points << QPoint(0, 2) << QPoint(w, 2);
        leftMarker = QRect(0, 0, 5, 5);
        rightMarker = QRect(w - 6, 0, 5, 5);
        break;
    case ldCrossLeft:
        // Leaves the start 30 pixels in, runs out to the left edge, slants across to the right
        // edge and comes back in by 30. These 30 pixels match the overhang that SetPoints adds.
        points << QPoint(30, 2) << QPoint(0, 2) << QPoint(w, yb) << QPoint(w - 30, yb);
        leftMarker = QRect(24, 0, 5, 5);
        rightMarker = QRect(w - 30, h - 5, 5, 5);
        break;
    case ldCrossRight:
        points << QPoint(30, yb) << QPoint(0, yb) << QPoint(w, 2) << QPoint(w - 30, 2);
        leftMarker = QRect(25, h - 5, 5, 5);
        rightMarker = QRect(w - 30, 0, 5, 5);
        break;
    default:
        return; // not one of the five shapes: nothing is drawn
    }

    QPainter painter(this);
    QPen pen(toQColor(color_));
    pen.setWidth(p);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(points);
    // Where the squares overlap on a small line, the one filled last stays visible; for this shape
    // that is the left one.
    if (lineMode_ == ldCrossRight) {
        painter.fillRect(rightMarker, toQColor(linkColorRight_));
        painter.fillRect(leftMarker, toQColor(linkColorLeft_));
    } else {
        painter.fillRect(leftMarker, toQColor(linkColorLeft_));
        painter.fillRect(rightMarker, toQColor(linkColorRight_));
    }
}

bool TFLine::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        // Keep below the table boxes, as a graphic control of the parent, and
        // follow the new parent's size for the alignment.
        if (watchedParent_ != nullptr)
            watchedParent_->removeEventFilter(this);
        // A QPointer, so it turns null if the parent is destroyed first and no filter is removed
        // from a dead object.
        watchedParent_ = parentWidget();
        if (watchedParent_ != nullptr) {
            watchedParent_->installEventFilter(this);
            lower();
        }
        applyAlign();
    }
    return QWidget::event(event);
}

bool TFLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedParent_ && event->type() == QEvent::Resize)
        applyAlign();
    // The filter only observes: the event goes on to the base class, so the parent still handles
    // its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace diagram
