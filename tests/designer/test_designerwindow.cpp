// The query designer driven through its window: opening on chosen tables
// with the joins of the link file, the diagram, the walk between the pages
// and the lists of page "2" with their messages.
#include "designerrun.h"

#include "designer/designerdiagram.h"
#include "designer/designerwindow.h"
#include "designer/fieldlistspage.h"
#include "diagram/linkline.h"
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "engine/engineerror.h"
#include "platform/modalrun.h"
#include "query/joinfinder.h"
#include "support/scriptedprompter.h"

#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <functional>

using designer::TMSqlDlg;
using designerfixtures::boxList;
using designerfixtures::child;
using designerfixtures::DesignerAlias;
using designerfixtures::runDesigner;
using diagram::TScrollEngListBox;

namespace {

// Tests compare these two texts character for character with what the prompter recorded, so a
// change of wording in the designer has to be repeated here.
const QString notConnected = QStringLiteral("Some of the choosen tables has no conections!");
const QString already = QStringLiteral("This field has already been choosen!");

// Makes the given rows the whole selection: whatever was selected before is dropped, and an empty
// list leaves nothing selected. Each row must exist, because item() returns null for a row out of
// range and the result is used unchecked.
void select(QListWidget* list, const QList<int>& rows)
{
    list->clearSelection();
    for (int row : rows)
        list->item(row)->setSelected(true);
}

// Reads the texts from top to bottom as the list shows them, so that a test can compare what is on
// screen with what the query holds.
QStringList items(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Builds a field reference in the form the query uses, with the table bare and the field in
// quotes: ref("ORDERS", "CustNo") gives ORDERS."CustNo".
QString ref(const char* table, const char* field)
{
    return QStringLiteral("%1.\"%2\"").arg(QLatin1String(table), QLatin1String(field));
}

} // namespace

// Qt Test calls the private slots one after the other. A slot whose name ends in _data is not a
// test itself but fills the rows for the slot of the same name without the ending, which then runs
// once per row. The class has no fields: each test makes its own window, so none depends on what
// another left behind.
class TestDesignerWindow : public QObject {
    Q_OBJECT

private slots:
    void controlsInPlace_data();
    void controlsInPlace();
    void menuInOrder();
    void oneTableOpensWithoutLinkFile();
    void tableOnThePathIsAddedWithBothLines();
    void unconnectedTablesShowNoWindow_data();
    void unconnectedTablesShowNoWindow();
    void joinInAnotherLetterCaseFindsItsBox();
    void joinOfAMissingFieldStopsTheOpening();
    void damagedLinkPathStopsTheOpening_data();
    void damagedLinkPathStopsTheOpening();
    void boxesAlternate();
    void tabReachesTheBoxesWhereTheDiagramStands();
    void windowGrowsWithItsDiagramAndGrid();
    void endBelowTheListCountsOverflow();
    void forwardAndBackCaptions();
    void escapeAsksBeforeClosing();

    void dropFromBoxAppendsAndReportsDuplicates();
    void sortListRefusedOverTheFields();
    void dropOnSortListAsksToAddToView_data();
    void dropOnSortListAsksToAddToView();
    void removingViewFieldRemovesSortField();
    void moveButtons();
    void dropWithinTheFieldsMoves_data();
    void dropWithinTheFieldsMoves();
    void captionDoubleClickOnlyOnPageTwo();
    void enterAsksOncePerField();
    void removeAllAsks();
};

// The positions are relative to each control's parent, as QWidget::geometry() gives them, so equal
// rectangles need not overlap on screen. The large areas fill the client area exactly: 40 + 233 +
// 169 = 442 in height and 545 + 89 = 634 in width, the size that menuInOrder expects of
// "ClientArea".
void TestDesignerWindow::controlsInPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text"); // caption or title; "-" for none to check
    QTest::addColumn<QString>("hint"); // "-" for none to check
    // The rows are plain literals here and become QString only in the loop below, which keeps the
    // table short. The type streamed into a row must match the type of its column.
    const struct {
        const char* name;
        QRect geometry;
        const char* text;
        const char* hint;
    } controls[] = {
        {"SBPanel", {0, 0, 634, 40}, "-", "-"},
        {"SaveSql", {9, 5, 30, 30}, "-", "Save the query"},
        {"LodSql", {49, 5, 30, 30}, "-", "Load query"},
        {"DelSqlBt", {89, 5, 30, 30}, "-", "Delete query"},
        {"SavAskiBt", {129, 5, 30, 30}, "-", "Save the query as aski file"},
        {"InitBt", {169, 5, 30, 30}, "-", "Clean all"},
        {"Sb", {0, 40, 634, 233}, "-", "-"},
        {"Notebook", {0, 273, 545, 169}, "-", "-"},
        {"ButtonPanel", {545, 273, 89, 169}, "-", "-"},
        {"OKBtn", {3, 16, 83, 29}, "&Next", "Continue to choose fields to view"},
        {"BackBtn", {3, 51, 83, 29}, "&Prev", "Return to the previous page"},
        {"CancelBtn", {3, 90, 83, 29}, "&Cancel", "-"},
        {"HelpBtn", {3, 128, 83, 29}, "&Help", "-"},
        {"GroupBox1", {8, 0, 177, 161}, "The cut fields", "-"},
        {"AskGrid", {8, 16, 161, 105}, "-", "-"},
        {"RemoveFromCut", {32, 126, 113, 28}, "&Del cut field", "-"},
        {"RdBt", {192, 0, 121, 161}, "Condition", "-"},
        {"RdBtItem1", {8, 41, 105, 20}, "Equal  to...", "-"},
        {"HebDiffrent", {320, 0, 113, 49}, "-", "-"},
        {"DiffrentEdit", {8, 16, 97, 24}, "-", "-"},
        {"HebFrom", {320, 0, 113, 49}, "From...", "-"},
        {"FromEdit", {8, 17, 97, 24}, "-", "-"},
        {"HebTo", {320, 56, 113, 49}, "To...", "-"},
        {"ToEdit", {8, 16, 97, 24}, "-", "-"},
        {"ProgresBt", {440, 16, 89, 33}, "&Advance...", "Create Complex Querys"},
        {"InRd", {440, 0, 105, 81}, "Same field", "-"},
        {"InAndChk", {464, 21, 73, 20}, "AND", "-"},
        {"InOrChk", {464, 51, 73, 20}, "OR", "-"},
        {"ExtRd", {440, 88, 105, 73}, "Other field", "-"},
        {"ExtAndChk", {464, 107, 74, 20}, "AND", "-"},
        {"ExtOrChk", {464, 134, 73, 20}, "OR", "-"},
        {"IsReadOnly", {320, 112, 97, 17}, "Read only", "-"},
        {"DupliRec", {320, 144, 121, 17}, "Show duplicate", "-"},
        {"GroupBox2", {8, 0, 265, 169}, "The fields to view", "-"},
        {"SMoveUp", {6, 16, 20, 33}, "-", "Move the field up"},
        {"SMoveDown", {6, 120, 20, 33}, "-", "Move the field down"},
        {"TheFields", {32, 16, 185, 137}, "-", "-"},
        {"BtRemove", {224, 16, 33, 30}, ">", "Remove the selected field\\s  "},
        {"BtRemoveAll", {224, 88, 33, 30}, ">>", "Remove all the  fields  "},
        {"GroupBox3", {280, 0, 265, 169}, "Sort by fields", "-"},
        {"SUp", {6, 16, 20, 33}, "-", "Move the field up"},
        {"SDown", {6, 88, 20, 33}, "-", "Move the field down"},
        {"SortLst", {32, 16, 185, 105}, "-", "-"},
        {"BtRem", {224, 16, 33, 30}, ">", "Remove the selected field\\s  "},
        {"BtRemAll", {224, 91, 33, 30}, ">>", "Remove all the  fields  "},
        {"SortGrp", {8, 128, 225, 41}, "Order direction", "-"},
        {"SortGrpItem0", {8, 17, 104, 20}, "Descending ", "-"},
        {"SortGrpItem1", {116, 17, 104, 20}, "Ascending ", "-"},
        {"DBNavigator1", {8, 8, 261, 25}, "-", "-"},
        {"Bevel1", {280, 8, 217, 25}, "-", "-"},
        {"RzLabel1", {288, 12, 170, 17}, "The number of records", "-"},
        {"NumLbl", {464, 12, 30, 17}, "0", "-"},
        {"DBGrid1", {8, 40, 537, 105}, "-", "-"},
    };
    // Each row is named after its control, so a failure report says at once which control is out
    // of place.
    for (const auto& control : controls)
        QTest::newRow(control.name) << QString::fromLatin1(control.name) << control.geometry
                                    << QString::fromLatin1(control.text) << QString::fromLatin1(control.hint);
}

void TestDesignerWindow::controlsInPlace()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    // The window is only constructed, not shown or run, so these are the positions and texts it
    // has before any table is opened.
    TMSqlDlg window;
    // The search goes through all descendants by object name, so the table needs no knowledge of
    // which panel or page holds a control.
    auto* control = window.findChild<QWidget*>(name);
    QVERIFY2(control != nullptr, qPrintable(name));
    QCOMPARE(control->geometry(), geometry);
    if (text != QLatin1String("-")) {
        // Buttons, group boxes and labels keep their text in different properties. For a control
        // of another kind this stays empty, so a row that expects a text there fails instead of
        // passing unnoticed. Radio buttons and check boxes count as buttons, and the "&" of a
        // shortcut is part of the text compared.
        QString shown;
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            shown = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            shown = group->title();
        else if (auto* label = qobject_cast<QLabel*>(control))
            shown = label->text();
        QCOMPARE(shown, text);
    }
    if (hint != QLatin1String("-"))
        QCOMPARE(control->toolTip(), hint);
}

// Flattens the menu bar into one list of strings, so that a single comparison covers the texts,
// their order, the separators and the menu each item belongs to.
void TestDesignerWindow::menuInOrder()
{
    TMSqlDlg window;
    auto* menu = window.findChild<QMenuBar*>(QStringLiteral("SqlMenu"));
    QVERIFY(menu != nullptr);
    QStringList texts;
    for (QAction* top : menu->actions()) {
        texts << top->text();
        // Items are indented by two spaces to tell them from the top menus, and a separator
        // becomes a bare "-". Each top entry has to have a submenu, since its menu() is used
        // without a check.
        for (QAction* item : top->menu()->actions())
            texts << (item->isSeparator() ? QStringLiteral("-") : QStringLiteral("  ") + item->text());
    }
    QCOMPARE(texts,
             QStringList({"&File",
                          "  &Load Query",
                          "  Load Saved S&tatement...",
                          "  &Save Query",
                          "-",
                          "  Save Query &As Aski File",
                          "-",
                          "  Show &Statement",
                          "  &Choose Fields To View",
                          "  Show &Duplicate Records",
                          "-",
                          "  &Read Only",
                          "-",
                          "  E&xport Rows...",
                          "  C&hart...",
                          "-",
                          "  C&lean All",
                          "-",
                          "  &Exit",
                          "&Help",
                          "  &Contents"}));
    QVERIFY(!window.findChild<QAction*>(QStringLiteral("N20"))->isEnabled());
    QCOMPARE(window.findChild<QAction*>(QStringLiteral("ExecItem"))->parent(), &window);
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("ClientArea"))->size(), QSize(634, 442));
    // In a window that was never shown, isVisible() is false for every control. isHidden() tells
    // whether this one was itself hidden, which is what matters here.
    QVERIFY(window.findChild<QWidget*>(QStringLiteral("InRd"))->isHidden());
    // There is no sort field yet, so the direction cannot be chosen, but ascending is already
    // marked for when the group becomes enabled.
    QVERIFY(!window.findChild<QWidget*>(QStringLiteral("SortGrp"))->isEnabled());
    QVERIFY(window.findChild<QRadioButton*>(QStringLiteral("SortGrpItem1"))->isChecked());
}

// A single table has nothing to be joined to, so the designer must open even where the alias has
// no link file. With two tables the same alias ends in a message, as the row "no link file" of
// unconnectedTablesShowNoWindow shows.
void TestDesignerWindow::oneTableOpensWithoutLinkFile()
{
    DesignerAlias fixture(false);
    // The function passed in runs while the designer is open, and the result tells whether it was
    // shown at all. A failed QCOMPARE inside leaves only that function: the rest of its checks are
    // skipped, the failure is recorded and the test goes on after the call. This holds for every
    // test below that works this way.
    const bool shown = runDesigner({"ORDERS"}, [](TMSqlDlg& window) {
        QCOMPARE(window.diagram().boxes().size(), 1);
        QCOMPARE(window.diagram().lines().size(), 0);
        const diagram::TPanelListBox* panel = window.diagram().boxes().first().panel;
        QCOMPARE(panel->geometry().topLeft(), QPoint(10, 5));
        QCOMPARE(panel->width(), 100);
        QCOMPARE(boxList(window, "ORDERS")->height(), 97);
        QCOMPARE(items(boxList(window, "ORDERS")), QStringList({"OrderNo", "CustNo", "Amount"}));
        // The designer opens on the diagram with the way back closed, since there is no page
        // before it.
        QCOMPARE(window.pageIndex(), 0);
        QCOMPARE(child<QPushButton>(window, "OKBtn")->text(), QStringLiteral("&Next"));
        QVERIFY(!child<QPushButton>(window, "BackBtn")->isEnabled());
        QVERIFY(window.askTable().isOpen());
        QCOMPARE(window.windowTitle(), QStringLiteral("Creating a query"));
        // The title bar offers neither a close button nor a system menu, so leaving goes through
        // the window's own controls and keys, such as the Escape key tested in
        // escapeAsksBeforeClosing.
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowSystemMenuHint));
    });
    QVERIFY(shown);
}

// CUSTOMER and ITEMS share no link of their own. The path between them runs through ORDERS, which
// is therefore added to the query: two chosen tables become three boxes joined by two lines.
void TestDesignerWindow::tableOnThePathIsAddedWithBothLines()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    const bool shown = runDesigner({"CUSTOMER", "ITEMS"}, [](TMSqlDlg& window) {
        // The added table goes behind the chosen ones, so those keep their order.
        QCOMPARE(window.query().tables(), QStringList({"CUSTOMER", "ITEMS", "ORDERS"}));
        QCOMPARE(window.diagram().boxes().size(), 3);
        QCOMPARE(window.diagram().lines().size(), 2);
        QStringList joins = query::joinTextsOf(window.query().joins());
        // Sorted because the order in which the joins are found does not matter here, only which
        // joins there are.
        joins.sort();
        QCOMPARE(joins, QStringList({R"(CUSTOMER."CustNo"=ORDERS."CustNo")", R"(ITEMS."OrderNo"=ORDERS."OrderNo")"}));
        const diagram::TFLine* line = window.diagram().lines().first();
        QCOMPARE(line->LinkColorLeft(), diagram::clBlue);
        QVERIFY(line->isVisible());
    });
    QVERIFY(shown);
    // The extra table is added without a question or a message.
    QVERIFY(prompter.records.isEmpty());
}

// Three ways for two tables to stay unconnected: one of them has no links, the alias has no link
// file, or the stored value cannot be read as a link. All three must end in the same message.
void TestDesignerWindow::unconnectedTablesShowNoWindow_data()
{
    QTest::addColumn<QString>("linkFile"); // empty: the natural links
    QTest::addColumn<QStringList>("tables");
    QTest::newRow("a table without links") << QString() << QStringList({"CUSTOMER", "LONELY"});
    QTest::newRow("no link file") << QStringLiteral("-") << QStringList({"CUSTOMER", "ORDERS"});
    // The sides of the link are parted by a space where "@" is needed. Such a value gives no join
    // and ends in the message, unlike the well-formed but wrong paths of
    // damagedLinkPathStopsTheOpening, which throw.
    QTest::newRow("a value without @") << QStringLiteral(
                                              "[CUSTOMER]\nORDERS.1=CUSTOMER.CustNo ORDERS.CustNo\n"
                                              "[ORDERS]\nCUSTOMER.1=CUSTOMER.CustNo ORDERS.CustNo\n")
                                       << QStringList({"CUSTOMER", "ORDERS"});
}

void TestDesignerWindow::unconnectedTablesShowNoWindow()
{
    QFETCH(QString, linkFile);
    QFETCH(QStringList, tables);
    // An empty column asks for the fixture's own links and "-" for no link file. Any other text is
    // written as the link file of an alias that started without one.
    DesignerAlias fixture(linkFile.isEmpty());
    if (!linkFile.isEmpty() && linkFile != QLatin1String("-"))
        fixture.writeLinkFile(linkFile);
    testsupport::ScriptedPrompter prompter;
    // The function passed in is empty because it must not be reached: the window is refused before
    // it is shown.
    QVERIFY(!runDesigner(tables, [](TMSqlDlg&) {}));
    // Exactly one message is expected, however many tables were left over. Once this comparison
    // holds, first() on the next line has a record to read.
    QCOMPARE(prompter.texts(), QStringList({notConnected}));
    QCOMPARE(prompter.records.first().kind, platform::MessageKind::Error);
}

// The link file spells the tables in small letters, while the designer is opened with capitals.
// The names must still meet: no third table "customer" appears, and the one line ends at the boxes
// that are already there.
void TestDesignerWindow::joinInAnotherLetterCaseFindsItsBox()
{
    DesignerAlias fixture(false);
    fixture.writeLinkFile(
        QStringLiteral("[customer]\norders.1=customer.\"CustNo\"@orders.\"CustNo\"\n"
                       "[orders]\ncustomer.1=customer.\"CustNo\"@orders.\"CustNo\"\n"));
    const bool shown = runDesigner({"CUSTOMER", "ORDERS"}, [](TMSqlDlg& window) {
        // The query keeps the spelling of the chosen tables, not that of the link file.
        QCOMPARE(window.query().tables(), QStringList({"CUSTOMER", "ORDERS"}));
        QCOMPARE(window.diagram().lines().size(), 1);
        const diagram::TLineRec& record = window.diagram().lines().first()->LineRec();
        // A line refers to its two ends by the object names of the list boxes, so these show which
        // boxes it was tied to.
        QCOMPARE(record.StartName, boxList(window, "CUSTOMER")->objectName());
        QCOMPARE(record.EndName, boxList(window, "ORDERS")->objectName());
    });
    QVERIFY(shown);
}

// A link that names a field the table does not have raises an EngineError instead of the message
// about missing connections. Its text must quote the link as stored and mention the link editor,
// so that the user can find and mend it.
void TestDesignerWindow::joinOfAMissingFieldStopsTheOpening()
{
    DesignerAlias fixture;
    fixture.saveLinks({R"(CUSTOMER."Gone"@ORDERS."CustNo")"});
    // Declared outside the try block so that it can still be checked after the exception. It keeps
    // false when runDesigner throws, because the assignment is then never carried out.
    bool shown = false;
    try {
        shown = runDesigner({"CUSTOMER", "ORDERS"}, [](TMSqlDlg&) {});
        // Reached only if nothing was thrown, which makes a missing exception a failure even
        // though the catch block was never entered.
        QFAIL("the designer opened");
    } catch (const engine::EngineError& error) {
        QVERIFY2(error.message().contains(R"(CUSTOMER."Gone"@ORDERS."CustNo")"), qPrintable(error.message()));
        QVERIFY(error.message().contains(QStringLiteral("link editor")));
    }
    QVERIFY(!shown);
}

// A stored path between CUSTOMER and ORDERS that does not join them: the
// statement would be a cross product of the two, so the file is said to be
// damaged at its key.
void TestDesignerWindow::damagedLinkPathStopsTheOpening_data()
{
    // The placeholder is needed because these rows are C strings, which end at the first NUL: a
    // real one would cut the path short before it became a QString.
    QTest::addColumn<QString>("path"); // the value of [CUSTOMER] ORDERS.1; "<NUL>" stands for a NUL
    QTest::addColumn<QString>("why");
    // The path is stored for CUSTOMER, but its first link joins ITEMS and ORDERS, so it already
    // fails at the first step.
    QTest::newRow("a link of two other tables") << R"(ITEMS."OrderNo"@ORDERS."OrderNo")"
                                                << "does not go on from table CUSTOMER";
    // Links are parted by "#". The first leads from CUSTOMER to ORDERS and the second on from
    // ORDERS to ITEMS. Each step is good in itself, but the path ends at ITEMS while its key
    // promises ORDERS.
    QTest::newRow("a path that ends elsewhere")
        << R"(CUSTOMER."CustNo"@ORDERS."CustNo"#ITEMS."OrderNo"@ORDERS."OrderNo")"
        << "end at table ITEMS";
    // The two links do connect by way of the odd table name. The report has to show the NUL as the
    // four characters \x00 so that it can be read.
    QTest::newRow("a NUL in a table name") << R"(CUSTOMER."CustNo"@X<NUL>Y."CustNo"#X<NUL>Y."CustNo"@ORDERS."CustNo")"
                                           << R"("X\x00Y")";
}

void TestDesignerWindow::damagedLinkPathStopsTheOpening()
{
    QFETCH(QString, path);
    QFETCH(QString, why);
    DesignerAlias fixture(false);
    // Only the value under [CUSTOMER] takes the path of the row. The entry for the opposite
    // direction is a good link, so the error has to come from the key that the test names.
    fixture.writeLinkFile(
        QStringLiteral("[CUSTOMER]\nORDERS.1=%1\n[ORDERS]\nCUSTOMER.1=CUSTOMER.\"CustNo\"@ORDERS.\"CustNo\"\n")
            .arg(path.replace(QStringLiteral("<NUL>"), QChar(0))));
    bool shown = false;
    try {
        shown = runDesigner({"CUSTOMER", "ORDERS"}, [](TMSqlDlg&) {});
        QFAIL("the designer opened");
    } catch (const engine::EngineError& error) {
        // The section and the key must both appear, so that the damaged entry can be found in the
        // file.
        QVERIFY2(error.message().contains(QLatin1String("damaged at [CUSTOMER] ORDERS.1")),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(why), qPrintable(error.message()));
        // A raw NUL in the text could cut the message short wherever it is handled as a C string,
        // so it must appear only in its escaped form.
        QVERIFY2(!error.message().contains(QChar(0)), qPrintable(error.message()));
    }
    QVERIFY(!shown);
}

// Boxes are laid out in two staggered rows: each stands 140 further right than the one before, and
// the top switches between 5 and 45. From the first box at (10, 5), which
// oneTableOpensWithoutLinkFile checks, this gives (150, 45), (290, 5) and (430, 45).
void TestDesignerWindow::boxesAlternate()
{
    DesignerAlias fixture;
    runDesigner({"CUSTOMER", "ITEMS", "ORDERS", "WIDE"}, [](TMSqlDlg& window) {
        const QList<designer::DesignerDiagram::Box>& boxes = window.diagram().boxes();
        QCOMPARE(boxes.size(), 4);
        QCOMPARE(boxes.at(1).panel->geometry().topLeft(), QPoint(150, 45));
        QCOMPARE(boxes.at(2).panel->geometry().topLeft(), QPoint(290, 5));
        QCOMPARE(boxes.at(3).panel->geometry().topLeft(), QPoint(430, 45));
        // The list begins at 65, which is 20 more than the top of its panel at 45.
        QCOMPARE(boxes.at(3).list->geometry().top(), 65);
        // The map pairs each table with a number that is not its plain position: the first box has
        // 1 and the fourth has 7.
        QCOMPARE(window.diagram().boxMap().first(), QStringLiteral("CUSTOMER=1"));
        QCOMPARE(window.diagram().boxMap().at(3), QStringLiteral("WIDE=7"));
    });
}

// Tab goes from the diagram's scroll box to the boxes, in their order, and
// from the last box on to the page's controls, which end with "&Help".
void TestDesignerWindow::tabReachesTheBoxesWhereTheDiagramStands()
{
    DesignerAlias fixture;
    runDesigner({"CUSTOMER", "ITEMS", "ORDERS"}, [](TMSqlDlg& window) {
        QList<QWidget*> chain;
        // The focus chain is a ring through all widgets of the window, including those that Tab
        // passes over, so the walk starts after the window and stops on coming back to it.
        for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
            // Keeps only the widgets where Tab really stops: those that accept it, are enabled and
            // would be visible with the window. This leaves out the controls of the pages that are
            // not showing.
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window) && w->isEnabled())
                chain << w;
        }
        const QList<designer::DesignerDiagram::Box>& boxes = window.diagram().boxes();
        QCOMPARE(boxes.size(), 3);
        const qsizetype first = chain.indexOf(boxes.at(0).list);
        // indexOf() returns -1 for a list that is not in the chain. Without this check the sums
        // below would start from -1 and could match by chance.
        QVERIFY(first >= 0);
        QCOMPARE(chain.indexOf(boxes.at(1).list), first + 1);
        QCOMPARE(chain.indexOf(boxes.at(2).list), first + 2);
        const qsizetype help = chain.indexOf(child<QWidget>(window, "HelpBtn"));
        QVERIFY2(help > first + 2, qPrintable(QStringLiteral("boxes at %1, Help at %2").arg(first).arg(help)));
        // Before the first box the scroll box itself may take the focus, but nothing inside it
        // may, or Tab would stop in the diagram before reaching the first table.
        for (qsizetype i = 0; i < first; ++i)
            QVERIFY2(!window.findChild<QWidget*>(QStringLiteral("Sb"))->isAncestorOf(chain.at(i)) ||
                         chain.at(i)->objectName() == QLatin1String("Sb"),
                     qPrintable(chain.at(i)->objectName()));
    });
}

// Made larger, the diagram and the result grid take the room and the buttons
// keep to the right; the designed size is the least.
void TestDesignerWindow::windowGrowsWithItsDiagramAndGrid()
{
    DesignerAlias fixture;
    runDesigner({"CUSTOMER"}, [](TMSqlDlg& window) {
        QWidget* client = child<QWidget>(window, "ClientArea");
        const QSize designed = client->size();
        QCOMPARE(designed, QSize(634, 442));
        const QRect diagram = child<QWidget>(window, "Sb")->geometry();
        const QRect grid = child<QWidget>(window, "DBGrid1")->geometry();
        const QRect buttons = child<QWidget>(window, "ButtonPanel")->geometry();
        // The frame around the client area: the menu bar.
        const QSize frame = window.size() - client->size();

        window.resize(frame + designed + QSize(300, 200));
        // Layouts react to a resize through events, so these must be handled before the new
        // positions can be read.
        QCoreApplication::processEvents();
        QCOMPARE(client->size(), designed + QSize(300, 200));
        // The 300 of extra width go to both the diagram and the grid, and the 200 of extra height
        // are shared, 100 to each. The button panel keeps its size and moves by (300, 100),
        // because the diagram above it has grown by 100.
        QCOMPARE(child<QWidget>(window, "Sb")->geometry(), diagram.adjusted(0, 0, 300, 100));
        QCOMPARE(child<QWidget>(window, "DBGrid1")->geometry(), grid.adjusted(0, 0, 300, 100));
        QCOMPARE(child<QWidget>(window, "ButtonPanel")->geometry(), buttons.translated(300, 100));
        // Had the notebook taken more than its share of the height, its lower edge would now lie
        // outside the client area.
        QVERIFY(child<QWidget>(window, "Notebook")->geometry().bottom() < client->height());

        // Asks for a client area of 534 by 342, below the designed 634 by 442. The window must
        // stop at the designed size and put everything back where it started.
        window.resize(frame + designed - QSize(100, 100));
        QCoreApplication::processEvents();
        QCOMPARE(client->size(), designed);
        QCOMPARE(child<QWidget>(window, "Sb")->geometry(), diagram);
        QCOMPARE(child<QWidget>(window, "ButtonPanel")->geometry(), buttons);
    });
}

// A line to a field that is scrolled out of sight ends just outside the list, and the line keeps
// the number of rows by which it misses.
void TestDesignerWindow::endBelowTheListCountsOverflow()
{
    DesignerAlias fixture;
    runDesigner({"CUSTOMER", "WIDE"}, [](TMSqlDlg& window) {
        QCOMPARE(window.diagram().lines().size(), 1);
        const diagram::TFLine* line = window.diagram().lines().first();
        // The start field is among the visible rows of its list, so nothing is counted there. At
        // the other end the count is 8 - 6 = 2.
        QCOMPARE(line->StartOverflow(), 0);
        // F8 is row 8 of a list that shows 6 rows.
        QCOMPARE(line->EndOverflow(), 2);
        const TScrollEngListBox* wide = boxList(window, "WIDE");
        // The end point is held in the coordinates of the scroll box's viewport, so the expected
        // point, 5 from the left and just under the lower edge of the list, has to be mapped there
        // before the two can be compared.
        const QPoint below = wide->mapTo(window.diagram().scrollBox()->viewport(), QPoint(5, wide->height() + 1));
        QCOMPARE(line->LineRec().EndPt.toQPoint(), below);
    });
}

// The button and the menu action make the same step and must change together: both lead from the
// diagram to the field lists, and both then turn into the command that runs the query.
void TestDesignerWindow::forwardAndBackCaptions()
{
    DesignerAlias fixture;
    runDesigner({"ORDERS"}, [](TMSqlDlg& window) {
        auto* ok = child<QPushButton>(window, "OKBtn");
        auto* back = child<QPushButton>(window, "BackBtn");
        auto* exec = child<QAction>(window, "ExecItem");
        QCOMPARE(exec->text(), QStringLiteral("&Choose Fields To View"));
        exec->trigger();
        QCOMPARE(window.pageIndex(), 1);
        QCOMPARE(ok->text(), QStringLiteral("Execute&"));
        QCOMPARE(ok->toolTip(), QStringLiteral("Execute The Query"));
        QCOMPARE(exec->text(), QStringLiteral("&Execute Query"));
        // No field to view has been chosen, so there is nothing to execute and both ways to do it
        // are closed.
        QVERIFY(!ok->isEnabled());
        QVERIFY(!exec->isEnabled());
        QVERIFY(back->isEnabled());
        back->click();
        QCOMPARE(window.pageIndex(), 0);
        QCOMPARE(ok->text(), QStringLiteral("Next&"));
        QCOMPARE(ok->toolTip(), QStringLiteral("Continue To Choosing Fields To View"));
        // On the diagram page going forward needs no chosen field, so the button is enabled again
        // although the view list is still empty.
        QVERIFY(ok->isEnabled());
        QVERIFY(!back->isEnabled());
    });
}

void TestDesignerWindow::escapeAsksBeforeClosing()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    // The answers are used up in order: the first Escape is refused and the second confirmed.
    prompter.answers.append({false, true});
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        QTest::keyClick(&window, Qt::Key_Escape);
        // Checked between the two key presses, to show that one press asks exactly once and that a
        // refusal leaves the window open.
        QCOMPARE(prompter.texts(), QStringList({"Do you want to exit?"}));
        QVERIFY(window.isVisible());
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Rejected));
    });
}

void TestDesignerWindow::dropFromBoxAppendsAndReportsDuplicates()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"CUSTOMER", "ORDERS"}, [&](TMSqlDlg& window) {
        child<QPushButton>(window, "OKBtn")->click();
        // This changes the query behind the window's back, so showState() has to follow: it brings
        // the lists and buttons into line with the query.
        designerfixtures::setViewFields(window.query(), {ref("CUSTOMER", "Name")});
        window.showState();
        TScrollEngListBox* customer = boxList(window, "CUSTOMER");
        select(customer, {0, 1, 2});
        // The three rows dropped include Name, which is already in the view list. Name is reported
        // once and keeps its place, and CustNo and City are appended behind it. The -1 stands for
        // a drop that hit no row.
        window.fieldListsPage().TheFieldsDragDrop(customer, -1);
        QCOMPARE(query::textsOf(window.query().viewFields()),
                 QStringList({ref("CUSTOMER", "Name"), ref("CUSTOMER", "CustNo"), ref("CUSTOMER", "City")}));
        // The query and the list on screen are separate copies of the same order, so both are
        // checked after a drop.
        QCOMPARE(items(child<QListWidget>(window, "TheFields")), query::textsOf(window.query().viewFields()));
        QCOMPARE(prompter.texts(), QStringList({already}));
        QVERIFY(child<QPushButton>(window, "OKBtn")->isEnabled());
        QVERIFY(child<QAction>(window, "ExecItem")->isEnabled());
    });
}

void TestDesignerWindow::sortListRefusedOverTheFields()
{
    DesignerAlias fixture;
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        auto* theFields = child<QListWidget>(window, "TheFields");
        auto* sortLst = child<QListWidget>(window, "SortLst");
        designer::FieldListsPage& page = window.fieldListsPage();
        // The first argument is the list being dragged from and the second the list under the
        // pointer. Sort fields may not go back to the view list, while a view field may go to the
        // sort list, the sort list accepts its own entries, and a table box may drop on the view
        // list.
        QVERIFY(!page.TheFieldsDragOver(sortLst, theFields));
        QVERIFY(page.TheFieldsDragOver(theFields, sortLst));
        QVERIFY(page.TheFieldsDragOver(sortLst, sortLst));
        QVERIFY(page.TheFieldsDragOver(boxList(window, "ORDERS"), theFields));
    });
}

void TestDesignerWindow::dropOnSortListAsksToAddToView_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

// Here a field that is sorted by is also one that is viewed. Dropping one straight from a table
// box therefore asks first: OK adds it to both lists, and Cancel adds it to neither.
void TestDesignerWindow::dropOnSortListAsksToAddToView()
{
    QFETCH(bool, answer);
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    prompter.answers.append(answer);
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        child<QPushButton>(window, "OKBtn")->click();
        TScrollEngListBox* orders = boxList(window, "ORDERS");
        // Row 2 of ORDERS is Amount, which is not yet in the view list, so the question has to
        // come.
        select(orders, {2});
        window.fieldListsPage().SortLstDragDrop(orders, -1);
        QCOMPARE(prompter.texts(),
                 QStringList({"This field will be automatically added to the \"Fields To View\". do you confirm it?"}));
        const QStringList expected = answer ? QStringList({ref("ORDERS", "Amount")}) : QStringList();
        QCOMPARE(query::textsOf(window.query().viewFields()), expected);
        QCOMPARE(query::textsOf(window.query().sortFields()), expected);
        QCOMPARE(items(child<QListWidget>(window, "SortLst")), expected);
        // The answer is also the expected state: the button needs a field to view and the
        // direction group a field to sort by, and both exist only after OK.
        QCOMPARE(child<QPushButton>(window, "OKBtn")->isEnabled(), answer);
        QCOMPARE(child<QGroupBox>(window, "SortGrp")->isEnabled(), answer);
    });
}

void TestDesignerWindow::removingViewFieldRemovesSortField()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        child<QPushButton>(window, "OKBtn")->click();
        TScrollEngListBox* orders = boxList(window, "ORDERS");
        select(orders, {0, 1});
        window.fieldListsPage().TheFieldsDragDrop(orders, -1);
        auto* theFields = child<QListWidget>(window, "TheFields");
        select(theFields, {1});
        // CustNo, in row 1, is already viewed, so it goes to the sort list without the question
        // that a drop from a table box brings.
        window.fieldListsPage().SortLstDragDrop(theFields, -1);
        QCOMPARE(query::textsOf(window.query().sortFields()), QStringList({ref("ORDERS", "CustNo")}));
        QVERIFY(child<QGroupBox>(window, "SortGrp")->isEnabled());
        // Selected anew so that the test does not rely on what the drop left selected.
        select(theFields, {1});
        // Taking CustNo out of the view list takes it out of the sort list too, and with the last
        // sort field gone the direction group is disabled again. OrderNo is still viewed, so the
        // query can still be executed.
        child<QPushButton>(window, "BtRemove")->click();
        QCOMPARE(query::textsOf(window.query().viewFields()), QStringList({ref("ORDERS", "OrderNo")}));
        QVERIFY(query::textsOf(window.query().sortFields()).isEmpty());
        QVERIFY(!child<QGroupBox>(window, "SortGrp")->isEnabled());
        QVERIFY(child<QPushButton>(window, "OKBtn")->isEnabled());
        // Removing the last viewed field closes both the button and the menu action.
        select(theFields, {0});
        child<QPushButton>(window, "BtRemove")->click();
        QVERIFY(!child<QPushButton>(window, "OKBtn")->isEnabled());
        QVERIFY(!child<QAction>(window, "ExecItem")->isEnabled());
        // Removing selected fields asks nothing, unlike the buttons that empty a whole list, which
        // removeAllAsks covers.
        QVERIFY(prompter.records.isEmpty());
    });
}

void TestDesignerWindow::moveButtons()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        child<QPushButton>(window, "OKBtn")->click();
        designerfixtures::setViewFields(window.query(), {"A", "B", "C"});
        window.showState();
        auto* theFields = child<QListWidget>(window, "TheFields");
        // The first row cannot go further up. The attempt is answered with a message.
        select(theFields, {0});
        child<QAbstractButton>(window, "SMoveUp")->click();
        QCOMPARE(prompter.texts(), QStringList({"Its not possible to move the field in this direction!"}));
        select(theFields, {0, 1});
        child<QAbstractButton>(window, "SMoveDown")->click();
        // The earlier message is still on record, so only the newest one is looked at.
        QCOMPARE(prompter.texts().last(), QStringLiteral("Choose only one field!"));
        // B changes places with C. The selection has to follow the moved field to row 2, so that
        // another click would move the same field on.
        select(theFields, {1});
        child<QAbstractButton>(window, "SMoveDown")->click();
        QCOMPARE(query::textsOf(window.query().viewFields()), designerfixtures::referenceTexts({"A", "C", "B"}));
        QCOMPARE(theFields->selectedItems().size(), 1);
        QCOMPARE(theFields->row(theFields->selectedItems().first()), 2);
        // Still the two messages from the refused moves, so the successful one added none.
        QCOMPARE(prompter.records.size(), 2);
    });
}

void TestDesignerWindow::dropWithinTheFieldsMoves_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("dropRow");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("message");
    // The field ends up in the row it was dropped on: with A taken out and put back at row 2, the
    // list reads B, C, A, D. A drop row of -1, as in the next case, moves the field to the end.
    QTest::newRow("onto the third") << QList<int>{0} << 2 << QStringList({"B", "C", "A", "D"}) << QString();
    QTest::newRow("below the last") << QList<int>{1} << -1 << QStringList({"A", "C", "D", "B"}) << QString();
    // Moving works with exactly one selected field. With two or none the order stays as it was and
    // the same message appears.
    QTest::newRow("two selected") << QList<int>{0, 1} << 3 << QStringList({"A", "B", "C", "D"})
                                  << QStringLiteral("First choose a field!");
    QTest::newRow("none selected") << QList<int>{} << 3 << QStringList({"A", "B", "C", "D"})
                                   << QStringLiteral("First choose a field!");
}

void TestDesignerWindow::dropWithinTheFieldsMoves()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, dropRow);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        designerfixtures::setViewFields(window.query(), {"A", "B", "C", "D"});
        window.showState();
        auto* theFields = child<QListWidget>(window, "TheFields");
        select(theFields, selected);
        // The list is both source and target here, which makes the drop a move within the list
        // instead of an addition.
        window.fieldListsPage().TheFieldsDragDrop(theFields, dropRow);
        QCOMPARE(query::textsOf(window.query().viewFields()), designerfixtures::referenceTexts(expected));
        QCOMPARE(items(theFields), designerfixtures::referenceTexts(expected));
        // An empty message column means that the move must stay silent, so the record is compared
        // with an empty list, not with one empty text.
        QCOMPARE(prompter.texts(), message.isEmpty() ? QStringList() : QStringList({message}));
    });
}

void TestDesignerWindow::captionDoubleClickOnlyOnPageTwo()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    // Every question would be answered with yes, so a double click that wrongly worked on the
    // first page would show itself both in the records and in the view fields.
    prompter.defaultAnswer = true;
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        diagram::TPanelListBox* panel = window.diagram().boxes().first().panel;
        QTest::mouseDClick(panel, Qt::LeftButton);
        QVERIFY(prompter.records.isEmpty());
        QVERIFY(query::textsOf(window.query().viewFields()).isEmpty());
        child<QPushButton>(window, "OKBtn")->click();
        designerfixtures::setViewFields(window.query(), {ref("ORDERS", "CustNo")});
        window.showState();
        // One question covers the whole table. CustNo was already viewed and keeps its place in
        // front, and OrderNo and Amount follow. The field that was already there is passed over
        // without a message, while a drop would report it.
        QTest::mouseDClick(panel, Qt::LeftButton);
        QCOMPARE(prompter.texts(),
                 QStringList({"Do you confirm the adding of all the fields to \"The fields to view\"?"}));
        QCOMPARE(query::textsOf(window.query().viewFields()),
                 QStringList({ref("ORDERS", "CustNo"), ref("ORDERS", "OrderNo"), ref("ORDERS", "Amount")}));
        QVERIFY(child<QPushButton>(window, "OKBtn")->isEnabled());
    });
}

void TestDesignerWindow::enterAsksOncePerField()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    // Rows 0 and 2 are selected, so the yes belongs to OrderNo and the no to Amount, and only
    // OrderNo is added.
    prompter.answers.append({true, false});
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        child<QPushButton>(window, "OKBtn")->click();
        TScrollEngListBox* orders = boxList(window, "ORDERS");
        select(orders, {0, 2});
        orders->setFocus();
        QTest::keyClick(orders, Qt::Key_Return);
        const QString question = QStringLiteral("Do you confirm the adding of the field to the \"Fields To View\"?");
        QCOMPARE(prompter.texts(), QStringList({question, question}));
        QCOMPARE(query::textsOf(window.query().viewFields()), QStringList({ref("ORDERS", "OrderNo")}));
        QVERIFY(child<QPushButton>(window, "OKBtn")->isEnabled());
        // Empties the record so that the next comparison sees only what the second Enter causes.
        prompter.clear();
        // OrderNo is already viewed by now. The duplicate is reported straight away, without first
        // asking whether to add it.
        select(orders, {0});
        QTest::keyClick(orders, Qt::Key_Return);
        QCOMPARE(prompter.texts(), QStringList({already}));
    });
}

void TestDesignerWindow::removeAllAsks()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    // One answer for each of the three clicks below: the first is refused, the other two are
    // confirmed.
    prompter.answers.append({false, true, true});
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        child<QPushButton>(window, "OKBtn")->click();
        designerfixtures::setViewFields(window.query(), {"A", "B"});
        designerfixtures::setSortFields(window.query(), {"B"});
        window.showState();
        // After the refusal the sort field must still be there. The same click is then repeated
        // with a yes and empties the sort list.
        child<QPushButton>(window, "BtRemAll")->click();
        QCOMPARE(query::textsOf(window.query().sortFields()), designerfixtures::referenceTexts({"B"}));
        child<QPushButton>(window, "BtRemAll")->click();
        QVERIFY(query::textsOf(window.query().sortFields()).isEmpty());
        QVERIFY(!child<QGroupBox>(window, "SortGrp")->isEnabled());
        // The sort list was just emptied, so it gets a field again. Otherwise the next click could
        // not show that clearing the view list clears the sort list with it.
        designerfixtures::setSortFields(window.query(), {"A"});
        window.showState();
        child<QPushButton>(window, "BtRemoveAll")->click();
        QVERIFY(query::textsOf(window.query().viewFields()).isEmpty());
        QVERIFY(query::textsOf(window.query().sortFields()).isEmpty());
        QVERIFY(!child<QPushButton>(window, "OKBtn")->isEnabled());
        // The last click asked only about the view list: the sort fields that go with it bring no
        // question of their own.
        QCOMPARE(prompter.texts(),
                 QStringList({"Do you confirm the deleting of all the sort by fields?",
                              "Do you confirm the deleting of all the sort by fields?",
                              "Do you confirm the deleting of all the fields from the \"Fields To View\"?"}));
    });
}

QTEST_MAIN(TestDesignerWindow)
#include "test_designerwindow.moc"
