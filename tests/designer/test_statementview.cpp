// The designer's statement view: it shows the statement "Execute&" runs and
// follows every kind of change of the design through the window's own
// controls, shows a refusal's message in the statement's place, and copies.
#include "designerrun.h"

#include "builder/conditionclauses.h"
#include "designer/conditionspage.h"
#include "designer/statementview.h"
#include "platform/modalrun.h"
#include "saved/textquerytable.h"
#include "sqleditor/sqleditor.h"
#include "sqleditor/textquerydialog.h"

#include "support/scriptedprompter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using designer::TMSqlDlg;
using designerfixtures::child;
using designerfixtures::DesignerAlias;
using designerfixtures::runDesigner;

namespace {

// The view's text once the changes asked for have been taken up.
QString viewText(TMSqlDlg& window)
{
    // Changes reach the view through the event loop, so the pending events run first. Read
    // straight after a change, the text could still be the one from before it.
    QCoreApplication::processEvents();
    return window.statementView().shown().text;
}

// What "Execute&" runs now, its lines each followed by a line break.
QString executedText(TMSqlDlg& window)
{
    // A refused design gives a null string here, which cannot equal the text of a shown statement,
    // so the comparison in the tests fails instead of passing by accident.
    QStringList lines;
    if (!window.buildStatementLines(lines))
        return QString();
    // The lines "SELECT" and "FROM" become "SELECT\nFROM\n". The break after the last line
    // matters, because the view's text ends with one too and the tests compare the two whole.
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

// The values go in by position, in the column order of ASKPRM.DB: group, field, index, from, to,
// value, sign, inner and outer connector. The index is fixed at 1, and the first three columns
// form the table's key, so a second row for the same field needs another group.
void addConditionRow(TMSqlDlg& window, qint64 group, const QString& field, const QString& sign, const QString& value,
                     const QString& inCon = {}, const QString& extCon = QStringLiteral("AND"))
{
    // The record is written straight to the table, past the page's own controls, so the page is
    // then told to take up the new rows.
    window.askTable().appendRecord({group, field, 1, QString(), QString(), value, sign, inCon, extCon});
    window.conditionsPage().refreshRows();
}

} // namespace

// The checks mostly run in a lambda called while the designer is open. A failing QVERIFY or
// QCOMPARE returns from that lambda alone, so code after the run is still executed. Fixtures and
// prompters are declared before the run so that they outlive the window.
class TestStatementView : public QObject {
    Q_OBJECT

private slots:
    // The steps build on one another in one window: the row added first gets another sign, then
    // another connector, and the later checks of the start and end of the text rest on the tables
    // chosen at the beginning. Moving a step changes what the following ones should expect.
    void followsEveryKindOfChange()
    {
        DesignerAlias fixture;
        testsupport::ScriptedPrompter prompter;
        runDesigner({"CUSTOMER", "ORDERS"}, [&](TMSqlDlg& window) {
            auto* show = window.findChild<QAction*>(QStringLiteral("StatementItem"));
            // Stops here if the action is missing, before the pointer is used below.
            QVERIFY(show);
            QCOMPARE(show->shortcut(), QKeySequence(Qt::Key_F4));
            show->trigger();
            QVERIFY(window.statementView().isVisible());
            // The chosen tables and the joins the link file gave.
            QVERIFY2(viewText(window).contains(QStringLiteral("FROM\nCUSTOMER A\n,\nORDERS B\nWHERE\n"
                                                              "CUSTOMER.\"CustNo\"=ORDERS.\"CustNo\"")),
                     qPrintable(viewText(window)));

            // A condition row, its kind and its value.
            addConditionRow(window, 1, QStringLiteral("CUSTOMER.\"City\""), QStringLiteral("2"),
                            QStringLiteral("Haifa"));
            // Sign "2" compares for equality, and the text value is put in quotes.
            QVERIFY(viewText(window).contains(QStringLiteral("(CUSTOMER.\"City\"=\"Haifa\")")));
            // The row is now changed in the table with no refreshRows() call, so the view has to
            // notice the posted record by itself. Sign "5" turns the same value Haifa into LIKE
            // "Haifa%".
            window.askTable().first();
            window.askTable().edit();
            window.askTable().setFieldAsString(query::Sign, QStringLiteral("5"));
            window.askTable().post();
            QVERIFY2(viewText(window).contains(QStringLiteral("(CUSTOMER.\"City\" LIKE \"Haifa%\")")),
                     qPrintable(viewText(window)));

            // Advanced mode and a connector of the user's.
            child<QAbstractButton>(window, "ProgresBt")->click();
            // A second group gets its own pair of brackets. Amount is a number, so 100 stands
            // without quotes, unlike Haifa.
            addConditionRow(window, 2, QStringLiteral("ORDERS.\"Amount\""), QStringLiteral("2"), QStringLiteral("100"));
            // Back to the row of group 1, because the connector between two groups is taken from
            // the earlier one: its OR gives ") OR (", while the new row keeps the default AND.
            window.askTable().first();
            window.askTable().edit();
            window.askTable().setFieldAsString(query::ExtCon, QStringLiteral("OR"));
            window.askTable().post();
            QVERIFY2(viewText(window).contains(QStringLiteral("(CUSTOMER.\"City\" LIKE \"Haifa%\")\n) OR (\n"
                                                              "(ORDERS.\"Amount\"=100)")),
                     qPrintable(viewText(window)));

            // Fields to view, sort fields, the direction, "Show duplicate".
            child<QPushButton>(window, "OKBtn")->click();
            // The fields are set in the query object and not picked in the lists, so showState()
            // has to be called for the window and its view to take them up. The sort fields below
            // need the same.
            designerfixtures::setViewFields(window.query(), {"CUSTOMER.\"Name\"", "ORDERS.\"Amount\""});
            window.showState();
            QVERIFY(viewText(window).startsWith(
                QStringLiteral("SELECT DISTINCT   \nCUSTOMER.\"Name\" ,\nORDERS.\"Amount\"\nFROM")));
            designerfixtures::setSortFields(window.query(), {"ORDERS.\"Amount\""});
            window.showState();
            // The sort field ORDERS."Amount" comes out as B."Amount", B being the letter the FROM
            // clause gave ORDERS. The list of viewed fields keeps the full table name.
            QVERIFY(viewText(window).endsWith(QStringLiteral("ORDER BY\nB.\"Amount\"\nASC ;\n")));
            child<QRadioButton>(window, "SortGrpItem0")->click();
            QVERIFY(viewText(window).endsWith(QStringLiteral("ORDER BY\nB.\"Amount\"\nDESC ;\n")));
            // Triggering the action takes DISTINCT out but leaves blanks after SELECT. They are
            // part of the compared text, so the expected string must not be trimmed.
            window.findChild<QAction*>(QStringLiteral("N28"))->trigger();
            QVERIFY(viewText(window).startsWith(QStringLiteral("SELECT      \n")));

            // All along, exactly what "Execute&" runs.
            QCOMPARE(viewText(window), executedText(window));
            // The text field holds either a statement or a refusal's message, and this flag tells
            // them apart.
            QVERIFY(!window.statementView().shown().refused);
        });
    }

    void refusalIsShownInTheStatementsPlace()
    {
        DesignerAlias fixture;
        testsupport::ScriptedPrompter prompter;
        runDesigner({"CUSTOMER"}, [&](TMSqlDlg& window) {
            window.findChild<QAction*>(QStringLiteral("StatementItem"))->trigger();
            // The row names a field but has neither sign nor value, which is what the builder
            // refuses.
            addConditionRow(window, 1, QStringLiteral("CUSTOMER.\"City\""), QString(), QString());
            QCOMPARE(viewText(window), builder::noConditionMessage);
            QVERIFY(window.statementView().shown().refused);
            QCOMPARE(window.statementView().refusalText(), builder::noConditionMessage);
            QVERIFY(!window.statementView().editor().isVisible());
            // Showing the refusal asks and steps nothing.
            QCOMPARE(prompter.texts(), QStringList());
            // Still on the first page: a refusal met while the view refreshes must not move the
            // user about.
            QCOMPARE(window.pageIndex(), 0);

            // Sign and value are set within one edit and posted together, so the row is complete
            // when the view reads it. The editor then comes back in place of the message.
            window.askTable().first();
            window.askTable().edit();
            window.askTable().setFieldAsString(query::Sign, QStringLiteral("2"));
            window.askTable().setFieldAsString(query::NotVal, QStringLiteral("Eilat"));
            window.askTable().post();
            QVERIFY(viewText(window).contains(QStringLiteral("(CUSTOMER.\"City\"=\"Eilat\")")));
            QVERIFY(window.statementView().editor().isVisible());
            QVERIFY(window.statementView().refusalText().isEmpty());
        });
    }

    // Edited as text, a statement that fits runs and comes back as the
    // design: tables, joins, fields, sort and the condition rows.
    void editRunAndReturnAStatementThatFits()
    {
        DesignerAlias fixture;
        testsupport::ScriptedPrompter prompter;
        // The text brings in a table the design did not have.
        runDesigner({"CUSTOMER"}, [&](TMSqlDlg& window) {
            window.findChild<QAction*>(QStringLiteral("StatementItem"))->trigger();
            designer::StatementView& view = window.statementView();
            // The button is looked up inside the view, which has to be switched to text editing
            // before its editor accepts a new statement.
            child<QPushButton>(view, "EditTextBt")->click();
            QVERIFY(view.editsText());
            QVERIFY(!view.editor().isReadOnly());
            view.editor().setPlainText(
                QStringLiteral("SELECT C.\"Name\", O.\"Amount\"\nFROM CUSTOMER C, ORDERS O\n"
                               "WHERE C.\"CustNo\" = O.\"CustNo\" AND ((O.\"Amount\" >= 100))\n"
                               "ORDER BY O.\"Amount\" DESC"));
            // The design's changes no longer write over the text.
            window.findChild<QAction*>(QStringLiteral("N28"))->trigger();
            // Lets a refresh caused by the action above arrive, so that the next check would catch
            // it writing over the typed text.
            QCoreApplication::processEvents();
            QVERIFY(view.editedText().startsWith(QStringLiteral("SELECT C.")));

            // Execute& runs the text as it stands, though the design has no fields to view.
            child<QPushButton>(window, "OKBtn")->click();
            // The first click went from the conditions to the fields page. The button must stay
            // enabled there, and the second click runs the text and leads to page 2, the results.
            QVERIFY(child<QPushButton>(window, "OKBtn")->isEnabled());
            child<QPushButton>(window, "OKBtn")->click();
            QCOMPARE(window.pageIndex(), 2);
            QCOMPARE(child<QLabel>(window, "NumLbl")->text(), QStringLiteral("2"));

            child<QPushButton>(view, "DesignBt")->click();
            // No message was asked, so the whole statement was taken into the design.
            QCOMPARE(prompter.texts(), QStringList());
            QVERIFY(!view.editsText());
            // ORDERS was not in the design before. The tables follow the order of the FROM clause.
            QCOMPARE(window.query().tables(), (QStringList{"CUSTOMER", "ORDERS"}));
            // The diagram, the grid of condition rows and the lists are built anew.
            QCOMPARE(window.diagram().boxes().size(), 2);
            QVERIFY(designerfixtures::boxList(window, QStringLiteral("ORDERS")));
            QCOMPARE(child<QTableView>(window, "AskGrid")->model()->rowCount(), 1);
            QCOMPARE(child<QListWidget>(window, "TheFields")->count(), 2);
            // The letters of the text are resolved to table names: C."Name" comes back as
            // CUSTOMER."Name" and O."Amount" as ORDERS."Amount".
            QCOMPARE(query::textsOf(window.query().viewFields()),
                     (QStringList{"CUSTOMER.\"Name\"", "ORDERS.\"Amount\""}));
            QCOMPARE(query::textsOf(window.query().sortFields()), QStringList{"ORDERS.\"Amount\""});
            QCOMPARE(window.query().sortDirection(), query::SortDirection::Descending);
            const QList<query::ConditionRow> rows = query::readConditionRows(window.askTable());
            // The WHERE clause has two comparisons but gives one row: C."CustNo" = O."CustNo"
            // links two tables and becomes a join.
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.at(0).field, QStringLiteral("ORDERS.\"Amount\""));
            // The limit of a >= comparison is kept in `from`, whereas the equality rows of the
            // other tests put their value in NotVal.
            QCOMPARE(rows.at(0).from, QStringLiteral("100"));
            // The view follows the design again, and shows what Execute& runs.
            QVERIFY(viewText(window).contains(QStringLiteral("(ORDERS.\"Amount\" >= 100)")));
            QCOMPARE(viewText(window), executedText(window));
        });
    }

    // A statement no design shows stays as text: it runs, it is told which
    // part does not fit, and it saves by name and exports as text.
    void editRunAndReturnAStatementThatDoesNotFit()
    {
        DesignerAlias fixture;
        testsupport::ScriptedPrompter prompter;
        designerfixtures::DesignerRun run;
        // Queued before the run, since the dialog opens in the middle of it. The function types
        // the name the query is saved under and answers with the name of the button to press.
        run.dialogs << [](chooser::TDBDlg& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("SqlName"))->insert(QStringLiteral("per city"));
            return QStringLiteral("OkBt");
        };
        const QString statement = QStringLiteral("SELECT C.\"City\", COUNT(*)\nFROM CUSTOMER C\nGROUP BY C.\"City\"");
        run.run({"CUSTOMER"}, [&](TMSqlDlg& window) {
            window.findChild<QAction*>(QStringLiteral("StatementItem"))->trigger();
            designer::StatementView& view = window.statementView();
            child<QPushButton>(view, "EditTextBt")->click();
            view.editor().setPlainText(statement);

            child<QPushButton>(view, "DesignBt")->click();
            // The position counts from 1: SELECT and its blank take columns 1 to 7, C."City" 8 to
            // 15, the comma and blank 16 and 17, so COUNT starts at column 18.
            QCOMPARE(prompter.texts(),
                     QStringList{"The design cannot show a total (line 1, column 18); the query stays as text."});
            QVERIFY(view.editsText());
            // The failed return must leave the text untouched, character for character, because it
            // is run and saved below.
            QCOMPARE(view.editedText(), statement);

            child<QPushButton>(window, "OKBtn")->click();
            child<QPushButton>(window, "OKBtn")->click();
            QCOMPARE(window.pageIndex(), 2);
            QCOMPARE(child<QLabel>(window, "NumLbl")->text(), QStringLiteral("2"));

            child<QToolButton>(window, "SaveSql")->click();
            // The file name has to be waiting before the click, which asks for it at once. It is
            // given without an extension, and the file read back below is cities.SQL.
            prompter.saveFileNames.enqueue(fixture.environment.workingDirectory() + QStringLiteral("/cities"));
            child<QToolButton>(window, "SavAskiBt")->click();
        });
        const std::optional<saved::TextQuery> saved =
            saved::findTextQuery(fixture.environment.workingDirectory(), QStringLiteral("per city"));
        // Guards the optional, which is dereferenced in the checks that follow.
        QVERIFY(saved);
        QCOMPARE(saved->statement, statement);
        QCOMPARE(saved->alias, designerfixtures::alias);
        // The export turns line breaks into CR LF and ends the last line with one as well, so the
        // three lines of the statement carry three line ends.
        QCOMPARE(testsupport::readFile(fixture.environment.workingDirectory() + QStringLiteral("/cities.SQL")),
                 QString(statement).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }

    // A statement saved by name loads back as text, and from there into the design.
    void savedStatementLoadsAsText()
    {
        DesignerAlias fixture;
        testsupport::ScriptedPrompter prompter;
        const QString here = fixture.environment.workingDirectory();
        const QString statement = QStringLiteral(
            "SELECT CUSTOMER.\"Name\"\nFROM CUSTOMER A\nWHERE\n(\n"
            "(CUSTOMER.\"City\"=\"Haifa\")\n)");
        // Two queries are saved, one under the designer's alias and one under another. The second
        // is there to be left out of the list checked at the end.
        saved::writeTextQuery(here, saved::TextQuery{QStringLiteral("Haifa"), designerfixtures::alias, statement});
        saved::writeTextQuery(
            here,
            saved::TextQuery{QStringLiteral("other alias"), QStringLiteral("ELSEWHERE"), QStringLiteral("SELECT 1")});
        QStringList listed;
        runDesigner({"CUSTOMER"}, [&](TMSqlDlg& window) {
            // Answers the dialog that LoadStatementItem opens, so it must exist before the action
            // is triggered. It notes the names offered and accepts without choosing, which leaves
            // the dialog's own selection to be loaded.
            const platform::ScopedModalRunner pick([&](QDialog& dialog) {
                auto& names = dynamic_cast<sqleditor::TextQueryDialog&>(dialog);
                for (int row = 0; row < names.list()->count(); ++row)
                    listed << names.list()->item(row)->text();
                return int(QDialog::Accepted);
            });
            window.findChild<QAction*>(QStringLiteral("LoadStatementItem"))->trigger();
            designer::StatementView& view = window.statementView();
            // Nothing here opened the view by hand: loading a statement shows it and puts it into
            // text editing.
            QVERIFY(view.isVisible());
            QVERIFY(view.editsText());
            QCOMPARE(view.editedText(), statement);
            child<QPushButton>(view, "DesignBt")->click();
            QCOMPARE(prompter.texts(), QStringList());
            QCOMPARE(query::textsOf(window.query().viewFields()), QStringList{"CUSTOMER.\"Name\""});
            QCOMPARE(query::readConditionRows(window.askTable()).size(), 1);
        });
        QCOMPARE(listed, QStringList{"Haifa"});
    }

    // The view is a tool window of the designer, whose buttons' Alt keys
    // stay in reach beside it: a key both had would press neither.
    void viewsKeysAreNotTheDesigners()
    {
        TMSqlDlg window;
        // Collects the Alt keys of the buttons below `root`. The view is itself a child of the
        // designer's window, so without `skip` its buttons would be found on both sides and each
        // of its keys would look shared.
        const auto keysOf = [](const QWidget& root, const QWidget* skip) {
            QSet<QString> keys;
            for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
                if (skip && (button == skip || skip->isAncestorOf(button)))
                    continue;
                // A text such as "&Copy" gives Alt+C, and a text without a marked letter gives an
                // empty sequence, which is left out.
                const QKeySequence key = QKeySequence::mnemonic(button->text());
                if (!key.isEmpty())
                    keys << key.toString();
            }
            return keys;
        };
        const QSet<QString> viewKeys = keysOf(window.statementView(), nullptr);
        // Being a set, it would shrink if two buttons of the view had the same key. The count also
        // keeps the comparison below from passing on an empty set.
        QCOMPARE(viewKeys.size(), 3);
        const QSet<QString> shared = viewKeys & keysOf(window, &window.statementView());
        QVERIFY2(shared.isEmpty(), qPrintable(QStringList(shared.begin(), shared.end()).join(QLatin1Char(' '))));
    }

    // F4 shows the view from each of the three pages.
    void f4ShowsTheViewFromEveryPage()
    {
        DesignerAlias fixture;
        testsupport::ScriptedPrompter prompter;
        runDesigner({"CUSTOMER"}, [&](TMSqlDlg& window) {
            // A shortcut is delivered to the active window, and showing the view can take that
            // away, so the designer is made active again after each key press.
            QApplication::setActiveWindow(&window);
            for (int page = 0; page < 3; ++page) {
                QCOMPARE(window.pageIndex(), page);
                // Hidden anew for each page, so that F4 has something to do.
                window.statementView().hide();
                QTest::keyClick(&window, Qt::Key_F4);
                QVERIFY2(window.statementView().isVisible(), qPrintable(QString::number(page)));
                QApplication::setActiveWindow(&window);
                if (page == 0) {
                    child<QPushButton>(window, "OKBtn")->click();
                    // The fields are chosen on page 1 before the next round clicks on from it, so
                    // that the design has something to select when it runs.
                    designerfixtures::setViewFields(window.query(), {"CUSTOMER.\"Name\""});
                    window.showState();
                } else if (page == 1) {
                    child<QPushButton>(window, "OKBtn")->click();
                }
            }
        });
    }

    void viewIsReadOnlyAndCopies()
    {
        DesignerAlias fixture;
        runDesigner({"CUSTOMER"}, [&](TMSqlDlg& window) {
            window.findChild<QAction*>(QStringLiteral("StatementItem"))->trigger();
            // This text ends with a line break that neither the editor nor the clipboard holds,
            // hence the one added in both comparisons.
            const QString text = viewText(window);
            sqleditor::SqlEditor& editor = window.statementView().editor();
            QVERIFY(editor.isReadOnly());
            // Typing into the read-only editor must leave no trace, which the comparison after it
            // shows.
            QTest::keyClicks(&editor, QStringLiteral("xyz"));
            QCOMPARE(editor.toPlainText() + QLatin1Char('\n'), text);
            child<QPushButton>(window.statementView(), "CopyStatementBt")->click();
            QCOMPARE(QApplication::clipboard()->text() + QLatin1Char('\n'), text);
        });
    }
};

// Widgets and the clipboard need a full QApplication, which this macro creates.
QTEST_MAIN(TestStatementView)
#include "test_statementview.moc"
