// TFLine, the connection line of a diagram: placement and painting.
#include "diagram/linkline.h"

#include "diagram/diagramarea.h"

#include <QEvent>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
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
    // A graphic control of its parent: no background of its own; the mouse
    // only where its figure is (shapeToFigure).
    setAutoFillBackground(false);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    resize(100, 100);
    shapeToFigure();
    // The constructor's own parent change reaches only the base class.
    watchedParent_ = parent;
    if (parent != nullptr) {
        parent->installEventFilter(this);
        lower();
    }
}

void TFLine::setLineMode(TLineSet mode)
{
    lineMode_ = mode;
    shapeToFigure();
    update();
}

void TFLine::setLinkName(const QString& name)
{
    linkName_ = name;
    // TABLE."FIELD"=TABLE."FIELD" as a person reads it; a linkable name
    // holds no quote, so every quote is the form's own.
    QString tip = name;
    tip.remove(QLatin1Char('"'));
    tip.replace(QLatin1Char('='), QStringLiteral(" = "));
    setToolTip(tip);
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
    shapeToFigure();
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

    int w = sRight < eRight ? std::abs(eLeft - sRight) : std::abs(sLeft - eRight);
    int left = std::min(sRight, eRight);
    const int top = std::min(p1.y, p2.y);
    const int h = std::max(std::abs(p1.y - p2.y), 5);

    // Later rules win; equal x with different heights keeps the shape.
    if (p1.y < p2.y && p1.x < p2.x)
        lineMode_ = ldDiagLeft;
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
        left = left - (sRight - sLeft) - 30;
        w = 2 * std::abs(eLeft - sLeft) + w + 60;
    }

    setClientBounds(this, QRect(left, top, w, h));
    shapeToFigure();
    update();
}

std::optional<TFLine::Figure> TFLine::figure() const
{
    const int w = width();
    const int h = height();
    const int p = penWidth_;
    const int yb = h - p - 2;

    Figure f;
    switch (lineMode_) {
    case ldDiagLeft:
        f.points << QPoint(0, 2) << QPoint(30, 2) << QPoint(w - 30, yb) << QPoint(w, yb);
        f.leftMarker = QRect(0, 0, 5, 5);
        f.rightMarker = QRect(w - 6, h - 5, 5, 5);
        break;
    case ldDiagRight:
        f.points << QPoint(0, yb) << QPoint(30, yb) << QPoint(w - 30, 2) << QPoint(w, 2);
        f.leftMarker = QRect(0, h - 5, 5, 5);
        f.rightMarker = QRect(w - 6, 0, 5, 5);
        break;
    case ldMiddle:
        f.points << QPoint(0, 2) << QPoint(w, 2);
        f.leftMarker = QRect(0, 0, 5, 5);
        f.rightMarker = QRect(w - 6, 0, 5, 5);
        break;
    case ldCrossLeft:
        f.points << QPoint(30, 2) << QPoint(0, 2) << QPoint(w, yb) << QPoint(w - 30, yb);
        f.leftMarker = QRect(24, 0, 5, 5);
        f.rightMarker = QRect(w - 30, h - 5, 5, 5);
        break;
    case ldCrossRight:
        f.points << QPoint(30, yb) << QPoint(0, yb) << QPoint(w, 2) << QPoint(w - 30, 2);
        f.leftMarker = QRect(25, h - 5, 5, 5);
        f.rightMarker = QRect(w - 30, 0, 5, 5);
        break;
    default:
        return std::nullopt;
    }
    return f;
}

void TFLine::setPenStyle(Qt::PenStyle style)
{
    penStyle_ = style;
    update();
}

QPolygon TFLine::figurePoints() const
{
    const std::optional<Figure> f = figure();
    return f ? f->points : QPolygon();
}

void TFLine::shapeToFigure()
{
    // A band a few pixels wide along the polyline, and the markers: wide
    // enough to be found with the mouse, narrow enough to leave the boxes
    // and rows it crosses their clicks.
    const std::optional<Figure> f = figure();
    if (!f) {
        setMask(QRegion(0, 0, 1, 1));
        return;
    }
    QPainterPath path;
    path.addPolygon(f->points);
    QPainterPathStroker stroker;
    stroker.setWidth(std::max<int>(penWidth_ + 5, 7));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The stroke of a shape that doubles back overlaps itself: filled by the
    // winding rule, the overlaps stay inside.
    QRegion region(stroker.createStroke(path).toFillPolygon().toPolygon(), Qt::WindingFill);
    region += f->leftMarker;
    region += f->rightMarker;
    setMask(region);
}

void TFLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    shapeToFigure();
}

void TFLine::showEvent(QShowEvent* event)
{
    // A size set while hidden reaches resizeEvent only now, if at all.
    QWidget::showEvent(event);
    shapeToFigure();
}

void TFLine::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    hovered_ = true;
    markFields(true);
    update();
}

void TFLine::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hovered_ = false;
    markFields(false);
    update();
}

void TFLine::markFields(bool marked)
{
    // The lists are the line's siblings, found by the names in its record.
    QWidget* parent = parentWidget();
    if (parent == nullptr)
        return;
    const auto mark = [&](const QString& listName, int row) {
        if (listName.isEmpty() || row < 0)
            return;
        auto* list = parent->findChild<QListWidget*>(listName, Qt::FindDirectChildrenOnly);
        QListWidgetItem* item = list != nullptr ? list->item(row) : nullptr;
        if (item == nullptr)
            return;
        QFont font = item->font();
        font.setBold(marked);
        item->setFont(font);
        item->setData(Qt::BackgroundRole,
                      marked ? QVariant(list->palette().color(QPalette::Highlight).lighter(170)) : QVariant());
    };
    mark(lineRec_.StartName, startRow_);
    mark(lineRec_.EndName, endRow_);
}

void TFLine::paintEvent(QPaintEvent*)
{
    const std::optional<Figure> f = figure();
    if (!f)
        return; // not one of the five shapes: nothing is drawn

    QPainter painter(this);
    QPen pen(toQColor(color_));
    pen.setWidth(hovered_ ? penWidth_ + 2 : penWidth_);
    pen.setStyle(penStyle_);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(f->points);
    if (lineMode_ == ldCrossRight) {
        painter.fillRect(f->rightMarker, toQColor(linkColorRight_));
        painter.fillRect(f->leftMarker, toQColor(linkColorLeft_));
    } else {
        painter.fillRect(f->leftMarker, toQColor(linkColorLeft_));
        painter.fillRect(f->rightMarker, toQColor(linkColorRight_));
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
