// The conditions page inside the designer window: ASKPRM.DB held for
// exclusive use and a working directory where it cannot be kept, both
// refused before any window shows; and a drop, a kind, a value and
// "&Cancel" through the window's own controls.
#include "designerrun.h"

#include "designer/conditionrowsmodel.h"
#include "designer/conditionspage.h"
#include "designer/designerdiagram.h"
#include "designer/designerwindow.h"
#include "engine/engineerror.h"
#include "platform/modalrun.h"
#include "platform/useraction.h"
#include "query/conditiontable.h"
#include "support/scriptedprompter.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using designer::TMSqlDlg;

namespace {

// Opens the designer on CUSTOMER and runs the script while it shows;
// answers whether the window was shown and whether the opening succeeded.
std::pair<bool, bool> runDesigner(const std::function<void(TMSqlDlg&)>& script)
{
    bool shown = false;
    const bool opened =
        platform::runUserAction([&] { shown = designerfixtures::runDesigner({QStringLiteral("CUSTOMER")}, script); });
    return {shown, opened};
}

diagram::TScrollEngListBox* customerList(TMSqlDlg& window)
{
    diagram::TScrollEngListBox* list = designerfixtures::boxList(window, QStringLiteral("CUSTOMER"));
    if (list == nullptr)
        qFatal("no CUSTOMER box");
    return list;
}

} // namespace

class TestConditionsWindow : public QObject {
    Q_OBJECT

private slots:
    void aSecondUserIsRefusedNamingTheTable();
    void aFolderWithoutRoomIsRefusedNamingIt();
    void rowsThroughTheWindowsControls();
};

void TestConditionsWindow::aSecondUserIsRefusedNamingTheTable()
{
    designerfixtures::DesignerAlias alias;
    testsupport::ScriptedPrompter prompter;
    engine::Table first;
    query::openConditionTable(first, QDir::currentPath());
    first.appendRecord({1, "CUSTOMER.\"City\"", 1, "", "", "", "2", "", "AND"});
    const auto [shown, opened] = runDesigner([](TMSqlDlg&) {});
    QVERIFY(!shown);
    QVERIFY(!opened);
    QCOMPARE(prompter.records.size(), 1);
    QVERIFY2(prompter.records[0].text.contains(QStringLiteral("ASKPRM.DB")), qPrintable(prompter.records[0].text));
    QCOMPARE(prompter.records[0].kind, platform::MessageKind::Error);
    // The first user keeps its rows and goes on.
    first.appendRecord({2, "CUSTOMER.\"Name\"", 1, "", "", "", "2", "", "AND"});
    QCOMPARE(first.recordCount(), 2);
}

void TestConditionsWindow::aFolderWithoutRoomIsRefusedNamingIt()
{
    designerfixtures::DesignerAlias alias;
    testsupport::ScriptedPrompter prompter;
    // A folder in the table's place: the table can be neither made nor opened there.
    QVERIFY(QDir::current().mkdir(QStringLiteral("ASKPRM.DB")));
    const auto [shown, opened] = runDesigner([](TMSqlDlg&) {});
    QVERIFY(!shown);
    QVERIFY(!opened);
    QCOMPARE(prompter.records.size(), 1);
    QVERIFY2(prompter.records[0].text.contains(QDir::toNativeSeparators(QDir::currentPath())),
             qPrintable(prompter.records[0].text));
}

void TestConditionsWindow::rowsThroughTheWindowsControls()
{
    designerfixtures::DesignerAlias alias;
    testsupport::ScriptedPrompter prompter;
    // Rows an earlier designer left are gone when the next one shows.
    {
        engine::Table earlier;
        query::openConditionTable(earlier, QDir::currentPath());
        earlier.appendRecord({1, "CUSTOMER.\"City\"", 1, "", "", "", "2", "", "AND"});
    }
    QStringList rowsSeen;
    const auto [shown, opened] = runDesigner([&](TMSqlDlg& window) {
        auto* grid = window.findChild<QTableView*>(QStringLiteral("AskGrid"));
        QVERIFY(grid != nullptr);
        QCOMPARE(grid->model()->rowCount(), 0);
        diagram::TScrollEngListBox* list = customerList(window);
        list->clearSelection();
        list->findItems(QStringLiteral("City"), Qt::MatchExactly).first()->setSelected(true);
        window.SetBoxTable(list);
        auto* page = window.findChild<designer::ConditionsPage*>();
        QVERIFY(page != nullptr);
        QVERIFY(platform::runUserAction([&] { page->AskGridDragDrop(list, grid); }));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, query::FldName).data().toString(), QStringLiteral("CUSTOMER.\"City\""));
        window.findChild<QRadioButton*>(QStringLiteral("RdBtItem1"))->click();
        QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("DiffrentEdit")), "Haifa");
        // "&Cancel" asks once; Cancel keeps the window and its row.
        prompter.answers.enqueue(false);
        window.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Do you want to exit?")});
        QVERIFY(window.isVisible());
        page->postCurrentRow();
        rowsSeen =
            QStringList{window.askTable().fieldAsString(query::FldName), window.askTable().fieldAsString(query::Sign),
                        window.askTable().fieldAsString(query::NotVal)};
    });
    QVERIFY(shown);
    QVERIFY(opened);
    QCOMPARE(rowsSeen, (QStringList{"CUSTOMER.\"City\"", "2", "Haifa"}));
}

QTEST_MAIN(TestConditionsWindow)
#include "test_conditionswindow.moc"
