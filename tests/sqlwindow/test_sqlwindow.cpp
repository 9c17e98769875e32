// The SQL window: running a statement into the grid with its count, the
// keys that run it, Cancel, an engine's error shown at its place with the
// text kept, the .SQL files, completion, find and replace, undo, and the
// editor as a view only.
#include "sqlwindowfixture.h"

#include "resultview/findbar.h"
#include "resultview/resultgrid.h"
#include "sqleditor/errorposition.h"
#include "sqleditor/findreplacebar.h"
#include "sqleditor/sqleditor.h"
#include "sqleditor/textquerydialog.h"
#include "sqlwindow/sqlwindow.h"

#include "engine/tables/table.h"
#include "platform/modalrun.h"
#include "platform/useraction.h"
#include "saved/savedquery.h"
#include "saved/savedquerytable.h"
#include "saved/textquerytable.h"

#include "support/scriptedprompter.h"
#include "support/tablebuilders.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>

using sqleditor::TextPosition;
using sqlwindow::SqlWindow;
using sqlwindowfixture::ShopAlias;

namespace {

// Drives whole SqlWindow objects over the tables of a ShopAlias and reads the outcome from their
// widgets, found by object name. The usual path is a statement put into editor(), a call of
// execute(), whose result tells success, and a look at the count label, the error label and the
// grid's model. A ScriptedPrompter answers file and question boxes from queues and records what
// was asked, and a ScopedModalRunner lets a function play the user at a dialog. Where a test has
// both, the fixture is declared before the window, so the window is destroyed first.
QString numLbl(const SqlWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("NumLbl"))->text();
}

// Tests ask this label for isHidden(), not isVisible(): most of them never show the window, and a
// child of a window that is not shown counts as invisible whatever its own setting.
QLabel* errorLbl(const SqlWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("ErrorLbl"));
}

resultview::ResultGrid* grid(const SqlWindow& window)
{
    return window.findChild<resultview::ResultGrid*>(QStringLiteral("ResultGrid"));
}

// Reads the column through the view's own model, so the values come in the order of its rows and
// as display text: a total of 350 is compared as "350". A view without a model gives an empty
// list.
QStringList column(const QTableView* view, int columnIndex)
{
    QStringList values;
    if (!view->model())
        return values;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        values << view->model()->index(row, columnIndex).data().toString();
    return values;
}

} // namespace

class TestSqlWindow : public QObject {
    Q_OBJECT

private slots:
    void runsIntoTheGridWithItsCount()
    {
        ShopAlias fixture;
        SqlWindow window(sqlwindowfixture::alias);
        // Ann's orders of 100 and 250 make 350 and Dan's single one 75; Ben has none and falls out
        // of the join. ORDER BY 2 sorts by the total, so Ann comes first.
        window.editor().setPlainText(
            QStringLiteral("SELECT C.\"Name\", SUM(O.\"Amount\") AS TOTAL\n"
                           "FROM CUSTOMER C JOIN ORDERS O ON O.\"CustNo\" = C.\"CustNo\"\n"
                           "GROUP BY C.\"Name\"\nORDER BY 2 DESC"));
        QVERIFY(window.execute());
        QCOMPARE(numLbl(window), QStringLiteral("2"));
        QCOMPARE(column(grid(window), 0), (QStringList{"Ann", "Dan"}));
        QCOMPARE(column(grid(window), 1), (QStringList{"350", "75"}));
        QVERIFY(errorLbl(window)->isHidden());

        // A statement that needs quotes around its table's and field's names.
        window.editor().setPlainText(QStringLiteral("SELECT \"Item Name\" FROM \"ORDER\""));
        // The same window runs again, so the count going from 2 to 1 also shows that new rows
        // replace the old ones.
        QVERIFY(window.execute());
        QCOMPARE(numLbl(window), QStringLiteral("1"));
        QCOMPARE(column(grid(window), 0), QStringList{"x"});
    }

    // The tool bar's Export Rows and Chart are the grid's, enabled once rows are shown.
    void resultCommandsOnTheToolBar()
    {
        ShopAlias fixture;
        SqlWindow window(sqlwindowfixture::alias);
        auto* tools = window.findChild<QToolBar*>(QStringLiteral("SqlToolBar"));
        QVERIFY(tools != nullptr);
        // The lists are compared by pointer: the bar has to carry the grid's own action objects,
        // in this order and with no separator between them. Whatever the grid enables is then
        // enabled on the bar too.
        QCOMPARE(tools->actions(), (QList<QAction*>{grid(window)->exportAction(), grid(window)->chartAction()}));
        QVERIFY(!grid(window)->exportAction()->isEnabled());
        window.editor().setPlainText(QStringLiteral("SELECT \"Name\" FROM CUSTOMER ORDER BY \"Name\""));
        QVERIFY(window.execute());
        QVERIFY(grid(window)->exportAction()->isEnabled());
        QVERIFY(grid(window)->chartAction()->isEnabled());
    }

    void keysRunTheStatement_data()
    {
        // Key and modifiers are kept as int, which a QTest column takes without further
        // registration, and are cast back where the key is sent.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier);
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
        // The keypad's Enter is a key code of its own and arrives with KeypadModifier set, so a
        // test for exactly Ctrl would miss it.
        QTest::newRow("Ctrl+Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
    }

    void keysRunTheStatement()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ShopAlias fixture;
        SqlWindow window(sqlwindowfixture::alias);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Of the amounts 100, 250 and 75 the first two are over 80, hence the count of 2 below.
        const QString statement = QStringLiteral("SELECT * FROM ORDERS WHERE \"Amount\" > 80");
        window.editor().setPlainText(statement);
        window.editor().setFocus();
        QTest::keyClick(&window.editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The label is read straight after keyClick(), so the statement has to have run to its end
        // while the key was being handled.
        QCOMPARE(numLbl(window), QStringLiteral("2"));
        // The key ran the statement and added no line to it.
        QCOMPARE(window.editor().toPlainText(), statement);
    }

    void cancelKeepsTheLastResult()
    {
        ShopAlias fixture;
        testsupport::ScriptedPrompter prompter;
        SqlWindow window(sqlwindowfixture::alias);
        window.editor().setPlainText(QStringLiteral("SELECT * FROM CUSTOMER"));
        QVERIFY(window.execute());
        window.editor().setPlainText(QStringLiteral("SELECT * FROM ORDERS"));
        // Without a delay the progress dialog comes up at once; a query this small could otherwise
        // be over before there was anything to cancel.
        window.setProgressDelay(0);
        QTimer cancel;
        // The dialog exists only while execute() runs, so it is looked up at each tick and a tick
        // that finds none does nothing.
        QObject::connect(&cancel, &QTimer::timeout, &window, [&] {
            if (auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("QueryProgress")))
                progress->cancel();
        });
        // A timer of 0 fires as often as events are processed. That has to happen inside
        // execute(), as nothing else runs the event loop here.
        cancel.start(0);
        QVERIFY(!window.execute());
        cancel.stop();
        // A cancelled run returns false like a failed one but is not reported as an error: no box,
        // no label. The 3 customers stay in the grid although the editor already holds the
        // statement on ORDERS.
        QCOMPARE(prompter.texts(), QStringList());
        QCOMPARE(numLbl(window), QStringLiteral("3"));
        QCOMPARE(column(grid(window), 1), (QStringList{"Ann", "Ben", "Dan"}));
        QVERIFY(errorLbl(window)->isHidden());
    }

    void errorIsShownAtItsPlace_data()
    {
        // Line and column count from 1, and marked is the text the editor is expected to select at
        // that place.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("marked");
        QTest::newRow("not a SELECT") << "DELETE FROM CUSTOMER" << 1 << 1 << "DELETE";
        // On the third line WHERE takes columns 1 to 5, "City" 7 to 12 and the first = column 14.
        // The second =, at 16, is the one that cannot stand there.
        QTest::newRow("syntax on the third line")
            << "SELECT \"Name\"\nFROM CUSTOMER\nWHERE \"City\" = = 1" << 3 << 16 << "=";
        // The two leading blanks count: WHERE starts at column 3 and C at 9. The place is that of
        // the qualifier, so C is marked and not "Town".
        QTest::newRow("unknown field") << "SELECT C.\"Name\"\nFROM CUSTOMER C\n  WHERE C.\"Town\" = \"Haifa\"" << 3 << 9
                                       << "C";
        QTest::newRow("unknown table") << "SELECT *\nFROM CUSTOMER, NOSUCH" << 2 << 16 << "NOSUCH";
        // An unclosed text is reported where it opens, at column 16, and only the quote itself is
        // marked.
        QTest::newRow("unclosed quote") << "SELECT *\nFROM CUSTOMER\nWHERE \"City\" = 'Hai" << 3 << 16 << "'";
        QTest::newRow("after Hebrew on the line")
            << QStringLiteral("SELECT \"\u05E9\u05DD\", \"\u05E2\u05D9\u05E8\" FROM CUSTOMER") << 1 << 8
            << QStringLiteral("\"");
    }

    void errorIsShownAtItsPlace()
    {
        QFETCH(QString, statement);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, marked);
        ShopAlias fixture;
        testsupport::ScriptedPrompter prompter;
        SqlWindow window(sqlwindowfixture::alias);
        window.editor().setPlainText(QStringLiteral("SELECT * FROM CUSTOMER"));
        // A good run comes first, so that there are rows which the failing statement has to clear
        // away.
        QVERIFY(window.execute());
        window.editor().setPlainText(statement);
        QVERIFY(!window.execute());

        // The message is in the window, not in a box, and names the place.
        QCOMPARE(prompter.texts(), QStringList());
        QVERIFY(!errorLbl(window)->isHidden());
        // The place is read back out of the label's words, so the message shown has to keep its
        // "at line, column" ending.
        const std::optional<TextPosition> place = sqleditor::errorPosition(errorLbl(window)->text());
        QVERIFY2(place, qPrintable(errorLbl(window)->text()));
        QCOMPARE(*place, (TextPosition{line, column}));
        // The cursor is there and the word there is marked; the text is kept.
        const QTextCursor cursor = window.editor().textCursor();
        // Qt counts blocks and positions in a block from 0, TextPosition from 1.
        QCOMPARE(cursor.blockNumber() + 1, line);
        QCOMPARE(cursor.positionInBlock() + 1, column);
        QVERIFY(window.editor().hasErrorMark());
        QCOMPARE(window.editor().errorMark().selectedText(), marked);
        QCOMPARE(window.editor().toPlainText(), statement);
        // The failed statement left no result behind.
        QVERIFY(grid(window)->resultModel() == nullptr);
        // The result model is gone, yet the view still has a model, one without rows, so model()
        // can be used after a failure. A cancelled run, by contrast, keeps its old rows.
        QCOMPARE(grid(window)->model()->rowCount(), 0);

        // Typing takes the mark away; a good run the message.
        window.editor().textCursor().insertText(QStringLiteral(" "));
        QVERIFY(!window.editor().hasErrorMark());
        window.editor().setPlainText(QStringLiteral("SELECT * FROM CUSTOMER"));
        QVERIFY(window.execute());
        QVERIFY(errorLbl(window)->isHidden());
    }

    void errorPositionIsReadFromTheMessagesTail_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("plain") << "Syntax error: expected FROM at line 12, column 300" << 12 << 300;
        // The quoted field name contains what looks like a place. The last one in the message
        // counts, so the result is 3 and 4, not 1 and 2.
        QTest::newRow("the last of two") << "Unknown field \"x at line 1, column 2\" at line 3, column 4" << 3 << 4;
        // A line of 0 in this table means that no place is expected; the test then asks for an
        // empty optional.
        QTest::newRow("none") << "The table NOSUCH cannot be opened" << 0 << 0;
        QTest::newRow("column 0 is no place") << "Bad at line 1, column 0" << 0 << 0;
    }

    void errorPositionIsReadFromTheMessagesTail()
    {
        QFETCH(QString, message);
        QFETCH(int, line);
        QFETCH(int, column);
        const std::optional<TextPosition> place = sqleditor::errorPosition(message);
        if (line == 0)
            QVERIFY(!place);
        else
            QCOMPARE(place, std::optional<TextPosition>(TextPosition{line, column}));
    }

    void filesAreSavedAndOpened()
    {
        ShopAlias fixture;
        testsupport::ScriptedPrompter prompter;
        const QString statement =
            QStringLiteral("SELECT \"Name\"\nFROM CUSTOMER -- \u05DC\u05E7\u05D5\u05D7\u05D5\u05EA");
        {
            SqlWindow window(sqlwindowfixture::alias);
            // Inserted, not set: setPlainText() would leave the document unmodified, and the next
            // check needs a change that is still to be saved.
            window.editor().insertPlainText(statement);
            QVERIFY(window.editor().document()->isModified());
            // A name without an extension gets ".SQL", as the export's.
            prompter.saveFileNames.enqueue(fixture.directory + QStringLiteral("/names"));
            QVERIFY(window.saveFile());
            QCOMPARE(window.fileName(), fixture.directory + QStringLiteral("/names.SQL"));
            QVERIFY(!window.editor().document()->isModified());
            QVERIFY(window.windowTitle().contains(QStringLiteral("names.SQL")));
            // Saving again writes to the same file without asking.
            window.editor().appendPlainText(QStringLiteral("ORDER BY 1"));
            QVERIFY(window.saveFile());
            // Two saves, one request: the name given the first time is the window's own from then
            // on.
            QCOMPARE(prompter.saveFileRequests.size(), 1);
        }
        // On disk the lines end in CR LF, the last one included, and the text is UTF-8 with no
        // mark in front. The editor itself holds plain line feeds and no final one.
        QCOMPARE(
            testsupport::readFile(fixture.directory + QStringLiteral("/names.SQL")),
            QStringLiteral("SELECT \"Name\"\r\nFROM CUSTOMER -- \u05DC\u05E7\u05D5\u05D7\u05D5\u05EA\r\nORDER BY 1\r\n")
                .toUtf8());

        SqlWindow window(sqlwindowfixture::alias);
        prompter.openFileNames.enqueue(fixture.directory + QStringLiteral("/names.SQL"));
        QVERIFY(window.openFile());
        // Reading undoes what saving added: CR LF becomes a line feed again and the final line end
        // is dropped, so no empty last line appears.
        QCOMPARE(window.editor().toPlainText(), statement + QStringLiteral("\nORDER BY 1"));
        QVERIFY(window.execute());
        QCOMPARE(numLbl(window), QStringLiteral("3"));

        // A file in the Hebrew Windows code page, as older exports were written.
        testsupport::writeFile(fixture.directory + QStringLiteral("/old.sql"),
                               QByteArray("SELECT * FROM CUSTOMER -- \xF9\xEC\xE5\xED\r\n"));
        // The byte F9 cannot occur in UTF-8, so this file cannot be read the way names.SQL was,
        // and the Hebrew code page has to be used instead. Given a path, openFile() takes no name
        // from the prompter.
        QVERIFY(window.openFile(fixture.directory + QStringLiteral("/old.sql")));
        QCOMPARE(window.editor().toPlainText(), QStringLiteral("SELECT * FROM CUSTOMER -- \u05E9\u05DC\u05D5\u05DD"));

        // Cancelling either dialog changes nothing.
        QVERIFY(!window.openFile());
        QVERIFY(!window.saveFileAs());
        QCOMPARE(window.fileName(), fixture.directory + QStringLiteral("/old.sql"));
    }

    // Saved by name beside the designed queries and opened again as text;
    // the dialog lists the statements of the window's alias only.
    void statementsAreSavedAndOpenedByName()
    {
        ShopAlias fixture;
        testsupport::ScriptedPrompter prompter;
        // Stored under another alias, so it must stay out of the dialog's list while it still
        // appears among all the names at the end.
        saved::writeTextQuery(
            QDir::currentPath(),
            saved::TextQuery{QStringLiteral("elsewhere"), QStringLiteral("OTHER"), QStringLiteral("SELECT 1")});
        const QString statement = QStringLiteral("SELECT \"Name\"\nFROM CUSTOMER\nWHERE \"City\" = 'Haifa'");
        QStringList listed;
        // Builds the function that plays the user at the dialog: it notes the names on offer,
        // enters or selects the given name and returns what the dialog's run would. The list is
        // captured by reference so the test can read it afterwards; name and accept are copied, as
        // the function is used after this call has returned.
        const auto answer = [&](const QString& name, bool accept) {
            return [&listed, name, accept](QDialog& dialog) {
                // A cast to a reference throws when some other dialog turns up, so the test cannot
                // go on with the wrong one.
                auto& named = dynamic_cast<sqleditor::TextQueryDialog&>(dialog);
                listed.clear();
                for (int row = 0; row < named.list()->count(); ++row)
                    listed << named.list()->item(row)->text();
                // With the name edit hidden, the name can be given only by selecting its row,
                // which the loop below does; a name that is not listed selects nothing.
                if (!named.nameEdit()->isHidden())
                    named.nameEdit()->setText(name);
                for (int row = 0; row < named.list()->count(); ++row) {
                    if (named.list()->item(row)->text() == name)
                        named.list()->setCurrentRow(row);
                }
                return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
            };
        };
        {
            SqlWindow window(sqlwindowfixture::alias);
            window.editor().setPlainText(statement);
            {
                // The inner block ends the runner's life before the next one is made, so each
                // function answers just the dialog opened beside it.
                const platform::ScopedModalRunner runner(answer(QStringLiteral("Haifa people"), true));
                QVERIFY(window.saveAsQuery());
            }
            // Nothing was on offer, although the statement named elsewhere is already stored.
            QCOMPARE(listed, QStringList());
            QCOMPARE(window.queryName(), QStringLiteral("Haifa people"));
            QVERIFY(window.windowTitle().contains(QStringLiteral("Haifa people")));
            // Saving again under its own name asks nothing.
            window.editor().appendPlainText(QStringLiteral("ORDER BY 1"));
            // The window already bears this name and may replace its own statement. The window
            // called other below does not bear it, and there the same call has to ask.
            QVERIFY(window.saveAsQuery(QStringLiteral("Haifa people")));
            QCOMPARE(prompter.texts(), QStringList());
        }
        // A new window starts without text or name, so what it shows after openQuery() comes from
        // the store.
        SqlWindow window(sqlwindowfixture::alias);
        {
            const platform::ScopedModalRunner runner(answer(QStringLiteral("Haifa people"), true));
            QVERIFY(window.openQuery());
        }
        QCOMPARE(listed, QStringList{"Haifa people"});
        QCOMPARE(window.editor().toPlainText(), statement + QStringLiteral("\nORDER BY 1"));
        QVERIFY(window.execute());
        // Ann and Dan live in Haifa.
        QCOMPARE(numLbl(window), QStringLiteral("2"));

        // Another statement under that name asks first; Cancel keeps the old one.
        SqlWindow other(sqlwindowfixture::alias);
        other.editor().setPlainText(QStringLiteral("SELECT * FROM ORDERS"));
        // The prompter's answer to the one question that follows; false declines the replacement.
        prompter.answers.enqueue(false);
        QVERIFY(!other.saveAsQuery(QStringLiteral("Haifa people")));
        QCOMPARE(prompter.texts(), QStringList{"A statement is saved as Haifa people on the alias SHOP. Replace it?"});
        QCOMPARE(saved::findTextQuery(QDir::currentPath(), QStringLiteral("Haifa people"))->statement,
                 statement + QStringLiteral("\nORDER BY 1"));
        // Cancelling the dialog saves nothing.
        {
            const platform::ScopedModalRunner runner(answer(QStringLiteral("new"), false));
            QVERIFY(!other.saveAsQuery());
        }
        // The names are listed across aliases here, so elsewhere is among them; new is missing
        // because its dialog was rejected.
        QCOMPARE(saved::textQueryNames(QDir::currentPath()), (QStringList{"Haifa people", "elsewhere"}));
    }

    void aDesignedQuerysNameIsRefused()
    {
        ShopAlias fixture;
        testsupport::ScriptedPrompter prompter;
        // The table has to exist before it can be opened below. It is addressed by folder path,
        // not by an alias name.
        saved::ensureSavedQueryTable(QDir::currentPath());
        engine::Table designed;
        designed.setDatabaseName(QDir::currentPath());
        designed.setTableName(QStringLiteral("SAVLOD.DB"));
        designed.open();
        saved::SavedQuery query;
        query.name = QStringLiteral("designed");
        query.alias = sqlwindowfixture::alias;
        saved::writeSavedQuery(designed, query);
        designed.close();

        SqlWindow window(sqlwindowfixture::alias);
        window.editor().setPlainText(QStringLiteral("SELECT * FROM ORDERS"));
        // The lambda drops saveAsQuery()'s own result, so the false is runUserAction()'s. The
        // refusal reaches the user as a message, unlike a declined question, which just returns
        // false.
        QVERIFY(!platform::runUserAction([&] { window.saveAsQuery(QStringLiteral("designed")); }));
        QCOMPARE(prompter.texts(),
                 QStringList{"A designed query is saved as designed; give the statement another name."});
        // The refusal leaves nothing half done: no statement is stored and the window does not
        // take the name.
        QVERIFY(saved::textQueryNames(QDir::currentPath()).isEmpty());
        QVERIFY(window.queryName().isEmpty());
    }

    void completionOffersTheAliassNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        // Case plays no part in matching or in order, so CustNo comes before CUSTOMER. It is a
        // field of both tables but is offered once.
        QTest::newRow("tables and fields") << "SELECT * FROM Cu" << QStringList{"CustNo", "CUSTOMER"};
        QTest::newRow("a table's fields") << "SELECT ORDERS.C" << QStringList{"CustNo"};
        // X is no table of the alias, so the fields cannot be narrowed to one table; of all of
        // them only City begins with Ci.
        QTest::newRow("after a letter, every field") << "SELECT X.Ci" << QStringList{"City"};
        // The quotes are left out of account when matching and sorting: OR finds "ORDER", which
        // comes first as the shortest of the three.
        QTest::newRow("a name that needs quotes")
            << "SELECT * FROM OR" << QStringList{"\"ORDER\"", "OrderNo", "ORDERS"};
        QTest::newRow("from its quote") << "SELECT \"It" << QStringList{"\"Item Name\""};
    }

    void completionOffersTheAliassNames()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        ShopAlias fixture;
        SqlWindow window(sqlwindowfixture::alias);
        // The words come from the alias's tables, so the fixture has to have made them by now.
        window.editor().setCompletionWords(sqleditor::aliasCompletionWords(sqlwindowfixture::alias));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.editor().setFocus();
        QTest::keyClicks(&window.editor(), typed);
        window.editor().showCompletions();
        QCompleter* completer = window.editor().completer();
        QVERIFY(completer->popup()->isVisible());
        QStringList shown;
        // completionModel() holds only the words that match what was typed, whereas the
        // completer's model() would give them all.
        for (int row = 0; row < completer->completionModel()->rowCount(); ++row)
            shown << completer->completionModel()->index(row, 0).data().toString();
        QCOMPARE(shown, offered);

        // Enter takes the first and replaces what was typed of it.
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QVERIFY(!completer->popup()->isVisible());
        // Keeps everything up to the last blank or point: "SELECT ORDERS.C" gives "SELECT ORDERS."
        // and so "SELECT ORDERS.CustNo". A typed opening quote lies behind that point and is
        // replaced, not doubled.
        const QString prefix = typed.left(typed.lastIndexOf(QRegularExpression(QStringLiteral("[ .]"))) + 1);
        QCOMPARE(window.editor().toPlainText(), prefix + offered.constFirst());
    }

    // Typing offers names by itself, except in a text or a comment.
    void typingOffersNamesOutsideTextsAndComments_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("offered");
        QTest::newRow("a name") << "SELECT * FROM CU" << true;
        // One letter is too little to offer names unasked; the two of the row above are enough.
        QTest::newRow("one letter") << "SELECT * FROM C" << false;
        QTest::newRow("in a comment") << "SELECT * -- CU" << false;
        QTest::newRow("in a text") << "SELECT * FROM X WHERE A = 'CU" << false;
        // After = a double quote opens a text, so nothing is offered, while after SELECT it opens
        // a name that can be completed.
        QTest::newRow("in a double-quoted text") << "SELECT * FROM X WHERE A = \"CU" << false;
        QTest::newRow("after a comment's line") << "SELECT * -- x\nFROM CU" << true;
    }

    void typingOffersNamesOutsideTextsAndComments()
    {
        QFETCH(QString, typed);
        QFETCH(bool, offered);
        ShopAlias fixture;
        SqlWindow window(sqlwindowfixture::alias);
        window.editor().setCompletionWords(sqleditor::aliasCompletionWords(sqlwindowfixture::alias));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.editor().setFocus();
        for (const QString& line : typed.split(QLatin1Char('\n'))) {
            // The line break is inserted as text because an Enter key would accept a name if a
            // popup were open. Nothing is inserted before the first line.
            if (!window.editor().toPlainText().isEmpty())
                window.editor().insertPlainText(QStringLiteral("\n"));
            QTest::keyClicks(&window.editor(), line);
        }
        QCOMPARE(window.editor().completer()->popup()->isVisible(), offered);
    }

    void findAndReplace()
    {
        ShopAlias fixture;
        SqlWindow window(sqlwindowfixture::alias);
        const QString statement =
            QStringLiteral("SELECT C.\"Name\", C.\"City\"\nFROM CUSTOMER C\nWHERE c.\"City\" = 'x'");
        window.editor().setPlainText(statement);
        sqleditor::FindReplaceBar& bar = window.findBar();
        bar.showReplace();
        bar.findEdit()->setText(QStringLiteral("C."));

        // Finding goes from the cursor and round again from the top.
        QVERIFY(bar.findNext());
        QCOMPARE(window.editor().textCursor().selectionStart(), 7);
        QVERIFY(bar.findNext());
        QVERIFY(bar.findNext());
        QCOMPARE(window.editor().textCursor().blockNumber(), 2);
        QVERIFY(bar.findNext());
        QCOMPARE(window.editor().textCursor().selectionStart(), 7);
        bar.matchCase()->setChecked(true);
        bar.findEdit()->setText(QStringLiteral("c."));
        // With case regarded only the third line's c. is left, so the search passes over the C. at
        // 17.
        QVERIFY(bar.findNext());
        QCOMPARE(window.editor().textCursor().blockNumber(), 2);
        bar.findEdit()->setText(QStringLiteral("nowhere"));
        QVERIFY(!bar.findNext());

        // Replacing one, then all; all is one step of undo.
        bar.matchCase()->setChecked(false);
        bar.findEdit()->setText(QStringLiteral("c."));
        bar.replaceEdit()->setText(QStringLiteral("K."));
        // The last match found was in the third line; from the start the next search selects the
        // C. at 7, which is the one to be replaced.
        window.editor().moveCursor(QTextCursor::Start);
        QVERIFY(bar.findNext());
        QVERIFY(bar.replaceCurrent());
        QVERIFY(window.editor().toPlainText().startsWith(QStringLiteral("SELECT K.\"Name\", C.\"City\"")));
        const QString afterOne = window.editor().toPlainText();
        // Two matches are left, C."City" and c."City". The K. already put in does not match, so it
        // is neither counted nor replaced again.
        QCOMPARE(bar.replaceAll(), 2);
        QCOMPARE(window.editor().toPlainText(),
                 QStringLiteral("SELECT K.\"Name\", K.\"City\"\nFROM CUSTOMER C\nWHERE K.\"City\" = 'x'"));
        window.editor().undo();
        QCOMPARE(window.editor().toPlainText(), afterOne);
        // The second step takes back the single replacement, which shows that it was not merged
        // with the replacing of all.
        window.editor().undo();
        QCOMPARE(window.editor().toPlainText(), statement);
        window.editor().redo();
        QCOMPARE(window.editor().toPlainText(), afterOne);
    }

    // Ctrl+F finds in the part that has the keys: the statement or the rows.
    void findKeysBelongToTheFocusedPart()
    {
        ShopAlias fixture;
        SqlWindow window(sqlwindowfixture::alias);
        window.editor().setPlainText(QStringLiteral("SELECT * FROM CUSTOMER"));
        QVERIFY(window.execute());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Keyboard focus takes effect only in the active window, so the window is made active
        // before either part is given the focus.
        QApplication::setActiveWindow(&window);
        window.editor().setFocus();
        QTest::keyClick(&window.editor(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(window.findBar().isVisible());
        QVERIFY(!grid(window)->findBar().isVisible());
        // Closed by hand so that the second half starts with both bars hidden; otherwise the last
        // check would find this one still open.
        window.findBar().hide();
        grid(window)->setFocus();
        QTest::keyClick(grid(window), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(grid(window)->findBar().isVisible());
        QVERIFY(!window.findBar().isVisible());
    }

    void viewOnlyKeepsItsTextAndCopies()
    {
        ShopAlias fixture;
        SqlWindow window(sqlwindowfixture::alias);
        const QString statement = QStringLiteral("SELECT *\nFROM CUSTOMER");
        window.editor().setPlainText(statement);
        window.editor().setViewOnly(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.editor().setFocus();
        QTest::keyClicks(&window.editor(), QStringLiteral("xyz"));
        QTest::keyClick(&window.editor(), Qt::Key_Backspace);
        QCOMPARE(window.editor().toPlainText(), statement);
        QVERIFY(!window.findBar().replaceAll());
        // Copy with nothing selected takes the whole statement; a selection
        // made by the keyboard, only itself.
        window.editor().moveCursor(QTextCursor::Start);
        window.editor().copyStatement();
        // The line feed has to come through as such: QTextCursor's selectedText() would put the
        // character U+2029 between the lines.
        QCOMPARE(QApplication::clipboard()->text(), statement);
        // Shift+End selects from the start to the end of the first line. The view-only editor has
        // to allow this itself, as Qt's plain read-only mode leaves selecting to the mouse.
        QTest::keyClick(&window.editor(), Qt::Key_End, Qt::ShiftModifier);
        window.editor().copyStatement();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("SELECT *"));
    }

    void lineNumbersWidenWithTheLines()
    {
        sqleditor::SqlEditor editor;
        const int narrow = editor.lineNumberAreaWidth();
        // 1200 line feeds make 1201 blocks, the last one empty, so the highest number grows from
        // one digit in the empty editor to four.
        editor.setPlainText(QString(QStringLiteral("x\n")).repeated(1200));
        QVERIFY(editor.lineNumberAreaWidth() > narrow);
        // font() tells what was asked for and QFontInfo what the system really supplied; a fixed
        // pitch in either is enough.
        QVERIFY(editor.font().fixedPitch() || QFontInfo(editor.font()).fixedPitch());
    }
};

QTEST_MAIN(TestSqlWindow)
#include "test_sqlwindow.moc"
