// The saved-query modes of the dialog: naming, loading and deleting, over a
// SAVLOD.DB that the test makes in its temporary working directory.
#include "chooser/tablechooser.h"

#include "engine/engineerror.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "platform/modalrun.h"
#include "saved/savedquerytable.h"
#include "support/scriptedprompter.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <functional>

using chooser::QueryNameMode;
using chooser::TDBDlg;

// Drives the dialog through chooser::ChooseQueryName without a user, and compares what it shows,
// answers and leaves on disk. Most tests write SAVLOD.DB, then call chooseQueryName, whose modal
// runner shows the dialog and passes it to the test's lambda; the lambda acts on the controls and
// names the button to end with. What it sees is copied to locals of the test and compared after
// the call, when the dialog has been answered. This declaration lets the mode be a column of the
// data tables.
Q_DECLARE_METATYPE(chooser::QueryNameMode)

namespace {

// SAVLOD.DB in the directory with one record a name, posted in this order.
void writeSavedQueries(const QString& directory, const QStringList& names)
{
    // The table must exist before it can be opened below, and a new temporary directory has none.
    saved::ensureSavedQueryTable(directory);
    engine::Table table;
    table.setDatabaseName(directory);
    table.setTableName(QStringLiteral("SAVLOD.DB"));
    table.open();
    // Just the name differs between the records; the other four values are fixed, as the tests
    // compare names alone.
    for (const QString& name : names)
        table.appendRecord({name, QStringLiteral("CUSTOMER\r\n"), QString(), QString(), QStringLiteral("DEMO")});
    table.close();
}

// The names of SAVLOD.DB's records, in key order, read afresh.
QStringList savedNames(const QString& directory)
{
    engine::Table table;
    table.setDatabaseName(directory);
    table.setTableName(QStringLiteral("SAVLOD.DB"));
    table.open();
    QStringList names;
    // The loop goes by the table's own order, so names posted as b, a, c come back as a, b, c.
    for (table.first(); !table.eof(); table.next())
        names.append(table.fieldAsString(0));
    return names;
}

// Finds a control by its object name and type. A missing control ends the run with its name, so
// callers use the pointer without a null check.
template <typename T> T* child(QDialog& dialog, const char* name)
{
    T* found = dialog.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Reads the names from the list's model and not from what is painted, so rows scrolled out of
// sight count too and the dialog need not be shown.
QStringList listedNames(QDialog& dialog)
{
    QAbstractItemModel* model = child<QListView>(dialog, "SqlList")->model();
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString());
    return names;
}

// Clicks a name of SqlList as the user does, with the mouse.
void clickName(QDialog& dialog, const QString& name)
{
    auto* list = child<QListView>(dialog, "SqlList");
    const int row = listedNames(dialog).indexOf(name);
    if (row < 0)
        qFatal("no name %s in the list", qPrintable(name));
    const QModelIndex index = list->model()->index(row, 0);
    // The click goes to a point of the viewport, so the row has to be scrolled into it before its
    // rectangle is taken.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// isEnabled() is also false when a parent of the control is disabled, so true means that the user
// can really use it.
bool enabled(QDialog& dialog, const char* name)
{
    return child<QWidget>(dialog, name)->isEnabled();
}

// Runs ChooseQueryName with a runner that shows the dialog and hands it to
// `act`, which answers the button to end it with (OkBt or CancelBt).
bool chooseQueryName(QueryNameMode mode, QString& name, const std::function<QString(TDBDlg&)>& act)
{
    // The runner has to be alive while ChooseQueryName runs, since it stands in for the modal
    // loop. The lambda is called within that call, so it may hold act by reference.
    platform::ScopedModalRunner runner([&](QDialog& shown) {
        auto& dialog = static_cast<TDBDlg&>(shown);
        dialog.show();
        const QString closeWith = act(dialog);
        // A disabled button is not clicked, as a user could not press it either. The dialog then
        // has no result set, and result() is still 0, which is QDialog::Rejected.
        if (auto* button = dialog.findChild<QPushButton*>(closeWith); button && button->isEnabled())
            button->click();
        return dialog.result();
    });
    return chooser::ChooseQueryName(mode, name);
}

} // namespace

// Tests that use the table make their TestEnvironment before they write it, so SAVLOD.DB lands in
// a temporary working directory and not in that of another test.
class TestQueryNameDialog : public QObject {
    Q_OBJECT

private slots:
    void eachModeShowsItsControls_data()
    {
        QTest::addColumn<QueryNameMode>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<bool>("okShown");
        QTest::addColumn<bool>("deleteShown");

        // The last three columns are the visibility of SqlList, OkBt and DelSqlBt; the edit is
        // expected wherever the list is not.
        QTest::newRow("naming") << QueryNameMode::Naming << "Naming the query"
                                << "Insert a name for the query" << false << true << false;
        QTest::newRow("loading") << QueryNameMode::Loading << "Choosing query to load"
                                 << "Choose query to load" << true << true << false;
        QTest::newRow("deleting") << QueryNameMode::Deleting << "Choosing query to delete"
                                  << "Choose query to delete" << true << false << true;
    }

    void eachModeShowsItsControls()
    {
        QFETCH(QueryNameMode, mode);
        QFETCH(QString, caption);
        QFETCH(QString, label);
        QFETCH(bool, listShown);
        QFETCH(bool, okShown);
        QFETCH(bool, deleteShown);

        testsupport::TestEnvironment environment;
        // The lists of loading and deleting get one name, so their buttons are seen disabled
        // although there is something to choose.
        if (mode != QueryNameMode::Naming)
            writeSavedQueries(environment.workingDirectory(), {"Sales"});
        QString name;
        QString seenCaption;
        QString seenLabel;
        QList<bool> shown;
        QList<bool> buttonsEnabled;
        QRect labelPlace;
        int labelTextWidth = 0;
        // QCOMPARE leaves the function it stands in with a plain return, which a lambda that
        // answers a string cannot do. The lambda therefore just records, and the checks follow the
        // call.
        chooseQueryName(mode, name, [&](TDBDlg& dialog) {
            seenCaption = dialog.windowTitle();
            seenLabel = child<QLabel>(dialog, "Rz1")->text();
            labelPlace = child<QLabel>(dialog, "Rz1")->geometry();
            // The size hint is the width the text needs in the present font; it is held against
            // the label's real width below.
            labelTextWidth = child<QLabel>(dialog, "Rz1")->sizeHint().width();
            shown = {child<QWidget>(dialog, "SavPnl")->isVisible(),   child<QWidget>(dialog, "SqlList")->isVisible(),
                     child<QWidget>(dialog, "SqlName")->isVisible(),  child<QWidget>(dialog, "OkBt")->isVisible(),
                     child<QWidget>(dialog, "DelSqlBt")->isVisible(), child<QWidget>(dialog, "CancelBt")->isVisible(),
                     child<QWidget>(dialog, "SrcList")->isVisible(),  child<QWidget>(dialog, "OKBtn")->isVisible()};
            buttonsEnabled = {enabled(dialog, "OkBt"), enabled(dialog, "DelSqlBt")};
            return QStringLiteral("CancelBt");
        });
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenLabel, label);
        // The panel, the list, the edit, "&Ok", "&Del Query", the close
        // button, and two of the chooser's controls behind the panel.
        QCOMPARE(shown, (QList<bool>{true, listShown, !listShown, okShown, deleteShown, true, false, false}));
        // No mode starts with a usable button: nothing is typed yet, or no name is picked.
        QCOMPARE(buttonsEnabled, (QList<bool>{false, false}));
        // The label keeps its place and shows its whole text, whatever the
        // width of the font that stands in for the designed one.
        QCOMPARE(labelPlace.topLeft(), QPoint(16, 46));
        QCOMPARE(labelPlace.height(), 16);
        QVERIFY(labelPlace.width() >= 173);
        QVERIFY2(labelTextWidth <= labelPlace.width(), qPrintable(QString::number(labelTextWidth)));
    }

    void namingAnswersANameThatIsNotEmpty_data()
    {
        QTest::addColumn<QStringList>("typing");
        QTest::addColumn<QString>("closeWith");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("name");

        QTest::newRow("typed and confirmed")
            << QStringList{"Sales by month"} << "OkBt" << true << true << "Sales by month";
        QTest::newRow("typed and closed") << QStringList{"Sales"} << "CancelBt" << true << false << "";
        QTest::newRow("nothing typed") << QStringList{} << "OkBt" << false << false << "";
        // The text ends empty after "abc", so OkBt has to be disabled again and not just enabled
        // once.
        QTest::newRow("typed and erased") << QStringList{"abc", ""} << "OkBt" << false << false << "";
        QTest::newRow("Hebrew name") << QStringList{QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")} << "OkBt"
                                     << true << true << QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d");
    }

    void namingAnswersANameThatIsNotEmpty()
    {
        QFETCH(QStringList, typing);
        QFETCH(QString, closeWith);
        QFETCH(bool, okEnabled);
        QFETCH(bool, answer);
        QFETCH(QString, name);

        testsupport::TestEnvironment environment;
        // The rows that answer false expect an empty name, so the call has to clear what the
        // caller passed in and not leave "stale" behind.
        QString answered = QStringLiteral("stale");
        bool seenOk = false;
        const bool result = chooseQueryName(QueryNameMode::Naming, answered, [&](TDBDlg& dialog) {
            auto* edit = child<QLineEdit>(dialog, "SqlName");
            // insert() changes the text as typing does (keyClicks takes Latin-1 only).
            for (const QString& text : typing) {
                // Clearing first makes each entry the whole text: "abc" followed by "" ends as "",
                // not as "abc".
                edit->clear();
                edit->insert(text);
            }
            // Read after the last entry and before the closing button is pressed, so it is the
            // state the typed text leads to.
            seenOk = enabled(dialog, "OkBt");
            return closeWith;
        });
        QCOMPARE(seenOk, okEnabled);
        QCOMPARE(result, answer);
        QCOMPARE(answered, name);
    }

    // A name can be given where no query was ever saved, and asking for one does not create the
    // table as a side effect.
    void namingNeedsNoSavedQueryTable()
    {
        testsupport::TestEnvironment environment;
        QString name;
        QVERIFY(chooseQueryName(QueryNameMode::Naming, name, [](TDBDlg& dialog) {
            QTest::keyClicks(child<QLineEdit>(dialog, "SqlName"), QStringLiteral("x"));
            return QStringLiteral("OkBt");
        }));
        QCOMPARE(name, QStringLiteral("x"));
        QVERIFY(!QFile::exists(environment.workingDirectory() + QStringLiteral("/SAVLOD.DB")));
    }

    void loadingAnswersTheClickedRecord_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("closeWith");
        QTest::addColumn<bool>("okBeforeClick");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("name");

        QTest::newRow("one click") << QStringList{"Parts"} << "OkBt" << false << true << "Parts";
        QTest::newRow("the last click counts")
            << QStringList{"Parts", "Customers"} << "OkBt" << false << true << "Customers";
        // The helper does not press the disabled OkBt, so the dialog is left unaccepted and the
        // answer is false with an empty name.
        QTest::newRow("no click, Ok stays disabled") << QStringList{} << "OkBt" << false << false << "";
        QTest::newRow("click and close") << QStringList{"Orders"} << "CancelBt" << false << false << "";
    }

    void loadingAnswersTheClickedRecord()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, closeWith);
        QFETCH(bool, okBeforeClick);
        QFETCH(bool, answer);
        QFETCH(QString, name);

        testsupport::TestEnvironment environment;
        // The names are posted out of order on purpose: the list is expected in key order,
        // Customers, Orders, Parts.
        writeSavedQueries(environment.workingDirectory(), {"Orders", "Customers", "Parts"});
        QString answered;
        QStringList listed;
        // Starts as the opposite of what the rows expect, so a lambda that never ran would fail
        // the comparison.
        bool seenOk = true;
        QList<bool> okAfterClicks;
        const bool result = chooseQueryName(QueryNameMode::Loading, answered, [&](TDBDlg& dialog) {
            listed = listedNames(dialog);
            seenOk = enabled(dialog, "OkBt");
            for (const QString& click : clicks) {
                clickName(dialog, click);
                // Taken after each click, to show that a second click moves the choice and does
                // not take it back.
                okAfterClicks.append(enabled(dialog, "OkBt"));
            }
            return closeWith;
        });
        QCOMPARE(listed, (QStringList{"Customers", "Orders", "Parts"}));
        QCOMPARE(seenOk, okBeforeClick);
        // One true is expected per click: none for the row without clicks, two for Parts and then
        // Customers.
        QCOMPARE(okAfterClicks, QList<bool>(clicks.size(), true));
        QCOMPARE(result, answer);
        QCOMPARE(answered, name);
        // Loading changes nothing.
        QCOMPARE(savedNames(environment.workingDirectory()), listed);
    }

    void loadingWithTheKeyboardPicksTheNameSelected_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("name");
        // Reaching the list puts its cursor on the first name without
        // picking it: Space picks it, the arrows pick the name they reach.
        QTest::newRow("space") << QList<int>{Qt::Key_Space} << "a";
        QTest::newRow("down") << QList<int>{Qt::Key_Down} << "b";
        // From a the cursor goes to b, to c and back to b, so the pick follows the cursor upwards
        // as well.
        QTest::newRow("down, down, up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << "b";
        QTest::newRow("end") << QList<int>{Qt::Key_End} << "c";
    }

    void loadingWithTheKeyboardPicksTheNameSelected()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, name);

        testsupport::TestEnvironment environment;
        // Posted as b, a, c but listed as a, b, c; the names in the rows refer to the listed
        // order.
        writeSavedQueries(environment.workingDirectory(), {"b", "a", "c"});
        QString answered;
        bool okWhenFocused = true;
        QVERIFY(chooseQueryName(QueryNameMode::Loading, answered, [&](TDBDlg& dialog) {
            auto* list = child<QListView>(dialog, "SqlList");
            list->setFocus();
            // setFocus() brings a focus event just when the window is active. Sending one by hand
            // makes the list see the focus arrive by Tab, whatever the window system does with the
            // window.
            QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
            QApplication::sendEvent(list, &focusIn);
            // Read between the focus and the first key, to show that the cursor on the first name
            // is not yet a choice.
            okWhenFocused = enabled(dialog, "OkBt");
            for (const int key : keys)
                QTest::keyClick(list, Qt::Key(key));
            return QStringLiteral("OkBt");
        }));
        QVERIFY(!okWhenFocused);
        QCOMPARE(answered, name);
    }

    void acceleratorsPressTheModesButtons_data()
    {
        QTest::addColumn<QueryNameMode>("mode");
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("naming, Alt+O") << QueryNameMode::Naming << 'o' << "OkBt";
        // The chooser's "&Choosen tables" lies hidden behind the panel.
        QTest::newRow("naming, Alt+C") << QueryNameMode::Naming << 'c' << "CancelBt";
        QTest::newRow("loading, Alt+O") << QueryNameMode::Loading << 'o' << "OkBt";
        QTest::newRow("loading, Alt+H") << QueryNameMode::Loading << 'h' << "HelpBt";
        QTest::newRow("deleting, Alt+D") << QueryNameMode::Deleting << 'd' << "DelSqlBt";
    }

    void acceleratorsPressTheModesButtons()
    {
        QFETCH(QueryNameMode, mode);
        QFETCH(char, key);
        QFETCH(QString, pressed);

        testsupport::TestEnvironment environment;
        if (mode != QueryNameMode::Naming)
            writeSavedQueries(environment.workingDirectory(), {"Sales"});
        // A delete asks first; the question is answered Cancel.
        testsupport::ScriptedPrompter prompter;
        QString down;
        QString name;
        chooseQueryName(mode, name, [&](TDBDlg& dialog) {
            // Shortcuts work in the active window alone, so the dialog has to be active before Alt
            // and the letter are sent.
            QApplication::setActiveWindow(&dialog);
            // If the window never becomes active, down stays empty and the comparison after the
            // call fails.
            if (!QTest::qWaitForWindowActive(&dialog))
                return QString();
            // OkBt and DelSqlBt are disabled until there is a text or a picked name, and a
            // disabled button does not answer its shortcut.
            if (mode == QueryNameMode::Naming)
                child<QLineEdit>(dialog, "SqlName")->insert(QStringLiteral("Sales"));
            else
                clickName(dialog, QStringLiteral("Sales"));
            QTest::keyClick(&dialog, key, Qt::AltModifier);
            // A button's shortcut presses it down at once and clicks it when it comes up.
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                if (button->isDown())
                    down = button->objectName();
            }
            // The dialog is ended with CancelBt whichever button went down, as the row is about
            // the shortcut and not about the answer.
            return QStringLiteral("CancelBt");
        });
        QCOMPARE(down, pressed);
    }

    // Goes through one refused and two confirmed deletes in a single run of the dialog, and
    // follows the list, the file and the button after each confirmed one.
    void deletingTwoNamesRemovesBothRecords()
    {
        testsupport::TestEnvironment environment;
        const QString directory = environment.workingDirectory();
        writeSavedQueries(directory, {"Orders", "Customers", "Parts", "Suppliers"});
        testsupport::ScriptedPrompter prompter;
        // Orders is kept: its question is answered Cancel.
        prompter.answers.append({false, true, true});
        // Deleting hands no name back, so the old text has to be gone after the call.
        QString answered = QStringLiteral("stale");
        QList<QStringList> listedAfter;
        QList<QStringList> storedAfter;
        QList<bool> deleteEnabled;
        const bool result = chooseQueryName(QueryNameMode::Deleting, answered, [&](TDBDlg& dialog) {
            deleteEnabled.append(enabled(dialog, "DelSqlBt"));
            // This first question is answered Cancel, so Orders has to be in both lists recorded
            // below.
            clickName(dialog, QStringLiteral("Orders"));
            QTest::mouseClick(child<QPushButton>(dialog, "DelSqlBt"), Qt::LeftButton);
            // Parts goes before Customers, against the order of the list, so a delete that always
            // took the first row would be noticed.
            for (const QString& name : {QStringLiteral("Parts"), QStringLiteral("Customers")}) {
                clickName(dialog, name);
                deleteEnabled.append(enabled(dialog, "DelSqlBt"));
                QTest::mouseClick(child<QPushButton>(dialog, "DelSqlBt"), Qt::LeftButton);
                deleteEnabled.append(enabled(dialog, "DelSqlBt"));
                listedAfter.append(listedNames(dialog));
                // The records are read through a Table of their own while the dialog is still
                // open, so this is the state of the file and not of the dialog's list.
                storedAfter.append(savedNames(directory));
            }
            return QStringLiteral("CancelBt");
        });
        // The answer is true although the dialog was ended with CancelBt.
        QVERIFY(result);
        QVERIFY(answered.isEmpty());
        // Three questions for two deletes: the refused one is counted, and each names the query
        // that was clicked last.
        QCOMPARE(prompter.texts(),
                 (QStringList{"Do you confirm the deleting of the query Orders?",
                              "Do you confirm the deleting of the query Parts?",
                              "Do you confirm the deleting of the query Customers?"}));
        // Disabled at start, enabled by a click, disabled again by the delete.
        QCOMPARE(deleteEnabled, (QList<bool>{false, true, false, true, false}));
        // The first entry is the state without Parts, the second the state without Parts and
        // Customers.
        const QList<QStringList> expected{{"Customers", "Orders", "Suppliers"}, {"Orders", "Suppliers"}};
        QCOMPARE(listedAfter, expected);
        // Each delete is written at once.
        QCOMPARE(storedAfter, expected);
        QCOMPARE(savedNames(directory), (QStringList{"Orders", "Suppliers"}));
    }

    // A delete that fails is reported from the button's handler, and the
    // dialog goes on with the name still listed.
    void failedDeleteIsReportedAndTheDialogGoesOn()
    {
        testsupport::TestEnvironment environment;
        const QString directory = environment.workingDirectory();
        writeSavedQueries(directory, {"Orders", "Parts"});
        testsupport::ScriptedPrompter prompter;
        // The question about the delete is answered yes, so the delete is really tried on the
        // damaged file.
        prompter.defaultAnswer = true;
        QString answered;
        QStringList listedAfter;
        bool stillShown = false;
        chooseQueryName(QueryNameMode::Deleting, answered, [&](TDBDlg& dialog) {
            // The name is picked while the file is still whole; the damage then meets the delete
            // and not the filling of the list.
            clickName(dialog, QStringLiteral("Parts"));
            // The file is damaged behind the dialog's back.
            QFile file(directory + QStringLiteral("/SAVLOD.DB"));
            // The whole file is kept in memory, so that it can be put back byte for byte after the
            // failed delete.
            const QByteArray saved = [&] {
                file.open(QIODevice::ReadOnly);
                const QByteArray bytes = file.readAll();
                file.close();
                return bytes;
            }();
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write("damaged");
            file.close();
            // The click returns after the handler is done, so the error has been reported by the
            // time the file is restored.
            QTest::mouseClick(child<QPushButton>(dialog, "DelSqlBt"), Qt::LeftButton);
            // The file is put back before the names are compared, since savedNames() at the end
            // has to read a whole table.
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(saved);
            file.close();
            stillShown = dialog.isVisible();
            listedAfter = listedNames(dialog);
            return QStringLiteral("CancelBt");
        });
        QVERIFY(stillShown);
        // Two messages are expected: the question about the delete, then the error.
        QCOMPARE(prompter.records.size(), 2);
        QCOMPARE(prompter.records.last().kind, platform::MessageKind::Error);
        QCOMPARE(listedAfter, (QStringList{"Orders", "Parts"}));
        // With the bytes restored, both records are there: the failed delete changed nothing that
        // outlasts it.
        QCOMPARE(savedNames(directory), (QStringList{"Orders", "Parts"}));
    }

    // The dialog settles its directory when it is constructed. The working directory changes
    // before the mode is set, yet the list shows the table of the first directory.
    void tableIsTheOneOfTheWorkingDirectoryAtCreation()
    {
        testsupport::TestEnvironment environment;
        writeSavedQueries(environment.workingDirectory(), {"here"});
        const QString elsewhere = environment.makeDirectory(QStringLiteral("elsewhere"));
        writeSavedQueries(elsewhere, {"there"});

        TDBDlg dialog;
        QDir::setCurrent(elsewhere);
        dialog.setQueryNameMode(QueryNameMode::Loading);
        QCOMPARE(listedNames(dialog), QStringList{"here"});
    }

    void missingTableIsMadeEmpty()
    {
        testsupport::TestEnvironment environment;
        QString answered;
        // Filled beforehand, so the check for an empty list passes just when the lambda has really
        // read one.
        QStringList listed{"not read"};
        // With no names to click OkBt stays disabled, and the helper leaves it alone, so the call
        // answers false.
        QVERIFY(!chooseQueryName(QueryNameMode::Loading, answered, [&](TDBDlg& dialog) {
            listed = listedNames(dialog);
            return QStringLiteral("OkBt");
        }));
        QVERIFY(listed.isEmpty());
        QVERIFY(savedNames(environment.workingDirectory()).isEmpty());
    }

    void unusableTablePassesTheErrorOn_data()
    {
        QTest::addColumn<QueryNameMode>("mode");
        QTest::addColumn<bool>("locked");
        QTest::newRow("loading, another layout") << QueryNameMode::Loading << false;
        QTest::newRow("deleting, another layout") << QueryNameMode::Deleting << false;
        QTest::newRow("loading, locked") << QueryNameMode::Loading << true;
        QTest::newRow("deleting, locked") << QueryNameMode::Deleting << true;
    }

    void unusableTablePassesTheErrorOn()
    {
        QFETCH(QueryNameMode, mode);
        QFETCH(bool, locked);

        testsupport::TestEnvironment environment;
        const QString directory = environment.workingDirectory();
        // Declared outside the branch, so the exclusive hold lasts until the end of the test and
        // covers the call below.
        engine::Table holder;
        if (locked) {
            writeSavedQueries(directory, {"Sales"});
            holder.setDatabaseName(directory);
            holder.setTableName(QStringLiteral("SAVLOD.DB"));
            // The exclusive wish has to be set before open(), which is what takes the lock.
            holder.setExclusive(true);
            holder.open();
        } else {
            // A table with the first field alone, where the saved-query table takes five values a
            // record: the file can be read, but its layout is another.
            engine::FieldInfo name;
            name.name = QStringLiteral("SqlName");
            name.type = engine::FieldType::String;
            name.size = 50;
            engine::createTable(directory + QStringLiteral("/SAVLOD.DB"), {name}, 1);
        }
        bool shown = false;
        // This runner just notes that it was reached. It answers Accepted, so a dialog shown by
        // mistake would end at once instead of waiting.
        platform::ScopedModalRunner runner([&](QDialog&) {
            shown = true;
            return int(QDialog::Accepted);
        });
        QString answered;
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, chooser::ChooseQueryName(mode, answered));
        // The error has to come while the dialog is being prepared, before the user sees anything.
        QVERIFY(!shown);
    }
};

// The dialogs are widgets, so the program needs the QApplication that this main function makes.
QTEST_MAIN(TestQueryNameDialog)
#include "test_querynamedialog.moc"
