// The main window: the alias list, the tool buttons and the error report.
#include "engine/namehelpers.h"
#include "platform/fonts.h"
#include "shell/mainwindow.h"
#include "shell/stylepictures.h"

#include "support/scriptedprompter.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPixmapCache>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using shell::ShellTools;
using shell::TForm1;

namespace {

// Stands in for the real tools and records what the window passes to them. The lambdas hold a
// pointer to this object, so it must outlive the form and must not be moved or copied in between;
// the tests declare it before the form, which is therefore destroyed first.
struct ToolCalls {
    QStringList linkEditorAliases;
    QStringList chooserAliases;
    QList<QStringList> designerTables;
    QStringList sqlWindowAliases;
    // Read when the chooser is called, not when tools() is, so a test can set it at any time
    // before the click.
    bool chooserAnswer = true;
    QStringList chosen{"CUSTOMER", "ORDERS"};

    // The members are filled by position: link editor, chooser, designer, SQL window. The first
    // and the last take the same argument, so swapping them would still compile and would record
    // into the wrong list.
    ShellTools tools()
    {
        return {[this](const QString& alias) { linkEditorAliases << alias; },
                [this](const QString& alias, QStringList& tables) {
                    chooserAliases << alias;
                    // Filled even when the answer is false, so the cancel test shows that the
                    // answer decides, not an empty table list.
                    tables = chosen;
                    return chooserAnswer;
                },
                [this](const QString&, const QStringList& tables) { designerTables << tables; },
                [this](const QString& alias) { sqlWindowAliases << alias; }};
    }
};

QComboBox* aliasBox(TForm1& form)
{
    return form.findChild<QComboBox*>(QStringLiteral("AliBox"));
}
// Gives null when no button has that name; the callers here mostly dereference it at once, so a
// renamed button ends the run instead of failing one check.
QPushButton* button(TForm1& form, const char* name)
{
    return form.findChild<QPushButton*>(QLatin1String(name));
}

// Acts as a user's choice. Changing the index from code does not send activated, which Qt keeps
// for the user, so the signal is emitted by hand after the index is set and a slot reading the box
// sees the new alias.
void pick(TForm1& form, int index)
{
    QComboBox* box = aliasBox(form);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

QString hebrewAlias()
{
    return QString(QChar(0x05E9)) + QChar(0x05DC) + QChar(0x05D5) + QChar(0x05DD);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void controlsHaveTheirNamesAndTexts()
    {
        testsupport::TestEnvironment environment;
        ToolCalls calls;
        TForm1 form(calls.tools());
        QCOMPARE(form.windowTitle(), QStringLiteral("Brindor - Demo"));
        // text() returns the caption with its ampersand, so the shortcut letter is checked
        // together with the wording.
        QCOMPARE(button(form, "CretLnkBt")->text(), QStringLiteral("&Links"));
        QCOMPARE(button(form, "MkSqlBt")->text(), QStringLiteral("&Query"));
        QCOMPARE(button(form, "BitBtn3")->text(), QStringLiteral("Close&"));
        QCOMPARE(button(form, "CretLnkBt")->geometry(), QRect(200, 88, 89, 33));
        QCOMPARE(aliasBox(form)->geometry(), QRect(8, 17, 113, 24));
        QVERIFY(!aliasBox(form)->isEditable());
        // Only the presence of these controls is checked; the second argument makes a failure name
        // the one that is missing.
        for (const char* name : {"Panel1", "Panel2", "Bevel1", "Bevel2", "Bevel3", "Bevel4", "GroupBox1", "Memo1",
                                 "Memo2", "Memo3", "RzLabel1", "RzLabel2", "RzLabel3"})
            QVERIFY2(form.findChild<QWidget*>(QLatin1String(name)), name);
    }

    // The decorated column stands for bold, italic and underline together, so a row cannot ask for
    // just one of them.
    void descriptionsAndTitlesKeepTheirTextsAndLook_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("decorated");
        QTest::newRow("Memo3") << "Memo3"
                               << "Showing \nsystem aliases." << 10 << false;
        // Compared character by character, so the spelling and the spaces before the line breaks
        // are part of the expected value. A change to the label's wording has to be made here too.
        QTest::newRow("Memo2") << "Memo2"
                               << "A property editor \nwhich present \nthe existing \nconections \nbetween The "
                                  "\ntables In The \nchoosen alias,\nand allow\ncreation of \nnew conections.\nIt "
                                  "type is TLinks."
                               << 10 << false;
        QTest::newRow("Memo1") << "Memo1"
                               << "Allows Designing, \nLoading  And \nSaving Queries. \nThe result is\na SQL "
                                  "standard\nstatement."
                               << 10 << false;
        QTest::newRow("RzLabel2") << "RzLabel2"
                                  << "Brindor" << 15 << true;
        QTest::newRow("RzLabel3") << "RzLabel3"
                                  << "Demo Ver 0.91" << 10 << false;
        QTest::newRow("RzLabel1") << "RzLabel1"
                                  << "Velmora" << 19 << false;
    }

    void descriptionsAndTitlesKeepTheirTextsAndLook()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, points);
        QFETCH(bool, decorated);
        testsupport::TestEnvironment environment;
        ToolCalls calls;
        TForm1 form(calls.tools());
        auto* label = form.findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->font().pointSize(), points);
        QCOMPARE(label->font().bold(), decorated);
        QCOMPARE(label->font().italic(), decorated);
        QCOMPARE(label->font().underline(), decorated);
        // The name prefix splits the rows: the three Memo rows check the look of a description,
        // the three RzLabel rows the font of a title.
        if (name.startsWith(QLatin1String("Memo"))) {
            // Descriptions, not inputs: greyed, on the button face.
            QVERIFY(!label->isEnabled());
            // With plain text set, Qt does not guess from the content whether to treat it as rich
            // text.
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
            QCOMPARE(label->backgroundRole(), QPalette::Button);
            // The background role alone paints nothing; a child widget fills its background with
            // it only when this flag is on.
            QVERIFY(label->autoFillBackground());
            QCOMPARE(label->font().family(), form.font().family());
        } else {
            // The titles name the installed stand-in of "Wide Latin" and draw
            // their few Latin letters from it alone.
            QCOMPARE(label->font().family(), QStringLiteral("URW Bookman"));
            QCOMPARE(label->font().styleStrategy(), QFont::NoFontMerging);
        }
    }

    void windowFontIsTheStandInOfItsDesignedFont()
    {
        testsupport::TestEnvironment environment;
        ToolCalls calls;
        TForm1 form(calls.tools());
        // Named by its installed stand-ins from the start, so Qt never looks
        // for a family called "System"; size and style as designed.
        QCOMPARE(form.font().families(), platform::standInsFor(QStringLiteral("System")));
        QCOMPARE(form.font().pointSize(), 10);
        QVERIFY(!form.font().bold());
        QVERIFY(!form.font().italic());
        QCOMPARE(form.findChild<QComboBox*>(QStringLiteral("AliBox"))->font().families(), form.font().families());
    }

    // The controls stand where they were designed, so the window may grow
    // but never become smaller than it opens, where it would cut them.
    void windowKeepsItsDesignedSizeAsTheLeast()
    {
        testsupport::TestEnvironment environment;
        ToolCalls calls;
        TForm1 form(calls.tools());
        // Shown before it is measured, so that opened is the size the window really appears with.
        form.show();
        const QSize opened = form.size();
        QCOMPARE(form.minimumSize(), opened);
        // Asks for half of each side; the minimum size must stop the request, leaving the window
        // as it opened.
        form.resize(opened / 2);
        QCOMPARE(form.size(), opened);
        const QWidget* close = form.findChild<QWidget*>(QStringLiteral("BitBtn3"));
        // The corner is mapped through the button's parents into the window's coordinates, since
        // geometry() would be relative to the direct parent only.
        QVERIFY(form.rect().contains(close->mapTo(&form, close->rect().bottomRight())));
    }

    void groupBoxFrameComesFromTheCacheAsLoaded()
    {
        const QString path = shell::groupBoxFramePath();
        // Emptied first so that the reference picture is read from the file and not taken from an
        // entry left by earlier code.
        QPixmapCache::clear();
        const QImage asLoaded = QPixmap(path).toImage();
        QVERIFY(!asLoaded.isNull());
        // Loading a pixmap by file name puts it in the cache. Without this second clear, the check
        // below could find that entry rather than the one cacheGroupBoxFrame adds.
        QPixmapCache::clear();

        const QPixmap cached = shell::cacheGroupBoxFrame();
        // What the style loads by file name is the cached picture itself,
        // and it is the picture the file gives.
        const QPixmap loaded(path);
        // Equal keys mean that both pixmaps share the same data, which equal pixels alone would
        // not prove; the next line compares the pixels with the file's.
        QCOMPARE(loaded.cacheKey(), cached.cacheKey());
        QCOMPARE(loaded.toImage(), asLoaded);
    }

    void showFillsAliasesInOrderWithoutSelection()
    {
        testsupport::TestEnvironment environment;
        const QString companion = environment.makeDirectory(QStringLiteral("c"));
        // The Hebrew alias has a path of its own, /h, but the last check expects the folder of
        // [ymfn_] instead, with a slash added at the end.
        environment.writeAliasFile(
            QStringLiteral("[Zed]\nPATH=/z\n[%1]\nPATH=/h\n[ymfn_]\nPATH=%2\n").arg(hebrewAlias(), companion));
        testsupport::ScriptedPrompter prompter;
        ToolCalls calls;
        TForm1 form(calls.tools());
        form.show();
        QComboBox* box = aliasBox(form);
        // Three aliases of the file plus the built-in DEMO. They keep the order of the file, with
        // Zed first although it sorts last among the Latin names, and DEMO follows them.
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->itemText(0), QStringLiteral("Zed"));
        QCOMPARE(box->itemText(1), hebrewAlias());
        QCOMPARE(box->itemText(2), QStringLiteral("ymfn_"));
        QCOMPARE(box->itemText(3), QStringLiteral("DEMO"));
        // No alias is preselected, which is why both buttons must still be disabled.
        QCOMPARE(box->currentIndex(), -1);
        QVERIFY(box->currentText().isEmpty());
        QVERIFY(!button(form, "CretLnkBt")->isEnabled());
        QVERIFY(!button(form, "MkSqlBt")->isEnabled());
        // The test never makes /z or /h, yet filling the list reports nothing: a folder is not
        // complained about until a tool is opened.
        QVERIFY(prompter.records.isEmpty());

        // The Hebrew alias is served by its companion.
        QCOMPARE(engine::AliasPath(hebrewAlias()), companion + QLatin1Char('/'));
    }

    void pickEnablesBothButtonsAndToolsGetTheAlias()
    {
        testsupport::TestEnvironment environment;
        // The folders are really made, because a tool does not open for an alias whose folder does
        // not exist.
        environment.writeAliasFile(
            QStringLiteral("[ONE]\nPATH=%1\n[TWO]\nPATH=%2\n")
                .arg(environment.makeDirectory(QStringLiteral("1")), environment.makeDirectory(QStringLiteral("2"))));
        ToolCalls calls;
        TForm1 form(calls.tools());
        form.show();
        pick(form, 1);
        QVERIFY(button(form, "CretLnkBt")->isEnabled());
        QVERIFY(button(form, "MkSqlBt")->isEnabled());

        // The first click follows the pick of index 1 and the second the pick of index 0, so the
        // record TWO, ONE shows that the alias is taken at the click and not kept from the first
        // pick.
        QTest::mouseClick(button(form, "CretLnkBt"), Qt::LeftButton);
        pick(form, 0);
        QTest::mouseClick(button(form, "CretLnkBt"), Qt::LeftButton);
        QCOMPARE(calls.linkEditorAliases, (QStringList{"TWO", "ONE"}));

        QTest::mouseClick(button(form, "MkSqlBt"), Qt::LeftButton);
        QCOMPARE(calls.chooserAliases, QStringList{"ONE"});
        // The tables the chooser filled in must arrive at the designer unchanged and in a single
        // call.
        QCOMPARE(calls.designerTables, (QList<QStringList>{{"CUSTOMER", "ORDERS"}}));
    }

    // The SQL window is opened beside "&Query", by its button and by the
    // menu's item, both for the alias picked and only once one is.
    void sqlWindowOpensFromTheButtonAndTheMenu()
    {
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(
            QStringLiteral("[ONE]\nPATH=%1\n[TWO]\nPATH=%2\n")
                .arg(environment.makeDirectory(QStringLiteral("1")), environment.makeDirectory(QStringLiteral("2"))));
        ToolCalls calls;
        TForm1 form(calls.tools());
        form.show();
        QPushButton* sqlButton = button(form, "SqlBt");
        QVERIFY(sqlButton);
        // The search goes through all descendants, so the item is found wherever in the menu it is
        // kept.
        auto* item = form.findChild<QAction*>(QStringLiteral("SqlItem"));
        QVERIFY(item);
        QVERIFY(!sqlButton->isEnabled());
        QVERIFY(!item->isEnabled());
        // Beside "&Query", in its column, inside the column's frame.
        const QRect query = button(form, "MkSqlBt")->geometry();
        QCOMPARE(sqlButton->geometry().left(), query.left());
        QVERIFY(sqlButton->geometry().bottom() <
                form.findChild<QWidget*>(QStringLiteral("Bevel2"))->geometry().bottom());
        QVERIFY(!sqlButton->geometry().intersects(form.findChild<QWidget*>(QStringLiteral("Memo1"))->geometry()));
        // The menu takes its own room: the panel keeps its designed height.
        QVERIFY(form.findChild<QWidget*>(QStringLiteral("Panel1"))->height() >= 385);

        pick(form, 1);
        QVERIFY(sqlButton->isEnabled());
        QVERIFY(item->isEnabled());
        // The button is used for TWO and the menu item for ONE. Both land in the same list, so its
        // order shows which way opened which alias.
        QTest::mouseClick(sqlButton, Qt::LeftButton);
        pick(form, 0);
        item->trigger();
        QCOMPARE(calls.sqlWindowAliases, (QStringList{"TWO", "ONE"}));
        // The SQL window takes only an alias; opening it must not go on to the designer as
        // "&Query" does.
        QVERIFY(calls.designerTables.isEmpty());
    }

    void cancelledChooserOpensNoDesigner()
    {
        testsupport::TestEnvironment environment;
        ToolCalls calls;
        calls.chooserAnswer = false;
        TForm1 form(calls.tools());
        form.show();
        // No alias file is written here, so index 0 is the built-in DEMO.
        pick(form, 0);
        QTest::mouseClick(button(form, "MkSqlBt"), Qt::LeftButton);
        QCOMPARE(calls.chooserAliases, QStringList{"DEMO"});
        QVERIFY(calls.designerTables.isEmpty());
        // Cancelling leaves the picked alias in place, so the user can try again without picking
        // anew.
        QCOMPARE(aliasBox(form)->currentText(), QStringLiteral("DEMO"));
    }

    void brokenAliasFileIsReportedAndButtonsStayDisabled()
    {
        testsupport::TestEnvironment environment;
        // The only alias the file names is unusable, and DEMO is taken by it.
        environment.writeAliasFile(QStringLiteral("[DEMO]\nDRIVER=ORACLE\nPATH=/x\n"));
        // Made before the form, so that a message raised while the form is built or shown is
        // already recorded.
        testsupport::ScriptedPrompter prompter;
        ToolCalls calls;
        TForm1 form(calls.tools());
        form.show();
        QComboBox* box = aliasBox(form);
        // An unusable DEMO of the file leaves the built-in one.
        QCOMPARE(box->count(), 1);
        QVERIFY(!button(form, "CretLnkBt")->isEnabled());
        QVERIFY(!button(form, "MkSqlBt")->isEnabled());
        QCOMPARE(prompter.records.size(), 1);
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Warning);
        QVERIFY(prompter.records.first().text.contains(QStringLiteral("aliases.ini, line 1")));
    }

    void engineErrorOfAToolReachesTheErrorReport()
    {
        testsupport::TestEnvironment environment;
        testsupport::ScriptedPrompter prompter;
        // The link tool asks for an alias that does not exist, which raises the engine's error
        // inside the click. The last member is left empty, so this test must not open the SQL
        // window.
        ShellTools tools{[](const QString&) { engine::AliasPath(QStringLiteral("GONE")); },
                         [](const QString&, QStringList&) { return false; },
                         [](const QString&, const QStringList&) {},
                         {}};
        TForm1 form(tools);
        form.show();
        pick(form, 0);
        // The error has to be caught on the window's side of the click, because Qt does not
        // support exceptions passing through its event handling.
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("CretLnkBt")), Qt::LeftButton);
        QCOMPARE(prompter.records.size(), 1);
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Error);
        QCOMPARE(prompter.records.first().text, QStringLiteral("Unknown alias: GONE"));
        QVERIFY(form.isVisible()); // the program goes on
    }

    // Before any tool opens, an alias whose folder is gone says so.
    void aliasWithoutItsFolderOpensNoTool_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("links") << "CretLnkBt";
        QTest::newRow("query") << "MkSqlBt";
    }
    void aliasWithoutItsFolderOpensNoTool()
    {
        // This local hides the helper function of the same name, which is why the click below
        // looks the button up with findChild.
        QFETCH(QString, button);
        testsupport::TestEnvironment environment;
        // Only the path is composed; the folder is deliberately not made, unlike those from
        // makeDirectory.
        const QString folder = environment.root() + QStringLiteral("/gone");
        environment.writeAliasFile(QStringLiteral("[SALES]\nPATH=%1\n").arg(folder));
        testsupport::ScriptedPrompter prompter;
        ToolCalls calls;
        TForm1 form(calls.tools());
        form.show();
        // The pick must still enable the buttons, since a click on a disabled one would leave no
        // record. The missing folder is noticed at the click.
        pick(form, 0);
        QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
        // Both lists are checked for either row, so a button that opened the other tool would be
        // found too.
        QVERIFY(calls.linkEditorAliases.isEmpty());
        QVERIFY(calls.chooserAliases.isEmpty());
        QCOMPARE(prompter.records.size(), 1);
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Error);
        QCOMPARE(prompter.records.first().text,
                 QStringLiteral("The folder %1 of the alias SALES does not exist").arg(folder));
    }

    // A Hebrew-named alias without a companion is served from its own folder.
    void hebrewAliasWithoutCompanionOpensItsTools()
    {
        testsupport::TestEnvironment environment;
        const QString own = environment.makeDirectory(QStringLiteral("own"));
        environment.writeAliasFile(QStringLiteral("[%1]\nPATH=%2\n").arg(hebrewAlias(), own));
        testsupport::ScriptedPrompter prompter;
        ToolCalls calls;
        TForm1 form(calls.tools());
        form.show();
        pick(form, 0);
        QTest::mouseClick(button(form, "CretLnkBt"), Qt::LeftButton);
        QCOMPARE(calls.linkEditorAliases, QStringList{hebrewAlias()});
        QVERIFY(prompter.records.isEmpty());
        // The counterpart of the companion case: with no companion in the file, the alias's own
        // PATH is used, again with a slash added.
        QCOMPARE(engine::AliasPath(hebrewAlias()), own + QLatin1Char('/'));
    }

    void closeButtonClosesTheWindow()
    {
        testsupport::TestEnvironment environment;
        ToolCalls calls;
        TForm1 form(calls.tools());
        // Needed for the last check to mean anything, as a window that was never shown is not
        // visible either.
        form.show();
        QTest::mouseClick(button(form, "BitBtn3"), Qt::LeftButton);
        QVERIFY(!form.isVisible());
    }
};

// Supplies main with an application object, which must exist before any widget is made.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
