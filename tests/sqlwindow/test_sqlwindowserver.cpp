// The SQL window on a server alias: any statement runs on the server into
// the grid with its count, an error is placed in the text, and the schema's
// tables and fields are offered as names.
#include "engine/server/serverconnections.h"
#include "engine/session.h"
#include "engine/sql/resultmodel.h"
#include "resultview/resultgrid.h"
#include "sqleditor/errorposition.h"
#include "sqleditor/sqleditor.h"
#include "sqlwindow/sqlwindow.h"
#include "support/scriptedprompter.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QLabel>
#include <QTest>

using testsupport::TestServer;

// One slot carries the whole scenario, since the later steps reuse the schema, alias and window
// set up for the first statement.
class TestSqlWindowServer : public QObject {
    Q_OBJECT

private slots:
    void runsOnTheServer()
    {
        BRINDOR_REQUIRE_TEST_SERVER();
        TestServer& server = TestServer::shared();
        server.recreateSchema(QStringLiteral("sqlwin"));
        // The table and one column have a space in their names, so statements and offered words
        // must both put them in double quotes.
        server.createTable(QStringLiteral("sqlwin"), QStringLiteral("Stock Items"),
                           {{"code", "integer"}, {"Item name", "varchar(20)"}},
                           {{1, QStringLiteral("bolt")}, {2, QStringLiteral("nut")}, {3, QStringLiteral("gear")}});
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(server.aliasSection(QStringLiteral("STORE"), QStringLiteral("sqlwin"),
                                                       environment.makeDirectory(QStringLiteral("links"))));
        testsupport::ServerLogin login;
        // Declared before the window, so it is installed when the window is built and still there
        // when the window is destroyed.
        testsupport::ScriptedPrompter prompter;

        sqlwindow::SqlWindow window(QStringLiteral("STORE"));
        window.editor().setPlainText(
            QStringLiteral("SELECT S.\"Item name\"\nFROM \"Stock Items\" S\nWHERE S.code >= 2\nORDER BY 1"));
        QVERIFY(window.execute());
        auto* grid = window.findChild<resultview::ResultGrid*>(QStringLiteral("ResultGrid"));
        // Rows may still be arriving when execute() returns, so events are processed until the
        // model is complete; only then are the count and first cell compared.
        QTRY_VERIFY(grid->resultModel()->complete());
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("NumLbl"))->text(), QStringLiteral("2"));
        // Codes 2 and 3 pass the filter, giving nut and gear; sorting by name puts gear first
        // although it was inserted last.
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("gear"));

        window.editor().setPlainText(
            QStringLiteral("SELECT S.\"Item name\"\nFROM \"Stock Items\" S\nWHERE S.nope = 1"));
        QVERIFY(!window.execute());
        QVERIFY(window.editor().hasErrorMark());
        // Block numbers start at 0, so the third line, which holds S.nope, is block 2.
        QCOMPARE(window.editor().textCursor().blockNumber(), 2);
        // The failure must raise no message or question; texts() does not cover password or login
        // requests.
        QCOMPARE(prompter.texts(), QStringList());

        const sqleditor::CompletionWords words = sqleditor::aliasCompletionWords(QStringLiteral("STORE"));
        QCOMPARE(words.completions(QStringLiteral("St")), QStringList{"\"Stock Items\""});
        QCOMPARE(words.completions(QStringLiteral("I"), QStringLiteral("\"Stock Items\"")),
                 QStringList{"\"Item name\""});
        // The session is not a local of this slot, so its server connections are closed
        // explicitly.
        engine::session().serverConnections().closeAll();
    }
};

QTEST_MAIN(TestSqlWindowServer)
#include "test_sqlwindowserver.moc"
