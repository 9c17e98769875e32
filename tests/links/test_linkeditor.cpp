// The link editor driven through its window: opening on an alias, the boxes
// and lines built from the link file, picks with the mouse and with Enter,
// the questions asked, and what "&Ok" and "&Cancel" leave in the link file.
#include "linkeditorfixtures.h"

#include "diagram/diagramarea.h"
#include "diagram/linkline.h"
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "engine/engineerror.h"
#include "engine/hebrewnames.h"
#include "engine/paradox/paradoxtable.h"
#include "links/linkeditor.h"
#include "platform/modalrun.h"
#include "query/linkfile.h"
#include "shell/mainwindow.h"
#include "support/scriptedprompter.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>

using diagram::TFLine;
using diagram::TPanelListBox;
using diagram::TScrollEngListBox;
using links::TLinkFrm;
using testsupport::FieldSpec;

namespace {

const QString kAlias = QStringLiteral("ALIAS");
// These texts are compared whole and letter by letter with what the editor shows, so a change of
// wording or spelling there has to be made here as well.
const QString saveQuestion = QStringLiteral("Do you want to save this conection?");
const QString removeQuestion = QStringLiteral("This conection is already exist. do you want to cancel it?");
const QString typesMessage = QStringLiteral("This conection is not possible because of the diffrent fields type!");
const QString refusedMessage = QStringLiteral("Its not allowed to cut on this field!");

// One alias in a private environment, with its tables written by the test.
struct Alias {
    // The environment must stay the first member: members are initialised in the order they are
    // declared, and the folder below is made inside it.
    testsupport::TestEnvironment environment;
    QString directory = testsupport::makeAliasFolder(environment, kAlias, QStringLiteral("tables-") + kAlias);

    void table(const QString& name, const QList<FieldSpec>& fields)
    {
        linkfixtures::writeDbfTable(directory + QLatin1Char('/') + name + QStringLiteral(".dbf"), fields);
    }
    // The path is asked from the links module, so the tests read and write the very file that
    // module names for the alias.
    QString linkFile() const { return links::linkFilePath(kAlias); }
    void writeLinkFile(const QString& text) const { testsupport::writeFile(linkFile(), text.toUtf8()); }
    // Reads the file back through LoadLinks. The joins come with "=" between the two sides, as in
    // a line's name, while the editor's linkList() has "@" there.
    QStringList storedJoins(const QStringList& tables) const
    {
        QStringList joins;
        links::LoadLinks(kAlias, tables, joins);
        return joins;
    }
};

// Opens the editor; the script acts on the shown window and ends it.
void runEditor(const std::function<void(TLinkFrm&)>& script, bool* shown = nullptr)
{
    // While the runner lives, a dialog that would run modally is handed to this function, and the
    // returned number serves as its result. It must therefore be in place before OpenLinkEditor is
    // called.
    platform::ScopedModalRunner runner([&](QDialog& dialog) {
        // A cast to a reference throws when some other dialog turns up, so the script cannot run
        // on the wrong window.
        auto& form = dynamic_cast<TLinkFrm&>(dialog);
        // The flag is set only when a window really came up. Tests pass it where a script that
        // never ran would otherwise look like a script without failures.
        if (shown != nullptr)
            *shown = true;
        form.show();
        // Positions of rows and boxes are read by the script, so the show and layout events have
        // to be handled first.
        QCoreApplication::processEvents();
        // A failed check inside the script returns from the script alone: the window is still
        // hidden below and the test goes on after runEditor.
        script(form);
        const int result = form.result();
        form.hide();
        return result;
    });
    links::OpenLinkEditor(kAlias);
}

// The caption is compared with its letter case, so callers give the table name as the box shows
// it. Null means that no box has that caption.
TScrollEngListBox* listOf(TLinkFrm& form, const QString& table)
{
    for (TPanelListBox* panel : form.panels()) {
        if (panel->Caption() == table)
            return qobject_cast<TScrollEngListBox*>(panel->ListBox());
    }
    return nullptr;
}

// The point is in the viewport's coordinates, as visualItemRect gives them, so clicks must be sent
// to the viewport and not to the list. The row must exist.
QPoint rowCenter(TScrollEngListBox* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

void clickRow(TLinkFrm& form, const QString& table, int row, Qt::MouseButton button = Qt::LeftButton)
{
    TScrollEngListBox* list = listOf(form, table);
    // This leaves only the helper when the box is missing; the table's name in the message tells
    // which pick of the test went wrong.
    QVERIFY2(list != nullptr, qPrintable(table));
    QTest::mouseClick(list->viewport(), button, {}, rowCenter(list, row));
}

void pressOk(TLinkFrm& form)
{
    // The button is found by its object name, not its text. click() runs the connected slots
    // before it returns, so the form's result and the prompter's records can be checked right
    // away.
    form.findChild<QPushButton*>(QStringLiteral("OkBt"))->click();
}
void pressCancel(TLinkFrm& form)
{
    form.findChild<QPushButton*>(QStringLiteral("CancelBt"))->click();
}

// Names in the order of the form's lines, with "=" between the sides; a new line is expected at
// the end.
QStringList lineNames(TLinkFrm& form)
{
    QStringList names;
    for (TFLine* line : form.lines())
        names << line->LinkName();
    return names;
}

// Gives -1 when nothing is selected. That differs from currentRow(), which can point at a row that
// is merely shown as current and not picked.
int selectedRow(TScrollEngListBox* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

// The place counts after scrolling: tests compare it with line points and with the height of the
// scroll box's viewport.
QRect clientRect(QWidget* widget)
{
    return diagram::clientBounds(widget);
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot of the same name ending
// in _data if there is one. Each test sets up its own environment, alias and prompter, so none
// depends on the order of the others.
class TestLinkEditor : public QObject {
    Q_OBJECT

private slots:
    void windowHasItsControls()
    {
        Alias alias;
        // One table is enough, but one is needed: an alias without tables brings up no window.
        alias.table(QStringLiteral("ONLY"), linkfixtures::textFields(3));
        // The prompter collects messages and questions in its records and takes replies from its
        // answers in order. It has to exist before the editor runs.
        testsupport::ScriptedPrompter prompter;
        runEditor([](TLinkFrm& form) {
            QCOMPARE(form.objectName(), QStringLiteral("LinkFrm"));
            QCOMPARE(form.windowTitle(), QStringLiteral("Linking creation screen"));
            // The state is a set of flags, so only the maximized bit is tested and others may be
            // set beside it.
            QVERIFY(form.windowState() & Qt::WindowMaximized);
            QCOMPARE(form.font().family(), QStringLiteral("System"));
            // The buttons share their top and size and stand 216 apart: 48, 264, 480.
            const struct {
                const char* name;
                const char* text;
                int left;
            } buttons[] = {{"OkBt", "&Ok", 48}, {"CancelBt", "&Cancel", 264}, {"HelpBt", "&Help", 480}};
            for (const auto& expected : buttons) {
                auto* button = form.findChild<QPushButton*>(QLatin1String(expected.name));
                QVERIFY2(button != nullptr, expected.name);
                QCOMPARE(button->text(), QLatin1String(expected.text));
                QCOMPARE(button->geometry(), QRect(expected.left, 4, 89, 33));
                QVERIFY(!button->autoDefault()); // Enter on a field list picks, it does not close
            }
            QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("OkBt"))->font().family(),
                     QStringLiteral("System Hebrew"));
            auto* panel = form.findChild<QWidget*>(QStringLiteral("Panel1"));
            QVERIFY(panel != nullptr);
            QCOMPARE(panel->height(), 41);
            QVERIFY(form.findChild<QScrollArea*>(QStringLiteral("Sb")) != nullptr);
            pressCancel(form);
        });
    }

    void boxesStandInRowsOfFour_data()
    {
        QTest::addColumn<int>("tableCount");
        QTest::addColumn<QList<QPoint>>("panelPlaces");
        QTest::newRow("one table") << 1 << QList<QPoint>{{55, 10}};
        // Columns are 140 apart, from 55 to 475. The fifth box starts a new row at 137, which is
        // 10 for the first top, 20 for the caption, 97 for the list and 10 between the rows.
        QTest::newRow("five tables") << 5 << QList<QPoint>{{55, 10}, {195, 10}, {335, 10}, {475, 10}, {55, 137}};
    }
    void boxesStandInRowsOfFour()
    {
        QFETCH(int, tableCount);
        QFETCH(QList<QPoint>, panelPlaces);
        Alias alias;
        QStringList names;
        for (int i = 0; i < tableCount; ++i) {
            names << QStringLiteral("T%1").arg(i);
            // Each table gets one field more than the one before, so a list's row count tells
            // whose fields it shows: T0 has 2, T4 has 6.
            alias.table(names.last(), linkfixtures::textFields(2 + i));
        }
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            const QList<TPanelListBox*> panels = form.panels();
            QCOMPARE(panels.size(), tableCount);
            QVERIFY(form.lines().isEmpty());
            for (int i = 0; i < tableCount; ++i) {
                TPanelListBox* panel = panels.at(i);
                QCOMPARE(panel->Caption(), names.at(i));
                QCOMPARE(clientRect(panel), QRect(panelPlaces.at(i), QSize(100, 20)));
                auto* list = qobject_cast<TScrollEngListBox*>(panel->ListBox());
                QVERIFY(list != nullptr);
                QCOMPARE(list->objectName(), names.at(i) + QLatin1Char('L'));
                // The list starts exactly where its 20 high caption ends and has the same width.
                QCOMPARE(clientRect(list), QRect(panelPlaces.at(i) + QPoint(0, 20), QSize(100, 97)));
                QCOMPARE(list->count(), 2 + i);
                QCOMPARE(list->item(0)->text(), QStringLiteral("F0"));
                // The map numbers the boxes in odd steps: T0=1, T1=3, T2=5.
                QCOMPARE(form.boxMap().at(i), names.at(i) + QLatin1Char('=') + QString::number(2 * i + 1));
            }
            pressCancel(form);
        });
        QVERIFY(prompter.records.isEmpty());
    }

    void aliasWithoutTablesShowsNoWindow()
    {
        Alias alias;
        testsupport::ScriptedPrompter prompter;
        bool shown = false;
        // The script is empty because it must not run; the flag shows whether it did.
        runEditor([](TLinkFrm&) {}, &shown);
        QVERIFY(!shown);
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("There are`nt any tables in this path!")});
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Error);
        // Null means that no override cursor is left, so the busy cursor has to be taken back on
        // this early way out too.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void paradoxFileBeforeDbaseFile()
    {
        Alias alias;
        engine::paradox::ParadoxLayout layout;
        // The two DUAL files have different field names, so the rows in the box tell which of them
        // was read.
        layout.fields = {{QStringLiteral("PXONE"), engine::FieldType::String, 10, 0, QString()},
                         {QStringLiteral("PXTWO"), engine::FieldType::Integer, 4, 0, QString()}};
        engine::paradox::writeParadoxTable({alias.directory + QStringLiteral("/DUAL.db"), {}, {}}, layout, {});
        alias.table(QStringLiteral("DUAL"), {{"DBFONLY", 'C', 5}});
        alias.table(QStringLiteral("PLAIN"), {{"P", 'C', 5}});
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            int dualBoxes = 0;
            for (TPanelListBox* panel : form.panels()) {
                auto* list = qobject_cast<TScrollEngListBox*>(panel->ListBox());
                QStringList fields;
                for (int row = 0; row < list->count(); ++row)
                    fields << list->item(row)->text();
                if (panel->Caption().compare(QStringLiteral("DUAL"), Qt::CaseInsensitive) == 0) {
                    ++dualBoxes;
                    QCOMPARE(fields, (QStringList{"PXONE", "PXTWO"}));
                } else {
                    // Whatever is not DUAL must be PLAIN with its single field; a box filled from
                    // DUAL.dbf would show DBFONLY and fail here or above.
                    QCOMPARE(fields, QStringList{"P"});
                }
            }
            // Without this count the loop would also pass if DUAL had no box at all.
            QVERIFY(dualBoxes >= 1);
            pressCancel(form);
        });
    }

    // A damaged or empty file gets an empty box; the others can be linked,
    // and the links of the bad table survive "&Ok".
    void unreadableTableGetsAnEmptyBox()
    {
        Alias alias;
        alias.table(QStringLiteral("GOOD"), linkfixtures::textFields(2));
        alias.table(QStringLiteral("OTHER"), linkfixtures::textFields(2));
        // Two kinds of unreadable file: one with text where the header should be, and one with no
        // bytes at all.
        testsupport::writeFile(alias.directory + QStringLiteral("/BROKEN.dbf"), QByteArray("not a table at all"));
        testsupport::writeFile(alias.directory + QStringLiteral("/EMPTY.dbf"), QByteArray());
        // The link stands in both sections, once from each side, as a save writes it. Its field X
        // cannot be looked up, since BROKEN has no readable field list.
        alias.writeLinkFile(
            QStringLiteral("[BROKEN]\nGOOD.1=BROKEN.\"X\"@GOOD.\"F0\"\n[GOOD]\nBROKEN.1=BROKEN.\"X\"@GOOD.\"F0\"\n"));
        testsupport::ScriptedPrompter prompter;
        // The one answer is for the save question that the pick of GOOD and OTHER brings.
        prompter.answers << true;
        bool shown = false;
        runEditor(
            [&](TLinkFrm& form) {
                QCOMPARE(form.panels().size(), 4);
                TScrollEngListBox* broken = listOf(form, QStringLiteral("BROKEN"));
                QVERIFY(broken != nullptr);
                QCOMPARE(broken->count(), 0);
                QCOMPARE(broken->EmptyText(), QStringLiteral("unreadable"));
                QCOMPARE(broken->accessibleDescription(), QStringLiteral("unreadable"));
                QVERIFY(listOf(form, QStringLiteral("EMPTY"))->count() == 0);
                // A click on the empty box picks nothing.
                QTest::mouseClick(broken->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
                QVERIFY(!form.firstPicked());
                // The stored link of BROKEN draws no line, because the empty box has no row where
                // it could end.
                QVERIFY(form.lines().isEmpty());
                clickRow(form, QStringLiteral("GOOD"), 1);
                clickRow(form, QStringLiteral("OTHER"), 1);
                QCOMPARE(lineNames(form), QStringList{R"(GOOD."F1"=OTHER."F1")"});
                pressOk(form);
            },
            &shown);
        QVERIFY(shown);
        // One warning names both files on opening, and one question comes with the new link. The
        // link of BROKEN is not reported as stale, which would make a third record.
        QCOMPARE(prompter.records.size(), 2);
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Warning);
        const QString warning = prompter.records.first().text;
        QVERIFY2(warning.contains(QStringLiteral("BROKEN.dbf: ")) && warning.contains(QStringLiteral("EMPTY.dbf: ")),
                 qPrintable(warning));
        QCOMPARE(prompter.records.last().text, saveQuestion);
        // The new link was added and the undrawn one written back, so "&Ok" must save more than
        // the links that have lines.
        QCOMPARE(alias.storedJoins({"BROKEN", "GOOD", "OTHER"}),
                 (QStringList{R"(BROKEN."X"=GOOD."F0")", R"(GOOD."F1"=OTHER."F1")"}));
    }

    // The link file knows a table by its bare name, without regard to case:
    // such a name gets one box, and the files passed over are named once.
    void oneBoxPerTableName()
    {
        Alias alias;
        engine::paradox::ParadoxLayout layout;
        layout.fields = {{QStringLiteral("PXONE"), engine::FieldType::String, 10, 0, QString()}};
        engine::paradox::writeParadoxTable({alias.directory + QStringLiteral("/CUSTOMER.DB"), {}, {}}, layout, {});
        alias.table(QStringLiteral("CUSTOMER"), {{"DBFONLY", 'C', 5}});
        alias.table(QStringLiteral("ABC"), {{"BIG", 'C', 5}});
        // Needs a file system that keeps ABC.dbf and abc.dbf apart; the different field names then
        // show which one got the box.
        alias.table(QStringLiteral("abc"), {{"SMALL", 'C', 5}});
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true;
        runEditor([&](TLinkFrm& form) {
            QStringList captions;
            for (TPanelListBox* panel : form.panels())
                captions << panel->Caption();
            // Four files give two boxes: the Paradox CUSTOMER goes before the dBASE one, and
            // ABC.dbf before abc.dbf.
            QCOMPARE(captions, (QStringList{"ABC", "CUSTOMER"}));
            QCOMPARE(listOf(form, QStringLiteral("CUSTOMER"))->item(0)->text(), QStringLiteral("PXONE"));
            QCOMPARE(listOf(form, QStringLiteral("ABC"))->item(0)->text(), QStringLiteral("BIG"));
            // CUSTOMER is picked first on purpose: the link still begins with ABC when it is read
            // back, so the order of the sides does not follow the order of the picks.
            clickRow(form, QStringLiteral("CUSTOMER"), 0);
            clickRow(form, QStringLiteral("ABC"), 0);
            pressOk(form);
        });
        QCOMPARE(prompter.records.size(), 2);
        const QString warning = prompter.records.first().text;
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Warning);
        // The files passed over stand at the end, after an empty line, one to a line and sorted
        // without regard to case. Those that got a box are not among them.
        QVERIFY2(warning.endsWith(QStringLiteral("\n\nabc.dbf\nCUSTOMER.dbf")), qPrintable(warning));
        // Reopened, the link joins the same two boxes.
        prompter.clear();
        runEditor([&](TLinkFrm& form) {
            QCOMPARE(lineNames(form), QStringList{R"(ABC."BIG"=CUSTOMER."PXONE")"});
            const diagram::TFLine* line = form.lines().first();
            // A line refers to its boxes by the object names of the lists, which are the table
            // name with an L added.
            QCOMPARE(line->StartBoxName(), QStringLiteral("ABCL"));
            QCOMPARE(line->EndBoxName(), QStringLiteral("CUSTOMERL"));
            pressCancel(form);
        });
    }

    // "&Ok" writes the file before the window closes; when it cannot, the
    // error names the file and the window stays with every link.
    // A Hebrew alias with a folder of its own and a companion alias: the
    // editor lists the tables of the folder it reads their fields from.
    void hebrewAliasWithACompanionListsAndReadsOneFolder()
    {
        // The Alias helper makes a single alias, while this test needs two sections in the alias
        // file.
        testsupport::TestEnvironment environment;
        const QString hebrewAlias = QString::fromUtf8("\u05DE\u05DB\u05D9\u05E8");
        const QString own = environment.makeDirectory(QStringLiteral("own"));
        const QString companion = environment.makeDirectory(QStringLiteral("companion"));
        // The companion is found by its name alone: the Hebrew name put through HebToEng, with an
        // underscore at the end.
        environment.writeAliasFile(
            QStringLiteral("[%1]\nPATH=%2\n[%3]\nPATH=%4\n")
                .arg(hebrewAlias, own, engine::HebToEng(hebrewAlias) + QLatin1Char('_'), companion));
        // The two folders share no table. OWNONLY in a caption would show that the list came from
        // the alias's own folder, and wrong field counts that the fields came from elsewhere than
        // the captions.
        linkfixtures::writeDbfTable(own + QStringLiteral("/OWNONLY.dbf"), linkfixtures::textFields(1));
        linkfixtures::writeDbfTable(companion + QStringLiteral("/A.dbf"), linkfixtures::textFields(2));
        linkfixtures::writeDbfTable(companion + QStringLiteral("/B.dbf"), linkfixtures::textFields(3));
        testsupport::ScriptedPrompter prompter;
        QStringList captions;
        QList<int> fieldCounts;
        // runEditor opens only the fixed alias, so this test brings its own runner. It reads the
        // boxes without showing the form and ends it with 0.
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            auto& form = dynamic_cast<TLinkFrm&>(dialog);
            for (TPanelListBox* panel : form.panels()) {
                captions << panel->Caption();
                fieldCounts << qobject_cast<TScrollEngListBox*>(panel->ListBox())->count();
            }
            return 0;
        });
        links::OpenLinkEditor(hebrewAlias);
        QCOMPARE(captions, (QStringList{"A", "B"}));
        QCOMPARE(fieldCounts, (QList<int>{2, 3}));
        // No message may come up: reading the fields from the other folder would fail for A and B
        // and be reported.
        QCOMPARE(prompter.texts(), QStringList());
    }

    // A table damaged behind the open editor: the pick on one of its fields
    // is answered with the engine's message, and the editor goes on without
    // a link; the error never unwinds through the list's event delivery.
    void pickOnATableDamagedBehindTheEditorIsReported()
    {
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(2));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(2));
        testsupport::ScriptedPrompter prompter;
        bool shown = false;
        runEditor(
            [&](TLinkFrm& form) {
                // The field lists were filled on opening, so the box still shows F0 and F1. Only
                // the pick goes back to the file and meets the damage.
                testsupport::writeFile(alias.directory + QStringLiteral("/A.dbf"), QByteArray("no table"));
                clickRow(form, QStringLiteral("A"), 0);
                clickRow(form, QStringLiteral("B"), 1);
                QVERIFY(form.isVisible());
                // Exactly one record: the pick on A fails and is dropped, and the one on B then
                // stands alone as a first pick, which asks nothing.
                QCOMPARE(prompter.records.size(), 1);
                QCOMPARE(prompter.records.first().kind, platform::MessageKind::Error);
                QVERIFY2(prompter.records.first().text.contains(QStringLiteral("A.dbf")),
                         qPrintable(prompter.records.first().text));
                QVERIFY(form.linkList().isEmpty());
                QVERIFY(form.lines().isEmpty());
            },
            &shown);
        // The checks above are inside the script, so this makes sure that they were reached.
        QVERIFY(shown);
    }

    void okThatCannotWriteKeepsTheEditorOpen()
    {
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(2));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(2));
        testsupport::ScriptedPrompter prompter;
        // A single answer covers the whole test. It is used up by the pick; neither press of "&Ok"
        // may ask a question.
        prompter.answers << true;
        int result = -1;
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            auto& form = dynamic_cast<TLinkFrm&>(dialog);
            form.show();
            QCoreApplication::processEvents();
            clickRow(form, QStringLiteral("A"), 0);
            clickRow(form, QStringLiteral("B"), 1);
            // A folder where the link file should be: no write can replace
            // it, whoever runs the test.
            QDir().mkpath(alias.linkFile());
            // This first press has to fail, since the path of the link file is taken by a folder.
            pressOk(form);
            // A failed check expands to a plain return, which does not fit a function that returns
            // a number. In this inner function it does, and the steps after it still run.
            [&] {
                QVERIFY(form.isVisible());
                // Rejected is 0 as well, so the result alone proves little; together with the
                // visible window it means that the dialog has not ended.
                QCOMPARE(form.result(), 0);
                QCOMPARE(form.linkList(), QStringList{R"(A."F0"@B."F1")"});
                QCOMPARE(form.lines().size(), 1);
                QCOMPARE(prompter.records.last().kind, platform::MessageKind::Error);
                QVERIFY2(prompter.records.last().text.contains(alias.linkFile()),
                         qPrintable(prompter.records.last().text));
            }();
            // The user mends the folder and presses "&Ok" again.
            QDir(alias.linkFile()).removeRecursively();
            // The links are still in the form, so the same press now succeeds without picking
            // anything again.
            pressOk(form);
            result = form.result();
            form.hide();
            return result;
        });
        links::OpenLinkEditor(kAlias);
        // 1 is QDialog::Accepted, taken from the form after the second press.
        QCOMPARE(result, 1);
        QCOMPARE(alias.storedJoins({"A", "B"}), QStringList{R"(A."F0"=B."F1")"});
    }

    void helpShowsAShortText()
    {
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(2));
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            form.findChild<QPushButton*>(QStringLiteral("HelpBt"))->click();
            // Help only shows its text; the form stays up until "&Cancel".
            QVERIFY(form.isVisible());
            pressCancel(form);
        });
        QCOMPARE(prompter.records.size(), 1);
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Information);
        QVERIFY(prompter.records.first().text.contains(QStringLiteral("link")));
    }

    // Cut captions and rows show their whole text as a tooltip.
    void cutTextsHaveTooltips()
    {
        Alias alias;
        // Both long names have 25 characters, too many for a box 100 wide, while A, ID and F0 fit
        // and must get no tooltip.
        const QString longTable = QStringLiteral("QUARTERLY_SALES_BY_REGION");
        const QString longField = QStringLiteral("CUSTOMER_POSTAL_ADDRESS_2");
        // A dBASE III header has room for field names of ten characters only, so the long field
        // needs a Paradox table.
        engine::paradox::ParadoxLayout layout;
        layout.fields = {{longField, engine::FieldType::String, 10, 0, QString()},
                         {QStringLiteral("ID"), engine::FieldType::String, 10, 0, QString()}};
        engine::paradox::writeParadoxTable(
            {alias.directory + QLatin1Char('/') + longTable + QStringLiteral(".db"), {}, {}}, layout, {});
        alias.table(QStringLiteral("A"), linkfixtures::textFields(2));
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            // The same loop checks both cases: the long caption repeats itself in the tooltip, and
            // the short one leaves it empty.
            for (TPanelListBox* panel : form.panels())
                QCOMPARE(panel->toolTip(), panel->Caption() == longTable ? longTable : QString());
            TScrollEngListBox* list = listOf(form, longTable);
            QCOMPARE(list->item(0)->toolTip(), longField);
            QCOMPARE(list->item(1)->toolTip(), QString());
            QCOMPARE(listOf(form, QStringLiteral("A"))->item(0)->toolTip(), QString());
            pressCancel(form);
        });
    }

    // A focused list lights its caption and shows a current row.
    void focusedListShowsItsFocus()
    {
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(3));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(3));
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            // A widget has the keyboard focus only in the active window, so without this
            // hasFocus() below could not hold.
            form.activateWindow();
            TScrollEngListBox* a = listOf(form, QStringLiteral("A"));
            TScrollEngListBox* b = listOf(form, QStringLiteral("B"));
            a->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            QVERIFY(a->hasFocus());
            // Roles of the palette are compared, not colours, so the test holds under any colour
            // scheme.
            QCOMPARE(form.panels().at(0)->backgroundRole(), QPalette::Highlight);
            QCOMPARE(form.panels().at(1)->backgroundRole(), QPalette::Button);
            // Row 0 becomes current so that a person on the keyboard sees where the arrow keys
            // start, but nothing is selected yet.
            QCOMPARE(a->currentRow(), 0);
            QVERIFY(a->selectedItems().isEmpty()); // shown, not picked
            b->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            // The light moves with the focus: the caption left behind must go back to its plain
            // role, or two boxes would look focused.
            QCOMPARE(form.panels().at(0)->backgroundRole(), QPalette::Button);
            QCOMPARE(form.panels().at(1)->backgroundRole(), QPalette::Highlight);
            pressCancel(form);
        });
    }

    // A line crossing a box is drawn over it; a reopened end below the
    // visible rows, scrolled into view, sits on its own row.
    void linesTellTheTruthAboutTheirEnds()
    {
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(20));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(20));
        alias.table(QStringLiteral("C"), linkfixtures::textFields(20));
        // C stands third in the first row of boxes, so the line from A has to cross B. Its row 15
        // is far below what the list shows on opening.
        alias.writeLinkFile(QStringLiteral("[A]\nC.1=A.\"F1\"@C.\"F15\"\n"));
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            QCOMPARE(form.lines().size(), 1);
            TFLine* line = form.lines().first();
            // Red marks an end whose row is out of sight, blue one that sits on its row.
            QCOMPARE(line->LinkColorRight(), diagram::clRed);
            // Over B's box, which stands between A and C.
            const QObjectList children = form.scrollBox()->widget()->children();
            // Among sibling widgets Qt paints later children over earlier ones, so a higher index
            // means that the line lies on top.
            QVERIFY(children.indexOf(line) > children.indexOf(listOf(form, QStringLiteral("B"))));
            // The order of the children would mean nothing if the line did not touch B, so the
            // overlap is checked too.
            QVERIFY(clientRect(line).intersects(clientRect(listOf(form, QStringLiteral("B")))));
            TScrollEngListBox* c = listOf(form, QStringLiteral("C"));
            for (int step = 0; step < 12; ++step) {
                // Each step moves the list a little and the loop checks the line after every one,
                // so the change from hidden to visible is covered and not just the last position.
                c->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                QCoreApplication::processEvents();
                const int row = 15;
                const QRect rowRect = c->visualItemRect(c->item(row));
                // A row counts as visible once its middle is inside the viewport, because the
                // middle is where the line ends; its lower half may still be cut.
                const bool visible = rowRect.top() >= 0 && rowRect.center().y() < c->viewport()->height();
                if (!visible) {
                    QCOMPARE(line->LinkColorRight(), diagram::clRed);
                    continue;
                }
                // The expected height is built up from the list's top, the viewport's offset
                // inside the frame, the row's top and half a row.
                const int rowMiddle = clientRect(c).top() + c->viewport()->y() + rowRect.top() + c->ItemHeight() / 2;
                QCOMPARE(int(line->LineRec().EndPt.y), rowMiddle);
                QCOMPARE(line->LinkColorRight(), diagram::clBlue);
            }
            pressCancel(form);
        });
    }

    void leavingAListClearsItsSelectionButKeepsThePick()
    {
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(2));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(2));
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true;
        runEditor([&](TLinkFrm& form) {
            // The selection is cleared when the focus moves, which needs an active window to
            // happen.
            form.activateWindow();
            clickRow(form, QStringLiteral("A"), 1);
            TScrollEngListBox* first = listOf(form, QStringLiteral("A"));
            QCOMPARE(selectedRow(first), 1);
            QVERIFY(first->hasFocus());
            listOf(form, QStringLiteral("B"))->setFocus();
            // The selection is only what the list shows. The pick itself is kept by the form, so
            // it survives the change of focus.
            QCOMPARE(selectedRow(first), -1);
            QVERIFY(form.firstPicked());
            clickRow(form, QStringLiteral("B"), 0);
            // F1 of A is still the first side, though its row was no longer selected when B was
            // clicked.
            QCOMPARE(form.linkList(), QStringList{R"(A."F1"@B."F0")"});
            pressCancel(form);
        });
    }

    void cursorIsNormalWhenShownAndAfterwards()
    {
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(2));
        testsupport::ScriptedPrompter prompter;
        runEditor([](TLinkFrm& form) {
            // The script runs on the window already shown, so a busy cursor set while loading must
            // be gone by now.
            QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
            pressCancel(form);
        });
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void storedLinksBecomeLines_data()
    {
        QTest::addColumn<QString>("fileText");
        QTest::newRow("as listed") << R"([A]
B.1=A."F5"@B."F8"
)";
        // Section, key and table names are in small letters here while the files are A.dbf and
        // B.dbf; the line must still find its boxes.
        QTest::newRow("other letter case") << R"([a]
b.1=a."F5"@b."F8"
)";
    }
    void storedLinksBecomeLines()
    {
        QFETCH(QString, fileText);
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(10));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(10));
        alias.writeLinkFile(fileText);
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            QCOMPARE(form.lines().size(), 1);
            TFLine* line = form.lines().first();
            // The line may keep the letter case of the file, so both sides are compared in
            // capitals.
            QCOMPARE(line->LinkName().toUpper(), QStringLiteral(R"(A."F5"=B."F8")"));
            QCOMPARE(form.linkList().size(), 1);
            QCOMPARE(form.linkList().first().toUpper(), QStringLiteral(R"(A."F5"@B."F8")"));
            TScrollEngListBox* first = listOf(form, QStringLiteral("A"));
            TScrollEngListBox* second = listOf(form, QStringLiteral("B"));
            // The list names come from the boxes, not from the stored text, so "a" and "A" must
            // lead to the same one.
            QCOMPARE(line->StartBoxName(), first->objectName());
            QCOMPARE(line->EndBoxName(), second->objectName());
            // Row 5 of a list that shows six rows lies inside it; row 8 lies
            // two rows beyond, so its end waits just below the list.
            const QRect firstRect = clientRect(first);
            const QRect secondRect = clientRect(second);
            const diagram::TLineRec& rec = line->LineRec();
            QVERIFY(rec.StartPt.y > firstRect.top() && rec.StartPt.y < firstRect.top() + firstRect.height());
            // An end on a visible row has no overflow. With rows 0 to 5 in view, rows 6 and 7 lie
            // between the list's bottom and row 8, which gives the 2 checked below.
            QCOMPARE(line->StartOverflow(), qint16(0));
            QCOMPARE(rec.EndPt.toQPoint(), QPoint(secondRect.left() + 5, secondRect.top() + secondRect.height() + 1));
            QCOMPARE(line->EndOverflow(), qint16(2));
            // The end hidden from the start is marked as one that scrolled away.
            QCOMPARE(line->LinkColorLeft(), diagram::clBlue);
            QCOMPARE(line->LinkColorRight(), diagram::clRed);
            pressCancel(form);
        });
        // A link that differs only in letter case is not stale and must bring no message.
        QVERIFY(prompter.records.isEmpty());
    }

    void okWritesTheNewLinkAndReopeningDrawsIt()
    {
        Alias alias;
        // CUSTNO is row 0 in CUSTOMER and row 1 in ORDERS, so a mix-up of the two rows would join
        // other fields.
        alias.table(QStringLiteral("CUSTOMER"), {{"CUSTNO", 'N', 6}, {"NAME", 'C', 20}});
        alias.table(QStringLiteral("ORDERS"), {{"ORDERNO", 'N', 6}, {"CUSTNO", 'N', 6}});
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true;
        runEditor([](TLinkFrm& form) {
            // ORDERS is picked first, yet CUSTOMER comes first in the link. One fixed order of the
            // sides lets the same pair be found again whichever way it is picked.
            clickRow(form, QStringLiteral("ORDERS"), 1);
            clickRow(form, QStringLiteral("CUSTOMER"), 0);
            QCOMPARE(lineNames(form), QStringList{R"(CUSTOMER."CUSTNO"=ORDERS."CUSTNO")"});
            pressOk(form);
        });
        // The question belongs to the pick; "&Ok" writes without asking again.
        QCOMPARE(prompter.texts(), QStringList{saveQuestion});
        const QStringList tables{"CUSTOMER", "ORDERS"};
        QCOMPARE(alias.storedJoins(tables), QStringList{R"(CUSTOMER."CUSTNO"=ORDERS."CUSTNO")"});

        // The records are emptied so that the second opening can be checked for silence by itself.
        prompter.clear();
        runEditor([](TLinkFrm& form) {
            QCOMPARE(lineNames(form), QStringList{R"(CUSTOMER."CUSTNO"=ORDERS."CUSTNO")"});
            // The same link in its two spellings: "=" in the line's name, "@" in the list that is
            // saved.
            QCOMPARE(form.linkList(), QStringList{R"(CUSTOMER."CUSTNO"@ORDERS."CUSTNO")"});
            pressCancel(form);
        });
        QVERIFY(prompter.records.isEmpty());
    }

    void cancelAndCloseLeaveTheFileUnchanged_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape key") << true;
    }
    void cancelAndCloseLeaveTheFileUnchanged()
    {
        QFETCH(bool, escape);
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(3));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(3));
        alias.writeLinkFile(QStringLiteral("[A]\nB.1=A.\"F0\"@B.\"F0\"\n[B]\nA.1=A.\"F0\"@B.\"F0\"\n"));
        // The bytes are kept, not the joins: a file rewritten with the same links but another
        // layout would fail too.
        const QByteArray before = testsupport::readFile(alias.linkFile());
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true << true; // remove the stored link, save a new one
        runEditor([&](TLinkFrm& form) {
            clickRow(form, QStringLiteral("A"), 0);
            clickRow(form, QStringLiteral("B"), 0);
            clickRow(form, QStringLiteral("A"), 1);
            clickRow(form, QStringLiteral("B"), 2);
            // The stored link is gone and another one stands in the window, so leaving now really
            // has something to throw away.
            QCOMPARE(lineNames(form), QStringList{R"(A."F1"=B."F2")"});
            if (escape)
                QTest::keyClick(&form, Qt::Key_Escape);
            else
                pressCancel(form);
        });
        QCOMPARE(prompter.texts(), (QStringList{removeQuestion, saveQuestion}));
        // Both questions were answered with yes, and still nothing may reach the file: the answers
        // change the window's list, and only "&Ok" saves it.
        QCOMPARE(testsupport::readFile(alias.linkFile()), before);
    }

    void clicksThatPickNothing_data()
    {
        QTest::addColumn<bool>("rightButton");
        QTest::addColumn<bool>("afterFirstPick");
        // Both kinds of empty click are tried with no pick open and with a first pick waiting,
        // since the second state could be lost or completed by mistake.
        QTest::newRow("right button, idle") << true << false;
        QTest::newRow("below the rows, idle") << false << false;
        QTest::newRow("right button, first pick") << true << true;
        QTest::newRow("below the rows, first pick") << false << true;
    }
    void clicksThatPickNothing()
    {
        QFETCH(bool, rightButton);
        QFETCH(bool, afterFirstPick);
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(2));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(2));
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true;
        runEditor([&](TLinkFrm& form) {
            if (afterFirstPick)
                clickRow(form, QStringLiteral("A"), 0);
            // The click goes to B, not to A, so after a first pick it would complete a link if it
            // counted.
            TScrollEngListBox* list = listOf(form, QStringLiteral("B"));
            // Forty below the middle of row 1, the last of the two rows, is empty space that still
            // belongs to the list.
            if (rightButton)
                QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowCenter(list, 1));
            else
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, rowCenter(list, 1).y() + 40));
            // The click must leave the state as it was: no pick before, none now; a pick before,
            // still there.
            QCOMPARE(form.firstPicked(), afterFirstPick);
            QVERIFY(!form.secondPicked());
            QCOMPARE(selectedRow(list), -1);
            QVERIFY(form.lines().isEmpty());
            QVERIFY(prompter.records.isEmpty());
            if (afterFirstPick) {
                // The first pick is still in force.
                clickRow(form, QStringLiteral("B"), 1);
                QCOMPARE(form.linkList(), QStringList{R"(A."F0"@B."F1")"});
            }
            pressCancel(form);
        });
    }

    void secondPickInTheSameListKeepsTheFirst()
    {
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(3));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(3));
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true;
        runEditor([&](TLinkFrm& form) {
            clickRow(form, QStringLiteral("A"), 0);
            QCOMPARE(selectedRow(listOf(form, QStringLiteral("A"))), 0);
            // Another row of the same table cannot be the other side of a link. The list drops its
            // selection, but F0 stays as the first side.
            clickRow(form, QStringLiteral("A"), 2);
            QCOMPARE(selectedRow(listOf(form, QStringLiteral("A"))), -1);
            QVERIFY(form.firstPicked());
            // A double click is two presses in the same list: the pick stays.
            TScrollEngListBox* first = listOf(form, QStringLiteral("A"));
            // The double click lands on row 1, a third field, so a pick replaced by mistake would
            // show in the link below.
            QTest::mouseDClick(first->viewport(), Qt::LeftButton, {}, rowCenter(first, 1));
            QCOMPARE(selectedRow(first), -1);
            QVERIFY(form.firstPicked());
            QVERIFY(prompter.records.isEmpty());
            clickRow(form, QStringLiteral("B"), 1);
            // The link has F0 of A, neither F2 nor F1 from the later clicks.
            QCOMPARE(form.linkList(), QStringList{R"(A."F0"@B."F1")"});
            QCOMPARE(lineNames(form), QStringList{R"(A."F0"=B."F1")"});
            pressCancel(form);
        });
        // One question in all: the clicks inside A asked nothing and reported nothing.
        QCOMPARE(prompter.texts(), QStringList{saveQuestion});
    }

    void refusedAndMismatchedPicks_data()
    {
        // The rows count the fields listed below. A second row of -1 stands for no second click,
        // because the first one is refused already; firstTaken tells whether the first pick is
        // accepted.
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("secondRow");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("firstTaken");
        // A: NAME text, NOTES memo, QTY number, a text field whose name holds
        // the link separator; B: NAME text, NOTES memo.
        QTest::newRow("memo first") << 1 << -1 << refusedMessage << false;
        // A link's text is split at "@", so a field named AT@HOME would be cut in the middle of
        // its name.
        QTest::newRow("separator in the name") << 3 << -1 << refusedMessage << false;
        QTest::newRow("memo second") << 0 << 1 << refusedMessage << true;
        // Each field may be linked by itself, so the mismatch is found only at the second pick:
        // QTY is a number and NAME is text.
        QTest::newRow("text and number") << 2 << 0 << typesMessage << true;
    }
    void refusedAndMismatchedPicks()
    {
        QFETCH(int, firstRow);
        QFETCH(int, secondRow);
        QFETCH(QString, message);
        QFETCH(bool, firstTaken);
        Alias alias;
        alias.table(QStringLiteral("A"),
                    {{"NAME", 'C', 10}, {"NOTES", 'M', 10}, {"QTY", 'N', 5}, {"AT@HOME", 'C', 10}});
        alias.table(QStringLiteral("B"), {{"NAME", 'C', 10}, {"NOTES", 'M', 10}});
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            clickRow(form, QStringLiteral("A"), firstRow);
            // Checked between the clicks: a refused first pick leaves nothing behind, an accepted
            // one waits for its partner.
            QCOMPARE(form.firstPicked(), firstTaken);
            if (secondRow >= 0)
                clickRow(form, QStringLiteral("B"), secondRow);
            // An error at the second pick ends the first one as well, unlike a second click in the
            // same list, so the user starts over with both fields.
            QVERIFY(!form.firstPicked());
            QVERIFY(!form.secondPicked());
            QCOMPARE(selectedRow(listOf(form, QStringLiteral("A"))), -1);
            QCOMPARE(selectedRow(listOf(form, QStringLiteral("B"))), -1);
            QVERIFY(form.lines().isEmpty());
            QVERIFY(form.linkList().isEmpty());
            pressCancel(form);
        });
        // Only the refusal may appear. A save question as well would mean that the link had been
        // offered in spite of it.
        QCOMPARE(prompter.texts(), QStringList{message});
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Error);
        // The refusal is a message to be read, not a question that needs an answer.
        QVERIFY(!prompter.records.first().question);
    }

    // A link names its table by the text before the first point, so a link
    // of a table whose name holds a point would name another table.
    void tableNameWithAPointIsRefused_data()
    {
        QTest::addColumn<bool>("pointedTableFirst");
        // The refusal must come at whichever click hits the pointed name, so both orders are
        // tried.
        QTest::newRow("first pick") << true;
        QTest::newRow("second pick") << false;
    }
    void tableNameWithAPointIsRefused()
    {
        QFETCH(bool, pointedTableFirst);
        Alias alias;
        const QString pointed = QStringLiteral("SALES.2024");
        // SALES exists as well, so a link cut at the first point would find a real table and go
        // unnoticed.
        const QString plain = QStringLiteral("SALES");
        alias.table(pointed, {{"ID", 'C', 10}});
        alias.table(plain, {{"ID", 'C', 10}});
        testsupport::ScriptedPrompter prompter;
        // Every question is answered with yes, so a link that got as far as being offered would be
        // made and fail the checks below.
        prompter.defaultAnswer = true;
        runEditor([&](TLinkFrm& form) {
            clickRow(form, pointedTableFirst ? pointed : plain, 0);
            clickRow(form, pointedTableFirst ? plain : pointed, 0);
            QVERIFY(form.lines().isEmpty());
            QVERIFY(form.linkList().isEmpty());
            pressOk(form);
        });
        // One refusal in either order. With the pointed table first, the click on SALES is just a
        // new first pick; with it second, the waiting pick is dropped.
        QCOMPARE(prompter.texts(), QStringList{refusedMessage});
        QVERIFY(alias.storedJoins({pointed, plain}).isEmpty());
    }

    void removingAndAddingAgain_data()
    {
        QTest::addColumn<bool>("secondTableFirst");
        // The same pair is picked from either side, since a link stored as A to B must be
        // recognised when B is clicked first.
        QTest::newRow("stored order") << false;
        QTest::newRow("reversed order") << true;
    }
    void removingAndAddingAgain()
    {
        QFETCH(bool, secondTableFirst);
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(3));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(3));
        alias.table(QStringLiteral("C"), linkfixtures::textFields(3));
        // The second link, A to C, is there to show that removing and adding touch only the pair
        // that was picked.
        alias.writeLinkFile(QStringLiteral("[A]\nB.1=A.\"F1\"@B.\"F2\"\nC.1=A.\"F0\"@C.\"F0\"\n"));
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true << true;
        const QString link = QStringLiteral(R"(A."F1"@B."F2")");
        const QString other = QStringLiteral(R"(A."F0"@C."F0")");
        runEditor([&](TLinkFrm& form) {
            QCOMPARE(form.lines().size(), 2);
            // Picks row 1 of A and row 2 of B, the pair of the stored link. Called twice, it first
            // removes the link and then makes it anew.
            const auto pickBoth = [&] {
                if (secondTableFirst) {
                    clickRow(form, QStringLiteral("B"), 2);
                    clickRow(form, QStringLiteral("A"), 1);
                } else {
                    clickRow(form, QStringLiteral("A"), 1);
                    clickRow(form, QStringLiteral("B"), 2);
                }
            };
            pickBoth();
            // The pair exists, so the editor asks whether to remove it and not whether to save it.
            QCOMPARE(prompter.texts(), QStringList{removeQuestion});
            QCOMPARE(form.linkList(), QStringList{other});
            QCOMPARE(lineNames(form), QStringList{R"(A."F0"=C."F0")"});
            pickBoth();
            QCOMPARE(prompter.texts(), (QStringList{removeQuestion, saveQuestion}));
            // The link comes back at the end of the list, behind A to C, and its line likewise; it
            // does not return to its old place.
            QCOMPARE(form.linkList(), (QStringList{other, link}));
            QCOMPARE(lineNames(form), (QStringList{R"(A."F0"=C."F0")", R"(A."F1"=B."F2")"}));
            // All three rows of each box are in view, so both ends of the new line are blue.
            QCOMPARE(form.lines().last()->LinkColorLeft(), diagram::clBlue);
            QCOMPARE(form.lines().last()->LinkColorRight(), diagram::clBlue);
            pressCancel(form);
        });
    }

    void removingALinkStoredInOtherLetterCase()
    {
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(2));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(2));
        alias.writeLinkFile(QStringLiteral("[a]\nb.1=a.\"F0\"@b.\"F0\"\n"));
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true;
        runEditor([&](TLinkFrm& form) {
            QCOMPARE(form.lines().size(), 1);
            // The boxes are called A and B while the stored text has a and b; the pair must still
            // be taken for the stored one, or the editor would offer to save it twice.
            clickRow(form, QStringLiteral("A"), 0);
            clickRow(form, QStringLiteral("B"), 0);
            QVERIFY(form.linkList().isEmpty());
            QVERIFY(form.lines().isEmpty()); // the line goes with its link
            pressOk(form);
        });
        QCOMPARE(prompter.texts(), QStringList{removeQuestion});
        // The section written as [a] must not survive the save either, or the link would be back
        // on the next opening.
        QVERIFY(alias.storedJoins({"A", "B"}).isEmpty());
    }

    void answersCancelChangeNothing_data()
    {
        // With a stored link the two picks bring the remove question, without one the save
        // question. A no is given to both.
        QTest::addColumn<bool>("stored");
        QTest::newRow("save question") << false;
        QTest::newRow("remove question") << true;
    }
    void answersCancelChangeNothing()
    {
        QFETCH(bool, stored);
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(2));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(2));
        if (stored)
            alias.writeLinkFile(QStringLiteral("[A]\nB.1=A.\"F0\"@B.\"F0\"\n"));
        testsupport::ScriptedPrompter prompter;
        prompter.answers << false;
        runEditor([&](TLinkFrm& form) {
            // The state before is read from the form, because it differs by row: one link when
            // stored, none otherwise.
            const QStringList linesBefore = lineNames(form);
            const QStringList linksBefore = form.linkList();
            clickRow(form, QStringLiteral("A"), 0);
            clickRow(form, QStringLiteral("B"), 0);
            QCOMPARE(prompter.texts(), QStringList{stored ? removeQuestion : saveQuestion});
            QCOMPARE(lineNames(form), linesBefore);
            QCOMPARE(form.linkList(), linksBefore);
            // A no also ends the pick, so the next click starts a new pair.
            QVERIFY(!form.firstPicked());
            pressCancel(form);
        });
    }

    void enterPicksAtXFive()
    {
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(3));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(3));
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true;
        runEditor([&](TLinkFrm& form) {
            TScrollEngListBox* first = listOf(form, QStringLiteral("A"));
            TScrollEngListBox* second = listOf(form, QStringLiteral("B"));
            // Enter without a selected row does nothing.
            first->setFocus();
            // With no row selected there is nothing to pick, so the key must leave the form
            // without a first pick.
            QTest::keyClick(first, Qt::Key_Return);
            QVERIFY(!form.firstPicked());
            // In a list widget setting the current row also selects it, which gives Enter
            // something to pick.
            first->setCurrentRow(2);
            QTest::keyClick(first, Qt::Key_Return);
            QVERIFY(form.firstPicked());
            second->setFocus();
            second->setCurrentRow(1);
            // Key_Enter is the one on the number pad and Key_Return the main one; both must pick.
            QTest::keyClick(second, Qt::Key_Enter);
            QVERIFY(form.isVisible()); // Enter picks; it does not close the window
            QCOMPARE(form.lines().size(), 1);
            TFLine* line = form.lines().first();
            const int firstLeft = clientRect(first).left() + first->viewport()->x();
            // A key press has no mouse position, so the line starts at a fixed 5 from the left of
            // the rows. viewport()->x() adds the width of the list's frame.
            QCOMPARE(int(line->LineRec().StartPt.x), firstLeft + 5);
            const int secondLeft = clientRect(second).left() + second->viewport()->x();
            QCOMPARE(int(line->LineRec().EndPt.x), secondLeft + 5);
            QCOMPARE(line->LinkColorLeft(), diagram::clBlue);
            QCOMPARE(line->LinkColorRight(), diagram::clBlue);
            QCOMPARE(line->LinkName(), QStringLiteral(R"(A."F2"=B."F1")"));
            pressCancel(form);
        });
        QCOMPARE(prompter.texts(), QStringList{saveQuestion});
    }

    void scrollingTheBoxBetweenPicks()
    {
        Alias alias;
        // Twelve boxes in rows of four make three rows, with T00 in the first and T09 in the
        // third, too far apart for the small window set below.
        for (int i = 0; i < 12; ++i)
            alias.table(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), linkfixtures::textFields(3));
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true;
        runEditor([&](TLinkFrm& form) {
            // The editor opens maximized; the size given next takes effect only in the normal
            // state.
            form.setWindowState(Qt::WindowNoState);
            form.resize(420, 260);
            QCoreApplication::processEvents();
            QScrollBar* bar = form.scrollBox()->verticalScrollBar();
            // A shorter range would cut the scroll below 100 and upset the numbers checked later.
            QVERIFY(bar->maximum() >= 100);
            clickRow(form, QStringLiteral("T00"), 1);
            // Taken as a copy between the picks, since the start is moved by the scroll that
            // follows.
            const diagram::TPoint before = form.placementRecord().StartPt;
            bar->setValue(100);
            QCoreApplication::processEvents();
            clickRow(form, QStringLiteral("T09"), 1);
            QCOMPARE(form.lines().size(), 1);
            const diagram::TLineRec& rec = form.lines().first()->LineRec();
            // The start is where the first row shows after the scroll.
            QCOMPARE(rec.StartPt.toQPoint(), before.toQPoint() - QPoint(0, 100));
            // The record also notes the scroll: nothing sideways and 100 down.
            QCOMPARE(rec.StartScroll.toQPoint(), QPoint(0, 100));
            TScrollEngListBox* second = listOf(form, QStringLiteral("T09"));
            // The second end is worked out as the middle of row 1 where the list stands now, after
            // the scroll, so both ends belong to the same view.
            const int secondRowY = clientRect(second).top() + second->viewport()->y() +
                second->visualItemRect(second->item(1)).top() + second->ItemHeight() / 2;
            QCOMPARE(int(rec.EndPt.y), secondRowY);
            pressCancel(form);
        });
    }

    void fieldListNamesStayDistinctAndLinesFindThem()
    {
        Alias alias;
        // With an X added, the two table names differ only in the form of one letter and come out
        // alike in Latin letters. The lists still need different names, since a line finds its
        // boxes by them.
        const QString pe = QString(QChar(0x05E4));
        const QString finalPe = QString(QChar(0x05E3)); // both transliterate to "t"
        alias.table(pe + QStringLiteral("X"), linkfixtures::textFields(8));
        alias.table(finalPe + QStringLiteral("X"), linkfixtures::textFields(8));
        // A name made of digits cannot start an identifier, so the list's name has to be changed
        // in some way to pass the pattern below.
        alias.table(QStringLiteral("1994"), linkfixtures::textFields(2));
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true;
        runEditor([&](TLinkFrm& form) {
            QStringList names;
            // Letters, digits and underscores, with no digit at the start; static, so the pattern
            // is built once.
            static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            for (TScrollEngListBox* list : form.fieldLists()) {
                QVERIFY2(identifier.match(list->objectName()).hasMatch(), qPrintable(list->objectName()));
                QVERIFY2(!names.contains(list->objectName()), qPrintable(list->objectName()));
                names << list->objectName();
            }
            QCOMPARE(names.size(), 3);
            // Row 3 is in view before the scroll and after it, so the line's end stays on its row
            // throughout.
            clickRow(form, pe + QStringLiteral("X"), 3);
            clickRow(form, finalPe + QStringLiteral("X"), 3);
            QCOMPARE(form.lines().size(), 1);
            TFLine* line = form.lines().first();
            // Which table became the end of the line is not fixed here, so it is looked up by the
            // name of the end box.
            TScrollEngListBox* second =
                listOf(form,
                       line->EndBoxName() == listOf(form, pe + "X")->objectName() ? pe + QStringLiteral("X")
                                                                                  : finalPe + QStringLiteral("X"));
            QVERIFY(line->StartBoxName() != line->EndBoxName());
            // Scrolling one list moves only the end that belongs to it.
            const diagram::TPoint startBefore = line->LineRec().StartPt;
            const diagram::TPoint endBefore = line->LineRec().EndPt;
            // The bar counts in rows: a value of 1 hides the first row and lifts the others by one
            // row height.
            second->verticalScrollBar()->setValue(1);
            QCoreApplication::processEvents();
            QCOMPARE(int(line->LineRec().EndPt.y), endBefore.y - second->ItemHeight());
            // Had both lists the same name, the scroll of one would move this end as well.
            QCOMPARE(line->LineRec().StartPt.y, startBefore.y);
            pressCancel(form);
        });
    }

    void staleLinksAreLeftOutAndReportedOnce_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok drops them") << true;
        QTest::newRow("cancel keeps the file") << false;
    }
    void staleLinksAreLeftOutAndReportedOnce()
    {
        QFETCH(bool, ok);
        Alias alias;
        alias.table(QStringLiteral("A"), linkfixtures::textFields(2));
        alias.table(QStringLiteral("B"), linkfixtures::textFields(2));
        // A path through a table that has left the folder, and a field that is gone.
        alias.writeLinkFile(
            QStringLiteral("[A]\n"
                           "B.1=A.\"F0\"@GONE.\"K\"#B.\"F1\"@GONE.\"K\"\n"
                           "B.2=A.\"OLD\"@B.\"F0\"\n"
                           "B.3=A.\"F1\"@B.\"F1\"\n"));
        // Kept as bytes, so that the run with "&Cancel" can show that the file was not touched.
        const QByteArray before = testsupport::readFile(alias.linkFile());
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            // Of three entries one is left. The first leads through GONE, which has no file, and
            // the second uses a field OLD that A does not have.
            QCOMPARE(form.linkList(), QStringList{R"(A."F1"@B."F1")"});
            QCOMPARE(lineNames(form), QStringList{R"(A."F1"=B."F1")"});
            if (ok)
                pressOk(form);
            else
                pressCancel(form);
        });
        // Three stale links, one message: they are gathered and reported together. No question
        // comes up, so no answer is prepared.
        QCOMPARE(prompter.records.size(), 1);
        const QString message = prompter.records.first().text;
        // The path of the first entry is split at "#" and each of its two links is named by
        // itself.
        for (const char* stale : {R"(A."F0"@GONE."K")", R"(B."F1"@GONE."K")", R"(A."OLD"@B."F0")"})
            QVERIFY2(message.contains(QLatin1String(stale)), qPrintable(message));
        // The link that is kept must not be listed, or the user would take it for lost.
        QVERIFY(!message.contains(QStringLiteral(R"(A."F1"@B."F1")")));
        // The message names the button, since it is "&Ok" that takes the links out of the file.
        QVERIFY(message.contains(QStringLiteral("\"&Ok\"")));
        if (ok)
            QCOMPARE(alias.storedJoins({"A", "B"}), QStringList{R"(A."F1"=B."F1")"});
        else
            QCOMPARE(testsupport::readFile(alias.linkFile()), before);
    }

    // The road of a person: the DEMO alias on the main window, "&Links" with
    // the stored links of the sample drawn, one of them removed and saved,
    // and the line gone on the next opening.
    void demoAliasFromTheMainWindow()
    {
        testsupport::TestEnvironment environment;
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true;
        // Only the first action is filled in, the one that opens the link editor; the other three
        // stay empty and are not used here.
        shell::TForm1 mainWindow({&links::OpenLinkEditor, {}, {}, {}});
        mainWindow.show();
        auto* aliases = mainWindow.findChild<QComboBox*>(QStringLiteral("AliBox"));
        const int demo = aliases->findText(QStringLiteral("DEMO"));
        QVERIFY(demo >= 0);
        aliases->setCurrentIndex(demo);
        // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the test has to send it itself.
        emit aliases->activated(demo);
        auto* linksButton = mainWindow.findChild<QPushButton*>(QStringLiteral("CretLnkBt"));
        QVERIFY(linksButton->isEnabled());
        const QString join = QStringLiteral(R"(CUSTOMER."CustNo"=ORDERS."CustNo")");
        int openings = 0;
        // One runner serves both openings and calls whatever script is set at that moment, so each
        // script must be assigned before its click on the button.
        std::function<void(TLinkFrm&)> script;
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            auto& form = dynamic_cast<TLinkFrm&>(dialog);
            form.show();
            QCoreApplication::processEvents();
            ++openings;
            script(form);
            const int result = form.result();
            form.hide();
            return result;
        });
        script = [&](TLinkFrm& form) {
            QVERIFY(lineNames(form).contains(join));
            TScrollEngListBox* orders = listOf(form, QStringLiteral("ORDERS"));
            TScrollEngListBox* customer = listOf(form, QStringLiteral("CUSTOMER"));
            QVERIFY(orders != nullptr && customer != nullptr);
            // The rows are found by the field's name and not by number, so the test does not
            // depend on the order of fields in the sample tables.
            const QList<QListWidgetItem*> ordersRow = orders->findItems(QStringLiteral("CustNo"), Qt::MatchExactly);
            const QList<QListWidgetItem*> customerRow = customer->findItems(QStringLiteral("CustNo"), Qt::MatchExactly);
            QVERIFY(!ordersRow.isEmpty() && !customerRow.isEmpty());
            QTest::mouseClick(orders->viewport(), Qt::LeftButton, {},
                              orders->visualItemRect(ordersRow.first()).center());
            QTest::mouseClick(customer->viewport(), Qt::LeftButton, {},
                              customer->visualItemRect(customerRow.first()).center());
            // The line goes as soon as the question is answered, before anything is saved.
            QVERIFY(!lineNames(form).contains(join));
            pressOk(form);
        };
        linksButton->click();
        // A count of one proves that the click opened the editor and that the script ran.
        QCOMPARE(openings, 1);
        QCOMPARE(prompter.texts(), QStringList{removeQuestion});
        QStringList stored;
        // Read from the file itself, without the window, to show that "&Ok" wrote the removal.
        links::LoadLinks(QStringLiteral("DEMO"), {"CUSTOMER", "ORDERS"}, stored);
        QVERIFY(!stored.contains(join));
        script = [&](TLinkFrm& form) {
            // Other links must still be drawn; an empty window would lack the join too and prove
            // nothing.
            QVERIFY(!lineNames(form).isEmpty());
            QVERIFY(!lineNames(form).contains(join));
            pressCancel(form);
        };
        linksButton->click();
        QCOMPARE(openings, 2);
        // Still the one question from the first opening: the second adds neither a question nor a
        // message about stale links.
        QCOMPARE(prompter.texts(), QStringList{removeQuestion});
    }

    void largeAliasOpensWithEveryLine()
    {
        Alias alias;
        QStringList tables;
        for (int i = 0; i < 300; ++i) {
            tables << linkfixtures::groupTableName(i);
            alias.table(tables.last(), linkfixtures::textFields(8));
        }
        QStringList stored = linkfixtures::groupLinks(300, 8);
        // Each of the 300 tables is joined to the next two of its group of ten, the last ones
        // going round to the first. In a ring of ten no pair comes up twice, so all 600 stay.
        QCOMPARE(stored.size(), 600);
        // The file is written by SaveLinks itself, so the test also covers reading back what it
        // writes for a large alias.
        links::SaveLinks(kAlias, tables, stored);
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            QCOMPARE(form.fieldLists().size(), 300);
            QCOMPARE(form.lines().size(), 600);
            QStringList shown = form.linkList();
            // Both lists are sorted, since the order in which the links are read is not what is
            // tested here.
            shown.sort();
            QStringList expected = stored;
            expected.sort();
            QCOMPARE(shown, expected);
            // The scroll box reaches the last row of boxes.
            TScrollEngListBox* last = form.fieldLists().last();
            QScrollBar* bar = form.scrollBox()->verticalScrollBar();
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            // With the bar at its end the last box must lie wholly inside the view; a scroll range
            // that is too short would leave its lower rows out of reach.
            QVERIFY(clientRect(last).bottom() < form.scrollBox()->viewport()->height());
            pressCancel(form);
        });
        // Silence means that all 600 links found their tables and fields; a stale one would have
        // brought a message.
        QVERIFY(prompter.records.isEmpty());
    }
};

QTEST_MAIN(TestLinkEditor)
#include "test_linkeditor.moc"
