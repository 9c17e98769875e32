// A process killed at any moment while it changes a table leaves a table
// that opens and holds the state before or after one change, memos
// included. The child (tablechild changes) makes the changes of
// savlodsteps.h for ever; it is killed after a different delay each time.
#include "savlodsteps.h"

#include "engine/tables/table.h"
#include "engine/tables/workingtables.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

class TestCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesAWholeTable()
    {
        QTemporaryDir directory;
        engine::ensureWorkingTable(engine::WorkingTable::SavLod, directory.path());
        constexpr int kills = 60;
        constexpr int stepsToSearch = 2000000;
        savlodsteps::State expected; // the state after step `reached`
        int reached = 0;
        int repaired = 0;
        for (int kill = 0; kill < kills; ++kill) {
            QProcess child;
            child.start(QStringLiteral(BRINDOR_TABLE_CHILD),
                        {QStringLiteral("changes"), directory.path(), QString::number(reached + 1)});
            QVERIFY(child.waitForStarted(-1));
            while (!child.canReadLine())
                QVERIFY2(child.waitForReadyRead(-1), qPrintable(child.readAllStandardError()));
            QCOMPARE(child.readLine().trimmed(), QByteArray("opened"));
            // From a fraction of a millisecond to about 50, so the kill falls
            // on every part of a change.
            ::usleep(static_cast<useconds_t>((kill * 7919) % 50000 + (kill % 5) * 131));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(-1));

            const QStringList leftOver = QDir(directory.path()).entryList({QStringLiteral(".SAVLOD.DB.*")}, QDir::Files | QDir::Hidden);
            if (leftOver.size() > 1) // more than the lock file
                ++repaired;

            engine::Table table;
            table.setDatabaseName(directory.path());
            table.setTableName(QStringLiteral("SAVLOD.DB"));
            table.open();
            const savlodsteps::State found = savlodsteps::read(table);
            table.close();
            int step = reached;
            while (found != expected && step < reached + stepsToSearch)
                savlodsteps::follow(expected, ++step);
            QVERIFY2(found == expected,
                     qPrintable(QStringLiteral("after kill %1 the table matches no state after step %2").arg(kill).arg(reached)));
            reached = step;
            // The next opener cleaned up what the killed process left.
            QCOMPARE(QDir(directory.path()).entryList({QStringLiteral(".SAVLOD.DB.*")}, QDir::Files | QDir::Hidden),
                     QStringList{".SAVLOD.DB.lock"});
        }
        qInfo("%d kills, %d changes made, %d kills left a change to finish or undo", kills, reached, repaired);
        QVERIFY2(reached > kills, "the child made too few changes for the kills to fall inside them");
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "test_crashsafety.moc"
