// Saved queries and the export from the designer window, as a user does
// them: design and execute, save under a name, export the statement, load
// the query back from the result page and into another designer, and
// delete it, with the naming dialog answered through its controls.
#include "designerrun.h"

#include "chooser/tablechooser.h"
#include "designer/conditionspage.h"
#include "designer/designerdiagram.h"
#include "designer/designerwindow.h"
#include "engine/tables/table.h"
#include "platform/modalrun.h"
#include "support/scriptedprompter.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QQueue>
#include <QTest>
#include <QToolButton>
#include <functional>

using designer::TMSqlDlg;
using designerfixtures::child;
using designerfixtures::DesignerAlias;
using designerfixtures::DesignerRun;
using designerfixtures::DialogScript;

namespace {

// A script for the naming dialog: it fills in the edit and returns the object name of the button
// that is to close the dialog.
DialogScript typeName(const QString& name)
{
    return [name](chooser::TDBDlg& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("SqlName"))->insert(name);
        return QStringLiteral("OkBt");
    };
}

// Clicks the name in the dialog's list and closes it with the button.
DialogScript pickName(const QString& name, const QString& button = QStringLiteral("OkBt"))
{
    return [name, button](chooser::TDBDlg& dialog) {
        auto* list = dialog.findChild<QListView*>(QStringLiteral("SqlList"));
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            // An item view takes its mouse events on the viewport, and visualRect() is in the
            // viewport's coordinates, so both the target and the point belong to it. If no row
            // bears the name, nothing is clicked.
            if (index.data().toString() == name)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        }
        if (button == QLatin1String("DelSqlBt"))
            dialog.findChild<QPushButton*>(button)->click();
        // Deleting leaves the dialog open. Its button is therefore clicked within the script, and
        // the dialog is then closed by CancelBt. Other buttons close the dialog themselves and are
        // handed back by name.
        return button == QLatin1String("DelSqlBt") ? QStringLiteral("CancelBt") : button;
    };
}

QStringList items(TMSqlDlg& window, const char* name)
{
    auto* list = child<QListWidget>(window, name);
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Fields to view and sort, one condition row (amount from 100), as the
// user makes them on the pages.
void designQuery(TMSqlDlg& window)
{
    // Fields, sort and direction are set on the query and shown together by showState(). The
    // condition row lives in askTable() and needs its own refreshRows().
    designerfixtures::setViewFields(window.query(),
                                    {QStringLiteral("CUSTOMER.\"Name\""), QStringLiteral("ORDERS.\"Amount\"")});
    designerfixtures::setSortFields(window.query(), {QStringLiteral("ORDERS.\"Amount\"")});
    window.query().setSortDirection(query::SortDirection::Descending);
    window.showState();
    // Sign "1" is a range. Only its lower bound is given, so an amount of 100 or more fits.
    window.askTable().appendRecord({1, "ORDERS.\"Amount\"", 1, "100", QVariant(), QVariant(), "1", QVariant(), "AND"});
    window.conditionsPage().refreshRows();
}

void execute(TMSqlDlg& window)
{
    // Clicks as often as the page requires: twice from the conditions, once from the fields. The
    // design must be one that executes, since the loop ends when the result page is reached.
    while (window.pageIndex() < 2)
        child<QPushButton>(window, "OKBtn")->click();
}

} // namespace

class TestDesignerSavedQueries : public QObject {
    Q_OBJECT

private slots:
    // Takes one query through its whole life in three designers on the same folder. What the
    // second and third find can only come from what the first one saved there.
    void designSaveExportLoadAndDelete()
    {
        DesignerAlias alias;
        testsupport::ScriptedPrompter prompter;
        // Given without an extension. The file is looked for further down with ".SQL" added.
        const QString exported = alias.environment.root() + QStringLiteral("/big orders");
        prompter.saveFileNames.enqueue(exported);
        QStringList executedLines;
        DesignerRun first;
        // The scripts are used in order, one for each naming dialog: the first answers the save,
        // the second the load. The export between them asks for a file name, which the prompter
        // supplies.
        first.dialogs = {typeName(QStringLiteral("big orders")), pickName(QStringLiteral("big orders"))};
        first.run({QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS")}, [&](TMSqlDlg& window) {
            designQuery(window);
            execute(window);
            QCOMPARE(window.pageIndex(), 2);
            QCOMPARE(child<QLabel>(window, "NumLbl")->text(), QStringLiteral("2"));
            // Kept for two later comparisons, with the exported file and with the statement built
            // in the second designer.
            QVERIFY(window.buildStatementLines(executedLines));

            child<QToolButton>(window, "SaveSql")->click();
            child<QToolButton>(window, "SavAskiBt")->click();

            // Loading on the result page returns to the conditions.
            designerfixtures::setViewFields(window.query(), {});
            // The fields and the condition row are emptied before loading, so the two fields and
            // the one row found afterwards must have come from the saved query.
            window.askTable().emptyTable();
            child<QToolButton>(window, "LodSql")->click();
            QCOMPARE(window.pageIndex(), 0);
            QCOMPARE(items(window, "TheFields"), (QStringList{"CUSTOMER.\"Name\"", "ORDERS.\"Amount\""}));
            QCOMPARE(window.askTable().recordCount(), 1);
        });
        QCOMPARE(prompter.texts(), QStringList{});

        QFile file(exported + QStringLiteral(".SQL"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the lines of the statement parted by CR LF, with one more at the end.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 executedLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

        // Another designer, opened on another table, takes the query whole
        // and runs it with the joins of the link file.
        DesignerRun second;
        second.dialogs = {pickName(QStringLiteral("big orders"))};
        // LONELY is not part of the saved query, so its absence from tables() afterwards shows
        // that loading replaces the tables and does not add to them.
        second.run({QStringLiteral("LONELY")}, [&](TMSqlDlg& window) {
            child<QAction>(window, "LoadQuery1")->trigger();
            QCOMPARE(window.query().tables(), (QStringList{"CUSTOMER", "ORDERS"}));
            QCOMPARE(window.diagram().boxes().size(), 2);
            QCOMPARE(window.diagram().lines().size(), 1);
            QCOMPARE(items(window, "SortLst"), QStringList{"ORDERS.\"Amount\""});
            execute(window);
            QCOMPARE(child<QLabel>(window, "NumLbl")->text(), QStringLiteral("2"));
            QStringList lines;
            QVERIFY(window.buildStatementLines(lines));
            QCOMPARE(lines, executedLines);
        });
        QCOMPARE(prompter.texts(), QStringList{});

        // Deleting happens in the dialog; the designer does not change.
        prompter.answers.enqueue(true);
        DesignerRun third;
        third.dialogs = {pickName(QStringLiteral("big orders"), QStringLiteral("DelSqlBt"))};
        third.run({QStringLiteral("ORDERS")}, [&](TMSqlDlg& window) {
            child<QToolButton>(window, "DelSqlBt")->click();
            // The deleted query was on CUSTOMER and ORDERS, so a single ORDERS here shows that
            // picking its name did not load it.
            QCOMPARE(window.query().tables(), QStringList{"ORDERS"});
        });
        // Looks into the table of saved queries itself once the designer has closed. It has to be
        // empty, with no rows of the deleted query left behind.
        engine::Table saved;
        saved.setDatabaseName(QDir::currentPath());
        saved.setTableName(QStringLiteral("SAVLOD.DB"));
        saved.open();
        QCOMPARE(saved.recordCount(), 0);
    }

    // The way rows are joined has to survive saving: if OR were lost, the loaded query would build
    // another statement.
    void aQueryJoinedByOrRunsTheSameOnceLoaded()
    {
        DesignerAlias alias;
        testsupport::ScriptedPrompter prompter;
        QStringList executedLines;
        QString countBefore;
        DesignerRun first;
        first.dialogs = {typeName(QStringLiteral("orq"))};
        first.run({QStringLiteral("CUSTOMER")}, [&](TMSqlDlg& window) {
            // City "Equal  to..." Eilat, OR to the next field, Name "Equal  to..." Ann.
            child<QAbstractButton>(window, "ProgresBt")->click();
            // The connector belongs to the row before it, so "OR" here ties the City row to the
            // Name row. The last row has nothing after it and goes without one.
            window.askTable().appendRecord(
                {1, "CUSTOMER.\"City\"", 1, QVariant(), QVariant(), "Eilat", "2", QVariant(), "OR"});
            window.askTable().appendRecord({2, "CUSTOMER.\"Name\"", 1, QVariant(), QVariant(), "Ann", "2"});
            window.conditionsPage().refreshRows();
            child<QPushButton>(window, "OKBtn")->click();
            designerfixtures::setViewFields(window.query(), {QStringLiteral("CUSTOMER.\"Name\"")});
            window.showState();
            execute(window);
            countBefore = child<QLabel>(window, "NumLbl")->text();
            QVERIFY(window.buildStatementLines(executedLines));
            child<QToolButton>(window, "SaveSql")->click();
        });
        QCOMPARE(countBefore, QStringLiteral("2"));
        DesignerRun second;
        second.dialogs = {pickName(QStringLiteral("orq"))};
        second.run({QStringLiteral("ORDERS")}, [&](TMSqlDlg& window) {
            child<QToolButton>(window, "LodSql")->click();
            // Nothing was pressed in this designer to change its mode. Loading the query switched
            // it, and the controls follow: InRd is offered and ProgresBt is gone.
            QVERIFY(window.query().advancedMode());
            QVERIFY(child<QWidget>(window, "InRd")->isVisibleTo(&window));
            QVERIFY(!child<QWidget>(window, "ProgresBt")->isVisibleTo(&window));
            QStringList lines;
            QVERIFY(window.buildStatementLines(lines));
            QCOMPARE(lines, executedLines);
            // Loading leaves the window on the conditions, so this click goes to the fields page
            // and execute() does the rest.
            child<QPushButton>(window, "OKBtn")->click();
            execute(window);
            QCOMPARE(child<QLabel>(window, "NumLbl")->text(), QStringLiteral("2"));
        });
        QCOMPARE(prompter.texts(), QStringList{});
    }

    // A saved query remembers its joins, but the link file may have changed since. The joins of
    // the present file are taken, and the user is told of both.
    void changedLinksAreToldOnLoading()
    {
        DesignerAlias alias;
        testsupport::ScriptedPrompter prompter;
        DesignerRun first;
        first.dialogs = {typeName(QStringLiteral("q"))};
        first.run({QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS")}, [&](TMSqlDlg& window) {
            designQuery(window);
            child<QToolButton>(window, "SaveSql")->click();
        });
        QCOMPARE(prompter.texts(), QStringList{});
        // CUSTOMER and ORDERS are now linked by other fields.
        alias.saveLinks({QStringLiteral("CUSTOMER.\"CustNo\"@ORDERS.\"OrderNo\""),
                         QStringLiteral("ITEMS.\"OrderNo\"@ORDERS.\"OrderNo\"")});
        // The designer is opened after the links were rewritten. The link file writes a pair with
        // "@", the query's join texts write it with "=".
        DesignerRun second;
        second.dialogs = {pickName(QStringLiteral("q"))};
        second.run({QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS")}, [&](TMSqlDlg& window) {
            child<QToolButton>(window, "LodSql")->click();
            QCOMPARE(query::joinTextsOf(window.query().joins()), QStringList{"CUSTOMER.\"CustNo\"=ORDERS.\"OrderNo\""});
        });
        // One warning for the one changed join. It has to name the saved join as well as the new
        // one, so that the user can see what differs.
        QCOMPARE(prompter.texts().size(), 1);
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Warning);
        const QString told = prompter.texts().first();
        QVERIFY2(told.contains(QStringLiteral("CUSTOMER.\"CustNo\"=ORDERS.\"CustNo\"")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("CUSTOMER.\"CustNo\"=ORDERS.\"OrderNo\"")), qPrintable(told));
    }

    // The export needs a finished statement, so the builder's refusal has to stop it before a file
    // is chosen.
    void exportOfARefusedQueryWritesNothing()
    {
        DesignerAlias alias;
        testsupport::ScriptedPrompter prompter;
        DesignerRun run;
        run.run({QStringLiteral("ORDERS")}, [&](TMSqlDlg& window) {
            designerfixtures::setViewFields(window.query(), {QStringLiteral("ORDERS.\"Amount\"")});
            window.showState();
            // A condition row without a kind.
            window.askTable().appendRecord({1, "ORDERS.\"Amount\"", 1, QVariant(), QVariant(), "5"});
            // The record above ends with its value and gives no sign, which is what leaves the row
            // without a kind.
            window.conditionsPage().refreshRows();
            child<QAction>(window, "SaveQueryAsAskiFile1")->trigger();
        });
        QCOMPARE(prompter.texts(),
                 (QStringList{"You havent insert a condition for one\\some of the cut fields!\n"
                              "The cut field ORDERS.\"Amount\", row 1.",
                              "Please, finish the query first!"}));
        // No file name was even asked for, so the refusal came ahead of the save dialog.
        QVERIFY(prompter.saveFileRequests.isEmpty());
    }
};

QTEST_MAIN(TestDesignerSavedQueries)
#include "test_designersavedqueries.moc"
