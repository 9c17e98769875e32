// The query designer's execution driven through its window: "Execute&"
// builds the statement from the state and the condition rows, runs it on
// an alias of both table formats and shows the rows and their count; the
// builder's refusals, the engine's errors and cancelling the progress leave
// the pages as they were. On a server alias the statement runs on the server
// and the count follows the rows as they arrive.
#include "designerrun.h"

#include "designer/designerdiagram.h"

#include "designer/conditionspage.h"
#include "designer/designerwindow.h"
#include "engine/sql/resultmodel.h"
#include "engine/tables/table.h"
#include "platform/modalrun.h"
#include "support/scriptedprompter.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

using designer::TMSqlDlg;
using designerfixtures::child;
using designerfixtures::DesignerAlias;
using designerfixtures::runDesigner;

namespace {

// The same button carries the window through its pages: it reads "Next&" on page index 0,
// "Execute&" on 1 and "Done&" on 2. What a click does therefore depends on window.pageIndex() at
// that moment, and the tests count their clicks by that.
QPushButton* okButton(TMSqlDlg& window)
{
    return child<QPushButton>(window, "OKBtn");
}

// The text as the label shows it, so counts are compared as strings. It reads "0" before a first
// run, and after a failed run it still holds the count of the run before, so it cannot tell by
// itself whether a statement has just succeeded.
QString numLbl(TMSqlDlg& window)
{
    return child<QLabel>(window, "NumLbl")->text();
}

// Goes to page "2" with these fields to view.
void toFieldsPage(TMSqlDlg& window, const QStringList& viewFields)
{
    // Expects the window on the conditions page. The click moves it from index 0 to 1; from index
    // 1 the same click would execute the statement instead.
    okButton(window)->click();
    designerfixtures::setViewFields(window.query(), viewFields);
    // The fields were set on the query object behind the window's back, so the controls have to be
    // brought up to date before the next click.
    window.showState();
}

// Reads the rows the model holds at this moment. An empty list can mean either that the grid has
// no model or that the model has no rows, so tests that care about the difference also look at
// window.resultModel().
QStringList gridColumn(TMSqlDlg& window, int column)
{
    QStringList texts;
    QAbstractItemModel* model = child<QTableView>(window, "DBGrid1")->model();
    if (model == nullptr)
        return texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// A condition row as the conditions page appends it, then shown.
void addConditionRow(TMSqlDlg& window, const QString& field, const QString& sign, const QString& notVal)
{
    // The values go by position: the row number first, then the field, and after the fixed 1 the
    // lower bound, the upper bound, the value and the sign. The number is 1 here, so a test that
    // needs a second row appends it to askTable() itself with number 2.
    window.askTable().appendRecord({1, field, 1, QString(), QString(), notVal, sign, QString(), QStringLiteral("AND")});
    // The row went straight into the table and not through the page's controls, so the page has to
    // read the table again to show it.
    window.conditionsPage().refreshRows();
}

} // namespace

// Each test builds its own environment and prompter before the designer opens. The prompter
// records what the user would be told, so an empty prompter.texts() means that the step went
// through without a message. A failed QCOMPARE inside a script returns from that lambda and not
// from the test function, so the code after runDesigner still runs.
class TestDesignerExecution : public QObject {
    Q_OBJECT

private slots:
    void executeShowsRowsAndCount();
    void joinOverBothFormats();
    void emptyResult();
    void engineErrorLeavesPageTwo();
    void conditionWithoutKindStepsBack();
    void valueThatDoesNotFitStaysOnPageTwo();
    void refusedRowGetsTheCursor_data();
    void refusedRowGetsTheCursor();
    void stepBackAndExecuteAgain();
    void cancellingTheProgressIsSilent();
    void demoAliasServesTheRoad();
    void serverAliasRunsOnTheServer();
};

// Follows one statement from the fields page to the closed window, and checks that the button, its
// tool tip and the menu item change their wording together once the rows are shown.
void TestDesignerExecution::executeShowsRowsAndCount()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    const bool shown = runDesigner({"CUSTOMER"}, [&](TMSqlDlg& window) {
        toFieldsPage(window, {R"(CUSTOMER."Name")", R"(CUSTOMER."City")"});
        QVERIFY(okButton(window)->isEnabled());
        okButton(window)->click();
        QCOMPARE(prompter.texts(), QStringList());
        QCOMPARE(window.pageIndex(), 2);
        QCOMPARE(numLbl(window), QStringLiteral("3"));
        // No sort fields are set here, so this is the order in which the engine itself hands over
        // the rows of this statement.
        QCOMPARE(gridColumn(window, 0), QStringList({"Ann", "Ben", "Dan"}));
        QCOMPARE(okButton(window)->text(), QStringLiteral("Done&"));
        QCOMPARE(okButton(window)->toolTip(), QStringLiteral("Done & Exit"));
        auto* exec = child<QAction>(window, "ExecItem");
        QCOMPARE(exec->text(), QStringLiteral("&Done"));
        QVERIFY(child<QPushButton>(window, "BackBtn")->isEnabled());
        // Finishes through the menu item and not the button, so that both ways are covered: the
        // button executed, the item closes. The window object is still alive inside the script,
        // which is why its visibility and result can be read after it has closed.
        exec->trigger();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
    });
    QVERIFY(shown);
}

// CUSTOMER and ITEMS have no direct link, so the query takes in ORDERS as a third table although
// it was not asked for. The statement then joins tables of both formats.
void TestDesignerExecution::joinOverBothFormats()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"CUSTOMER", "ITEMS"}, [&](TMSqlDlg& window) {
        QCOMPARE(window.query().tables().size(), 3); // ORDERS, a dBASE table, on the way
        toFieldsPage(window, {R"(CUSTOMER."Name")", R"(ITEMS."Part")"});
        designerfixtures::setSortFields(window.query(), {R"(ITEMS."Part")"});
        // Shown a second time because toFieldsPage refreshed the window before the sort field was
        // set.
        window.showState();
        okButton(window)->click();
        QCOMPARE(prompter.texts(), QStringList());
        QCOMPARE(numLbl(window), QStringLiteral("3"));
        // The rows come ordered by part. Both columns are compared so that the pairs are checked
        // as well: bolt with Ann, gear with Dan, nut with Ann. Ann appears twice because the join
        // gives one row for each of her parts.
        QCOMPARE(gridColumn(window, 1), QStringList({"bolt", "gear", "nut"}));
        QCOMPARE(gridColumn(window, 0), QStringList({"Ann", "Dan", "Ann"}));
    });
}

void TestDesignerExecution::emptyResult()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"WIDE"}, [&](TMSqlDlg& window) {
        toFieldsPage(window, {R"(WIDE."F0")"});
        okButton(window)->click();
        QCOMPARE(window.pageIndex(), 2);
        // A window that has run nothing also shows "0" and an empty grid. The page index of 2
        // above and the result model below are what prove that a statement ran and simply found no
        // rows.
        QCOMPARE(numLbl(window), QStringLiteral("0"));
        QVERIFY(gridColumn(window, 0).isEmpty());
        QVERIFY(window.resultModel() != nullptr);
    });
}

// Runs a good statement first, so that there is an old result which the failing one has to take
// off the grid.
void TestDesignerExecution::engineErrorLeavesPageTwo()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"CUSTOMER"}, [&](TMSqlDlg& window) {
        toFieldsPage(window, {R"(CUSTOMER."Name")"});
        okButton(window)->click();
        QCOMPARE(numLbl(window), QStringLiteral("3"));
        child<QPushButton>(window, "BackBtn")->click();
        // CUSTOMER has no such field. The name is set directly on the query, past the field lists
        // of the page, and the failure shows when the statement is executed.
        designerfixtures::setViewFields(window.query(), {R"(CUSTOMER."Nowhere")"});
        window.showState();
        okButton(window)->click();
        QCOMPARE(prompter.records.size(), 1);
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Error);
        QCOMPARE(window.pageIndex(), 1);
        QCOMPARE(okButton(window)->text(), QStringLiteral("Execute&"));
        QCOMPARE(child<QAction>(window, "ExecItem")->text(), QStringLiteral("&Execute Query"));
        // After the failure the label keeps the 3 of the first run, while the model is gone and
        // the grid is empty. Rows of the earlier statement are thus not left standing beside the
        // changed fields.
        QCOMPARE(numLbl(window), QStringLiteral("3"));
        QVERIFY(window.resultModel() == nullptr);
        QVERIFY(gridColumn(window, 0).isEmpty());
    });
}

// A row without a sign has no kind of condition. That is mended on the conditions page, so the
// refusal takes the window from index 1 back to 0, unlike a value of the wrong type, which leaves
// it at index 1.
void TestDesignerExecution::conditionWithoutKindStepsBack()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        addConditionRow(window, R"(ORDERS."Amount")", QString(), QString());
        toFieldsPage(window, {R"(ORDERS."OrderNo")"});
        okButton(window)->click();
        QCOMPARE(prompter.records.size(), 1);
        QCOMPARE(window.pageIndex(), 0);
        QCOMPARE(okButton(window)->text(), QStringLiteral("Next&"));
        QCOMPARE(numLbl(window), QStringLiteral("0"));
        QVERIFY(window.resultModel() == nullptr);
    });
}

// The first row is in order and the second is not, so the message and the grid have to point past
// the first. The message counts rows from 1 and the grid from 0, so "row 2" in the text is index 1
// in AskGrid.
void TestDesignerExecution::valueThatDoesNotFitStaysOnPageTwo()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        addConditionRow(window, R"(ORDERS."OrderNo")", QStringLiteral("2"), QStringLiteral("11"));
        window.askTable().appendRecord({2, R"(ORDERS."Amount")", 1, QString(), QString(), QStringLiteral("lots"),
                                        QStringLiteral("2"), QString(), QStringLiteral("AND")});
        // One refresh after the second append is enough to bring it to the grid, which must hold
        // both rows before the refusal can move to the second.
        window.conditionsPage().refreshRows();
        toFieldsPage(window, {R"(ORDERS."OrderNo")"});
        okButton(window)->click();
        // The message says which row and field hold the value, and the grid is on that row.
        QCOMPARE(prompter.texts(),
                 QStringList{"The value is invalid for the field type. please enter a new one!\n"
                             "The cut field ORDERS.\"Amount\", row 2: \"lots\"."});
        QCOMPARE(child<QTableView>(window, "AskGrid")->currentIndex().row(), 1);
        QCOMPARE(window.pageIndex(), 1);
        QCOMPARE(okButton(window)->text(), QStringLiteral("Execute&"));
        QVERIFY(window.resultModel() == nullptr);
    });
}

// The rows fall into two groups. A value or bound that cannot be read as the field's type leaves
// the window on index 1, and the refused text is later found selected in its own edit. A condition
// that lacks its value or its kind steps back to index 0 at once. With sign "1" the two bounds
// count, so "x" to "5" is refused at FromEdit and "1" to "y" at ToEdit.
void TestDesignerExecution::refusedRowGetsTheCursor_data()
{
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("pageAfter"); // page "2" stays for a value that does not fit
    QTest::addColumn<QString>("control"); // where the cursor is on page "1"
    QTest::addColumn<QString>("selected");
    QTest::newRow("a value that does not fit") << "2"
                                               << ""
                                               << ""
                                               << "lots" << 1 << "DiffrentEdit"
                                               << "lots";
    QTest::newRow("a lower bound") << "1"
                                   << "x"
                                   << "5"
                                   << "" << 1 << "FromEdit"
                                   << "x";
    QTest::newRow("an upper bound") << "1"
                                    << "1"
                                    << "y"
                                    << "" << 1 << "ToEdit"
                                    << "y";
    QTest::newRow("no value") << "4"
                              << ""
                              << ""
                              << "" << 0 << "DiffrentEdit"
                              << "";
    // A value is given but no sign, so the cursor goes to a radio button instead of an edit. The
    // last column is left empty because there is no text to select.
    QTest::newRow("no kind") << ""
                             << ""
                             << ""
                             << "5" << 0 << "RdBtItem0"
                             << "";
}

void TestDesignerExecution::refusedRowGetsTheCursor()
{
    // The refused row is the grid's current row, and on the conditions page
    // the cursor is where it is mended: the refused value selected in its edit.
    QFETCH(QString, sign);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, value);
    QFETCH(int, pageAfter);
    QFETCH(QString, control);
    QFETCH(QString, selected);
    // The function runs once for each data row, and the fixture and the prompter are built anew
    // each time, so no condition rows or messages carry over.
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        // This first row fits its field, so the refusal can only concern the second one, which is
        // index 1 in the grid.
        addConditionRow(window, R"(ORDERS."OrderNo")", QStringLiteral("2"), QStringLiteral("11"));
        window.askTable().appendRecord({2, R"(ORDERS."Amount")", 1, from, to, value, sign, QString(), "AND"});
        window.conditionsPage().refreshRows();
        toFieldsPage(window, {R"(ORDERS."OrderNo")"});
        okButton(window)->click();
        QCOMPARE(prompter.records.size(), 1);
        QCOMPARE(window.pageIndex(), pageAfter);
        // A misfit value leaves the window on the fields page, and the user has to go back to see
        // the cursor. The other refusals have already stepped back, and there the button is not
        // pressed.
        if (pageAfter == 1)
            child<QPushButton>(window, "BackBtn")->click();
        QCOMPARE(window.pageIndex(), 0);
        QCOMPARE(child<QTableView>(window, "AskGrid")->currentIndex().row(), 1);
        // Asks the window for its own focus widget and not the application, so the answer does not
        // depend on the window being the active one on the desktop.
        QWidget* focused = window.focusWidget();
        QVERIFY(focused != nullptr);
        QCOMPARE(focused->objectName(), control);
        // A window can remember a focus widget that is hidden, so the control has to be on show as
        // well for the user to type in it.
        QVERIFY(focused->isVisible());
        // The case without a kind ends on a radio button. The cast then gives null and the
        // selection is not compared.
        if (auto* edit = qobject_cast<QLineEdit*>(focused))
            QCOMPARE(edit->selectedText(), selected);
        // Once: stepping back again later leaves the cursor where the user puts it.
        child<QTableView>(window, "AskGrid")->setFocus();
        // Forward to the fields page and back again without executing, so no new refusal arises.
        // If the window still remembered the old one, the cursor would jump from the grid to the
        // edit.
        okButton(window)->click();
        child<QPushButton>(window, "BackBtn")->click();
        QCOMPARE(window.pageIndex(), 0);
        QCOMPARE(window.focusWidget(), child<QTableView>(window, "AskGrid"));
    });
}

// Shows that the statement is built afresh on each execution: a condition added after the first
// run has to narrow the second.
void TestDesignerExecution::stepBackAndExecuteAgain()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"ORDERS"}, [&](TMSqlDlg& window) {
        toFieldsPage(window, {R"(ORDERS."OrderNo")"});
        okButton(window)->click();
        QCOMPARE(numLbl(window), QStringLiteral("3"));
        child<QPushButton>(window, "BackBtn")->click();
        QCOMPARE(window.pageIndex(), 1);
        QCOMPARE(okButton(window)->text(), QStringLiteral("Execute&"));
        // With sign "2" the field has to equal the value, so CustNo = 1 leaves orders 10 and 11
        // out of the three. The row is added while the window stands on the fields page, which
        // does not matter since the builder reads the table.
        addConditionRow(window, R"(ORDERS."CustNo")", QStringLiteral("2"), QStringLiteral("1"));
        okButton(window)->click();
        QCOMPARE(prompter.texts(), QStringList());
        QCOMPARE(window.pageIndex(), 2);
        QCOMPARE(numLbl(window), QStringLiteral("2"));
        QCOMPARE(gridColumn(window, 0), QStringList({"10", "11"}));
    });
}

void TestDesignerExecution::cancellingTheProgressIsSilent()
{
    DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    runDesigner({"CUSTOMER", "ITEMS"}, [&](TMSqlDlg& window) {
        toFieldsPage(window, {R"(CUSTOMER."Name")", R"(ITEMS."Part")"});
        // Without a delay the progress appears at once. With one, a query this short could end
        // before there was anything to cancel.
        window.setProgressDelay(0);
        // Cancel is pressed as soon as the progress shows.
        QTimer cancel;
        // The click below does not return until the execution is over, so the cancelling has to
        // come from the events handled meanwhile. A timer of 0 fires whenever the event loop has
        // nothing else to do.
        QObject::connect(&cancel, &QTimer::timeout, &window, [&] {
            // The timer may fire before the progress dialog exists, and then this tick does
            // nothing and a later one finds it.
            if (auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("QueryProgress")))
                progress->cancel();
        });
        cancel.start(0);
        okButton(window)->click();
        cancel.stop();
        QCOMPARE(prompter.texts(), QStringList());
        QCOMPARE(window.pageIndex(), 1);
        QCOMPARE(okButton(window)->text(), QStringLiteral("Execute&"));
        // The window looks as if nothing had been executed: no message, no model, and the count
        // still at its first "0".
        QCOMPARE(numLbl(window), QStringLiteral("0"));
        QVERIFY(window.resultModel() == nullptr);
    });
}

void TestDesignerExecution::demoAliasServesTheRoad()
{
    // The sample's link file connects CUSTOMER (Paradox) and EMPLOYEE (dBASE)
    // through ORDERS, so the designer opens on them at once.
    testsupport::TestEnvironment environment;
    testsupport::ScriptedPrompter prompter;
    const bool shown = runDesigner(
        {"CUSTOMER", "EMPLOYEE"},
        [&](TMSqlDlg& window) {
            QCOMPARE(window.query().tables(), QStringList({"CUSTOMER", "EMPLOYEE", "ORDERS"}));
            // Three tables need two links, since ORDERS is joined to each of the two tables that
            // were asked for.
            QCOMPARE(window.diagram().lines().size(), 2);
            toFieldsPage(window, {R"(CUSTOMER."Company")", R"(EMPLOYEE."LastName")"});
            okButton(window)->click();
            QCOMPARE(prompter.texts(), QStringList());
            QCOMPARE(window.pageIndex(), 2);
            // The number of rows in the sample is not fixed here. It has to be more than none, and
            // the label has to agree with the model.
            QVERIFY(numLbl(window).toInt() > 0);
            QCOMPARE(numLbl(window), QString::number(window.resultModel()->recordCount()));
        },
        QStringLiteral("DEMO"));
    QVERIFY(shown);
}

void TestDesignerExecution::serverAliasRunsOnTheServer()
{
    BRINDOR_REQUIRE_TEST_SERVER();
    testsupport::TestServer& server = testsupport::TestServer::shared();
    testsupport::TestEnvironment environment;
    // The schema is made anew before its tables, so that tables of an earlier run cannot get in
    // the way of the CREATE TABLE statements below.
    server.recreateSchema(QStringLiteral("designer"));
    // The lower-case "ann" is what makes the sort check tell something: by code point "B" is 66,
    // "D" is 68 and "a" is 97, so the order is Ben, Dan, ann. An order that ignores case would put
    // ann first.
    server.createTable(QStringLiteral("designer"), QStringLiteral("CUSTOMER"),
                       {{QStringLiteral("CustNo"), QStringLiteral("integer")},
                        {QStringLiteral("Name"), QStringLiteral("varchar(20)")},
                        {QStringLiteral("City"), QStringLiteral("varchar(20)")}},
                       {{1, QStringLiteral("Dan"), QStringLiteral("Haifa")},
                        {2, QStringLiteral("ann"), QStringLiteral("Eilat")},
                        {3, QStringLiteral("Ben"), QStringLiteral("Haifa")}});
    server.userExec(
        QStringLiteral("CREATE TABLE designer.\"BIG\" AS SELECT n AS \"No\" FROM generate_series(1, 3000) n"));
    environment.writeAliasFile(server.aliasSection(QStringLiteral("SERVER"), QStringLiteral("designer"),
                                                   environment.makeDirectory(QStringLiteral("links"))));
    // PostgreSQL's client library takes the password from this variable, so it has to be set
    // before the first designer opens the alias. It is removed at the end because it belongs to
    // the whole process.
    qputenv("PGPASSWORD", server.password().toUtf8());
    testsupport::ScriptedPrompter prompter;
    const bool shown = runDesigner(
        {"CUSTOMER"},
        [&](TMSqlDlg& window) {
            toFieldsPage(window, {R"(CUSTOMER."Name")", R"(CUSTOMER."City")"});
            designerfixtures::setSortFields(window.query(), {R"(CUSTOMER."Name")"});
            window.showState();
            okButton(window)->click();
            QCOMPARE(prompter.texts(), QStringList());
            QCOMPARE(window.pageIndex(), 2);
            QCOMPARE(numLbl(window), QStringLiteral("3"));
            // Sorted by code point, as on a folder's tables.
            QCOMPARE(gridColumn(window, 0), QStringList({"Ben", "Dan", "ann"}));
        },
        QStringLiteral("SERVER"));
    // A result larger than its first fetch: the count follows the rows as they arrive.
    const bool shownAgain = runDesigner(
        {"BIG"},
        [&](TMSqlDlg& window) {
            toFieldsPage(window, {R"(BIG."No")"});
            okButton(window)->click();
            QCOMPARE(prompter.texts(), QStringList());
            // Read directly after the click, before the event loop runs again, so the label can
            // only know the rows of the first fetch.
            QVERIFY(numLbl(window).toInt() < 3000);
            // Keeps handling events while it waits, which lets the remaining rows arrive. A plain
            // QCOMPARE would look once and find the smaller count.
            QTRY_COMPARE(numLbl(window), QStringLiteral("3000"));
            QVERIFY(window.resultModel()->complete());
            // A count of many digits, as a server's large table gives, shows whole.
            emit window.resultModel()->recordCountChanged(Q_INT64_C(123456789012));
            auto* label = child<QLabel>(window, "NumLbl");
            QCOMPARE(label->text(), QStringLiteral("123456789012"));
            // The text alone would compare equal even if it were cut off on screen, so its width
            // in the label's font is measured against the space inside the label.
            QVERIFY(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(label->text()));
            QVERIFY(child<QWidget>(window, "Bevel1")->geometry().contains(label->geometry()));
            // geometry() is given in the parent's coordinates, so it is held against the parent's
            // rect() and not its geometry().
            QVERIFY(label->parentWidget()->rect().contains(label->geometry()));
        },
        QStringLiteral("SERVER"));
    // A table dropped on the server while the designer shows it: the message says which and where.
    server.userExec(QStringLiteral("CREATE TABLE designer.\"GONE\" AS SELECT 1 AS \"No\""));
    const bool shownLast = runDesigner(
        {"GONE"},
        [&](TMSqlDlg& window) {
            toFieldsPage(window, {R"(GONE."No")"});
            // The table has to exist while the designer opens and shows its fields. Dropped only
            // now, it is first missed when the statement is executed.
            server.userExec(QStringLiteral("DROP TABLE designer.\"GONE\""));
            // Leaves only the messages of the execution to be counted.
            prompter.records.clear();
            okButton(window)->click();
            QCOMPARE(prompter.records.size(), 1);
            QVERIFY2(prompter.records[0].text.contains(
                         QStringLiteral("There is no table GONE in the schema designer of the alias SERVER")),
                     qPrintable(prompter.records[0].text));
        },
        QStringLiteral("SERVER"));
    // Checked after the three designers have run, so one that does not open does not keep the
    // others from being tried.
    QVERIFY(shown);
    QVERIFY(shownAgain);
    QVERIFY(shownLast);
    qunsetenv("PGPASSWORD");
}

QTEST_MAIN(TestDesignerExecution)
#include "test_designerexecution.moc"
