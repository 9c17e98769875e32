// Line ends that follow a scrolling field list, driven through the lists'
// scroll bars as a person scrolls them.
#include "diagram/diagramarea.h"
#include "diagram/linetrack.h"
#include "diagram/linkline.h"
#include "diagram/scrolllistbox.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace diagram;

// TLineSet is a column type in several data tables below; the macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(diagram::TLineSet)

namespace {

// A scroll box with four field lists of 20 rows of 16 pixels, each 48 pixels
// high without a border, so that it shows 3 rows:
//   AL at 10,30  (rows at y 38, 54, 70; Top 30, bottom 78)
//   BL at 180,62 (rows at y 70, 86, 102; Top 62, bottom 110)
//   CL at 400,30, a list no line touches
// A line's ends are the row middles at x 15 (AL) and 185 (BL).
struct Diagram {
    QScrollArea box;
    // setWidget hands the area over to the box. Lists and lines are children of the area, so the
    // fixture has nothing to delete itself.
    QWidget* area = new QWidget;
    // One tracker serves all three lists; makeList installs its handler in each of them.
    LineTracker tracker;
    TScrollEngListBox* a = nullptr;
    TScrollEngListBox* b = nullptr;
    TScrollEngListBox* c = nullptr;

    Diagram()
    {
        // Larger than the box in both directions, so that the box has room to scroll for the tests
        // that move it.
        area->resize(900, 700);
        box.setWidget(area);
        box.resize(400, 300);
        a = makeList("AL", 10, 30);
        b = makeList("BL", 180, 62);
        c = makeList("CL", 400, 30);
        box.show();
        // Lets the layout settle, so that scroll ranges and positions are valid before a test uses
        // them.
        QCoreApplication::processEvents();
    }

    TScrollEngListBox* makeList(const QString& name, int left, int top)
    {
        auto* list = new TScrollEngListBox(area);
        list->setObjectName(name);
        list->setFrameShape(QFrame::NoFrame);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int i = 0; i < 20; ++i) {
            auto* item = new QListWidgetItem(QString("F%1").arg(i), list);
            // The fixed row height makes the numbers independent of the font: 48 pixels hold
            // exactly 3 rows, and with 20 rows the highest top row is 17.
            item->setSizeHint(QSize(60, 16));
        }
        list->setGeometry(left, top, 100, 48);
        // Set last, so filling and placing the list does not reach the tracker.
        list->setOnScroll(tracker.handler());
        return list;
    }

    // Fills in one end's share of a line record: the list's corners and its name. For AL in an
    // unscrolled box the corners are 10,30 and 110,78.
    static void half(TScrollEngListBox* list, TPoint& tl, TPoint& br, QString& name)
    {
        tl = TPoint::fromQPoint(mapFromListClient(list, QPoint(0, 0)));
        br = TPoint::fromQPoint(mapToClient(list, QPoint(list->width(), list->height())));
        name = list->objectName();
    }

    // A line from y1 in list `from` to y2 in list `to`, both markers blue.
    TFLine* join(TScrollEngListBox* from, int y1, TScrollEngListBox* to, int y2)
    {
        TLineRec rec;
        half(from, rec.StartTL, rec.StartBR, rec.StartName);
        half(to, rec.EndTL, rec.EndBR, rec.EndName);
        // The x is 5 pixels inside the list, which gives 15 for AL and 185 for BL; y is taken as
        // given, so a test can also start with a parked end. The casts are needed because braces
        // do not allow narrowing from int.
        rec.StartPt = {qint16(from->x() + 5), qint16(y1)};
        rec.EndPt = {qint16(to->x() + 5), qint16(y2)};
        auto* line = new TFLine(area);
        // The record goes in first, since the figure and place of the line come from it. Tests
        // that want a red marker or an overflow set it after join has returned.
        line->SetPoints(rec);
        line->setLinkColorLeft(clBlue);
        line->setLinkColorRight(clBlue);
        line->show();
        return line;
    }
};

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the widget, so counting does not stop it from
        // painting.
        return false;
    }
};

using Actions = QList<int>;

// triggerAction goes the way of a click on the bar and reports an action even when the value
// cannot change; setValue would only set a position. Each action is a scroll of its own.
void act(TScrollEngListBox* list, const Actions& actions)
{
    for (int action : actions)
        list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderAction(action));
}

constexpr int lineDown = QAbstractSlider::SliderSingleStepAdd; // rows move up
constexpr int lineUp = QAbstractSlider::SliderSingleStepSub; // rows move down
// A page is the 3 rows that are visible, so it moves the rows by 48 pixels.
constexpr int pageDown = QAbstractSlider::SliderPageStepAdd;
constexpr int pageUp = QAbstractSlider::SliderPageStepSub;

} // namespace

// The rule behind the expected numbers: an end moves 16 pixels with each row. When it leaves its
// list it is parked 10 pixels above the top or 1 below the bottom, at 20 or 79 for AL and 52 or
// 111 for BL, and its marker turns red. The overflow counts the rows beyond the first hidden one,
// negative above and positive below.
class TestLineTrack : public QObject {
    Q_OBJECT

private slots:
    // The heights and overflows in the other tests hold only for these measures, so a style or
    // font that upsets them shows up here first.
    void fixtureShowsThreeRows()
    {
        Diagram d;
        QCOMPARE(d.a->ItemHeight(), 16);
        QCOMPARE(d.a->verticalScrollBar()->pageStep(), 3);
        // Middle of the third row: 16 * 2 + 8 = 40 inside the list, plus its top of 30, gives 70.
        QCOMPARE(mapFromListClient(d.a, QPoint(5, 16 * 2 + 8)), QPoint(15, 70));
    }

    // Scroll sequences on a line from AL to BL (84 is not a row of BL: the
    // end there is moved by hand below where needed).
    void scrollSequences_data()
    {
        QTest::addColumn<QString>("scrolled"); // the list whose bar is used
        QTest::addColumn<int>("presetTop"); // that list's top row before the line is made
        QTest::addColumn<int>("startY");
        QTest::addColumn<int>("endY");
        QTest::addColumn<int>("presetOverflow"); // of the end in the scrolled list
        QTest::addColumn<bool>("presetRed"); // that end's marker red before
        QTest::addColumn<Actions>("actions");
        QTest::addColumn<int>("expStartY");
        QTest::addColumn<int>("expEndY");
        // For the end in the scrolled list; the other end's overflow is always expected to stay 0.
        QTest::addColumn<int>("expOverflow");
        QTest::addColumn<TColor>("expLeft");
        QTest::addColumn<TColor>("expRight");

        QTest::newRow("one row up") << "AL" << 0 << 70 << 86 << 0 << false << Actions{lineDown} << 54 << 86 << 0
                                    << clBlue << clBlue;
        // The list starts at top row 3 because a list at the top could not scroll back. The end
        // goes from 38 to 54.
        QTest::newRow("one row down") << "AL" << 3 << 38 << 86 << 0 << false << Actions{lineUp} << 54 << 86 << 0
                                      << clBlue << clBlue;
        // 70 goes to 54 and then to 38: the second action must start from the row count that the
        // first one left behind.
        QTest::newRow("two rows, one message each")
            << "AL" << 0 << 70 << 86 << 0 << false << Actions{lineDown, lineDown} << 38 << 86 << 0 << clBlue << clBlue;
        // 38 - 16 = 22 lies above the list's top of 30, so the end is parked at 20. It is only the
        // first hidden row, so the overflow stays 0.
        QTest::newRow("top row leaves upwards")
            << "AL" << 0 << 38 << 86 << 0 << false << Actions{lineDown} << 20 << 86 << 0 << clRed << clBlue;
        // Row by row the end would go from 54 to 38, 22 and 6. 22 is the first place outside and
        // counts 0, 6 is the second and counts -1.
        QTest::newRow("page of three rows, parked above")
            << "AL" << 0 << 54 << 86 << 0 << false << Actions{pageDown} << 20 << 86 << -1 << clRed << clBlue;
        // 70 + 48 = 118, passing 86 and 102. These are three places below the bottom of 78,
        // counted 0, 1 and 2.
        QTest::newRow("page of three rows, parked below")
            << "AL" << 5 << 70 << 86 << 0 << false << Actions{pageUp} << 79 << 86 << 2 << clRed << clBlue;
        // An end that is already parked keeps its height; only the count goes on, here from 2 to
        // 3.
        QTest::newRow("parked below counts further rows")
            << "AL" << 5 << 79 << 86 << 2 << true << Actions{lineUp} << 79 << 86 << 3 << clRed << clBlue;
        QTest::newRow("parked above counts further rows")
            << "AL" << 0 << 20 << 86 << -1 << true << Actions{lineDown} << 20 << 86 << -2 << clRed << clBlue;
        QTest::newRow("page at the top moves nothing")
            << "AL" << 0 << 70 << 86 << 0 << false << Actions{pageUp} << 70 << 86 << 0 << clBlue << clBlue;
        // The end comes to 70, level with the start, but is still inside BL, whose top is 62. Both
        // markers therefore stay blue.
        QTest::newRow("end in the second list")
            << "BL" << 0 << 70 << 86 << 0 << false << Actions{lineDown} << 70 << 70 << 0 << clBlue << clBlue;
        // 86 - 48 = 38 is the second place above BL's top of 62, so the count is -1 and the end is
        // parked at 62 - 10 = 52.
        QTest::newRow("end in the second list parked above")
            << "BL" << 0 << 70 << 86 << 0 << false << Actions{pageDown} << 70 << 52 << -1 << clBlue << clRed;
        // 102 + 16 = 118 is past BL's bottom of 110, so the end is parked at 111 with nothing
        // counted yet.
        QTest::newRow("end in the second list parked below")
            << "BL" << 4 << 70 << 102 << 0 << false << Actions{lineUp} << 70 << 111 << 0 << clBlue << clRed;
    }
    void scrollSequences()
    {
        QFETCH(QString, scrolled);
        QFETCH(int, presetTop);
        QFETCH(int, startY);
        QFETCH(int, endY);
        QFETCH(int, presetOverflow);
        QFETCH(bool, presetRed);
        QFETCH(Actions, actions);
        QFETCH(int, expStartY);
        QFETCH(int, expEndY);
        QFETCH(int, expOverflow);
        QFETCH(TColor, expLeft);
        QFETCH(TColor, expRight);

        Diagram d;
        TScrollEngListBox* list = scrolled == "AL" ? d.a : d.b;
        // Done before the line exists, so this scroll moves no line end.
        list->verticalScrollBar()->setValue(presetTop);
        // The tracker gets the rows moved from the difference to LastTopIndex; a stale value here
        // would spoil every expected height.
        QCOMPARE(list->LastTopIndex, presetTop);
        TFLine* line = d.join(d.a, startY, d.b, endY);
        const bool startEnd = list == d.a;
        // The preset belongs to the end in the scrolled list, which is the start for AL and the
        // end for BL.
        if (startEnd)
            line->setStartOverflow(qint16(presetOverflow));
        else
            line->setEndOverflow(qint16(presetOverflow));
        if (presetRed && startEnd)
            line->setLinkColorLeft(clRed);
        else if (presetRed)
            line->setLinkColorRight(clRed);

        act(list, actions);

        QCOMPARE(int(line->LineRec().StartPt.y), expStartY);
        QCOMPARE(int(line->LineRec().EndPt.y), expEndY);
        QCOMPARE(int(startEnd ? line->StartOverflow() : line->EndOverflow()), expOverflow);
        QCOMPARE(int(startEnd ? line->EndOverflow() : line->StartOverflow()), 0);
        QCOMPARE(line->LinkColorLeft(), expLeft);
        QCOMPARE(line->LinkColorRight(), expRight);
        // The line stands where its record puts it.
        QCOMPARE(clientBounds(line).y(), std::min(expStartY, expEndY));
        // A line is at least 5 pixels high. In the row where both ends come to 70 the difference
        // is 0, and the height has to be 5.
        QCOMPARE(clientBounds(line).height(), std::max(std::abs(expStartY - expEndY), 5));
    }

    // A parked end does not move while its overflow runs back to 0, then
    // moves one row and turns blue.
    void overflowCountsBack_data()
    {
        QTest::addColumn<int>("presetTop");
        QTest::addColumn<int>("parkedY");
        QTest::addColumn<int>("overflow");
        QTest::addColumn<int>("action");
        QTest::addColumn<QList<int>>("ys");
        QTest::addColumn<QList<int>>("overflows");
        QTest::addColumn<QList<bool>>("reds");
        // The first two scrolls bring the count from 2 to 1 and 0 while the end stays at 79. The
        // third moves it to 79 - 16 = 63, inside the list. An overflow of 0 can thus still go with
        // a red marker.
        QTest::newRow("parked below") << 5 << 79 << 2 << lineDown << QList<int>{79, 79, 63} << QList<int>{1, 0, 0}
                                      << QList<bool>{true, true, false};
        // The same from above: -2, -1, 0, and then 20 + 16 = 36.
        QTest::newRow("parked above") << 5 << 20 << -2 << lineUp << QList<int>{20, 20, 36} << QList<int>{-1, 0, 0}
                                      << QList<bool>{true, true, false};
    }
    void overflowCountsBack()
    {
        QFETCH(int, presetTop);
        QFETCH(int, parkedY);
        QFETCH(int, overflow);
        QFETCH(int, action);
        QFETCH(QList<int>, ys);
        QFETCH(QList<int>, overflows);
        QFETCH(QList<bool>, reds);

        Diagram d;
        d.a->verticalScrollBar()->setValue(presetTop);
        TFLine* line = d.join(d.a, parkedY, d.b, 86);
        line->setStartOverflow(qint16(overflow));
        line->setLinkColorLeft(clRed);
        // The steps build on each other: each one starts from the height, count and colour that
        // the one before it left.
        for (int i = 0; i < ys.size(); ++i) {
            act(d.a, {action});
            QCOMPARE(int(line->LineRec().StartPt.y), ys[i]);
            QCOMPARE(int(line->StartOverflow()), overflows[i]);
            QCOMPARE(line->LinkColorLeft(), reds[i] ? clRed : clBlue);
            QCOMPARE(line->LinkColorRight(), clBlue);
        }
    }

    void untouchedListChangesNothing()
    {
        Diagram d;
        TFLine* line = d.join(d.a, 54, d.b, 86);
        const TLineRec before = line->LineRec();
        const QRect bounds = line->geometry();
        act(d.c, {pageDown, lineDown});
        // 3 rows for the page and 1 for the line. This shows that CL did scroll, so the unchanged
        // line below means something.
        QCOMPARE(d.c->TopIndex(), 4);
        QCOMPARE(line->LineRec(), before);
        QCOMPARE(line->geometry(), bounds);
        QCOMPARE(line->LinkColorLeft(), clBlue);
        QCOMPARE(line->StartOverflow(), 0);
    }

    // Both ends in one list: only the start end moves, after the two heights
    // have been ordered by the figure (here: the start takes the upper one).
    void bothEndsInOneList()
    {
        Diagram d;
        // The start is given the lower height and the end the upper one, the reverse of the order
        // the figure puts them in.
        TFLine* line = d.join(d.a, 70, d.a, 38);
        QCOMPARE(line->LineMode(), ldDiagLeft);
        // The list at top 1, within the event of that scroll.
        d.a->setOnScroll({});
        // The handler is off, so the bar moves to row 1 without the tracker hearing of it; the
        // test then calls ListScroll itself.
        d.a->verticalScrollBar()->setValue(1);
        // Puts back the row from before the scroll, so that ListScroll sees 1 - 0 = 1 row moved.
        d.a->LastTopIndex = 0;
        qint16 pos = 1;
        d.tracker.ListScroll(d.a, TScrollCode::LineDown, pos);
        // After ordering, the start has 38 and the end 70. One row up takes the start to 22, above
        // the top of 30, and so to its parking place at 20. Moving both ends would have brought
        // the end to 54.
        QCOMPARE(int(line->LineRec().StartPt.y), 20);
        QCOMPARE(int(line->LineRec().EndPt.y), 70);
        QCOMPARE(line->LinkColorLeft(), clRed);
        QCOMPARE(line->LinkColorRight(), clBlue);
        QCOMPARE(line->StartOverflow(), 0);
        QCOMPARE(line->EndOverflow(), 0);
    }

    // A scroll with no rows moved still places the line and gives blue back
    // to a red end inside the list, except on a level figure.
    void redMarkersAfterAStandstill_data()
    {
        QTest::addColumn<int>("startY");
        QTest::addColumn<int>("endY");
        QTest::addColumn<TLineSet>("mode");
        QTest::addColumn<TColor>("left");
        QTest::addColumn<TColor>("right");
        QTest::newRow("level line keeps both red") << 70 << 70 << ldMiddle << clRed << clRed;
        // 54 lies inside AL, so the start turns blue. The right end belongs to BL, which did not
        // scroll, and stays red.
        QTest::newRow("sloping line: the scrolled list's end turns blue") << 54 << 86 << ldDiagLeft << clBlue << clRed;
    }
    void redMarkersAfterAStandstill()
    {
        QFETCH(int, startY);
        QFETCH(int, endY);
        QFETCH(TLineSet, mode);
        QFETCH(TColor, left);
        QFETCH(TColor, right);
        Diagram d;
        TFLine* line = d.join(d.a, startY, d.b, endY);
        QCOMPARE(line->LineMode(), mode);
        line->setLinkColorLeft(clRed);
        line->setLinkColorRight(clRed);
        act(d.a, {lineUp}); // at the top: nothing moves
        QCOMPARE(line->LineMode(), mode);
        QCOMPARE(int(line->LineRec().StartPt.y), startY);
        QCOMPARE(line->LinkColorLeft(), left);
        QCOMPARE(line->LinkColorRight(), right);
    }

    // The end of a scroll moves nothing and leaves the record at the scroll
    // position it has; any other request brings it to the present one.
    void scrollBoxCorrection_data()
    {
        // The scroll code is passed as an int, so no further type has to be registered for the
        // table.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("startY");
        QTest::addColumn<int>("endY");
        QTest::addColumn<QPoint>("scroll");
        // The record keeps the heights and the scroll position from when the line was made,
        // although the box has moved by then.
        QTest::newRow("end of scroll") << int(TScrollCode::EndScroll) << 54 << 86 << QPoint(0, 0);
        // The box is 40 further down, so 54 becomes 14 and 86 becomes 46, and both ends note the
        // scroll position 0,40.
        QTest::newRow("line down") << int(TScrollCode::LineDown) << 14 << 46 << QPoint(0, 40);
        QTest::newRow("thumb position") << int(TScrollCode::ThumbPosition) << 14 << 46 << QPoint(0, 40);
    }
    void scrollBoxCorrection()
    {
        QFETCH(int, code);
        QFETCH(int, startY);
        QFETCH(int, endY);
        QFETCH(QPoint, scroll);
        Diagram d;
        TFLine* line = d.join(d.a, 54, d.b, 86);
        d.box.verticalScrollBar()->setValue(40);
        // The list's bounds are measured in the visible part of the box: 30 - 40 = -10.
        QCOMPARE(clientBounds(d.a).y(), -10);
        QCoreApplication::processEvents();

        qint16 pos = 0;
        // Called directly, since the list itself has not moved. With no rows to count, any change
        // in the record comes from the correction for the box alone.
        d.tracker.ListScroll(d.a, TScrollCode(code), pos);
        QCOMPARE(int(line->LineRec().StartPt.y), startY);
        QCOMPARE(int(line->LineRec().EndPt.y), endY);
        QCOMPARE(line->LineRec().StartScroll.toQPoint(), scroll);
        QCOMPARE(line->LineRec().EndScroll.toQPoint(), scroll);
        // After the call the tracker's working record has to hold the same values as the line it
        // last handled.
        QCOMPARE(d.tracker.WorkingRecord(), line->LineRec());
    }

    // The end of a scroll still places and repaints every line of the list,
    // and only those.
    void endOfScrollRepaintsTheListsLines()
    {
        Diagram d;
        TFLine* attached = d.join(d.a, 54, d.b, 86);
        TFLine* other = d.join(d.c, 38, d.c, 70);
        // Delivers the paint events from showing the lines before the filters are installed, so
        // the counters see only what ListScroll causes.
        QCoreApplication::processEvents();
        PaintCounter attachedPaints;
        PaintCounter otherPaints;
        attached->installEventFilter(&attachedPaints);
        other->installEventFilter(&otherPaints);
        const TLineRec before = attached->LineRec();
        qint16 pos = 0;
        d.tracker.ListScroll(d.a, TScrollCode::EndScroll, pos);
        // A repaint may only be queued, so the events have to run before the counters are read.
        QCoreApplication::processEvents();
        QVERIFY(attachedPaints.paints > 0);
        QCOMPARE(otherPaints.paints, 0);
        QCOMPARE(attached->LineRec(), before);
    }

    // After the scroll box has scrolled, the list's rows and edges are compared
    // at the box's present position: an end that leaves the list is parked at
    // its edge, and the line stays in the gap between the lists.
    void scrolledScrollBox_data()
    {
        QTest::addColumn<QPoint>("boxScroll");
        QTest::addColumn<int>("startY");
        QTest::addColumn<QPoint>("expStart");
        QTest::addColumn<QPoint>("expEnd");
        QTest::addColumn<TColor>("left");
        // At the box's new position the end is at 38 - 40 = -2 and the list's top at -10. One row
        // up gives -18, above that top, so the end is parked at -10 - 10 = -20. The end in BL only
        // follows the box, from 86 to 46.
        QTest::newRow("down 40, the end leaves the top")
            << QPoint(0, 40) << 38 << QPoint(15, -20) << QPoint(185, 46) << clRed;
        // 70 - 40 - 16 = 14, still below the list's top of -10, so the marker stays blue.
        QTest::newRow("down 40, the end moves a row")
            << QPoint(0, 40) << 70 << QPoint(15, 14) << QPoint(185, 46) << clBlue;
        // Only x follows the box: 15 - 30 = -15 and 185 - 30 = 155. The row scroll takes y from 70
        // to 54.
        QTest::newRow("right 30") << QPoint(30, 0) << 70 << QPoint(-15, 54) << QPoint(155, 86) << clBlue;
    }
    void scrolledScrollBox()
    {
        QFETCH(QPoint, boxScroll);
        QFETCH(int, startY);
        QFETCH(QPoint, expStart);
        QFETCH(QPoint, expEnd);
        QFETCH(TColor, left);
        Diagram d;
        // Made before the box scrolls, so the record holds the old scroll position when the list
        // is scrolled.
        TFLine* line = d.join(d.a, startY, d.b, 86);
        d.box.horizontalScrollBar()->setValue(boxScroll.x());
        d.box.verticalScrollBar()->setValue(boxScroll.y());
        // Makes sure that the box could really scroll that far and did not stop at the end of its
        // range.
        QCOMPARE(scrollPosition(&d.box), boxScroll);

        act(d.a, {lineDown});
        QCOMPARE(line->LineRec().StartPt.toQPoint(), expStart);
        QCOMPARE(line->LineRec().EndPt.toQPoint(), expEnd);
        QCOMPARE(line->LinkColorLeft(), left);
        const QRect a = clientBounds(d.a);
        const QRect b = clientBounds(d.b);
        QCOMPARE(clientBounds(line).x(), a.x() + a.width());
        // The gap runs from AL's right edge at 110 to BL's left edge at 180. It is 70 wide
        // wherever the box stands, because both lists move with it.
        QCOMPARE(clientBounds(line).width(), b.x() - (a.x() + a.width()));
    }

    // Rows that move without the scroll bar take the line ends with them.
    void rowsMovedWithoutTheScrollBar_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("startY");
        QTest::addColumn<int>("overflow");
        QTest::addColumn<TColor>("left");
        // Going down from row 2 to row 4 makes the top row 2, so the end moves two rows, from 70
        // to 38.
        QTest::newRow("keyboard") << "keyboard" << 2 << 38 << 0 << clBlue;
        // Of the ten rows, three take the end through 54 and 38 to the first hidden place, which
        // counts 0. The other seven bring the count to -7.
        QTest::newRow("program") << "program" << 10 << 20 << -7 << clRed;
        // Parked at Top - 10, the end comes back 2 pixels above the row's middle.
        QTest::newRow("program, back again") << "program back" << 0 << 68 << 0 << clBlue;
    }
    void rowsMovedWithoutTheScrollBar()
    {
        QFETCH(QString, how);
        QFETCH(int, top);
        QFETCH(int, startY);
        QFETCH(int, overflow);
        QFETCH(TColor, left);
        Diagram d;
        TFLine* line = d.join(d.a, 70, d.b, 86);
        if (how == "keyboard") {
            d.a->setFocus();
            // Row 2 is already visible, so choosing it does not scroll. The list moves only with
            // the two key presses.
            d.a->setCurrentRow(2);
            QTest::keyClick(d.a, Qt::Key_Down);
            QTest::keyClick(d.a, Qt::Key_Down);
            QCOMPARE(d.a->currentRow(), 4);
        } else {
            d.a->scrollToItem(d.a->item(10), QAbstractItemView::PositionAtTop);
            if (how == "program back")
                d.a->scrollToItem(d.a->item(0), QAbstractItemView::PositionAtTop);
        }
        QCOMPARE(d.a->TopIndex(), top);
        QCOMPARE(int(line->LineRec().StartPt.y), startY);
        QCOMPARE(int(line->StartOverflow()), overflow);
        QCOMPARE(line->LinkColorLeft(), left);
    }

    // Both markers start blue and exactly one has to turn red: the left one where leftEnd is true,
    // otherwise the right one.
    void markEndHidden_data()
    {
        QTest::addColumn<TLineSet>("mode");
        QTest::addColumn<QRect>("line");
        QTest::addColumn<QRect>("list");
        QTest::addColumn<bool>("leftEnd");
        QTest::newRow("diag left, list on the left")
            << ldDiagLeft << QRect(110, 40, 70, 30) << QRect(10, 30, 100, 48) << true;
        QTest::newRow("diag left, list on the right")
            << ldDiagLeft << QRect(110, 40, 70, 30) << QRect(180, 62, 100, 48) << false;
        // This row and the next one pin the limit for this figure. The list's right edge is at
        // 110; a line starting at 106 counts as having the list on its left, one starting at 105
        // does not.
        QTest::newRow("diag right, 1 pixel past the edge")
            << ldDiagRight << QRect(106, 40, 70, 30) << QRect(10, 30, 100, 48) << true;
        QTest::newRow("diag right, on the edge")
            << ldDiagRight << QRect(105, 40, 70, 30) << QRect(10, 30, 100, 48) << false;
        // A level line has no upper or lower end to go by, so these two rows pin the limit on the
        // tops: a list top 10 pixels below the line's gives the left end, 11 pixels the right end.
        QTest::newRow("middle, list top above the line")
            << ldMiddle << QRect(110, 20, 70, 5) << QRect(10, 30, 100, 48) << true;
        QTest::newRow("middle, list top 11 below")
            << ldMiddle << QRect(110, 19, 70, 5) << QRect(10, 30, 100, 48) << false;
        // Here the lists stand one above the other, so height decides: a list top of 30 is above
        // the line's 40 and gives the left end, one of 160 gives the right end.
        QTest::newRow("cross left, upper list")
            << ldCrossLeft << QRect(-20, 40, 160, 150) << QRect(10, 30, 100, 48) << true;
        QTest::newRow("cross left, lower list")
            << ldCrossLeft << QRect(-20, 40, 160, 150) << QRect(10, 160, 100, 48) << false;
        QTest::newRow("cross right, lower list")
            << ldCrossRight << QRect(-20, 40, 160, 150) << QRect(10, 160, 100, 48) << false;
    }
    void markEndHidden()
    {
        QFETCH(TLineSet, mode);
        QFETCH(QRect, line);
        QFETCH(QRect, list);
        QFETCH(bool, leftEnd);
        // Declared before its children, so it is destroyed after them. By then they have left its
        // child list and are not deleted twice.
        QWidget area;
        TFLine l(&area);
        QWidget box(&area);
        // Mode and rectangle are set directly, not through SetPoints, so each case can combine
        // them freely.
        l.setLineMode(mode);
        l.setGeometry(line);
        box.setGeometry(list);
        l.setLinkColorLeft(clBlue);
        l.setLinkColorRight(clBlue);
        MarkEndHidden(&l, &box);
        QCOMPARE(l.LinkColorLeft(), leftEnd ? clRed : clBlue);
        QCOMPARE(l.LinkColorRight(), leftEnd ? clBlue : clRed);
    }

    // An end turns blue again only when its height lies strictly between the list's top and
    // bottom. The figure and the side of the list decide which end is looked at and whether it is
    // the line's top or bottom.
    void restoreEndShown_data()
    {
        QTest::addColumn<TLineSet>("mode");
        QTest::addColumn<QRect>("line");
        QTest::addColumn<QRect>("list");
        QTest::addColumn<int>("count");
        QTest::addColumn<TColor>("leftBefore");
        QTest::addColumn<TColor>("rightBefore");
        QTest::addColumn<TColor>("leftAfter");
        QTest::addColumn<TColor>("rightAfter");
        const QRect left(10, 30, 100, 48);
        const QRect right(180, 30, 100, 48);
        QTest::newRow("diag left, left end at the top inside, 2")
            << ldDiagLeft << QRect(110, 40, 70, 30) << left << 2 << clRed << clRed << clBlue << clRed;
        // With a count of 1 the marker at the list's end is the red one and is given back its
        // blue.
        QTest::newRow("diag left, left end red, 1")
            << ldDiagLeft << QRect(110, 40, 70, 30) << left << 1 << clRed << clBlue << clBlue << clBlue;
        // The red marker is at the other end, which this list has no say over, so nothing changes.
        QTest::newRow("diag left, left end blue, 1")
            << ldDiagLeft << QRect(110, 40, 70, 30) << left << 1 << clBlue << clRed << clBlue << clRed;
        // The end at 30 is exactly on the list's top edge, which does not count as inside.
        QTest::newRow("diag left, left end on the top edge")
            << ldDiagLeft << QRect(110, 30, 70, 30) << left << 2 << clRed << clRed << clRed << clRed;
        // In this figure the right end is at the line's bottom: 20 + 30 = 50, between 30 and 78.
        QTest::newRow("diag left, right end at the bottom inside")
            << ldDiagLeft << QRect(110, 20, 70, 30) << right << 2 << clRed << clRed << clRed << clBlue;
        // 20 + 58 = 78 is exactly the bottom edge and counts as outside, like the top edge.
        QTest::newRow("diag left, right end on the bottom edge")
            << ldDiagLeft << QRect(110, 20, 70, 58) << right << 2 << clRed << clRed << clRed << clRed;
        // This figure slopes the other way, so its left end is at the bottom: 10 + 50 = 60 is
        // inside the list.
        QTest::newRow("diag right, left end at the bottom")
            << ldDiagRight << QRect(110, 10, 70, 50) << left << 2 << clRed << clRed << clBlue << clRed;
        // 40 + 50 = 90 is below the list's bottom of 78. The line's top at 40 would be inside, so
        // this row also shows that the bottom is the one compared.
        QTest::newRow("diag right, left end outside")
            << ldDiagRight << QRect(110, 40, 70, 50) << left << 2 << clRed << clRed << clRed << clRed;
        QTest::newRow("diag right, right end at the top")
            << ldDiagRight << QRect(110, 40, 70, 50) << right << 2 << clRed << clRed << clRed << clBlue;
        QTest::newRow("cross left, upper list")
            << ldCrossLeft << QRect(-20, 40, 160, 150) << left << 2 << clRed << clRed << clBlue << clRed;
        // The lower list reaches from 150 to 198, and the line's bottom at 40 + 150 = 190 lies
        // inside it.
        QTest::newRow("cross left, lower list") << ldCrossLeft << QRect(-20, 40, 160, 150) << QRect(10, 150, 100, 48)
                                                << 2 << clRed << clRed << clRed << clBlue;
        // The line's top at 40 is inside the list, yet both markers stay red: for a level figure
        // position does not matter. It agrees with the level row in redMarkersAfterAStandstill.
        QTest::newRow("middle never") << ldMiddle << QRect(110, 40, 70, 5) << left << 2 << clRed << clRed << clRed
                                      << clRed;
        QTest::newRow("cross right never")
            << ldCrossRight << QRect(-20, 40, 160, 150) << left << 2 << clRed << clRed << clRed << clRed;
    }
    void restoreEndShown()
    {
        QFETCH(TLineSet, mode);
        QFETCH(QRect, line);
        QFETCH(QRect, list);
        QFETCH(int, count);
        QFETCH(TColor, leftBefore);
        QFETCH(TColor, rightBefore);
        QFETCH(TColor, leftAfter);
        QFETCH(TColor, rightAfter);
        QWidget area;
        TFLine l(&area);
        QWidget box(&area);
        l.setLineMode(mode);
        l.setGeometry(line);
        box.setGeometry(list);
        l.setLinkColorLeft(leftBefore);
        l.setLinkColorRight(rightBefore);
        // The count goes in as plain data, so the function is tested apart from the tracker that
        // works with real lists.
        RestoreEndShown(&l, &box, count);
        QCOMPARE(l.LinkColorLeft(), leftAfter);
        QCOMPARE(l.LinkColorRight(), rightAfter);
    }
};

// Real widgets, focus and painting are needed here, so this test runs with a full GUI application.
QTEST_MAIN(TestLineTrack)
#include "test_linetrack.moc"
