// The designer's result page exports its rows: "E&xport Rows..." in the File
// menu and the tool bar's button are enabled once a statement has run, and
// the file holds exactly what brindor-query prints for the statement the
// designer built, on the same alias.
#include "designerrun.h"

#include "designer/designerwindow.h"
#include "platform/modalrun.h"
#include "support/scriptedprompter.h"
#include "support/tablebuilders.h"
#include "support/toolrun.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using designer::TMSqlDlg;
using designerfixtures::child;

// A single test that takes two roads to the same rows, the window's export and the command line
// tool, and compares their bytes.
class TestDesignerExport : public QObject {
    Q_OBJECT

private slots:
    void exportIsWhatBrindorQueryPrints();
};

void TestDesignerExport::exportIsWhatBrindorQueryPrints()
{
    designerfixtures::DesignerAlias fixture;
    testsupport::ScriptedPrompter prompter;
    const QString exported = fixture.environment.root() + QStringLiteral("/rows.csv");
    const QString statementFile = fixture.environment.root() + QStringLiteral("/statement.sql");
    // Queued before the designer opens, because the export asks for its file name in the middle of
    // the script.
    prompter.saveFileNames.enqueue(exported);
    const bool shown = designerfixtures::runDesigner({"CUSTOMER", "ITEMS"}, [&](TMSqlDlg& window) {
        auto* item = child<QAction>(window, "ExportRowsItem");
        auto* button = child<QToolButton>(window, "ExportRowsBt");
        QVERIFY(!item->isEnabled());
        QVERIFY(!button->isEnabled());
        // Moves from the conditions to the fields page. The second click on this button, further
        // down, is the one that executes.
        child<QPushButton>(window, "OKBtn")->click();
        designerfixtures::setViewFields(window.query(), {R"(CUSTOMER."Name")", R"(ITEMS."Part")"});
        designerfixtures::setSortFields(window.query(), {R"(ITEMS."Part")"});
        window.showState();
        child<QPushButton>(window, "OKBtn")->click();
        QCOMPARE(window.pageIndex(), 2);
        QVERIFY(item->isEnabled());
        QVERIFY(button->isEnabled());
        QStringList lines;
        QVERIFY(window.buildStatementLines(lines));
        // The tool is given the very lines the window builds after executing, so a difference in
        // the output cannot come from a different statement.
        testsupport::writeFile(statementFile, lines.join(QStringLiteral("\r\n")).toUtf8());
        QString format;
        // Answers the format dialog that opens inside trigger(), so it has to be in place before
        // that call. It accepts without choosing, and the text it notes is therefore the format
        // offered first.
        platform::ScopedModalRunner choices([&](QDialog& dialog) {
            format = dialog.findChild<QComboBox*>(QStringLiteral("ExportFormat"))->currentText();
            return int(QDialog::Accepted);
        });
        item->trigger();
        QCOMPARE(format, QStringLiteral("CSV, comma-separated values"));
    });
    QVERIFY(shown);
    QCOMPARE(prompter.texts(), QStringList());
    const testsupport::ToolRun printed = testsupport::runTool(
        QStringLiteral(BRINDOR_QUERY_PATH), {"--alias", designerfixtures::alias, "--file", statementFile});
    QCOMPARE(printed.exitCode, 0);
    // The expected bytes are spelled out, with the header line and CR LF endings. Comparing the
    // two outputs with each other alone would also pass if both were wrong in the same way.
    QCOMPARE(printed.out, QByteArray("Name,Part\r\nAnn,bolt\r\nDan,gear\r\nAnn,nut\r\n"));
    QCOMPARE(testsupport::readFile(exported), printed.out);
}

QTEST_MAIN(TestDesignerExport)
#include "test_designerexport.moc"
