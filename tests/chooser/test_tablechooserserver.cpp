// The table chooser on a server alias offers the tables and views of the
// alias's schema, each name once.
#include "chooser/chooserlistbox.h"
#include "chooser/tablechooser.h"
#include "engine/server/serverconnections.h"
#include "engine/session.h"
#include "platform/modalrun.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using testsupport::TestServer;

// Qt Test runs the private slot below once. It sets up a server with two schemas, an alias onto
// one of them, and a dialog driver that stands in for the user.
class TestTableChooserServer : public QObject {
    Q_OBJECT

private slots:
    void offersTheSchemasTables()
    {
        BRINDOR_REQUIRE_TEST_SERVER();
        TestServer& server = TestServer::shared();
        server.recreateSchema(QStringLiteral("chooser"));
        server.recreateSchema(QStringLiteral("other"));
        // "Prices" and "prices" differ only in case, so the schema holds two tables for which the
        // chooser is expected to show one row.
        for (const char* table : {"stock", "Prices", "prices"})
            server.createTable(QStringLiteral("chooser"), QLatin1String(table), {{"id", "integer"}});
        // A table in a second schema: if the chooser looked beyond the alias's schema, this name
        // would break the exact comparison below.
        server.createTable(QStringLiteral("other"), QStringLiteral("elsewhere"), {{"id", "integer"}});
        server.userExec(QStringLiteral("CREATE VIEW chooser.\"Low stock\" AS SELECT * FROM chooser.stock"));
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(server.aliasSection(QStringLiteral("STORE"), QStringLiteral("chooser"),
                                                       environment.makeDirectory(QStringLiteral("links"))));
        testsupport::ServerLogin login;
        QStringList offered;
        // ChooseTables runs a modal dialog, so the callback has to be in place before the call. It
        // reads the list before clicking IncAllBtn, which keeps the rows as first offered.
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            dialog.show();
            auto* source = dialog.findChild<chooser::ChooserListBox*>(QStringLiteral("SrcList"));
            // If no list is found, offered stays empty and the comparison fails instead of a null
            // pointer being read.
            for (int row = 0; source && row < source->count(); ++row)
                offered << source->item(row)->text();
            QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("IncAllBtn")), Qt::LeftButton);
            dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return dialog.result();
        });
        QStringList tables;
        QVERIFY(chooser::ChooseTables(QStringLiteral("STORE"), tables));
        // Three tables and one view give three rows, because "prices" folds into "Prices".
        QCOMPARE(offered, (QStringList{"Low stock", "Prices", "stock"}));
        QCOMPARE(tables, offered);
        engine::session().serverConnections().closeAll();
    }
};

QTEST_MAIN(TestTableChooserServer)
#include "test_tablechooserserver.moc"
