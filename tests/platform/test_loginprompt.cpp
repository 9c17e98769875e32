// The login prompt of server aliases: the platform's dialog hides what is
// typed; the program's login source asks through the prompter once a
// session, asks again after a wrong password, and a cancelled login ends the
// user's action silently.
#include "engine/engineerror.h"
#include "engine/server/serverconnections.h"
#include "engine/session.h"
#include "platform/loginprompt.h"
#include "platform/prompter.h"
#include "platform/useraction.h"

#include "support/scriptedprompter.h"
#include "support/testserver.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using testsupport::TestServer;

// Drives the login prompt at two levels. Two tests open the real dialog and answer it from a
// timer; the other three put a ScriptedPrompter in its place and run connections through
// runUserAction. What the program asked is then read from the prompter's loginRequests, and what
// it reported from its records. Those three need the test server and share the session's
// connections, which are closed after each test.
class TestLoginPrompt : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function. A connection left open could serve the next
    // test, which would then see fewer login requests than it counts on.
    void cleanup() { engine::session().serverConnections().closeAll(); }

    void theDialogHidesThePassword()
    {
        // Starts as a value the test does not accept, so a timer that met no dialog fails the
        // comparison.
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        QString label;
        // askLogin blocks while the dialog runs its own event loop, so the answer is scheduled
        // before the call and given once that loop runs. The captured locals are still alive then.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            echo = dialog->textEchoMode();
            label = dialog->labelText();
            dialog->setTextValue(QStringLiteral("typed secret"));
            dialog->accept();
        });
        platform::MessageBoxPrompter prompter;
        const std::optional<QString> password =
            prompter.askLogin({QStringLiteral("SALES"), QStringLiteral("clerk"), QString()});
        QCOMPARE(echo, QLineEdit::Password);
        QVERIFY2(label.contains(QStringLiteral("clerk")) && label.contains(QStringLiteral("SALES")), qPrintable(label));
        QCOMPARE(password, std::optional<QString>(QStringLiteral("typed secret")));
    }

    void cancellingTheDialogGivesNothing()
    {
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        platform::MessageBoxPrompter prompter;
        // A rejected dialog must give an empty optional, which differs from an empty password.
        QVERIFY(!prompter.askLogin({QStringLiteral("SALES"), QStringLiteral("clerk"), QString()}));
    }

    void theProgramAsksOnceASessionAndAgainAfterAWrongPassword()
    {
        BRINDOR_REQUIRE_TEST_SERVER();
        TestServer& server = TestServer::shared();
        testsupport::ScriptedPrompter prompter;
        // Nothing calls this object; it works by existing for the length of the test. Declared
        // after the prompter, it is destroyed before it.
        const platform::PromptedLogins logins;
        prompter.logins.enqueue(QStringLiteral("not it"));
        prompter.logins.enqueue(server.password());
        const auto alias = server.serverAlias(QStringLiteral("Stock"));
        // The first action uses up both answers, the wrong one and then the right one. The second
        // and third must run without a question, which makes two requests for three actions.
        for (int action = 0; action < 3; ++action) {
            QVERIFY(platform::runUserAction(
                [&] { engine::session().serverConnections().query(alias, QStringLiteral("SELECT 1")); }));
        }
        QCOMPARE(prompter.loginRequests.size(), 2);
        QCOMPARE(prompter.loginRequests[0].user, server.user());
        // The first question has no failure to tell; the second says why it is asked again, naming
        // the alias.
        QVERIFY(prompter.loginRequests[0].failure.isEmpty());
        QVERIFY(prompter.loginRequests[1].failure.contains(QStringLiteral("Stock")));
        // Neither the wrong nor the right password was shown anywhere.
        for (const QString& text : prompter.texts())
            QVERIFY2(!text.contains(server.password()) && !text.contains(QStringLiteral("not it")), qPrintable(text));
        // The refused password is told in the next question, not in a message of its own.
        QVERIFY(prompter.records.isEmpty());
    }

    void aCancelledLoginEndsTheActionSilently()
    {
        BRINDOR_REQUIRE_TEST_SERVER();
        testsupport::ScriptedPrompter prompter;
        const platform::PromptedLogins logins;
        // An empty optional in the queue plays the cancelled dialog.
        prompter.logins.enqueue(std::nullopt);
        bool ranOn = false;
        QVERIFY(!platform::runUserAction([&] {
            engine::session().serverConnections().connection(TestServer::shared().serverAlias(QStringLiteral("Stock")));
            // Reached only if connection() returns; the cancel has to leave the action before this
            // line.
            ranOn = true;
        }));
        QVERIFY(!ranOn);
        QCOMPARE(prompter.loginRequests.size(), 1);
        QVERIFY(prompter.records.isEmpty());
    }

    void aServerThatCannotBeReachedIsReportedNamingTheAlias()
    {
        BRINDOR_REQUIRE_TEST_SERVER();
        testsupport::ScriptedPrompter prompter;
        const platform::PromptedLogins logins;
        // This is a copy, so the changed port stays within this test.
        auto alias = TestServer::shared().serverAlias(QStringLiteral("Stock"));
        alias.port = QString::number(testsupport::freeLoopbackPort());
        QVERIFY(!platform::runUserAction([&] { engine::session().serverConnections().connection(alias); }));
        QCOMPARE(prompter.records.size(), 1);
        QVERIFY2(prompter.records[0].text.contains(QStringLiteral("Stock")), qPrintable(prompter.records[0].text));
        // The connection fails before a password is asked for.
        QVERIFY(prompter.loginRequests.isEmpty());
    }
};

QTEST_MAIN(TestLoginPrompt)
#include "test_loginprompt.moc"
