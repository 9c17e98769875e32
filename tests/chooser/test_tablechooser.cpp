// The table chooser: the dialog's controls, the moves between the two lists
// by button, Enter and drag and drop, and what ChooseTables answers, over an
// alias whose tables are files the test makes.
#include "chooser/chooserlistbox.h"
#include "chooser/tablechooser.h"

#include "engine/engineerror.h"
#include "platform/modalrun.h"
#include "support/scriptedprompter.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using chooser::ChooserListBox;
using chooser::TDBDlg;

namespace {

// An alias TABLES over a directory holding empty files of these names.
QString makeAlias(const testsupport::TestEnvironment& environment, const QStringList& fileNames)
{
    // One fixed alias name serves every test, since each test function that needs it sets up an
    // environment of its own.
    const QString alias = QStringLiteral("TABLES");
    const QString directory = testsupport::makeAliasFolder(environment, alias, QStringLiteral("tables"));
    // The files are created without content, so what the chooser offers in these tests can rest on
    // file names and extensions alone. An empty list of names leaves the alias with no tables.
    for (const QString& name : fileNames)
        testsupport::writeFile(directory + QLatin1Char('/') + name, {});
    return alias;
}

// The name is the short form used in the scripts: "Src" finds SrcList and "Dst" finds DstList. A
// missing list ends the whole program through qFatal, so callers use the result without checking
// it for null.
ChooserListBox* list(QDialog& dialog, const QString& name)
{
    auto* found = dialog.findChild<ChooserListBox*>(name + QStringLiteral("List"));
    if (!found)
        qFatal("no list %s", qPrintable(name));
    return found;
}

// Texts come in row order, so comparing the result checks the order of a list as well as its
// content.
QStringList names(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

// Walking the rows gives the names in row order, which selectedItems() does not promise.
QStringList selectedNames(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->isSelected())
            texts.append(list.item(i)->text());
    }
    return texts;
}

// Leaves exactly the wanted names selected: the old selection goes first, so an empty list just
// clears it. The match is by exact text. "orders" does not select "ORDERS", and a name the list
// lacks is skipped without a word, which then shows up as a move that did not happen.
void select(QListWidget& list, const QStringList& wanted)
{
    list.clearSelection();
    for (int i = 0; i < list.count(); ++i) {
        if (wanted.contains(list.item(i)->text()))
            list.item(i)->setSelected(true);
    }
}

// Enabled states of ">", ">>", "<", "<<" and "&Next" as five digits.
QString buttonStates(QDialog& dialog)
{
    QString states;
    // This order fixes the meaning of each digit, and the rows of buttonsFollowTheLists_data
    // depend on it. A button that cannot be found counts as 0, the same as a disabled one.
    for (const char* name : {"IncludeBtn", "IncAllBtn", "ExcludeBtn", "ExAllBtn", "OKBtn"}) {
        auto* button = dialog.findChild<QAbstractButton*>(QLatin1String(name));
        states += button && button->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return states;
}

// Runs one step of a script on the open chooser:
//   "select Src a,b"  selects exactly these names of a list (Src or Dst)
//   "click IncludeBtn" clicks a button by its name
//   "enter Src"        presses Enter in a list
//   "drop Src Dst"     drops a drag from the first list on the second
//   "over Src Dst"     a drag of the first list moves over the second
void runStep(TDBDlg& dialog, const QString& step)
{
    // Words are parted by single spaces and names by commas, so a table name used in a step can
    // contain neither.
    const QStringList words = step.split(QLatin1Char(' '));
    const QString& verb = words.at(0);
    if (verb == QLatin1String("select")) {
        // "select Src" without a third word passes an empty list and so clears the selection.
        select(*list(dialog, words.at(1)), words.size() > 2 ? words.at(2).split(QLatin1Char(',')) : QStringList());
    } else if (verb == QLatin1String("click")) {
        // The search is by QAbstractButton because the dialog mixes tool buttons, such as
        // IncAllBtn, with push buttons, such as OKBtn.
        auto* button = dialog.findChild<QAbstractButton*>(words.at(1));
        if (!button)
            qFatal("no button %s", qPrintable(words.at(1)));
        // This goes through real mouse events, so a disabled button ignores the step and the
        // script carries on.
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (verb == QLatin1String("enter")) {
        QTest::keyClick(list(dialog, words.at(1)), Qt::Key_Return);
    } else if (verb == QLatin1String("drop")) {
        // The drop handlers are called directly, with the dragged list as the source, so no drag
        // has to be played with the mouse. The target picks the handler: "drop Src Dst" reaches
        // DstListDragDrop, while "drop Dst Src" and "drop Src Src" reach SrcListDragDrop.
        ChooserListBox* target = list(dialog, words.at(2));
        if (target == list(dialog, QStringLiteral("Dst")))
            dialog.DstListDragDrop(list(dialog, words.at(1)), *target);
        else
            dialog.SrcListDragDrop(list(dialog, words.at(1)), *target);
    } else if (verb == QLatin1String("over")) {
        // DstListDragOver takes either list as its target, so one call covers both directions. Its
        // answer is dropped here; dragOverAcceptsOnlyTheOtherList checks it.
        dialog.DstListDragOver(list(dialog, words.at(1)), *list(dialog, words.at(2)));
    } else {
        // A mistyped verb stops the run at once, since a skipped step could let a row pass for the
        // wrong reason.
        qFatal("unknown step %s", qPrintable(step));
    }
}

// What the script saw while the dialog was open.
struct Observed {
    // Both lists hold their texts in row order, as names() reads them.
    QStringList source;
    QStringList chosen;
    // Five digits as buttonStates() gives them, for example "11000".
    QString buttons;
};

// Runs ChooseTables with a runner that shows the dialog, plays the steps
// and ends with the button `closeWith` (OKBtn or CancelBtn).
bool chooseWithScript(const QString& alias, const QStringList& steps, const QString& closeWith, QStringList& tables,
                      Observed& observed)
{
    // The lambda works on the caller's variables by reference, which holds because ChooseTables
    // runs it before this function returns. The cast relies on ChooseTables handing the runner a
    // TDBDlg.
    platform::ScopedModalRunner runner([&](QDialog& shown) {
        auto& dialog = static_cast<TDBDlg&>(shown);
        dialog.show();
        for (const QString& step : steps)
            runStep(dialog, step);
        // Everything is read before the closing click, so it shows what the steps left behind, and
        // the caller can compare it after the dialog is gone.
        observed = {names(*list(dialog, QStringLiteral("Src"))), names(*list(dialog, QStringLiteral("Dst"))),
                    buttonStates(dialog)};
        // With nothing chosen, OKBtn is disabled and the click is left out. The dialog then keeps
        // its initial result of 0, which equals QDialog::Rejected.
        if (auto* button = dialog.findChild<QPushButton*>(closeWith); button && button->isEnabled())
            button->click();
        // click() runs the connected slots before it returns, so the result set by the closing
        // button is already there.
        return dialog.result();
    });
    // The runner is still in scope during this call and goes away with the function, so each data
    // row installs its own.
    return chooser::ChooseTables(alias, tables);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a twin ending in _data runs once for
// each row of that twin. Every test builds its own dialog or environment, so rows and tests share
// no state and can run alone.
class TestTableChooser : public QObject {
    Q_OBJECT

private slots:
    // Places are relative to the parent widget. SavPnl sits at (0, 0), so the numbers of its
    // children, such as OkBt, read the same in the dialog's coordinates.
    void controlsHaveTheirNamesPlacesAndTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        // The state in a freshly built dialog, before tables are set. ">" and ">>" are enabled
        // here, whereas ChooseTables over an alias without tables ends with both disabled ("00000"
        // in buttonsFollowTheLists_data).
        QTest::addColumn<bool>("enabled");

        QTest::newRow("SrcLabel") << "SrcLabel" << QRect(8, 8, 73, 16) << "&The tables"
                                  << "" << true;
        // Texts are compared letter for letter, including the "&" that marks the accelerator, so a
        // change of wording in the dialog has to be made here too.
        QTest::newRow("DstLabel") << "DstLabel" << QRect(168, 8, 103, 16) << "&Choosen tables"
                                  << "" << true;
        QTest::newRow("SrcList") << "SrcList" << QRect(8, 32, 121, 185) << ""
                                 << "" << true;
        QTest::newRow("IncludeBtn") << "IncludeBtn" << QRect(136, 48, 24, 24) << ">"
                                    << "Add The Lighted Table" << true;
        QTest::newRow("IncAllBtn") << "IncAllBtn" << QRect(136, 80, 24, 24) << ">>"
                                   << "Add All Tables" << true;
        QTest::newRow("ExcludeBtn") << "ExcludeBtn" << QRect(136, 112, 24, 24) << "<"
                                    << "Remove The Lighted Tables" << false;
        QTest::newRow("ExAllBtn") << "ExAllBtn" << QRect(136, 144, 24, 24) << "<<"
                                  << "Remove All The Tables" << false;
        QTest::newRow("DstList") << "DstList" << QRect(168, 32, 121, 185) << ""
                                 << "" << true;
        QTest::newRow("Bevel1") << "Bevel1" << QRect(295, 5, 113, 121) << ""
                                << "" << true;
        QTest::newRow("Label1") << "Label1" << QRect(300, 9, 106, 112)
                                << "Choose the tables which participate in the qurey."
                                << "" << true;
        QTest::newRow("OKBtn") << "OKBtn" << QRect(308, 130, 84, 28) << "&Next"
                               << "" << false;
        QTest::newRow("CancelBtn") << "CancelBtn" << QRect(308, 160, 84, 28) << "&Cancel"
                                   << "" << true;
        QTest::newRow("BtHlp") << "BtHlp" << QRect(308, 190, 84, 28) << "&Help"
                               << "" << true;
        // The panel has the size of the whole dialog, 416 by 231, so it would cover the table
        // chooser if it were shown.
        QTest::newRow("SavPnl") << "SavPnl" << QRect(0, 0, 416, 231) << ""
                                << "" << true;
        QTest::newRow("Bevel2") << "Bevel2" << QRect(8, 40, 281, 161) << ""
                                << "" << true;
        QTest::newRow("Rz1") << "Rz1" << QRect(16, 46, 173, 16) << "Insert a name for the query"
                             << "" << true;
        QTest::newRow("SqlList") << "SqlList" << QRect(16, 64, 265, 129) << ""
                                 << "" << true;
        QTest::newRow("SqlName") << "SqlName" << QRect(32, 144, 225, 24) << ""
                                 << "" << true;
        // DelSqlBt and OkBt have the same rectangle, so stacking order alone decides which one is
        // seen; dialogStartsInTableChooserMode checks that order.
        QTest::newRow("DelSqlBt") << "DelSqlBt" << QRect(312, 51, 89, 33) << "&Del Query"
                                  << "" << false;
        QTest::newRow("OkBt") << "OkBt" << QRect(312, 51, 89, 33) << "&Ok"
                              << "" << false;
        QTest::newRow("CancelBt") << "CancelBt" << QRect(312, 109, 89, 33) << "&Close"
                                  << "" << true;
        QTest::newRow("HelpBt") << "HelpBt" << QRect(312, 168, 89, 33) << "&Help"
                                << "" << true;
    }

    void controlsHaveTheirNamesPlacesAndTexts()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        TDBDlg dialog;
        auto* widget = dialog.findChild<QWidget*>(name);
        // QVERIFY leaves the function when it fails, so the lines below never use a null widget.
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), place);
        // isEnabled() is also false when a parent is disabled, so a true row for a child of SavPnl
        // shows that the panel itself is enabled.
        QCOMPARE(widget->isEnabled(), enabled);
        // Only buttons and labels have their text compared. For any other widget the empty text in
        // the row is a filler and proves nothing.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            QCOMPARE(button->text(), text);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), text);
        // The hint is compared for every row, so an empty one demands that the control has no
        // tooltip.
        QCOMPARE(widget->toolTip(), hint);
    }

    void dialogStartsInTableChooserMode()
    {
        TDBDlg dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Choosing tables for the query"));
        QCOMPARE(dialog.size(), QSize(416, 231));
        // isVisible() is true only when the widget and all its parents are shown, so the dialog
        // has to be shown first or this check would pass for any control.
        QVERIFY(!dialog.findChild<QWidget*>(QStringLiteral("SavPnl"))->isVisible());
        // isVisibleTo() ignores whether the dialog itself is shown. It is false here because
        // SqlList, or a parent of it below the dialog, is hidden.
        QVERIFY(!dialog.findChild<QWidget*>(QStringLiteral("SqlList"))->isVisibleTo(&dialog));
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("SrcList"))->isVisible());
        // The two buttons of one place: "&Ok" lies over "&Del Query".
        auto* panel = dialog.findChild<QWidget*>(QStringLiteral("SavPnl"));
        // children() lists siblings from the bottom to the top of the stack, and raise() moves a
        // widget to the end. A higher index therefore means drawn above and first to get the
        // mouse. If OkBt were not in this panel, indexOf would give -1 and the check would fail.
        const QObjectList& order = panel->children();
        QVERIFY(order.indexOf(dialog.findChild<QWidget*>(QStringLiteral("OkBt"))) >
                order.indexOf(dialog.findChild<QWidget*>(QStringLiteral("DelSqlBt"))));
    }

    void fontsAreTheDesignedOnes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        // Points come from pixels at 96 dots per inch: 11 * 72 / 96 = 8.25, rounded to 8, and 13 *
        // 72 / 96 = 9.75, rounded to 10.
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");

        // Windows heights in pixels: 11 px is 8 pt, 13 px is 10 pt.
        QTest::newRow("dialog") << "DBDlg"
                                << "Arial" << 10 << false;
        QTest::newRow("SrcLabel") << "SrcLabel"
                                  << "System Hebrew" << 8 << true;
        QTest::newRow("DstLabel") << "DstLabel"
                                  << "System Hebrew" << 8 << true;
        QTest::newRow("SrcList") << "SrcList"
                                 << "Arial" << 10 << false;
        QTest::newRow("DstList") << "DstList"
                                 << "Arial" << 10 << false;
        QTest::newRow("IncludeBtn") << "IncludeBtn"
                                    << "System Hebrew" << 10 << false;
        QTest::newRow("Label1") << "Label1"
                                << "System Hebrew" << 10 << false;
        QTest::newRow("OKBtn") << "OKBtn"
                               << "System Hebrew" << 10 << true;
        QTest::newRow("CancelBtn") << "CancelBtn"
                                   << "System Hebrew" << 10 << false;
        QTest::newRow("Rz1") << "Rz1"
                             << "System Hebrew" << 10 << false;
        QTest::newRow("SqlList") << "SqlList"
                                 << "Arial" << 10 << false;
        QTest::newRow("OkBt") << "OkBt"
                              << "System Hebrew" << 10 << false;
    }

    void fontsAreTheDesignedOnes()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(bool, bold);
        TDBDlg dialog;
        // findChild looks only below the dialog and never returns the dialog itself, so the row
        // "DBDlg" is mapped to it by hand.
        QWidget* widget = name == QLatin1String("DBDlg") ? &dialog : dialog.findChild<QWidget*>(name);
        QVERIFY(widget);
        // font().family() is the family that was asked for, not the one the system found, so the
        // rows hold on a machine without "System Hebrew". QFontInfo would give the substitute.
        QCOMPARE(widget->font().family(), family);
        // pointSize() is -1 for a font set in pixels, so the dialog has to set its fonts in
        // points.
        QCOMPARE(widget->font().pointSize(), points);
        QCOMPARE(widget->font().bold(), bold);
    }

    void chooseTablesAnswersTheChosenNames_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("closeWith");
        // What is still in the table list when the dialog closes, not what it held at first. After
        // B and C have moved, "a" is left.
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("tables");

        // The names mix letter case and both extensions and are out of order. Sorted without
        // regard to case they are a, B, C; by character code they would be B, C, a, so the
        // expected answers tell the two orders apart.
        const QStringList bac{"B.db", "a.DB", "C.dbf"};
        // The moves run C, B, a while the answer is a, B, C, so the order of the moves does not
        // reach the caller.
        QTest::newRow("chosen one by one, answered sorted")
            << bac << QStringList{"select Src C",     "click IncludeBtn", "select Src B",
                                  "click IncludeBtn", "select Src a",     "click IncludeBtn"}
            << "OKBtn" << QStringList{} << true << QStringList{"a", "B", "C"};
        QTest::newRow("all at once") << bac << QStringList{"click IncAllBtn"} << "OKBtn" << QStringList{} << true
                                     << QStringList{"a", "B", "C"};
        QTest::newRow("by Enter") << bac << QStringList{"select Src B,C", "enter Src"} << "OKBtn" << QStringList{"a"}
                                  << true << QStringList{"B", "C"};
        QTest::newRow("by drop, every selected name") << bac << QStringList{"select Src a,C", "drop Src Dst"} << "OKBtn"
                                                      << QStringList{"B"} << true << QStringList{"a", "C"};
        // The moves empty the table list, yet the answer is false and the caller's list comes back
        // empty: cancelling throws the choice away.
        QTest::newRow("cancelled after moves")
            << bac << QStringList{"click IncAllBtn"} << "CancelBtn" << QStringList{} << false << QStringList{};
        // The name is offered in the spelling of the .db file. The step selects "orders" by exact
        // text, so if "ORDERS" were offered, nothing would be selected and the row would fail.
        QTest::newRow("one name in both formats is offered once")
            << QStringList{"orders.db", "ORDERS.dbf", "items.db"}
            << QStringList{"select Src orders", "click IncludeBtn"} << "OKBtn" << QStringList{"items"} << true
            << QStringList{"orders"};
        // The two files exist side by side only where the file system tells letter case apart, so
        // this row needs such a system. The spelling offered is "ABC", although "abc.dbf" is
        // written first.
        QTest::newRow("names differing in letter case are offered once")
            << QStringList{"abc.dbf", "ABC.dbf"} << QStringList{} << "CancelBtn" << QStringList{"ABC"} << false
            << QStringList{};
        // The extension counts in any letter case, so "parts.Db" is offered, and the name appears
        // without it.
        QTest::newRow("only table files are offered")
            << QStringList{"notes.txt", "links.INI", "parts.Db"} << QStringList{} << "CancelBtn" << QStringList{"parts"}
            << false << QStringList{};
    }

    void chooseTablesAnswersTheChosenNames()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, steps);
        QFETCH(QString, closeWith);
        QFETCH(QStringList, offered);
        QFETCH(bool, answer);
        QFETCH(QStringList, tables);

        testsupport::TestEnvironment environment;
        const QString alias = makeAlias(environment, files);
        // The list starts with an entry so that the comparison shows ChooseTables replacing the
        // caller's content, not adding to it. The cancelled rows expect it empty as well.
        QStringList result{"left over by the caller"};
        Observed observed;
        // This call fills both result and observed, so it has to come before the two comparisons
        // below.
        QCOMPARE(chooseWithScript(alias, steps, closeWith, result, observed), answer);
        QCOMPARE(observed.source, offered);
        QCOMPARE(result, tables);
    }

    void listsKeepTheirOrders_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<QStringList>("chosen");

        // By character code the order would be X, w, y.
        QTest::newRow("offered sorted without regard to case")
            << QStringList{} << QStringList{"w", "X", "y"} << QStringList{};
        QTest::newRow("chosen list is sorted whatever the order of moves")
            << QStringList{"select Src y",     "click IncludeBtn", "select Src w",
                           "click IncludeBtn", "select Src X",     "click IncludeBtn"}
            << QStringList{} << QStringList{"w", "X", "y"};
        // After the first click the tables hold w and the chosen list X, y. "<" appends y first
        // and then X, giving w, y, X: the table list is not sorted again after a move back.
        QTest::newRow("< puts names back at the end in reverse order")
            << QStringList{"select Src X,y", "click IncludeBtn", "select Dst X,y", "click ExcludeBtn"}
            << QStringList{"w", "y", "X"} << QStringList{};
        // The same start as the row above, but "<<" appends X and then y. The result w, X, y comes
        // from that order and not from a sort.
        QTest::newRow("<< puts names back in the chosen list's order")
            << QStringList{"select Src X,y", "click IncludeBtn", "click ExAllBtn"} << QStringList{"w", "X", "y"}
            << QStringList{};
        // The chosen list is w, X, y with w and y selected. Enter follows the reverse order of
        // "<", so the empty table list becomes y, w and X stays chosen.
        QTest::newRow("Enter in the chosen list moves back")
            << QStringList{"click IncAllBtn", "select Dst w,y", "enter Dst"} << QStringList{"y", "w"}
            << QStringList{"X"};
        // A drop on the tables also uses the reverse order: X, y arrive as y, X.
        QTest::newRow("drop on the tables moves back every selected name")
            << QStringList{"click IncAllBtn", "select Dst X,y", "drop Dst Src"} << QStringList{"y", "X"}
            << QStringList{"w"};
        // Source and target are the same list here, so the handler has to notice this. Moving w
        // out and back in would leave X, y, w.
        QTest::newRow("a list dropped on itself moves nothing")
            << QStringList{"select Src w", "drop Src Src"} << QStringList{"w", "X", "y"} << QStringList{};
    }

    void listsKeepTheirOrders()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, source);
        QFETCH(QStringList, chosen);

        testsupport::TestEnvironment environment;
        // The files are named in the reverse of the order expected in the list.
        const QString alias = makeAlias(environment, {"y.db", "X.dbf", "w.DB"});
        QStringList result;
        Observed observed;
        // The lists are read before the closing click, so cancelling does not disturb them, and
        // the answer itself is of no interest here.
        chooseWithScript(alias, steps, QStringLiteral("CancelBtn"), result, observed);
        QCOMPARE(observed.source, source);
        QCOMPARE(observed.chosen, chosen);
    }

    void buttonsFollowTheLists_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("steps");
        // ">", ">>", "<", "<<", "&Next"
        QTest::addColumn<QString>("states");

        const QStringList two{"a.db", "b.db"};
        QTest::newRow("at start") << two << QStringList{} << "11000";
        // a is chosen and b is left, so both lists have names and all five buttons are enabled.
        QTest::newRow("one chosen") << two << QStringList{"select Src a", "click IncludeBtn"} << "11111";
        // With the table list empty, ">" and ">>" go off. "&Next" needs at least one chosen name,
        // as this row and the one at the start show together.
        QTest::newRow("all chosen") << two << QStringList{"click IncAllBtn"} << "00111";
        QTest::newRow("all chosen one by one") << two << QStringList{"select Src a,b", "click IncludeBtn"} << "00111";
        QTest::newRow("all back") << two << QStringList{"click IncAllBtn", "click ExAllBtn"} << "11000";
        QTest::newRow("last one back") << two
                                       << QStringList{"select Src a", "click IncludeBtn", "select Dst a",
                                                      "click ExcludeBtn"}
                                       << "11000";
        // "select Src" clears the selection, so ">" has nothing to move. Had a name moved, the
        // state would be "11111".
        QTest::newRow("nothing selected") << two << QStringList{"select Src", "click IncludeBtn"} << "11000";
        QTest::newRow("alias without tables") << QStringList{} << QStringList{} << "00000";
        // The step clicks ">>", which is disabled while there are no tables, so the click changes
        // nothing.
        QTest::newRow("no tables, > pressed") << QStringList{} << QStringList{"click IncAllBtn"} << "00000";
    }

    void buttonsFollowTheLists()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, steps);
        QFETCH(QString, states);

        testsupport::TestEnvironment environment;
        const QString alias = makeAlias(environment, files);
        QStringList result;
        Observed observed;
        chooseWithScript(alias, steps, QStringLiteral("CancelBtn"), result, observed);
        QCOMPARE(observed.buttons, states);
    }

    void enterWithoutSelectionSelectsTheFirstName()
    {
        testsupport::TestEnvironment environment;
        const QString alias = makeAlias(environment, {"b.db", "a.db", "c.db"});
        // Results are copied out of the runner and compared after ChooseTables returns. QCOMPARE
        // and QVERIFY leave a function with a plain return, which does not fit a lambda that
        // returns int.
        QStringList source;
        QStringList chosen;
        QStringList selected;
        bool focusOnSource = false;
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            dialog.show();
            // QApplication::focusWidget() reports a widget only while its window is active, so the
            // dialog is activated and waited for before focus is used.
            QApplication::setActiveWindow(&dialog);
            ChooserListBox* src = list(dialog, QStringLiteral("Src"));
            src->setFocus();
            // If the window never becomes active, the lists stay empty and the comparisons after
            // the call fail, so the test cannot pass unnoticed.
            if (!QTest::qWaitForWindowActive(&dialog))
                return int(QDialog::Rejected);
            // Key_Enter is the keypad key; the other tests press Key_Return, so between them both
            // keys are covered.
            QTest::keyClick(src, Qt::Key_Enter);
            source = names(*src);
            chosen = names(*list(dialog, QStringLiteral("Dst")));
            selected = selectedNames(*src);
            focusOnSource = QApplication::focusWidget() == src;
            return int(QDialog::Rejected);
        });
        QStringList tables;
        // No button was clicked, so the false answer comes from the Rejected that the runner
        // returned.
        QVERIFY(!chooser::ChooseTables(alias, tables));
        QCOMPARE(source, (QStringList{"a", "b", "c"}));
        QVERIFY(chosen.isEmpty());
        // The first Enter only lights "a". No name moves, as the full table list and the empty
        // chosen list show.
        QCOMPARE(selected, QStringList{"a"});
        QVERIFY(focusOnSource);
    }

    void enterDoesNotCloseTheDialog()
    {
        testsupport::TestEnvironment environment;
        const QString alias = makeAlias(environment, {"a.db", "b.db"});
        // It starts false, so the test also fails if the runner is never called.
        bool stillOpen = false;
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            dialog.show();
            // Moving every table enables "&Next", so the Enter below has a working default button
            // that it could wrongly trigger.
            QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("IncAllBtn")), Qt::LeftButton);
            select(*list(dialog, QStringLiteral("Dst")), {"a"});
            // "&Next" is the default button, yet Enter in a list only moves names.
            QTest::keyClick(list(dialog, QStringLiteral("Dst")), Qt::Key_Return);
            // Both checks are needed: accepting would set the result to 1, while rejecting leaves
            // it at 0 but hides the dialog.
            stillOpen = dialog.isVisible() && dialog.result() == 0;
            return int(QDialog::Rejected);
        });
        QStringList tables;
        chooser::ChooseTables(alias, tables);
        QVERIFY(stillOpen);
    }

    void tabReachesEveryControlInOrder()
    {
        testsupport::TestEnvironment environment;
        const QString alias = makeAlias(environment, {"a.db", "b.db"});
        QStringList reached;
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            if (!QTest::qWaitForWindowActive(&dialog))
                return int(QDialog::Rejected);
            // One name on each side, so every button is enabled.
            select(*list(dialog, QStringLiteral("Src")), {"a"});
            QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("IncludeBtn")), Qt::LeftButton);
            // The click above may have moved the focus, so the walk is started from SrcList
            // explicitly.
            list(dialog, QStringLiteral("Src"))->setFocus();
            // Nine controls take the focus in turn, and the tenth reading shows that Tab wraps
            // round to SrcList.
            for (int i = 0; i < 10; ++i) {
                // The name is read before Tab is pressed, so the first entry is the starting
                // point.
                reached.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            return int(QDialog::Rejected);
        });
        QStringList tables;
        chooser::ChooseTables(alias, tables);
        // Tab passes over hidden and disabled widgets, which is why the controls on the hidden
        // SavPnl are absent and all five buttons had to be enabled.
        QCOMPARE(reached,
                 (QStringList{"SrcList", "IncludeBtn", "IncAllBtn", "ExcludeBtn", "ExAllBtn", "DstList", "OKBtn",
                              "CancelBtn", "BtHlp", "SrcList"}));
    }

    void acceleratorsReachTheirControls_data()
    {
        QTest::addColumn<char>("key");
        // An empty "focused" means that the focus is not checked. An empty "pressed" is checked,
        // and means that no push button may be down.
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("Alt+T") << 't' << "SrcList"
                               << "";
        // "&Choosen tables" and "&Cancel" share the letter: the first press
        // goes to the list, the next to the button (Escape cancels).
        QTest::newRow("Alt+C") << 'c' << "DstList"
                               << "";
        QTest::newRow("Alt+N") << 'n' << ""
                               << "OKBtn";
        QTest::newRow("Alt+H") << 'h' << ""
                               << "BtHlp";
    }

    void acceleratorsReachTheirControls()
    {
        QFETCH(char, key);
        QFETCH(QString, focused);
        QFETCH(QString, pressed);

        testsupport::TestEnvironment environment;
        const QString alias = makeAlias(environment, {"a.db", "b.db"});
        QString focusAfter;
        QString down;
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            if (!QTest::qWaitForWindowActive(&dialog))
                return int(QDialog::Rejected);
            // A disabled button does not answer its shortcut, so tables are chosen first to enable
            // "&Next" for Alt+N.
            QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("IncAllBtn")), Qt::LeftButton);
            // The focus starts on a control that no row expects, so finding it on a list proves
            // that the accelerator moved it.
            dialog.findChild<QWidget*>(QStringLiteral("CancelBtn"))->setFocus();
            QTest::keyClick(&dialog, key, Qt::AltModifier);
            focusAfter = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // A button's shortcut presses it down at once and clicks it when it comes up.
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                // The state is read straight after the key press, while the button is still down.
                if (button->isDown())
                    down = button->objectName();
            }
            // Returning now leaves the button no time to come up, so "&Next" and "&Help" are seen
            // pressed without acting.
            return int(QDialog::Rejected);
        });
        QStringList tables;
        chooser::ChooseTables(alias, tables);
        if (!focused.isEmpty())
            QCOMPARE(focusAfter, focused);
        QCOMPARE(down, pressed);
    }

    void dragOverAcceptsOnlyTheOtherList_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("multipleCursor");

        QTest::newRow("one name over the chosen") << "Src"
                                                  << "Dst" << QStringList{"a"} << true << false;
        QTest::newRow("two names over the chosen") << "Src"
                                                   << "Dst" << QStringList{"a", "c"} << true << true;
        QTest::newRow("over itself") << "Src"
                                     << "Src" << QStringList{"a", "c"} << false << false;
        QTest::newRow("from elsewhere") << "elsewhere"
                                        << "Dst" << QStringList{"a", "c"} << false << false;
        QTest::newRow("no source") << ""
                                   << "Src" << QStringList{"a"} << false << false;
    }

    void dragOverAcceptsOnlyTheOtherList()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QStringList, selected);
        QFETCH(bool, accepted);
        QFETCH(bool, multipleCursor);

        TDBDlg dialog;
        // The tables are set directly, so this test needs neither an alias nor an open dialog.
        dialog.setSourceTables({"a", "b", "c"});
        ChooserListBox* src = list(dialog, QStringLiteral("Src"));
        select(*src, selected);
        // A plain list outside the dialog, standing for a drag that begins in some other widget.
        QListWidget elsewhere;
        // The cast gives the branches a common type, QObject*. An empty source name becomes a null
        // pointer, which the handler has to refuse as it does a foreign widget.
        QObject* from = source == QLatin1String("elsewhere") ? static_cast<QObject*>(&elsewhere)
            : source.isEmpty()                               ? nullptr
                                                             : list(dialog, source);
        QCOMPARE(dialog.DstListDragOver(from, *list(dialog, target)), accepted);
        // The cursor belongs to the source list and is read after the call that sets it. Two
        // selected names give Multiple over the other list, one name does not, and a refused drag
        // does not even with two selected.
        QCOMPARE(src->dragCursor() == ChooserListBox::DragCursor::Multiple, multipleCursor);
    }

    void dropWithoutASourceMovesNothing()
    {
        // A drop from outside the program arrives at the widget with no source.
        TDBDlg dialog;
        dialog.setSourceTables({"a", "b"});
        ChooserListBox* src = list(dialog, QStringLiteral("Src"));
        ChooserListBox* dst = list(dialog, QStringLiteral("Dst"));
        // Both names are selected, so a handler that ignored the missing source would visibly move
        // them.
        select(*src, {"a", "b"});
        QMimeData data;
        // The text equals a name in the list, so a drop taken by its text would show as a new row
        // in DstList.
        data.setText(QStringLiteral("a"));
        // An event built by hand has a null source(). It keeps only a pointer to the data, which
        // therefore has to outlive it.
        QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Item views take their drops on the viewport, so the event goes there and not to the
        // list. sendEvent returns after the event is handled, so the lists can be compared at
        // once.
        QApplication::sendEvent(dst->viewport(), &drop);
        QCOMPARE(names(*src), (QStringList{"a", "b"}));
        QCOMPARE(dst->count(), 0);
    }

    void unknownAliasPassesTheErrorOn()
    {
        testsupport::TestEnvironment environment;
        bool shown = false;
        platform::ScopedModalRunner runner([&](QDialog&) {
            // The flag would show a dialog being run; the error has to come before that point.
            shown = true;
            return int(QDialog::Accepted);
        });
        QStringList tables{"stale"};
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, chooser::ChooseTables(QStringLiteral("NOSUCH"), tables));
        QVERIFY(!shown);
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                             [](QWidget* w) { return qobject_cast<TDBDlg*>(w) != nullptr; }));
    }

    void helpGoesThroughThePrompter()
    {
        // The prompter is set up before the click so that it records the help message, and the
        // test can then check that there was exactly one and of which kind.
        testsupport::ScriptedPrompter prompter;
        TDBDlg dialog;
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtHlp")), Qt::LeftButton);
        QCOMPARE(prompter.records.size(), 1);
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Information);
    }
};

// QTEST_MAIN creates the QApplication that widgets need before any test runs. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTableChooser)
#include "test_tablechooser.moc"
