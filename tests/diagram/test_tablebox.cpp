// The table box: the caption panel that keeps its list below it, and the
// field list that reports every vertical scroll.
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"

#include <QMouseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

using namespace diagram;

namespace {

// One OnScroll event as the handler saw it.
struct Seen {
    // The values are copied during the event, because TopIndex and LastTopIndex may have moved on
    // by the time a test looks at them.
    TScrollCode code;
    int pos;
    int top;
    int lastTop;
};

// A shown list of 30 rows of 16 pixels that shows 6 of them.
struct ListFixture {
    // Owns the list as its parent. The scroll handler holds the address of the fixture, so a
    // fixture has to stay where it was built.
    QWidget area;
    TScrollEngListBox* list;
    QList<Seen> seen;

    ListFixture()
    {
        area.resize(300, 300);
        list = new TScrollEngListBox(&area);
        for (int i = 0; i < 30; ++i) {
            // Passing the list to the item's constructor already appends the item.
            auto* item = new QListWidgetItem(QString("F%1").arg(i), list);
            // A fixed row height makes the number of visible rows independent of the font and
            // style.
            item->setSizeHint(QSize(80, 16));
        }
        // The frame takes its width at the top and at the bottom, so adding it twice leaves
        // exactly 6 * 16 = 96 pixels for rows.
        list->setGeometry(10, 30, 100, 6 * 16 + 2 * list->frameWidth());
        list->setOnScroll([this](TScrollEngListBox* sender, TScrollCode code, qint16& pos) {
            seen.append({code, pos, sender->TopIndex(), sender->LastTopIndex});
        });
        area.show();
        // Lets the list finish its layout. The scroll bar gets its final range and page step from
        // it, and the tests depend on both.
        QCoreApplication::processEvents();
    }

    QScrollBar* bar() const { return list->verticalScrollBar(); }

    QList<TScrollCode> codes() const
    {
        QList<TScrollCode> result;
        for (const Seen& s : seen)
            result.append(s.code);
        return result;
    }

    // Asks the current style where a part of the scroll bar lies, so that the simulated clicks hit
    // it whatever the style's measures are.
    QPoint centreOf(QStyle::SubControl control) const
    {
        QStyleOptionSlider opt;
        // initFrom() copies only the general widget state. The range, position and steps must be
        // filled in by hand, or the style would compute the thumb and the page areas for a
        // different bar.
        opt.initFrom(bar());
        opt.subControls = QStyle::SC_All;
        opt.orientation = Qt::Vertical;
        opt.minimum = bar()->minimum();
        opt.maximum = bar()->maximum();
        opt.sliderPosition = bar()->sliderPosition();
        opt.sliderValue = bar()->value();
        opt.singleStep = bar()->singleStep();
        opt.pageStep = bar()->pageStep();
        return bar()->style()->subControlRect(QStyle::CC_ScrollBar, &opt, control, bar()).center();
    }

    // Here held means the buttons still down after the event, so a release is sent with
    // Qt::NoButton. A move has no button of its own, only held ones.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, bar()->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(bar(), &event);
    }

    // One wheel notch is 120 units, and a negative angle scrolls down. The event goes to the
    // viewport, where a scroll area receives its wheel input.
    void wheel(int angle)
    {
        const QPoint at(20, 20);
        QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &event);
    }
};

using Codes = QList<TScrollCode>;

} // namespace

// Declaring the element type also lets QList<TScrollCode> serve as a column of a data table.
Q_DECLARE_METATYPE(TScrollCode)

class TestTableBox : public QObject {
    Q_OBJECT

private slots:
    void newPanel()
    {
        QWidget area;
        auto* panel = new TPanelListBox(&area);
        QCOMPARE(panel->height(), 20);
        QCOMPARE(panel->frameShape(), QFrame::Box);
        QCOMPARE(panel->lineWidth(), 1);
        QCOMPARE(panel->ListBox(), nullptr);
        // The getter above says nothing about the meta-object, so the property is looked up there
        // separately.
        QVERIFY(panel->metaObject()->indexOfProperty("ListBox") >= 0);
    }

    void assigningPlacesTheList()
    {
        QWidget area;
        auto* panel = new TPanelListBox(&area);
        panel->SetBounds(55, 10, 100, 20);
        auto* list = new TScrollEngListBox(&area);
        list->setGeometry(0, 0, 70, 97);
        // The variant carries a QListWidget pointer, the base class, instead of the concrete list
        // type. setProperty() returns false if no such property accepts it.
        QVERIFY(panel->setProperty("ListBox", QVariant::fromValue<QListWidget*>(list)));
        QCOMPARE(panel->ListBox(), list);
        // The list goes to the panel's left edge and directly below it, 10 + 20 = 30, and takes
        // its width of 100. Its own height of 97 stays.
        QCOMPARE(list->geometry(), QRect(55, 30, 100, 97));

        // An empty list clears the reference and moves nothing.
        list->setGeometry(0, 0, 70, 97);
        panel->setListBox(nullptr);
        QCOMPARE(panel->ListBox(), nullptr);
        QCOMPARE(list->geometry(), QRect(0, 0, 70, 97));
        // A panel that still remembered the old list would drag it along here.
        panel->SetBounds(60, 20, 110, 25);
        QCOMPARE(list->geometry(), QRect(0, 0, 70, 97));
    }

    // The list follows every real move and resize of a shown panel.
    void listFollowsThePanel_data()
    {
        // In each row the list has the panel's x and width, y = panel y + panel height, and its
        // own height of 97. For the higher panel that is 10 + 31 = 41.
        QTest::addColumn<QRect>("panelBounds");
        QTest::addColumn<QRect>("listBounds");
        QTest::newRow("moved") << QRect(195, 137, 100, 20) << QRect(195, 157, 100, 97);
        QTest::newRow("moved sideways only") << QRect(80, 10, 100, 20) << QRect(80, 30, 100, 97);
        QTest::newRow("moved down only") << QRect(55, 45, 100, 20) << QRect(55, 65, 100, 97);
        QTest::newRow("wider") << QRect(55, 10, 140, 20) << QRect(55, 30, 140, 97);
        QTest::newRow("higher") << QRect(55, 10, 100, 31) << QRect(55, 41, 100, 97);
        QTest::newRow("moved and resized") << QRect(5, 5, 60, 24) << QRect(5, 29, 60, 97);
    }
    void listFollowsThePanel()
    {
        QFETCH(QRect, panelBounds);
        QFETCH(QRect, listBounds);
        // Qt delivers move and resize events at once to a visible widget but holds them back for a
        // hidden one. The hidden case therefore goes through SetBounds, which has to place the
        // list without waiting for them.
        for (bool shown : {true, false}) {
            QWidget area;
            area.resize(400, 400);
            auto* panel = new TPanelListBox(&area);
            panel->setGeometry(55, 10, 100, 20);
            auto* list = new TScrollEngListBox(&area);
            list->resize(100, 97);
            panel->setListBox(list);
            if (shown) {
                area.show();
                QCoreApplication::processEvents();
                panel->setGeometry(panelBounds);
            } else {
                panel->SetBounds(panelBounds.x(), panelBounds.y(), panelBounds.width(), panelBounds.height());
            }
            QCOMPARE(list->geometry(), listBounds);
        }
    }

    void moveToTheSamePlaceLeavesTheList()
    {
        QWidget area;
        area.resize(400, 400);
        auto* panel = new TPanelListBox(&area);
        panel->setGeometry(55, 10, 100, 20);
        auto* list = new TScrollEngListBox(&area);
        list->resize(100, 97);
        panel->setListBox(list);
        area.show();
        QCoreApplication::processEvents();
        panel->move(70, 10);
        // Moves the list away from its panel, so that any later placing shows up in its position.
        list->move(300, 300);

        // Qt sends no move event when the position is unchanged, so one with equal old and new
        // positions is made by hand.
        QMoveEvent samePlace(panel->pos(), panel->pos());
        QCoreApplication::sendEvent(panel, &samePlace);
        QCOMPARE(list->pos(), QPoint(300, 300));

        // A size notice always places it, even for the same size.
        QResizeEvent sameSize(panel->size(), panel->size());
        QCoreApplication::sendEvent(panel, &sameSize);
        // The list is back under the panel, at x = 70 and y = 10 + 20 = 30, with the panel's
        // width.
        QCOMPARE(list->geometry(), QRect(70, 30, 100, 97));
    }

    void destroyedListLeavesTheReferenceEmpty()
    {
        QWidget area;
        area.resize(400, 400);
        auto* panel = new TPanelListBox(&area);
        auto* list = new TScrollEngListBox(&area);
        panel->setListBox(list);
        // The panel must be visible, so that the setGeometry() after the deletion delivers its
        // events immediately.
        area.show();
        QCoreApplication::processEvents();
        delete list;
        QCOMPARE(panel->ListBox(), nullptr);
        panel->setGeometry(100, 100, 120, 30); // must not touch the freed list
        QCOMPARE(panel->geometry(), QRect(100, 100, 120, 30));
    }

    void panelReportsDoubleClicks()
    {
        QWidget area;
        auto* panel = new TPanelListBox(&area);
        int clicks = 0;
        connect(panel, &TPanelListBox::DblClick, [&clicks] { ++clicks; });
        // The helper also sends the plain presses and releases that belong to a double click. A
        // count of 1 shows that they do not raise the signal.
        QTest::mouseDClick(panel, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    void newList()
    {
        TScrollEngListBox list;
        QCOMPARE(list.LastTopIndex, 0);
        QCOMPARE(list.TopIndex(), 0);
        // Without a handler the getter returns an empty function, which tests as false.
        QVERIFY(!list.OnScroll());
    }

    // A field's row is found by its exact name: the first of that name, no
    // other case, no blanks trimmed.
    void rowOfField_data()
    {
        // Rows count from 0, and -1 stands for a name that was not found, also in an empty list.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("row");
        QTest::newRow("found") << QStringList{"CustNo", "Name", "City"} << "City" << 2;
        QTest::newRow("first of two") << QStringList{"A", "Name", "Name"} << "Name" << 1;
        QTest::newRow("another case is another field") << QStringList{"NAME", "name"} << "Name" << -1;
        QTest::newRow("blanks count") << QStringList{"Name "} << "Name" << -1;
        QTest::newRow("empty list") << QStringList{} << "Name" << -1;
    }
    void rowOfField()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, field);
        QFETCH(int, row);
        TScrollEngListBox list;
        list.addItems(rows);
        QCOMPARE(list.rowOf(field), row);
    }

    // Every way of scrolling gives its requests, EndScroll last, with the rows
    // already moved and LastTopIndex still the old top during each event.
    void scrollRequests_data()
    {
        // The gesture is only a key that scrollRequests() turns into input. A top of -1 means that
        // the exact end row is not compared, as it depends on the style or on key handling; those
        // gestures check for a top above 0 instead.
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("startTop");
        QTest::addColumn<Codes>("codes");
        QTest::addColumn<int>("top");

        using C = TScrollCode;
        QTest::newRow("line down") << "line down" << 0 << Codes{C::LineDown, C::EndScroll} << 1;
        QTest::newRow("line up") << "line up" << 5 << Codes{C::LineUp, C::EndScroll} << 4;
        // A request on the bar is reported even when nothing can move. The wheel differs: at the
        // top it gives no event at all.
        QTest::newRow("line up at the top") << "line up" << 0 << Codes{C::LineUp, C::EndScroll} << 0;
        QTest::newRow("page down") << "page down" << 0 << Codes{C::PageDown, C::EndScroll} << 6;
        QTest::newRow("page up") << "page up" << 10 << Codes{C::PageUp, C::EndScroll} << 4;
        QTest::newRow("to the top") << "top" << 10 << Codes{C::Top, C::EndScroll} << 0;
        // The last possible top is 30 - 6 = 24, which leaves the final six rows in view.
        QTest::newRow("to the bottom") << "bottom" << 0 << Codes{C::Bottom, C::EndScroll} << 24;
        QTest::newRow("arrow click") << "arrow click" << 0 << Codes{C::LineDown, C::EndScroll} << 1;
        QTest::newRow("click below the thumb") << "page click" << 0 << Codes{C::PageDown, C::EndScroll} << 6;
        QTest::newRow("thumb drag") << "drag" << 0
                                    << Codes{C::ThumbTrack, C::ThumbTrack, C::ThumbPosition, C::EndScroll} << -1;
        // One notch moves three rows, 0 to 3, but counts as a single LineDown and not as three.
        QTest::newRow("wheel down") << "wheel down" << 0 << Codes{C::LineDown, C::EndScroll} << 3;
        QTest::newRow("wheel up") << "wheel up" << 10 << Codes{C::LineUp, C::EndScroll} << 7;
        QTest::newRow("wheel at the top") << "wheel up" << 0 << Codes{} << 0;
        QTest::newRow("set by the program") << "program" << 0 << Codes{C::ThumbPosition, C::EndScroll} << 12;
        // The gesture presses the key twice, yet one pair of codes is expected, so only one of the
        // presses may scroll. The change comes from the list and not from an action on the bar,
        // hence ThumbPosition, as for a scroll by the program.
        QTest::newRow("keyboard page down") << "keyboard" << 0 << Codes{C::ThumbPosition, C::EndScroll} << -1;
    }
    void scrollRequests()
    {
        QFETCH(QString, gesture);
        QFETCH(int, startTop);
        QFETCH(Codes, codes);
        QFETCH(int, top);

        ListFixture f;
        // Checks the fixture first: six visible rows and a maximum of 24. The expected tops in the
        // table hold only for these numbers.
        QCOMPARE(f.bar()->pageStep(), 6);
        QCOMPARE(f.bar()->maximum(), 24);
        // Moving to the start row is itself a scroll. It brings LastTopIndex up to date and may
        // record events, which is why the record is cleared before the gesture.
        f.bar()->setValue(startTop);
        QCOMPARE(f.list->LastTopIndex, startTop);
        f.seen.clear();

        if (gesture == "line down")
            f.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else if (gesture == "line up")
            f.bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (gesture == "page down")
            f.bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        else if (gesture == "page up")
            f.bar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        else if (gesture == "top")
            f.bar()->triggerAction(QAbstractSlider::SliderToMinimum);
        else if (gesture == "bottom")
            f.bar()->triggerAction(QAbstractSlider::SliderToMaximum);
        else if (gesture == "arrow click" || gesture == "page click") {
            const QPoint at =
                f.centreOf(gesture == "arrow click" ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarAddPage);
            // Press and release are sent separately to show the moment in between, when the
            // request has been reported but the scroll has not ended.
            f.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
            QCOMPARE(f.codes(), codes.mid(0, 1)); // the end comes with the release
            f.mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
        } else if (gesture == "drag") {
            const QPoint at = f.centreOf(QStyle::SC_ScrollBarSlider);
            f.mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
            f.mouse(QEvent::MouseMove, at + QPoint(0, 10), Qt::LeftButton);
            f.mouse(QEvent::MouseMove, at + QPoint(0, 30), Qt::LeftButton);
            // Each move gives one ThumbTrack. ThumbPosition and EndScroll must wait for the
            // release.
            QCOMPARE(f.codes(), codes.mid(0, 2));
            f.mouse(QEvent::MouseButtonRelease, at + QPoint(0, 30), Qt::NoButton);
            QVERIFY(f.list->TopIndex() > 0);
            QCOMPARE(f.seen.last().top, f.list->TopIndex());
        } else if (gesture == "wheel down")
            f.wheel(-120);
        else if (gesture == "wheel up")
            f.wheel(120);
        else if (gesture == "program")
            f.list->scrollToItem(f.list->item(12), QAbstractItemView::PositionAtTop);
        else if (gesture == "keyboard") {
            // Gives the key presses a defined row to start from. Selecting a row can scroll as
            // well, so the record is cleared again.
            f.list->setCurrentRow(0);
            f.seen.clear();
            QTest::keyClick(f.list, Qt::Key_PageDown);
            QTest::keyClick(f.list, Qt::Key_PageDown);
            QVERIFY(f.list->TopIndex() > 0);
        }

        QCOMPARE(f.codes(), codes);
        if (top >= 0)
            QCOMPARE(f.list->TopIndex(), top);
        // During each event the rows have moved and LastTopIndex is the top
        // from before; afterwards LastTopIndex has caught up.
        int previous = startTop;
        // Each event must start from the top that the one before it left. A page down from row 0
        // gives PageDown with old top 0 and new top 6, then EndScroll with 6 for both.
        for (const Seen& s : f.seen) {
            QCOMPARE(s.lastTop, previous);
            QCOMPARE(s.pos, s.top);
            previous = s.top;
        }
        if (!f.seen.isEmpty())
            QCOMPARE(f.seen.first().lastTop, startTop);
        QCOMPARE(int(f.list->LastTopIndex), f.list->TopIndex());
    }

    void twoScrollsInARow()
    {
        ListFixture f;
        f.bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        f.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(f.codes(),
                 (Codes{TScrollCode::PageDown, TScrollCode::EndScroll, TScrollCode::LineDown, TScrollCode::EndScroll}));
        // Entry 2 is the LineDown of the second scroll. It sees 6 as the old top, so the first
        // scroll had updated LastTopIndex before the second began.
        QCOMPARE(f.seen[2].lastTop, 6);
        QCOMPARE(f.seen[2].top, 7);
    }

    void scrollWithoutAHandler()
    {
        ListFixture f;
        // Replaces the fixture's handler with an empty one. The list must still scroll and keep
        // LastTopIndex current, and the fixture's record stays empty.
        f.list->setOnScroll({});
        f.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(f.list->TopIndex(), 1);
        QCOMPARE(f.list->LastTopIndex, 1);
        QVERIFY(f.seen.isEmpty());
    }

    // DoScroll is the one place the event is raised; a subclass may change
    // what reaches the handler.
    void doScrollIsOverridable()
    {
        struct Silenced : TScrollEngListBox {
            int calls = 0;
            // Counts the call and does not pass it to the base class, so the handler set below
            // must never run.
            void DoScroll(TScrollCode&, qint16&) override { ++calls; }
        };
        QWidget area;
        auto* list = new Silenced;
        list->setParent(&area);
        for (int i = 0; i < 30; ++i)
            list->addItem(QString::number(i));
        // The height of 97 is far too small for 30 rows, which leaves the bar room for the single
        // step.
        list->resize(100, 97);
        bool raised = false;
        list->setOnScroll([&raised](TScrollEngListBox*, TScrollCode, qint16&) { raised = true; });
        area.show();
        QCoreApplication::processEvents();
        list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // One step calls DoScroll twice, for LineDown and for EndScroll. LastTopIndex still
        // reaches 1, so it is kept outside DoScroll and an override cannot lose it.
        QCOMPARE(list->calls, 2);
        QVERIFY(!raised);
        QCOMPARE(list->LastTopIndex, 1);
    }
};

// Creates the QApplication that the widgets need and runs the private slots of the class.
QTEST_MAIN(TestTableBox)
#include "test_tablebox.moc"
