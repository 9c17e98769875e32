// Replacing a table's file set at once: a commit, a change given up, and
// what the next opener does with a journal it finds, whole or not.
#include "engine/engineerror.h"
#include "engine/tables/filesetcommit.h"
#include "support/recordingwarnings.h"
#include "support/tablebuilders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using engine::FileSetCommit;

namespace {

using testsupport::writeFile;

// A file that cannot be opened reads as "(missing)", not as empty bytes, so a comparison tells a
// lost file from one that was emptied.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Answers the names that begin with a dot, as the stage files do (.T.DB.new.T.DB). An empty list
// after a commit or a recovery means that no such file was left beside the table.
QStringList hiddenFiles(const QString& directory)
{
    QStringList hidden;
    // QDir::Hidden adds the hidden files to the ordinary ones, so T.DB and the like are listed too
    // and have to be filtered out by name.
    for (const QString& name : QDir(directory).entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(QLatin1Char('.')))
            hidden.append(name);
    }
    return hidden;
}

} // namespace

// Each test makes its own temporary folder and shares no state with the others, so they can run
// alone or in any order.
class TestFileSetCommit : public QObject {
    Q_OBJECT

private slots:
    void commitReplacesTheWholeSet()
    {
        QTemporaryDir directory;
        const QString table = directory.filePath(QStringLiteral("T.DB"));
        writeFile(table, "old table");
        writeFile(directory.filePath(QStringLiteral("T.MB")), "old memos");
        writeFile(directory.filePath(QStringLiteral("T.PX")), "old index");
        {
            // The block ends the commit object before the checks, so they also cover what its
            // destructor does.
            FileSetCommit commit(table);
            writeFile(commit.stagePath(QStringLiteral("T.DB")), "new table");
            writeFile(commit.stagePath(QStringLiteral("T.MB")), "new memos");
            // The change stages no new T.PX. An index left from the old table would not belong to
            // the new one, so it has to go in the same commit.
            commit.removeOnCommit(QStringLiteral("T.PX"));
            commit.commit();
        }
        QCOMPARE(readFile(table), QByteArray("new table"));
        QCOMPARE(readFile(directory.filePath(QStringLiteral("T.MB"))), QByteArray("new memos"));
        QVERIFY(!QFile::exists(directory.filePath(QStringLiteral("T.PX"))));
        QCOMPARE(hiddenFiles(directory.path()), QStringList());
    }

    void uncommittedChangeLeavesTheOldSet()
    {
        QTemporaryDir directory;
        const QString table = directory.filePath(QStringLiteral("T.DB"));
        writeFile(table, "old table");
        {
            // Leaving the block without commit() gives the change up: both stage files must go.
            FileSetCommit commit(table);
            writeFile(commit.stagePath(QStringLiteral("T.DB")), "new table");
            writeFile(commit.stagePath(QStringLiteral("T.MB")), "new memos");
        }
        QCOMPARE(readFile(table), QByteArray("old table"));
        // T.MB did not exist before the change, so the old set is restored only if it is still
        // absent.
        QVERIFY(!QFile::exists(directory.filePath(QStringLiteral("T.MB"))));
        QCOMPARE(hiddenFiles(directory.path()), QStringList());
    }

    void missingStageFileStopsTheCommit()
    {
        QTemporaryDir directory;
        const QString table = directory.filePath(QStringLiteral("T.DB"));
        writeFile(table, "old table");
        FileSetCommit commit(table);
        writeFile(commit.stagePath(QStringLiteral("T.DB")), "new table");
        // Asking for the stage path is enough to make T.MB part of the set. The commit must then
        // refuse as a whole, although the stage file of T.DB is there and could have been renamed.
        commit.stagePath(QStringLiteral("T.MB")); // never written
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, commit.commit());
        QCOMPARE(readFile(table), QByteArray("old table"));
    }

    // A directory where a renamed file must go: the rename fails after the
    // journal is in place, so the change has happened and the next opener
    // finishes it.
    void stepFailingAfterTheJournalIsLeftToTheNextOpener()
    {
        QTemporaryDir directory;
        const QString table = directory.filePath(QStringLiteral("T.DB"));
        const QString memos = directory.filePath(QStringLiteral("T.MB"));
        writeFile(table, "old table");
        // A file cannot be renamed onto a directory, so this blocks the step for T.MB and leaves
        // the one for T.DB possible.
        QVERIFY(QDir(directory.path()).mkdir(QStringLiteral("T.MB")));
        {
            FileSetCommit commit(table);
            writeFile(commit.stagePath(QStringLiteral("T.DB")), "new table");
            writeFile(commit.stagePath(QStringLiteral("T.MB")), "new memos");
            // This must not throw: the change counts as made once the journal is in place, and a
            // step that failed is told through unfinished().
            commit.commit();
            QVERIFY(commit.unfinished().contains(QStringLiteral("T.MB")));
        }
        QCOMPARE(readFile(table), QByteArray("new table"));
        QVERIFY(QFile::exists(FileSetCommit::journalPath(table)));
        QVERIFY(FileSetCommit::needsRecovery(table));
        QVERIFY(QDir(directory.path()).rmdir(QStringLiteral("T.MB")));
        // The stage file of T.DB was already renamed by the commit, so recovery has to pass over
        // that step and still do the one for T.MB.
        FileSetCommit::recover(table);
        QCOMPARE(readFile(table), QByteArray("new table"));
        QCOMPARE(readFile(memos), QByteArray("new memos"));
        QCOMPARE(hiddenFiles(directory.path()), QStringList());
    }

    // A journal the next opener finds: what was left by a process that died.
    void recoveryActsOnWholeJournalsOnly_data()
    {
        // The journal column is the content of the journal file, where empty means that no file is
        // written. The other two are what T.DB and T.MB must hold after recovery.
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("memos");
        // A step is one line with fields parted by tabs: the action, the stage name for a rename,
        // and the target. A stage name is a dot, the table's name, ".new." and the target's name.
        const QByteArray renames = "rename\t.T.DB.new.T.DB\tT.DB\nrename\t.T.DB.new.T.MB\tT.MB\n";
        QTest::newRow("none: the change is undone")
            << QByteArray() << QByteArray("old table") << QByteArray("old memos");
        QTest::newRow("whole: the change is finished") << "brindor table change 1\n" + renames + "end\n"
                                                       << QByteArray("new table") << QByteArray("new memos");
        QTest::newRow("without its end: undone")
            << "brindor table change 1\n" + renames << QByteArray("old table") << QByteArray("old memos");
        QTest::newRow("not ours: undone")
            << QByteArray("something else\nend\n") << QByteArray("old table") << QByteArray("old memos");
        QTest::newRow("naming another folder: undone")
            << QByteArray("brindor table change 1\nrename\t.T.DB.new.T.DB\t../T.DB\nend\n") << QByteArray("old table")
            << QByteArray("old memos");
        QTest::newRow("putting a file of another table: undone")
            << QByteArray("brindor table change 1\nrename\t.T.DB.new.T.DB\tOTHER.DB\nend\n") << QByteArray("old table")
            << QByteArray("old memos");
        // Carried out, this would put the new memos in the place of the table.
        QTest::newRow("stage name not of the target: undone")
            << QByteArray("brindor table change 1\nrename\t.T.DB.new.T.MB\tT.DB\nend\n") << QByteArray("old table")
            << QByteArray("old memos");
        QTest::newRow("removing another table: undone") << QByteArray("brindor table change 1\nremove\tOTHER.DB\nend\n")
                                                        << QByteArray("old table") << QByteArray("old memos");
        // The name is 302 bytes long, beyond the usual limit of 255. The two renames before it are
        // valid, yet the old files are expected, so every line must be checked before the first
        // step is done.
        QTest::newRow("a name too long for a file: undone")
            << "brindor table change 1\n" + renames + "remove\tT." + QByteArray(300, 'A') + "\nend\n"
            << QByteArray("old table") << QByteArray("old memos");
        // Each byte that is not UTF-8 would read as a character of three.
        QTest::newRow("a name that is not UTF-8, tripled when read: undone")
            << "brindor table change 1\n" + renames + "remove\tT." + QByteArray(100, '\xff') + "\nend\n"
            << QByteArray("old table") << QByteArray("old memos");
        // Only four bytes long, so length cannot be the reason to refuse it: the bytes FE and FF
        // never occur in UTF-8.
        QTest::newRow("a short name that is not UTF-8: undone")
            << "brindor table change 1\n" + renames + "remove\tT.\xfe\xff\nend\n"
            << QByteArray("old table") << QByteArray("old memos");
        QTest::newRow("removing the table itself: undone") << QByteArray("brindor table change 1\nremove\tT.DB\nend\n")
                                                           << QByteArray("old table") << QByteArray("old memos");
    }
    void recoveryActsOnWholeJournalsOnly()
    {
        QFETCH(QByteArray, journal);
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, memos);
        QTemporaryDir parent;
        // The table lies one folder down, so that a journal naming ../T.DB would put its file
        // inside the temporary folder, where the last checks look for it.
        QVERIFY(QDir(parent.path()).mkdir(QStringLiteral("d")));
        const QString directory = parent.filePath(QStringLiteral("d"));
        const QString path = directory + QStringLiteral("/T.DB");
        writeFile(path, "old table");
        writeFile(directory + QStringLiteral("/T.MB"), "old memos");
        writeFile(directory + QStringLiteral("/OTHER.DB"), "another table");
        // Both stage files are present in every row, so a journal is never refused for want of
        // them, and an undone change has something to clear away.
        writeFile(directory + QStringLiteral("/.T.DB.new.T.DB"), "new table");
        writeFile(directory + QStringLiteral("/.T.DB.new.T.MB"), "new memos");
        if (!journal.isEmpty())
            writeFile(FileSetCommit::journalPath(path), journal);
        testsupport::RecordingWarnings warnings;
        FileSetCommit::recover(path);
        QCOMPARE(readFile(path), table);
        // A journal that was not carried out is said once; one that was, not.
        const bool undone = table == "old table";
        // Without a journal the change is undone silently, giving 0. The whole journal also gives
        // 0, and each refused one gives 1.
        QCOMPARE(warnings.texts.size(), undone && !journal.isEmpty() ? 1 : 0);
        if (!warnings.texts.isEmpty()) {
            QVERIFY2(warnings.texts.first().contains(QLatin1String("damaged")), qPrintable(warnings.texts.first()));
            QVERIFY2(warnings.texts.first().contains(path), qPrintable(warnings.texts.first()));
        }
        // A second recovery finds nothing to do: the count of warnings stays the same because the
        // first one took the refused journal away.
        FileSetCommit::recover(path);
        QCOMPARE(warnings.texts.size(), undone && !journal.isEmpty() ? 1 : 0);
        QCOMPARE(readFile(directory + QStringLiteral("/T.MB")), memos);
        QCOMPARE(hiddenFiles(directory), QStringList());
        QVERIFY(!QFile::exists(parent.filePath(QStringLiteral("T.DB"))));
        QCOMPARE(readFile(directory + QStringLiteral("/OTHER.DB")), QByteArray("another table"));
    }

    void finishedChangeIsRecoveredAgainHarmlessly()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("T.DB"));
        writeFile(path, "new table");
        // Killed after the renames, before the journal was removed.
        writeFile(FileSetCommit::journalPath(path), "brindor table change 1\nrename\t.T.DB.new.T.DB\tT.DB\nend\n");
        // The journal is whole but its stage file is gone. That has to be taken as a rename
        // already done, not as damage, and the journal is then removed.
        FileSetCommit::recover(path);
        QCOMPARE(readFile(path), QByteArray("new table"));
        QCOMPARE(hiddenFiles(directory.path()), QStringList());
    }
};

// The tests need no display, so they run on a QCoreApplication. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestFileSetCommit)
#include "test_filesetcommit.moc"
