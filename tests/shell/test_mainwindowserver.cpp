// The main window with a server alias: it is listed among the folder
// aliases and its tools open on it, the link folder standing for its folder.
#include "shell/mainwindow.h"

#include "support/scriptedprompter.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

// Builds the main window over an alias file with one folder alias and one server alias, picks the
// server alias in the combo box, clicks a tool button and reads which alias name the window handed
// to its callback.
class TestMainWindowServer : public QObject {
    Q_OBJECT

private slots:
    void aServerAliasIsListedAndItsToolsOpen()
    {
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(QStringLiteral("[FILES]\nPATH=%1\n[SALES]\nDRIVER=POSTGRESQL\nHOST=127.0.0.1\n"
                                                  "DATABASE=sales\nPATH=%2\n")
                                       .arg(environment.makeDirectory(QStringLiteral("files")),
                                            environment.makeDirectory(QStringLiteral("sales-links"))));
        testsupport::ScriptedPrompter prompter;
        QStringList opened;
        shell::TForm1 form({[&](const QString& alias) { opened << alias; }, {}, {}, {}});
        form.show();
        auto* box = form.findChild<QComboBox*>(QStringLiteral("AliBox"));
        // The file names two aliases and the box holds one entry more; SALES is expected at index
        // 1.
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(1), QStringLiteral("SALES"));
        box->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which QComboBox keeps for a user's own
        // choice, so the signal is sent by hand.
        emit box->activated(1);
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("CretLnkBt")), Qt::LeftButton);
        QCOMPARE(opened, QStringList{"SALES"});
        // A message box would be recorded here, and its text then explains the failure.
        QVERIFY2(prompter.records.isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestMainWindowServer)
#include "test_mainwindowserver.moc"
