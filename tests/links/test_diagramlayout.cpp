// Diagrams a person can arrange and read: a table box carried by its caption
// takes the lines that end in its list along, and a line names its join in a
// tooltip and marks the two fields it joins while the mouse rests on it.
#include "links/lineends.h"

#include "diagram/linetrack.h"
#include "diagram/linkline.h"
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace diagram;

namespace {

// Two boxes of ten fields side by side and one line from field 2 of the
// first to field 7 of the second, placed as the windows place theirs.
struct TwoBoxes {
    // The boxes, lists and line are created with this widget as their parent, so they go when it
    // goes and the raw pointers need no delete.
    QWidget client;
    TPanelListBox* leftPanel;
    TPanelListBox* rightPanel;
    TScrollEngListBox* leftList;
    TScrollEngListBox* rightList;
    TFLine* line;

    TwoBoxes()
    {
        client.resize(600, 400);
        leftPanel = box(QStringLiteral("A"), 10, &leftList);
        rightPanel = box(QStringLiteral("B"), 300, &rightList);
        line = new TFLine(&client);
        // The rows must be set before place(), which reads StartRow and EndRow to find the two
        // ends.
        line->setRows(2, 7);
        place(*line);
        line->setLinkName(QStringLiteral("A.\"k\"=B.\"k7\""));
        client.show();
    }

    // Returns the caption panel and hands the list back through the pointer argument. The list is
    // given a size but no position here; setListBox ties it to its caption.
    TPanelListBox* box(const QString& name, int left, TScrollEngListBox** list)
    {
        auto* panel = new TPanelListBox(&client);
        panel->setCaption(name);
        panel->SetBounds(left, 10, 120, 20);
        *list = new TScrollEngListBox(&client);
        (*list)->setObjectName(name);
        (*list)->resize(120, 200);
        for (int i = 0; i < 10; ++i)
            (*list)->addItem(QStringLiteral("F%1").arg(i));
        panel->setListBox(*list);
        return panel;
    }

    // Works out both ends from where the lists stand at the moment of the call, so a fresh line
    // placed after a drag gives the expected value for one that was carried along.
    void place(TFLine& on) const
    {
        TLineRec record;
        links::setStartEnd(record, links::lineEndAt(leftList, on.StartRow()));
        links::setEndEnd(record, links::lineEndAt(rightList, on.EndRow()));
        on.SetPoints(record);
    }
};

// The events go straight to the widget, without the real pointer. A move carries no button of its
// own, only the left one as held down, which is how Qt reports a drag.
void drag(QWidget& widget, QPoint from, QPoint to)
{
    QMouseEvent press(QEvent::MouseButtonPress, from, widget.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QMouseEvent move(QEvent::MouseMove, to, widget.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, widget.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

} // namespace

class TestDiagramLayout : public QObject {
    Q_OBJECT

private slots:
    void captionCarriesTheBoxAndItsLines()
    {
        TwoBoxes boxes;
        QSignalSpy dragged(boxes.rightPanel, &TPanelListBox::Dragged);
        // The test plays the window's part here: the panel only announces the drag, and followList
        // brings the line along.
        QObject::connect(boxes.rightPanel, &TPanelListBox::Dragged,
                         [&boxes] { links::followList(boxes.rightList, {boxes.line}); });

        // From (5, 5) to (45, 125) is a shift of (40, 120), which takes the caption from (300, 10)
        // to (340, 130).
        drag(*boxes.rightPanel, QPoint(5, 5), QPoint(45, 125));

        QCOMPARE(dragged.count(), 1);
        QCOMPARE(boxes.rightPanel->pos(), QPoint(340, 130));
        QCOMPARE(boxes.rightList->pos(), QPoint(340, 150)); // glued below its caption
        // The line is where a line made for the boxes as they now stand is.
        TFLine fresh(&boxes.client);
        fresh.setRows(2, 7);
        boxes.place(fresh);
        QCOMPARE(boxes.line->LineRec(), fresh.LineRec());
        QCOMPARE(boxes.line->geometry(), fresh.geometry());
        // Comparing with a fresh line alone would also pass if nothing had moved; the fixed 340
        // rules that out.
        QCOMPARE(boxes.line->LineRec().EndTL.x, qint16(340));
    }

    void boxesStayInsideTheClientArea()
    {
        TwoBoxes boxes;
        // Unchecked, the shift of -105 would put the caption at (-95, -95); it must stop at the
        // corner with its list still 20 below.
        drag(*boxes.leftPanel, QPoint(5, 5), QPoint(-100, -100));
        QCOMPARE(boxes.leftPanel->pos(), QPoint(0, 0));
        QCOMPARE(boxes.leftList->pos(), QPoint(0, 20));
    }

    void otherButtonsDoNotCarry()
    {
        TwoBoxes boxes;
        QSignalSpy dragged(boxes.leftPanel, &TPanelListBox::Dragged);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(boxes.leftPanel, &press);
        // A shift of 55 each way would show at once in the position if the right button carried
        // the box.
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), QPointF(60, 60), Qt::NoButton, Qt::RightButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(boxes.leftPanel, &move);
        QCOMPARE(dragged.count(), 0);
        QCOMPARE(boxes.leftPanel->pos(), QPoint(10, 10));
    }

    void lineNamesItsJoin()
    {
        TwoBoxes boxes;
        QCOMPARE(boxes.line->toolTip(), QStringLiteral("A.k = B.k7"));
    }

    void hoveringMarksTheJoinedFields()
    {
        TwoBoxes boxes;
        const QFont plain = boxes.leftList->item(2)->font();
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(boxes.line, &enter);
        QVERIFY(boxes.line->isHovered());
        QVERIFY(boxes.leftList->item(2)->font().bold());
        QVERIFY(boxes.rightList->item(7)->font().bold());
        QVERIFY(boxes.leftList->item(2)->data(Qt::BackgroundRole).isValid());
        // The line joins row 2 on the left to row 7 on the right, so a plain row 2 on the right
        // shows that the row numbers are not mixed up.
        QVERIFY(!boxes.leftList->item(3)->font().bold());
        QVERIFY(!boxes.rightList->item(2)->font().bold());

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(boxes.line, &leave);
        QVERIFY(!boxes.line->isHovered());
        // The whole font is compared, not just its weight, and the background role must be empty
        // again rather than set to some plain colour.
        QCOMPARE(boxes.leftList->item(2)->font(), plain);
        QVERIFY(!boxes.rightList->item(7)->font().bold());
        QVERIFY(!boxes.leftList->item(2)->data(Qt::BackgroundRole).isValid());
    }
};

// The test class with Q_OBJECT lives in this .cpp, so the moc output has to be included here,
// after the class.
QTEST_MAIN(TestDiagramLayout)
#include "test_diagramlayout.moc"
