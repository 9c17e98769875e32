// The error report of a user action, and the prompted password source.
#include "engine/engineerror.h"
#include "engine/session.h"
#include "platform/passwordprompt.h"
#include "platform/useraction.h"

#include "support/scriptedprompter.h"

#include <QTest>
#include <functional>
#include <stdexcept>

// Runs callbacks that throw or return through platform::runUserAction and checks its bool result
// and the messages shown, then checks that PromptedPasswords serves as the session's password
// source just as long as it lives. A ScriptedPrompter takes the user's place in both tests: it is
// built first, and afterwards its records tell what was shown or asked.
class TestUserAction : public QObject {
    Q_OBJECT

private slots:
    void failuresAreReportedOnce_data()
    {
        QTest::addColumn<int>("failure"); // 0 none, 1 engine error, 2 other exception, 3 cancelled
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QStringList>("reported");
        QTest::newRow("no failure") << 0 << true << QStringList{};
        QTest::newRow("engine error") << 1 << false << QStringList{"Table X is damaged"};
        QTest::newRow("other exception") << 2 << false << QStringList{"out of range"};
        QTest::newRow("cancelled is silent") << 3 << false << QStringList{};
    }
    void failuresAreReportedOnce()
    {
        QFETCH(int, failure);
        QFETCH(bool, succeeded);
        QFETCH(QStringList, reported);
        testsupport::ScriptedPrompter prompter;
        const bool result = platform::runUserAction([failure] {
            if (failure == 1)
                throw engine::EngineError(QStringLiteral("Table X is damaged"));
            if (failure == 2)
                throw std::out_of_range("out of range");
            if (failure == 3)
                throw engine::CancelledError();
        });
        QCOMPARE(result, succeeded);
        QCOMPARE(prompter.texts(), reported);
        // Comparing the texts says nothing about the kind, so an error shown as a warning would
        // slip through without this loop.
        for (const testsupport::PromptRecord& record : prompter.records)
            QCOMPARE(record.kind, platform::MessageKind::Error);
    }

    void passwordsComeFromThePrompter()
    {
        testsupport::ScriptedPrompter prompter;
        prompter.passwords << QStringLiteral("s3cret") << std::nullopt;
        // The session starts without a source, so the one found inside the block must come from
        // the object built there.
        QCOMPARE(engine::session().passwordSource(), nullptr);
        {
            platform::PromptedPasswords passwords;
            engine::PasswordSource* source = engine::session().passwordSource();
            QCOMPARE(source, &passwords);
            QCOMPARE(source->password(QStringLiteral("/data/sales/SECRET.DB")), std::optional<QString>("s3cret"));
            // The second queued answer is nullopt and comes back as no value, not as an empty
            // password.
            QCOMPARE(source->password(QStringLiteral("/data/sales/OTHER.DB")), std::nullopt);
        }
        QCOMPARE(engine::session().passwordSource(), nullptr);
        // The user is asked by bare file name: /data/sales/SECRET.DB becomes SECRET.DB.
        QCOMPARE(prompter.passwordRequests, (QStringList{"SECRET.DB", "OTHER.DB"}));
    }
};

QTEST_MAIN(TestUserAction)
#include "test_useraction.moc"
