// The connection line: its defaults, SetPoints, and what it paints.
#include "diagram/linkline.h"

#include <QEvent>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace diagram;

// TLineSet is used as a column of the data tables and is read back through QVariant, so the
// meta-type system has to know it. The macro specialises a template of the global namespace and
// therefore stands outside the namespaces here, with the type name fully qualified.
Q_DECLARE_METATYPE(diagram::TLineSet)

namespace {

// Builds the argument for SetPoints from two points and the rectangles of the two lists. The names
// AL and BL are constant, and setPoints() expects them back as the box names.
TLineRec record(QPoint p1, QPoint p2, QRect start, QRect end)
{
    TLineRec rec;
    rec.StartPt = TPoint::fromQPoint(p1);
    rec.EndPt = TPoint::fromQPoint(p2);
    rec.StartTL = TPoint::fromQPoint(start.topLeft());
    // The bottom right corner is left + width and top + height, one pixel beyond what
    // QRect::bottomRight() returns. QRect(10, 30, 100, 97) gives (110, 127), not (109, 126). The
    // expected bounds count on this: a line leaving that list on the right starts at x = 110.
    rec.StartBR = TPoint::fromQPoint(start.topLeft() + QPoint(start.width(), start.height()));
    rec.EndTL = TPoint::fromQPoint(end.topLeft());
    rec.EndBR = TPoint::fromQPoint(end.topLeft() + QPoint(end.width(), end.height()));
    rec.StartName = "AL";
    rec.EndName = "BL";
    return rec;
}

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    // Runs before the watched widget sees the event, so the count covers paint events that reach
    // it through the event system.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on. Returning true would swallow the paint event, and the widget
        // would no longer draw itself.
        return false;
    }
};

// What the line itself paints, on a transparent image: the grab of the line
// without the window background that a grab adds.
QImage painted(TFLine& line)
{
    // The format needs an alpha channel, because painting() tells untouched pixels by alpha 0. A
    // new QImage holds uninitialised memory, so the fill must come before the render.
    QImage image(line.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The empty region stands for the whole widget. Passing DrawChildren alone drops
    // DrawWindowBackground, which is part of the default flags and would make the empty pixels
    // opaque.
    line.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The number keeps red in its lowest byte and blue in the third, the reverse of the order QColor
// takes: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
const QColor lineColour(0x99, 0x66, 0x33); // Color 0x00336699
const QColor leftColour(255, 0, 0); // clRed
const QColor rightColour(0, 0, 255); // clBlue

} // namespace

// Qt Test runs the private slots one by one, and a slot with a _data partner once for each row of
// its table. A TFLine on the stack is declared after its parent so that it is destroyed first and
// leaves the parent's child list; one made with new is deleted by the parent.
class TestDfLine : public QObject {
    Q_OBJECT

private slots:
    // The expected values are built with their exact types, such as qint16(1) for PenWidth, since
    // defaults() compares the type as well as the value.
    void defaults_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("LineMode") << "LineMode" << QVariant::fromValue(ldDiagLeft);
        QTest::newRow("Color") << "Color" << QVariant(qint32(0));
        QTest::newRow("LinkColorLeft") << "LinkColorLeft" << QVariant(qint32(0));
        QTest::newRow("LinkColorRight") << "LinkColorRight" << QVariant(qint32(0));
        QTest::newRow("PenWidth") << "PenWidth" << QVariant::fromValue(qint16(1));
        QTest::newRow("Align") << "Align" << QVariant::fromValue(alNone);
        QTest::newRow("LinkName") << "LinkName" << QVariant(QString());
        QTest::newRow("StartOverflow") << "StartOverflow" << QVariant::fromValue(qint16(0));
        QTest::newRow("EndOverflow") << "EndOverflow" << QVariant::fromValue(qint16(0));
    }
    // Reads each value by its property name instead of through a getter, so a renamed or
    // undeclared property fails here too.
    void defaults()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        QWidget area;
        TFLine line(&area);
        const QVariant value = line.property(property.toLatin1().constData());
        // QObject::property() answers an unknown name with an invalid QVariant. Checking that
        // first gives a clear message in place of a type mismatch.
        QVERIFY2(value.isValid(), "no such property");
        // Comparing the values alone would not notice a changed integer width, because QVariant
        // compares numbers of different types by value.
        QCOMPARE(value.metaType(), expected.metaType());
        QCOMPARE(value, expected);
    }

    void newLineIsAnInvisibleBystander()
    {
        QWidget area;
        TFLine line(&area);
        QCOMPARE(line.size(), QSize(100, 100));
        // It takes the mouse only on its figure: the line and its markers.
        QVERIFY(!line.mask().isEmpty());
        // A new line is a ldDiagLeft of pen width 1, so its upper level runs at y = 2 on the left.
        // The point (50, 20) is halfway across, where the diagonal has come down to about half of
        // the 100 pixels, far below 20.
        QVERIFY(line.mask().contains(QPoint(15, 2)));
        QVERIFY(!line.mask().contains(QPoint(50, 20)));
        QVERIFY(!line.autoFillBackground());
        QCOMPARE(line.LineRec(), TLineRec());
        QCOMPARE(line.StartBoxName(), QString());
    }

    // A click beside the line's figure reaches the box under it, even with
    // the line on top; on the figure the line takes it (for its tooltip).
    void mouseGoesThrough()
    {
        QWidget area;
        area.resize(300, 300);
        auto* box = new QWidget(&area);
        box->setGeometry(10, 10, 100, 100);
        auto* line = new TFLine(&area);
        line->setGeometry(0, 0, 200, 200);
        // A new line goes below its siblings, as linesStayBelowTheBoxes() shows. Without raise()
        // the box would be found at (50, 50) simply for being on top, and the mask would not be
        // tested.
        line->raise();
        // childAt() passes over hidden children, and children made before their parent is shown
        // stay hidden until then.
        area.show();
        // Both this point and (150, 150) are inside the line's rectangle of 200 x 200 but beside
        // its stroke. The box ends at 109, so the second point has no child at all under it and
        // gives null.
        QCOMPARE(area.childAt(50, 50), box);
        QCOMPARE(area.childAt(150, 150), nullptr);
        QCOMPARE(area.childAt(15, 2), line);
    }

    void linesStayBelowTheBoxes()
    {
        QWidget area;
        auto* box = new QWidget(&area);
        auto* line = new TFLine(&area);
        // The order of children() is the stacking order, lowest first. The line is created after
        // the box and still has to come out at index 0.
        QCOMPARE(area.children().indexOf(line), 0);
        QVERIFY(area.children().indexOf(box) > 0);
    }

    // Each row gives the two end points, the two lists, the shape set beforehand and the expected
    // geometry and shape. The shape beforehand differs from the expected one wherever SetPoints
    // must choose a shape; the two are equal only in the rows with the same x, where it must be
    // kept.
    void setPoints_data()
    {
        QTest::addColumn<QPoint>("p1");
        QTest::addColumn<QPoint>("p2");
        QTest::addColumn<QRect>("startList");
        QTest::addColumn<QRect>("endList");
        QTest::addColumn<TLineSet>("before");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<TLineSet>("mode");

        // Side by side, the line fills the gap between the lists: 10 + 100 = 110 up to 180 gives a
        // width of 70. Vertically it spans the end points, 50 to 120. The shape depends on which
        // end is higher, not on which is the start: left end higher is ldDiagLeft, right end
        // higher is ldDiagRight.
        const QRect left(10, 30, 100, 97);
        const QRect right(180, 70, 100, 97);
        QTest::newRow("down to the right")
            << QPoint(15, 50) << QPoint(185, 120) << left << right << ldMiddle << QRect(110, 50, 70, 70) << ldDiagLeft;
        QTest::newRow("up to the right") << QPoint(15, 120) << QPoint(185, 50) << left << right << ldMiddle
                                         << QRect(110, 50, 70, 70) << ldDiagRight;
        QTest::newRow("down to the left")
            << QPoint(185, 50) << QPoint(15, 120) << right << left << ldMiddle << QRect(110, 50, 70, 70) << ldDiagRight;
        QTest::newRow("up to the left") << QPoint(185, 120) << QPoint(15, 50) << right << left << ldMiddle
                                        << QRect(110, 50, 70, 70) << ldDiagLeft;
        // The height never drops below 5, the size of a marker. Equal heights give ldMiddle, but
        // in the next row a difference of 3 already makes a diagonal while the height is still 5.
        QTest::newRow("same height") << QPoint(15, 80) << QPoint(185, 80) << left << right << ldDiagLeft
                                     << QRect(110, 80, 70, 5) << ldMiddle;
        QTest::newRow("three pixels apart")
            << QPoint(15, 80) << QPoint(185, 83) << left << right << ldMiddle << QRect(110, 80, 70, 5) << ldDiagLeft;
        QTest::newRow("five pixels apart")
            << QPoint(15, 80) << QPoint(185, 75) << left << right << ldMiddle << QRect(110, 75, 70, 5) << ldDiagRight;
        // With equal x neither end is the left one, so the earlier shape stays. The bounds are
        // computed from the lists as usual.
        QTest::newRow("same x keeps a middle")
            << QPoint(100, 50) << QPoint(100, 90) << left << right << ldMiddle << QRect(110, 50, 70, 40) << ldMiddle;
        QTest::newRow("same x keeps a right cross") << QPoint(100, 90) << QPoint(100, 50) << left << right
                                                    << ldCrossRight << QRect(110, 50, 70, 40) << ldCrossRight;
        QTest::newRow("same point keeps the shape") << QPoint(100, 50) << QPoint(100, 50) << left << right
                                                    << ldDiagRight << QRect(110, 50, 70, 5) << ldDiagRight;
        // The start list ends at 110 and the end list begins at 90. The line keeps x = 110, and
        // its width is the distance between the edges without its sign, 20.
        QTest::newRow("lists overlapping sideways")
            << QPoint(15, 50) << QPoint(250, 120) << QRect(10, 30, 100, 97) << QRect(90, 200, 200, 97) << ldMiddle
            << QRect(110, 50, 20, 70) << ldDiagLeft;

        // The start list stands over or under the end list.
        const QRect upper(55, 10, 100, 117);
        const QRect lower(55, 147, 100, 117);
        // A cross reaches 30 pixels beyond the lists on both sides: 55 - 30 = 25 and 155 + 30 =
        // 185, a width of 160. It replaces the earlier shape even though both points have the same
        // x.
        QTest::newRow("cross, lists one above the other") << QPoint(60, 50) << QPoint(60, 200) << upper << lower
                                                          << ldDiagRight << QRect(25, 50, 160, 150) << ldCrossLeft;
        QTest::newRow("cross, start list under the end list") << QPoint(60, 200) << QPoint(60, 50) << lower << upper
                                                              << ldMiddle << QRect(25, 50, 160, 150) << ldCrossLeft;
        QTest::newRow("cross, end list shifted right")
            << QPoint(60, 50) << QPoint(80, 200) << upper << QRect(75, 147, 100, 117) << ldMiddle
            << QRect(25, 50, 180, 150) << ldCrossLeft;
        QTest::newRow("cross, end list shifted left") << QPoint(80, 50) << QPoint(60, 200) << QRect(75, 10, 100, 117)
                                                      << lower << ldMiddle << QRect(25, 50, 180, 150) << ldCrossLeft;
        const QRect start(60, 10, 100, 90);
        // The start point is measured against the end list's sides. Here 180 - 150 = 30 is just
        // too far for a cross; in the next row 180 - 151 = 29 is near enough.
        QTest::newRow("30 pixels left of the end list: no cross")
            << QPoint(150, 40) << QPoint(185, 120) << start << right << ldMiddle << QRect(160, 40, 20, 80)
            << ldDiagLeft;
        // These lists do not overlap sideways, and the width exceeds their outer span plus 60. It
        // fits the distances between the left edges, the facing edges and the right edges, plus 30
        // on each side: 120 + 20 + 120 + 60 = 320. The lists shifted by 20 fit the same sum: 20 +
        // 80 + 20 + 60 = 180.
        QTest::newRow("29 pixels left of the end list: cross") << QPoint(151, 40) << QPoint(185, 120) << start << right
                                                               << ldMiddle << QRect(30, 40, 320, 80) << ldCrossLeft;
        QTest::newRow("29 pixels right of the end list: cross")
            << QPoint(309, 40) << QPoint(185, 120) << QRect(300, 10, 100, 20) << right << ldMiddle
            << QRect(150, 40, 320, 80) << ldCrossLeft;
        QTest::newRow("30 pixels right of the end list: no cross")
            << QPoint(310, 40) << QPoint(185, 120) << QRect(300, 10, 100, 20) << right << ldMiddle
            << QRect(280, 40, 20, 80) << ldDiagRight;
        // The start point is near enough sideways but lies between the end list's top 70 and
        // bottom 167, so there is no cross. The two rows after this one put it exactly on 70 and
        // on 70 + 97 = 167, and those limits do count as a cross.
        QTest::newRow("beside the end list's rows: no cross")
            << QPoint(170, 100) << QPoint(185, 120) << QRect(100, 30, 100, 97) << right << ldMiddle
            << QRect(200, 100, 20, 20) << ldDiagLeft;
        QTest::newRow("level with the end list's top: cross")
            << QPoint(170, 70) << QPoint(185, 120) << QRect(100, 30, 100, 97) << right << ldMiddle
            << QRect(70, 70, 240, 50) << ldCrossLeft;
        QTest::newRow("level with the end list's bottom: cross")
            << QPoint(170, 167) << QPoint(185, 120) << QRect(100, 30, 100, 97) << right << ldMiddle
            << QRect(70, 120, 240, 47) << ldCrossLeft;
    }
    void setPoints()
    {
        QFETCH(QPoint, p1);
        QFETCH(QPoint, p2);
        QFETCH(QRect, startList);
        QFETCH(QRect, endList);
        QFETCH(TLineSet, before);
        QFETCH(QRect, bounds);
        QFETCH(TLineSet, mode);

        QWidget area;
        TFLine line(&area);
        // Set before SetPoints, which may either replace this shape or keep it.
        line.setLineMode(before);
        const TLineRec rec = record(p1, p2, startList, endList);
        line.SetPoints(rec);
        QCOMPARE(line.geometry(), bounds);
        QCOMPARE(line.LineMode(), mode);
        QCOMPARE(line.LineRec(), rec);
        QCOMPARE(line.StartBoxName(), QString("AL"));
        QCOMPARE(line.EndBoxName(), QString("BL"));
    }

    // In a scrolled scroll box the record is in the box's client coordinates.
    void setPointsInAScrolledBox()
    {
        QScrollArea box;
        auto* area = new QWidget;
        area->resize(800, 800);
        box.setWidget(area);
        box.resize(300, 300);
        // The scroll bars get their ranges when the box is laid out. Before that, setValue() would
        // be cut back to 0 and the test would run unscrolled.
        box.show();
        box.horizontalScrollBar()->setValue(20);
        box.verticalScrollBar()->setValue(40);
        auto* line = new TFLine(area);
        line->SetPoints(record({15, 50}, {185, 120}, {10, 30, 100, 97}, {180, 70, 100, 97}));
        // The scroll offset is added to the record's coordinates: 110 + 20 = 130 and 50 + 40 = 90.
        // Mapped back to the viewport, the line stands at (110, 50) again, next to the lists on
        // the screen.
        QCOMPARE(line->geometry(), QRect(130, 90, 70, 70));
        QCOMPARE(line->mapTo(box.viewport(), QPoint(0, 0)), QPoint(110, 50));
    }

    void painting_data()
    {
        QTest::addColumn<TLineSet>("mode");
        QTest::addColumn<int>("pen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QPoint>>("onLine"); // pixels of the line colour
        QTest::addColumn<QList<QPoint>>("nearLine"); // the line passes within a pixel vertically
        QTest::addColumn<QList<QPoint>>("empty"); // untouched, transparent pixels
        QTest::addColumn<QRect>("leftMarker");
        QTest::addColumn<QRect>("rightMarker");

        using P = QList<QPoint>;
        const QSize s(200, 40);
        // Pen width 3 and height 40: the low level lies at y = 35, covering 34..36.
        QTest::newRow("diag left, pen 3")
            << ldDiagLeft << 3 << s << P{{15, 2}, {185, 35}, {185, 34}, {185, 36}, {199, 35}} << P{{100, 18}}
            << P{{15, 35}, {185, 2}, {185, 33}, {185, 38}, {100, 0}} << QRect(0, 0, 5, 5) << QRect(194, 35, 5, 5);
        // The low level fits height - pen width - 2: 40 - 1 - 2 = 37 here and 40 - 3 - 2 = 35 in
        // the row above. The markers do not depend on the pen and stay in the same places.
        QTest::newRow("diag left, pen 1") << ldDiagLeft << 1 << s << P{{15, 2}, {185, 37}} << P{{100, 19}}
                                          << P{{15, 37}, {185, 2}, {185, 36}, {185, 38}, {15, 1}, {15, 3}}
                                          << QRect(0, 0, 5, 5) << QRect(194, 35, 5, 5);
        QTest::newRow("diag right, pen 3")
            << ldDiagRight << 3 << s << P{{15, 35}, {185, 2}, {199, 2}} << P{{100, 18}}
            << P{{15, 2}, {185, 35}, {15, 38}, {100, 39}} << QRect(0, 35, 5, 5) << QRect(194, 0, 5, 5);
        QTest::newRow("middle, pen 3") << ldMiddle << 3 << s << P{{15, 2}, {100, 2}, {185, 2}, {100, 1}, {100, 3}}
                                       << P{} << P{{100, 5}, {100, 35}, {15, 35}, {197, 30}} << QRect(0, 0, 5, 5)
                                       << QRect(194, 0, 5, 5);
        // The slanted stroke of a cross fits a run over the full width from y = 2 to y = 35. A
        // quarter across, at x = 50, that is 2 + 33 / 4, about 10, and halfway it is about 18. The
        // level ends are short, so (60, 35) and (140, 2) stay empty.
        QTest::newRow("cross left, pen 3")
            << ldCrossLeft << 3 << s << P{{15, 2}, {185, 35}} << P{{50, 10}, {100, 18}}
            << P{{15, 35}, {185, 2}, {60, 35}, {140, 2}} << QRect(24, 0, 5, 5) << QRect(170, 35, 5, 5);
        // The left marker stands at x = 25, one pixel further right than in ldCrossLeft.
        // markerOrder_data() relies on this difference in its widths.
        QTest::newRow("cross right, pen 3")
            << ldCrossRight << 3 << s << P{{15, 35}, {185, 2}} << P{{50, 27}, {100, 18}}
            << P{{15, 2}, {185, 35}, {60, 2}, {140, 35}} << QRect(25, 35, 5, 5) << QRect(170, 0, 5, 5);
        QTest::newRow("not a shape") << TLineSet(7) << 3 << s << P{} << P{}
                                     << P{{2, 2}, {15, 2}, {100, 18}, {196, 37}, {196, 2}} << QRect() << QRect();
    }
    void painting()
    {
        QFETCH(TLineSet, mode);
        QFETCH(int, pen);
        QFETCH(QSize, size);
        QFETCH(QList<QPoint>, onLine);
        QFETCH(QList<QPoint>, nearLine);
        QFETCH(QList<QPoint>, empty);
        QFETCH(QRect, leftMarker);
        QFETCH(QRect, rightMarker);

        QWidget area;
        area.resize(400, 200);
        TFLine line(&area);
        line.setGeometry(QRect(QPoint(10, 10), size));
        line.setLineMode(mode);
        line.setPenWidth(qint16(pen));
        line.setColor(0x00336699);
        line.setLinkColorLeft(clRed);
        line.setLinkColorRight(clBlue);
        // Pins the number format of the colours: blue is 255 * 65536 = 16711680, red is 255.
        QCOMPARE(line.LinkColorRight(), 16711680);
        QCOMPARE(line.LinkColorLeft(), 255);

        const QImage image = painted(line);
        QCOMPARE(image.size(), size);
        for (const QPoint& p : onLine)
            QVERIFY2(image.pixelColor(p) == lineColour, qPrintable(QString("line at %1,%2").arg(p.x()).arg(p.y())));
        // A slanted stroke can fall on either side of a half pixel, for example 18.5 at x = 100,
        // so one row above or below is accepted.
        for (const QPoint& p : nearLine) {
            const bool near = image.pixelColor(p) == lineColour || image.pixelColor(p + QPoint(0, 1)) == lineColour ||
                image.pixelColor(p - QPoint(0, 1)) == lineColour;
            QVERIFY2(near, qPrintable(QString("line near %1,%2").arg(p.x()).arg(p.y())));
        }
        for (const QPoint& p : empty)
            QVERIFY2(image.pixelColor(p).alpha() == 0, qPrintable(QString("empty at %1,%2").arg(p.x()).arg(p.y())));
        for (const auto& [rect, colour] : {std::pair{leftMarker, leftColour}, std::pair{rightMarker, rightColour}}) {
            if (rect.isNull())
                continue;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    QVERIFY2(image.pixelColor(x, y) == colour, qPrintable(QString("marker at %1,%2").arg(x).arg(y)));
            // The upper bounds are excluded.
            QVERIFY(image.pixelColor(rect.right() + 1, rect.top()) != colour);
            // A marker on the low level covers rows 35 to 39 of 40, so no pixel is left below it
            // to check.
            QVERIFY(rect.bottom() + 1 >= size.height() || image.pixelColor(rect.left(), rect.bottom() + 1) != colour);
        }
    }

    // Where the two markers overlap, the one drawn last shows.
    void markerOrder_data()
    {
        QTest::addColumn<TLineSet>("mode");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("overlap");
        QTest::addColumn<QColor>("shown");
        // The right marker starts at width - 6, here 10 - 6 = 4, and the left one covers columns 0
        // to 4, so they share column 4. At height 5 the low level's marker starts at 5 - 5 = 0, so
        // their rows coincide as well.
        QTest::newRow("diag left: right drawn last") << ldDiagLeft << QSize(10, 5) << QPoint(4, 2) << rightColour;
        // The right marker starts at width - 30, here 54 - 30 = 24, exactly where the left one
        // stands. The ldCrossRight row needs width 55 for the same effect, since its left marker
        // begins at 25.
        QTest::newRow("cross left: right drawn last") << ldCrossLeft << QSize(54, 5) << QPoint(26, 2) << rightColour;
        QTest::newRow("cross right: left drawn last") << ldCrossRight << QSize(55, 5) << QPoint(27, 2) << leftColour;
    }
    void markerOrder()
    {
        QFETCH(TLineSet, mode);
        QFETCH(QSize, size);
        QFETCH(QPoint, overlap);
        QFETCH(QColor, shown);
        QWidget area;
        TFLine line(&area);
        line.setGeometry(QRect(QPoint(0, 0), size));
        line.setLineMode(mode);
        line.setLinkColorLeft(clRed);
        line.setLinkColorRight(clBlue);
        QCOMPARE(painted(line).pixelColor(overlap), shown);
    }

    // Colours draw the figure at once, even unchanged; plain fields draw nothing.
    void redrawOnAssignment_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("paints");
        // The test assigns clBlue to both link colours beforehand, so these two rows really repeat
        // a value.
        QTest::newRow("LinkColorLeft, same value") << "LinkColorLeft" << QVariant(qint32(clBlue)) << 1;
        QTest::newRow("LinkColorRight, same value") << "LinkColorRight" << QVariant(qint32(clBlue)) << 1;
        QTest::newRow("Color, new value") << "Color" << QVariant(qint32(clRed)) << 1;
        QTest::newRow("LinkName") << "LinkName" << QVariant(QString("A.\"X\"=B.\"Y\"")) << 0;
        QTest::newRow("StartOverflow") << "StartOverflow" << QVariant::fromValue(qint16(2)) << 0;
        QTest::newRow("EndOverflow") << "EndOverflow" << QVariant::fromValue(qint16(-1)) << 0;
    }
    void redrawOnAssignment()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(int, paints);
        QWidget area;
        area.resize(300, 200);
        auto* line = new TFLine(&area);
        line->setLinkColorLeft(clBlue);
        line->setLinkColorRight(clBlue);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Clears the paint events left over from showing the window, so that the counter starts
        // from a quiet widget.
        QCoreApplication::processEvents();
        PaintCounter counter;
        line->installEventFilter(&counter);
        QVERIFY(line->setProperty(property.toLatin1().constData(), value));
        // No events are processed since the assignment, so only a paint done inside the setter is
        // counted. A setter that merely called update() would leave the count at 0.
        QCOMPARE(counter.paints, paints);
        QCOMPARE(line->property(property.toLatin1().constData()), value);
    }

    void alignFollowsTheParent()
    {
        QWidget area;
        area.resize(300, 200);
        TFLine line(&area);
        line.setAlign(alBottom);
        // The line keeps its height of 100 and takes the parent's full width: y = 200 - 100. After
        // the resize it is 260 - 100 = 160.
        QCOMPARE(line.geometry(), QRect(0, 100, 300, 100));
        area.resize(400, 260);
        area.show(); // the resize reaches the line when the area is shown
        QCoreApplication::processEvents();
        QCOMPARE(line.geometry(), QRect(0, 160, 400, 100));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDfLine)
#include "test_linkline.moc"
