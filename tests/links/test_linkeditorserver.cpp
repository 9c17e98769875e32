// The link editor on a server alias: a box for each table of the alias's
// schema with its fields, a link between two of them, and the link file in
// the alias's PATH folder.
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "engine/server/serverconnections.h"
#include "engine/session.h"
#include "links/linkeditor.h"
#include "platform/loginprompt.h"
#include "platform/modalrun.h"
#include "query/linkfile.h"
#include "support/scriptedprompter.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

using diagram::TPanelListBox;
using diagram::TScrollEngListBox;
using links::TLinkFrm;
using testsupport::TestServer;

// Opens the link editor on a server alias without a user: a runner takes the place of the modal
// wait and hands the form to a script that reads the boxes, clicks two fields and presses Ok. The
// tables come from a server schema, while the link goes to a file in a local folder and is read
// back from there. The schema must stand before the test method runs, which Qt Test ensures by
// calling initTestCase first.
class TestLinkEditorServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        BRINDOR_REQUIRE_TEST_SERVER();
        TestServer& server = TestServer::shared();
        // The test compares the full list of boxes, so no table of an earlier run may be left in
        // the schema.
        server.recreateSchema(QStringLiteral("links"));
        server.createTable(QStringLiteral("links"), QStringLiteral("Customer"),
                           {{"CustNo", "integer"}, {"Name", "varchar(20)"}});
        server.createTable(QStringLiteral("links"), QStringLiteral("Orders"),
                           {{"OrderNo", "integer"}, {"CustNo", "integer"}});
    }

    void listsTheSchemasTablesAndKeepsTheLinksInThePathFolder()
    {
        TestServer& server = TestServer::shared();
        testsupport::TestEnvironment environment;
        const QString linkFolder = environment.makeDirectory(QStringLiteral("shop-links"));
        environment.writeAliasFile(server.aliasSection(QStringLiteral("SHOP"), QStringLiteral("links"), linkFolder));
        testsupport::ScriptedPrompter prompter;
        const platform::PromptedLogins logins;
        // One password is queued; the check on loginRequests below holds the editor to a single
        // login.
        prompter.logins.enqueue(server.password());
        prompter.answers << true; // save the link
        QStringList captions;
        QList<QStringList> fields;
        // Must be in place before OpenLinkEditor is called. The script fills captions and fields
        // by reference, and they are checked after that call returns.
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            // A cast to a reference throws if some other dialog opens, so a wrong form ends the
            // script here.
            auto& form = dynamic_cast<TLinkFrm&>(dialog);
            form.show();
            for (TPanelListBox* panel : form.panels()) {
                captions << panel->Caption();
                auto* list = qobject_cast<TScrollEngListBox*>(panel->ListBox());
                QStringList names;
                for (int row = 0; row < list->count(); ++row)
                    names << list->item(row)->text();
                fields << names;
            }
            // Row 1 of Orders and row 0 of Customer are both CustNo. Orders is clicked first, yet
            // the stored text starts with Customer.
            for (const auto& [table, row] : {std::pair{QStringLiteral("Orders"), 1}, {QStringLiteral("Customer"), 0}}) {
                for (TPanelListBox* panel : form.panels()) {
                    if (panel->Caption() != table)
                        continue;
                    auto* list = qobject_cast<TScrollEngListBox*>(panel->ListBox());
                    // Item rectangles are in viewport coordinates, so the click goes to the
                    // viewport and not to the list itself.
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualItemRect(list->item(row)).center());
                }
            }
            form.findChild<QPushButton*>(QStringLiteral("OkBt"))->click();
            const int result = form.result();
            form.hide();
            return result;
        });
        links::OpenLinkEditor(QStringLiteral("SHOP"));
        QCOMPARE(captions, (QStringList{"Customer", "Orders"}));
        QCOMPARE(fields, (QList<QStringList>{{"CustNo", "Name"}, {"OrderNo", "CustNo"}}));
        QCOMPARE(prompter.loginRequests.size(), 1);
        QVERIFY2(links::linkFilePath(QStringLiteral("SHOP")).startsWith(linkFolder),
                 qPrintable(links::linkFilePath(QStringLiteral("SHOP"))));
        QStringList joins;
        links::LoadLinks(QStringLiteral("SHOP"), {"Customer", "Orders"}, joins);
        QCOMPARE(joins, QStringList{R"(Customer."CustNo"=Orders."CustNo")"});
        // The session is not local to this method, so its server connections are closed by hand.
        engine::session().serverConnections().closeAll();
    }
};

QTEST_MAIN(TestLinkEditorServer)
#include "test_linkeditorserver.moc"
