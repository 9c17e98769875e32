// A process killed at any moment while it changes a table leaves a table
// that opens and holds the state before or after one change, memos
// included. The child (tablechild changes) makes the changes of
// savlodsteps.h for ever; it is killed after a different delay each time.
#include "savlodsteps.h"

#include "engine/tables/table.h"
#include "saved/savedquerytable.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <unistd.h>

class TestCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killedWriterLeavesAWholeTable()
    {
        QTemporaryDir directory;
        saved::ensureSavedQueryTable(directory.path());
        constexpr int kills = 60;
        savlodsteps::State expected; // the state after step `reached`
        int reached = 0;
        int repaired = 0;
        int finished = 0; // changes the children said they finished before the kill was timed
        for (int kill = 0; kill < kills; ++kill) {
            QProcess child;
            child.start(QStringLiteral(BRINDOR_TABLE_CHILD),
                        {QStringLiteral("changes"), directory.path(), QString::number(reached + 1)});
            QVERIFY(child.waitForStarted(-1));
            while (!child.canReadLine())
                QVERIFY2(child.waitForReadyRead(-1), qPrintable(child.readAllStandardError()));
            QCOMPARE(child.readLine().trimmed(), QByteArray("opened"));
            // Some changes are let finish first, however fast the machine is;
            // then a wait from a fraction of a millisecond to about 50, so
            // the kill falls on every part of a change.
            int lastFinished = reached; // the last change the child said it finished
            auto takeReport = [&](const QByteArray& line) {
                if (!line.startsWith("done "))
                    return false;
                lastFinished = std::max(lastFinished, line.mid(5).trimmed().toInt());
                ++finished;
                return true;
            };
            for (int done = 0; done < kill % 4;) {
                while (!child.canReadLine())
                    QVERIFY2(child.waitForReadyRead(-1), qPrintable(child.readAllStandardError()));
                if (takeReport(child.readLine()))
                    ++done;
            }
            ::usleep(static_cast<useconds_t>((kill * 7919) % 50000 + (kill % 5) * 131));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(-1));
            for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
                takeReport(line);

            const QStringList leftOver =
                QDir(directory.path()).entryList({QStringLiteral(".SAVLOD.DB.*")}, QDir::Files | QDir::Hidden);
            if (leftOver.size() > 1) // more than the lock file
                ++repaired;

            engine::Table table;
            table.setDatabaseName(directory.path());
            table.setTableName(QStringLiteral("SAVLOD.DB"));
            table.open();
            const savlodsteps::State found = savlodsteps::read(table);
            table.close();
            // A finished change is in the table for good; after it there is
            // at most the one that was under way (the child says "done"
            // after each change, so it may have made one more unsaid).
            int step = reached;
            while (step < lastFinished)
                savlodsteps::follow(expected, ++step);
            if (found != expected)
                savlodsteps::follow(expected, ++step);
            QVERIFY2(found == expected,
                     qPrintable(QStringLiteral(
                                    "after kill %1 the table is neither the state after step %2 nor the one after it")
                                    .arg(kill)
                                    .arg(lastFinished)));
            reached = step;
            // The next opener cleaned up what the killed process left.
            QCOMPARE(QDir(directory.path()).entryList({QStringLiteral(".SAVLOD.DB.*")}, QDir::Files | QDir::Hidden),
                     QStringList{".SAVLOD.DB.lock"});
        }
        qInfo("%d kills, %d changes reported finished, %d kills left a change to finish or undo", kills, finished,
              repaired);
    }
};

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "test_crashsafety.moc"
