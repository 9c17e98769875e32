// TFLine, the connection line of a diagram.
//
// A TFLine draws one link between the row of a field in one table box and the
// row of a field in another: a fixed figure inside its own rectangle, one of
// five shapes, with a 5 by 5 coloured square at each end. It stands for a
// windowless graphic control: it paints no background and is kept below its
// sibling table boxes unless its window raises it. It is shaped to its figure,
// so only the pixels of the line and its markers take the mouse: there it
// shows its join as a tooltip and, while the mouse is on it, is drawn thicker
// and marks the two fields it joins; everything else reaches what lies under.
//
// The line does not find its ends itself. Its creator fills a placement record
// (TLineRec) in the diagram's client coordinates (diagramarea.h) and hands it to
// SetPoints, which keeps the record, sets the bounds and picks the shape.
//
// As any Qt child widget, a line made under a parent that is shown already
// appears only once show() is called.
//
// Colours are held in the platform's colour encoding, 0x00BBGGRR (clRed is
// 255, clBlue 16711680); line tracking compares these values, and only
// painting turns them into real colours.
#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

namespace diagram {

Q_NAMESPACE

// The five figures, in this order.
enum TLineSet : quint8 { ldDiagLeft = 0, ldDiagRight = 1, ldMiddle = 2, ldCrossLeft = 3, ldCrossRight = 4 };
Q_ENUM_NS(TLineSet)

// How a control keeps itself along an edge of its parent.
enum TAlign : quint8 { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)

// A colour in the platform's encoding: 0x00BBGGRR for plain colours.
using TColor = qint32;
inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clBlue = 0x00FF0000;

// The real colour of an encoded one; only its low three bytes are read.
QColor toQColor(TColor color);

// A point of a placement record: two 16-bit signed pixel coordinates.
struct TPoint {
    qint16 x = 0;
    qint16 y = 0;

    static TPoint fromQPoint(const QPoint& p) { return {qint16(p.x()), qint16(p.y())}; }
    QPoint toQPoint() const { return {x, y}; }
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// The placement record of a line. All points are in the client coordinates of
// the diagram; "start" is the end in the first table's field list, "end" the
// end in the second.
struct TLineRec {
    TPoint StartPt; // inside the start list, at the height of the field's row
    TPoint EndPt; // inside the end list
    TPoint StartBR; // bottom-right corner of the start list (origin + outer size)
    TPoint EndBR; // bottom-right corner of the end list
    TPoint StartTL; // top-left corner (client origin) of the start list
    TPoint EndTL; // top-left corner of the end list
    QString StartName; // object name of the start list
    QString EndName; // object name of the end list
    TPoint StartScroll; // scroll position of the diagram when StartPt was last computed
    TPoint EndScroll; // the same for EndPt

    friend bool operator==(const TLineRec&, const TLineRec&) = default;
};

class TFLine : public QWidget {
    Q_OBJECT
    Q_PROPERTY(diagram::TLineSet LineMode READ LineMode WRITE setLineMode)
    Q_PROPERTY(qint32 Color READ Color WRITE setColor)
    Q_PROPERTY(qint32 LinkColorLeft READ LinkColorLeft WRITE setLinkColorLeft)
    Q_PROPERTY(qint32 LinkColorRight READ LinkColorRight WRITE setLinkColorRight)
    Q_PROPERTY(qint16 PenWidth READ PenWidth WRITE setPenWidth)
    Q_PROPERTY(diagram::TAlign Align READ Align WRITE setAlign)
    Q_PROPERTY(QString LinkName READ LinkName WRITE setLinkName)
    Q_PROPERTY(qint16 StartOverflow READ StartOverflow WRITE setStartOverflow)
    Q_PROPERTY(qint16 EndOverflow READ EndOverflow WRITE setEndOverflow)

public:
    // A 100 by 100 line, ldDiagLeft, black, pen width 1, record all zero.
    explicit TFLine(QWidget* parent = nullptr);

    TLineSet LineMode() const { return lineMode_; }
    // Stores the shape and repaints the control completely.
    void setLineMode(TLineSet mode);

    TColor Color() const { return color_; }
    TColor LinkColorLeft() const { return linkColorLeft_; }
    TColor LinkColorRight() const { return linkColorRight_; }
    // Each stores the colour and draws the figure again at once, also when the
    // value is the one the line has already.
    void setColor(TColor color);
    void setLinkColorLeft(TColor color);
    void setLinkColorRight(TColor color);

    qint16 PenWidth() const { return penWidth_; }
    // Stores the width and repaints the control completely.
    void setPenWidth(qint16 width);

    TAlign Align() const { return align_; }
    // alNone leaves the bounds alone; any other value keeps the line along that
    // edge of its parent (or filling it) as the parent is resized.
    void setAlign(TAlign align);

    // The join text of the link the line shows (TABLE."FIELD"=TABLE."FIELD");
    // drawing nothing, it also gives the line's tooltip.
    const QString& LinkName() const { return linkName_; }
    void setLinkName(const QString& name);

    // By how many rows each end's field lies beyond its list's visible rows
    // (line tracking); plain fields.
    qint16 StartOverflow() const { return startOverflow_; }
    void setStartOverflow(qint16 rows) { startOverflow_ = rows; }
    qint16 EndOverflow() const { return endOverflow_; }
    void setEndOverflow(qint16 rows) { endOverflow_ = rows; }

    // The rows of the two ends' fields in their lists, or -1 when the line
    // was made without them; line tracking places an end with a known row on
    // that row's middle rather than stepping it row by row.
    int StartRow() const { return startRow_; }
    int EndRow() const { return endRow_; }
    void setRows(int startRow, int endRow)
    {
        startRow_ = startRow;
        endRow_ = endRow;
    }

    // The last record given to SetPoints.
    const TLineRec& LineRec() const { return lineRec_; }
    QString StartBoxName() const { return lineRec_.StartName; }
    QString EndBoxName() const { return lineRec_.EndName; }

    // Keeps the record, sets the line's bounds in the diagram's client
    // coordinates, picks its shape and repaints it.
    void SetPoints(TLineRec rec);

    // Whether the mouse rests on the line (it is then drawn thicker and its
    // fields are marked in their lists).
    bool isHovered() const { return hovered_; }

    // Solid by default; a suggested link is drawn dashed.
    Qt::PenStyle penStyle() const { return penStyle_; }
    void setPenStyle(Qt::PenStyle style);
    // The drawn polyline in the line's own coordinates (where it takes the
    // mouse); empty for a LineMode outside the five.
    QPolygon figurePoints() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Figure {
        QPolygon points;
        QRect leftMarker;
        QRect rightMarker;
    };
    // The figure of the shape in the line's present size; nothing for a
    // LineMode outside the five.
    std::optional<Figure> figure() const;
    void applyAlign();
    void shapeToFigure();
    void markFields(bool marked);

    TLineSet lineMode_ = ldDiagLeft;
    TColor color_ = clBlack;
    TColor linkColorLeft_ = clBlack;
    TColor linkColorRight_ = clBlack;
    qint16 penWidth_ = 1;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
    TAlign align_ = alNone;
    QString linkName_;
    TLineRec lineRec_;
    qint16 startOverflow_ = 0;
    qint16 endOverflow_ = 0;
    int startRow_ = -1;
    int endRow_ = -1;
    bool hovered_ = false;
    QPointer<QWidget> watchedParent_;
};

} // namespace diagram
