// Locks between processes: a second process (tablechild) holds a table
// while this one tries it; shared users see each other's posted changes.
#include "engine/engineerror.h"
#include "engine/tables/filesetcommit.h"
#include "engine/tables/table.h"
#include "engine/tables/tablelock.h"
#include "engine/tables/tableservices.h"
#include "saved/savedquerytable.h"
#include "support/scratchdisk.h"
#include "support/tablebuilders.h"
#include "support/toolrun.h"
#include "tablefixtures.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using engine::Table;

namespace {

// The other process, holding the table until it is told to quit.
class Holder {
public:
    // Construction blocks until the child has printed its first line. By then its attempt to open
    // the table is over, so a test can go on at once, without sleeping. That line is "opened" on
    // success and starts with "error: " when the table was refused.
    Holder(const QString& path, bool exclusive)
    {
        process_.start(
            QStringLiteral(BRINDOR_TABLE_CHILD),
            {QStringLiteral("hold"), path, exclusive ? QStringLiteral("exclusive") : QStringLiteral("shared")});
        firstLine_ = readLine();
    }
    // Leaving the scope of a Holder ends its use of the table: the destructor waits, with no time
    // limit, until the child is gone. Tests rely on this when they open the table right after the
    // closing brace. A child that has already ended is left alone.
    ~Holder()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.write("quit\n");
            // Qt closes the channel after the pending bytes are written, so "quit" still gets
            // through and the child then meets the end of its input.
            process_.closeWriteChannel();
            if (!process_.waitForFinished(-1))
                process_.kill();
        }
    }
    QString firstLine() const { return firstLine_; }
    // Sends a command without reading the answer, for answers that are expected late; the caller
    // fetches them with nextLine(). No event loop runs here, so the wait is what pushes the bytes
    // out.
    void send(const QByteArray& command)
    {
        process_.write(command + '\n');
        process_.waitForBytesWritten(-1);
    }
    // Whether a line comes within the time; waiting for what should not come.
    bool saysWithin(int milliseconds) { return process_.canReadLine() || process_.waitForReadyRead(milliseconds); }
    QString nextLine() { return readLine(); }
    // Sends one command and blocks for one line. An answer still unread from an earlier send()
    // would be taken for this one, so fetch that first. The written bytes go out while readLine()
    // waits.
    QString ask(const QByteArray& command)
    {
        process_.write(command + '\n');
        return readLine();
    }

private:
    // Waits without a time limit for a whole line. If the child ends first, the text returned
    // holds its error output, so the caller's comparison fails with the cause in its message.
    QString readLine()
    {
        // Data may arrive in pieces, so having something to read does not yet mean a full line;
        // the loop goes on until there is one.
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(-1))
                return QStringLiteral("(the other process ended: %1)")
                    .arg(QString::fromLocal8Bit(process_.readAllStandardError()));
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    QProcess process_;
    // Kept because tests look at it more than once, for the check and again for the failure
    // message.
    QString firstLine_;
};

// A table with a memo, as nobody here has changed it: no sidecar.
QString unchangedTable(const QString& directory)
{
    // The memo text has 41 characters and the field a width of 10, so reading it back whole needs
    // the memo file NOTES.MB beside the table.
    const QString path = tablefixtures::makeTable(
        directory, QStringLiteral("NOTES.DB"),
        {tablefixtures::field("NAME", engine::FieldType::String, 10),
         tablefixtures::field("NOTE", engine::FieldType::Memo, 10)},
        1, {{QStringLiteral("first"), QStringLiteral("a memo longer than its part in the record")}});
    // Building the table may leave a lock file. Without this removal a test could not tell a file
    // made by reading from one that was there before.
    QFile::remove(engine::TableLock::sidecarPath(path));
    return path;
}

// Hidden entries must be included, since the lock file, the stage file and the journal leftovers
// have names starting with a dot. QDir sorts by name by default, so two lists of the same folder
// can be compared directly.
QStringList folderFiles(const QString& directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The leftovers of a writer that died, by what it had done.
void leaveBehind(const QString& directory, const QString& leftover)
{
    const QString table = directory + QStringLiteral("/NOTES.DB");
    // Each branch stands for a later moment of the writer's death: staging, writing the journal,
    // journal complete. An empty string matches none of them and leaves the folder as it is.
    if (leftover == QLatin1String("stage file")) {
        testsupport::writeFile(directory + QStringLiteral("/.NOTES.DB.new.NOTES.MB"), "half a memo file");
    } else if (leftover == QLatin1String("journal being written")) {
        // The journal is still under its temporary name and breaks off inside the word "rename",
        // with no "end" line, so nothing has been committed yet.
        testsupport::writeFile(engine::FileSetCommit::journalPath(table) + QStringLiteral(".tmp"),
                               "brindor table change 1\nrena");
    } else if (leftover == QLatin1String("whole journal")) {
        // The stage file is a copy of the real memo file. Carrying out the journal's rename
        // therefore gives the same memo contents, and the table must still read as one record
        // afterwards.
        QFile::copy(directory + QStringLiteral("/NOTES.MB"), directory + QStringLiteral("/.NOTES.DB.new.NOTES.MB"));
        testsupport::writeFile(engine::FileSetCommit::journalPath(table),
                               "brindor table change 1\nrename\t.NOTES.DB.new.NOTES.MB\tNOTES.MB\nend\n");
    }
}

} // namespace

// Each test builds its own folder and table, so the tests share no state and can run in any order.
// A Holder or a bare QProcess plays the other user; Table and openTableReader() are the two ways
// in from this process.
class TestTableLocks : public QObject {
    Q_OBJECT

private slots:
    // All four pairs of modes; only shared beside shared opens. The complaint follows from what
    // the newcomer asks for: wanting exclusive use gives the same text whether the holder is
    // shared or exclusive. usersInOneProcess() runs on these rows too.
    void useLocks_data()
    {
        QTest::addColumn<bool>("otherExclusive");
        QTest::addColumn<bool>("ownExclusive");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("shared beside shared") << false << false << true << "";
        QTest::newRow("exclusive beside shared") << false << true << false << "cannot be opened for exclusive use";
        QTest::newRow("shared beside exclusive")
            << true << false << false << "is open for exclusive use by another user";
        QTest::newRow("exclusive beside exclusive") << true << true << false << "cannot be opened for exclusive use";
    }
    void useLocks()
    {
        QFETCH(bool, otherExclusive);
        QFETCH(bool, ownExclusive);
        QFETCH(bool, opens);
        QFETCH(QString, complaint);
        QTemporaryDir directory;
        const QString path = saved::ensureSavedQueryTable(directory.path());
        Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(QStringLiteral("SAVLOD.DB"));
        table.setExclusive(ownExclusive);
        {
            // The holder must have the table before open() is tried, and the inner scope ends its
            // use before the last part of the test.
            Holder other(path, otherExclusive);
            // Without this check a child that failed to open the table would leave it free, and
            // the rows that expect a refusal would fail for a misleading reason.
            QCOMPARE(other.firstLine(), QStringLiteral("opened"));
            try {
                table.open();
                // Reached only if open() did not throw, so rows that expect a refusal fail here.
                QVERIFY2(opens, "the table opened");
            } catch (const engine::EngineError& error) {
                QVERIFY2(!opens, qPrintable(error.message()));
                QVERIFY2(error.message().contains(complaint), qPrintable(error.message()));
                QVERIFY2(error.message().contains(QLatin1String("SAVLOD.DB")), qPrintable(error.message()));
            }
        }
        // Once the other process is gone, every way of opening works.
        table.close();
        // The table keeps the mode of its row, so shared and exclusive opening are both tried
        // again on a free table. In the refused rows this also shows that a failed open() leaves
        // the component usable.
        table.open();
        QVERIFY(table.isOpen());
    }

    // Two components of one process are two users of the table as well.
    void usersInOneProcess_data() { useLocks_data(); }
    // The same rows as useLocks(), with the first component in the part of the other process:
    // otherExclusive sets its mode. Locks that counted only per process would let the second
    // component in and fail three of the four rows.
    void usersInOneProcess()
    {
        QFETCH(bool, otherExclusive);
        QFETCH(bool, ownExclusive);
        QFETCH(bool, opens);
        QFETCH(QString, complaint);
        QTemporaryDir directory;
        saved::ensureSavedQueryTable(directory.path());
        Table first;
        first.setDatabaseName(directory.path());
        first.setTableName(QStringLiteral("SAVLOD.DB"));
        first.setExclusive(otherExclusive);
        first.open();
        Table second;
        second.setDatabaseName(directory.path());
        // The name has no extension here, while the first component gave "SAVLOD.DB". The refusals
        // come about only if both spellings lead to the same file and so to the same lock.
        second.setTableName(QStringLiteral("SAVLOD"));
        second.setExclusive(ownExclusive);
        try {
            second.open();
            QVERIFY2(opens, "the table opened");
        } catch (const engine::EngineError& error) {
            QVERIFY2(!opens, qPrintable(error.message()));
            QVERIFY2(error.message().contains(complaint), qPrintable(error.message()));
        }
        // The second component is closed as well, because it is open in the shared row. Opening it
        // again then shows that the first one really gave up its use.
        first.close();
        second.close();
        second.open();
        QVERIFY(second.isOpen());
    }

    // The reverse of useLocks(): this process has exclusive use and the child is the one refused.
    void ownExclusiveKeepsTheOtherOut()
    {
        QTemporaryDir directory;
        const QString path = saved::ensureSavedQueryTable(directory.path());
        Table table;
        table.setDatabaseName(directory.path());
        // Lower case on purpose, while the child gets the path as ensureSavedQueryTable() returned
        // it; both must still meet at the same lock.
        table.setTableName(QStringLiteral("savlod.db"));
        table.setExclusive(true);
        table.open();
        Holder other(path, false);
        QVERIFY2(other.firstLine().startsWith(QLatin1String("error: ")), qPrintable(other.firstLine()));
        table.close();
        // The first line is read once, when a Holder is made, so trying again after close() takes
        // a new child.
        Holder later(path, false);
        QCOMPARE(later.firstLine(), QStringLiteral("opened"));
    }

    // A reader opened by path goes round the Table component, so it needs its own proof that it is
    // refused beside an exclusive user and admitted beside a shared one.
    void readerRespectsExclusiveUse()
    {
        QTemporaryDir directory;
        const QString path = saved::ensureSavedQueryTable(directory.path());
        {
            Holder other(path, true);
            QCOMPARE(other.firstLine(), QStringLiteral("opened"));
            try {
                engine::openTableReader(path);
                QFAIL("read a table another process holds for exclusive use");
            } catch (const engine::EngineError& error) {
                QVERIFY2(error.message().contains(QLatin1String("exclusive")), qPrintable(error.message()));
            }
        }
        {
            Holder other(path, false);
            // The constructor has already taken the "opened" line, so the next line is the answer
            // to this command. The holder still has the table open when the reader starts, which
            // shows that posted records are visible before the poster closes.
            QCOMPARE(other.ask("append theirs"), QStringLiteral("appended"));
            std::unique_ptr<engine::TableReader> reader = engine::openTableReader(path);
            engine::Record record;
            QVERIFY(reader->next(record));
            QCOMPARE(record.value(0).toString(), QStringLiteral("theirs"));
            // The table was empty before, so "theirs" is the one record and the reader must end
            // here.
            QVERIFY(!reader->next(record));
        }
    }

    // Users sharing a folder must all be able to lock its tables, whatever
    // the umask of the one who opened a table first.
    void lockFileIsWritableByEveryUserOfTheFolder()
    {
        QTemporaryDir directory;
        const QString path = saved::ensureSavedQueryTable(directory.path());
        // The lock file has to be made anew under the umask set below; one already there would
        // keep its old mode.
        QFile::remove(engine::TableLock::sidecarPath(path));
        // A umask of 022 takes the write bit from group and others: a file asked for with 0666
        // comes out as 0644. The test expects 0666, so the mode must not be left to the umask. The
        // old value is put back afterwards, since the umask belongs to the whole process.
        const mode_t saved = ::umask(022);
        {
            Table table;
            table.setDatabaseName(directory.path());
            table.setTableName(QStringLiteral("SAVLOD.DB"));
            table.open();
            // A change is needed here, because merely opening a table makes no lock file, as
            // readingMakesNoFile() checks.
            table.appendRecord({"made by a change"});
        }
        ::umask(saved);
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(engine::TableLock::sidecarPath(path)).constData(), &info), 0);
        // The mask drops the file type bits that st_mode also carries.
        QCOMPARE(info.st_mode & 0777, mode_t(0666));
    }

    // Waiting for its own reader to finish would never end.
    void changeWhileThisProcessReadsIsRefused()
    {
        // A change from another process waits for a reader, as readersWithoutSidecarAreSeen()
        // shows. Here the reader belongs to the thread that wants the change, so a wait would keep
        // it from ever being released, and an error is expected at once.
        QTemporaryDir directory;
        const QString path = saved::ensureSavedQueryTable(directory.path());
        Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(QStringLiteral("SAVLOD.DB"));
        table.open();
        {
            std::unique_ptr<engine::TableReader> reader = engine::openTableReader(path);
            try {
                table.appendRecord({"while reading"});
                QFAIL("changed a table this process is reading");
            } catch (const engine::EngineError& error) {
                QVERIFY2(error.message().contains(QLatin1String("being read")), qPrintable(error.message()));
            }
            Table other; // reading beside a reader is fine
            other.setDatabaseName(directory.path());
            other.setTableName(QStringLiteral("SAVLOD.DB"));
            other.open();
            // The refused append must have left nothing behind, so the count is still 0.
            QCOMPARE(other.recordCount(), 0);
        }
        // The reader went with the scope above. The same component can now append, so the earlier
        // refusal did not spoil it.
        table.appendRecord({"after reading"});
        QCOMPARE(table.recordCount(), 1);
    }

    // Two users each add 1 to one record many times, at the same moment: a
    // post over the other's change is refused, so none is lost and every
    // post that was reported done counts.
    void concurrentEditsLoseNoPost_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("keyFields");
        // One scenario over three kinds of table, as finding the record again and noticing the
        // other's change may not be taken for granted without a key or in the other format.
        QTest::newRow("keyed Paradox") << "COUNTER.DB" << 1;
        QTest::newRow("Paradox without key") << "COUNTER.DB" << 0;
        QTest::newRow("dBASE") << "COUNTER.DBF" << 0;
    }
    void concurrentEditsLoseNoPost()
    {
        QFETCH(QString, fileName);
        QFETCH(int, keyFields);
        QTemporaryDir directory;
        // A single record with ID 1 and VALUE 0. Each post that goes through adds 1, so VALUE ends
        // as the number of posts that really reached the table.
        const QString path = tablefixtures::makeTable(directory.path(), fileName,
                                                      {tablefixtures::field("ID", engine::FieldType::Integer, 6),
                                                       tablefixtures::field("VALUE", engine::FieldType::Integer, 9)},
                                                      keyFields, {{1, 0}});
        constexpr int times = 80;
        QProcess users[2];
        // Both children must report "opened" before either is told to go. Starting them one by one
        // could let the first finish before the second begins, and no edits would collide.
        for (QProcess& user : users) {
            user.start(QStringLiteral(BRINDOR_TABLE_CHILD),
                       {QStringLiteral("increments"), path, QString::number(times)});
            QVERIFY(user.waitForReadyRead(-1));
            QCOMPARE(user.readLine().trimmed(), QByteArray("opened"));
        }
        for (QProcess& user : users) {
            user.write("go\n");
            QVERIFY(user.waitForBytesWritten(-1));
        }
        int posted = 0;
        for (QProcess& user : users) {
            // Output is read only after the child has ended, so the whole report is there.
            QVERIFY(user.waitForFinished(-1));
            const QByteArray said = user.readAllStandardOutput().trimmed();
            QVERIFY2(user.exitCode() == 0 && said.startsWith("posted "),
                     (said + user.readAllStandardError()).constData());
            // "posted " has 7 characters, so "posted 75" gives 75. If the other child says "posted
            // 70", the sum is 145 and VALUE must be 145: less means a lost post, more a post that
            // was done but reported as refused.
            posted += said.mid(7).toInt();
        }
        // If every post were refused, 0 would equal the untouched VALUE and the test would prove
        // nothing.
        QVERIFY(posted > 0);
        Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(fileName);
        table.open();
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(table.fieldAsInteger(1), qint64(posted));
    }

    // Reading a table makes no file beside it, whichever way it is read.
    void readingMakesNoFile()
    {
        QTemporaryDir directory;
        const QString path = unchangedTable(directory.path());
        // Listed after the lock file was removed, so a lock file made by any of the readers below
        // would show up as a difference.
        const QStringList before = folderFiles(directory.path());
        {
            Table table;
            table.setDatabaseName(directory.path());
            table.setTableName(QStringLiteral("NOTES.DB"));
            table.open();
            QCOMPARE(table.recordCount(), 1);
            table.first();
            // Fetching the memo brings the memo file into the test, not just the table file.
            QCOMPARE(table.memoLines(1), QStringList{"a memo longer than its part in the record"});
            std::unique_ptr<engine::TableReader> reader = engine::openTableReader(path);
            engine::Record record;
            QVERIFY(reader->next(record));
        }
        Holder other(path, false);
        QCOMPARE(other.firstLine(), QStringLiteral("opened"));
        QCOMPARE(other.ask("count"), QStringLiteral("1"));
        // The child still has the table open at this point, so a file that exists only during its
        // use would be noticed too.
        QCOMPARE(folderFiles(directory.path()), before);
    }

    // Users who found no sidecar still count: an exclusive user is kept out,
    // and a change waits for a reader to finish.
    void readersWithoutSidecarAreSeen()
    {
        // The table starts without a lock file and reading makes none, so the exclusive user and
        // the writer below must notice the readers in some other way than through an existing
        // sidecar.
        QTemporaryDir directory;
        const QString path = unchangedTable(directory.path());
        {
            Table table;
            table.setDatabaseName(directory.path());
            table.setTableName(QStringLiteral("NOTES.DB"));
            table.open();
            Holder exclusive(path, true);
            QVERIFY2(exclusive.firstLine().contains(QLatin1String("is in use by another user")),
                     qPrintable(exclusive.firstLine()));
        }
        Holder other(path, false);
        QCOMPARE(other.firstLine(), QStringLiteral("opened"));
        {
            std::unique_ptr<engine::TableReader> reader = engine::openTableReader(path);
            // send() and not ask(): the answer cannot come while this thread holds the reader, and
            // ask() would wait for it without end.
            other.send("append second");
            // Half a second of silence counts as waiting. An "error: " line would fail here as
            // well, so the change must be held back and not refused.
            QVERIFY2(!other.saysWithin(500), "changed the table while it was being read");
            engine::Record record;
            QVERIFY(reader->next(record));
            QCOMPARE(record.value(0).toString(), QStringLiteral("first"));
            QVERIFY(!reader->next(record));
        }
        // The reader is gone with its scope, and only now may the append go through.
        QCOMPARE(other.nextLine(), QStringLiteral("appended"));
        QCOMPARE(other.ask("count"), QStringLiteral("2"));
    }

    // What a writer that died left in a folder that can no longer be
    // written: the table is read as committed, from another process, and
    // nothing is cleaned up or made; once the folder can be written the
    // next reader cleans up.
    void readOnlyFolderWithLeftovers_data()
    {
        QTest::addColumn<bool>("mounted"); // a read-only mount, or a folder without write permission
        QTest::addColumn<QString>("leftover");
        QTest::addColumn<QString>("said"); // the start of what the reader says
        // Every leftover is tried in both kinds of folder, which makes eight rows. A stage file or
        // an unfinished journal commits nothing, so the old record is read. A whole journal is
        // committed but needs writing to finish, so the reader must report an error instead of
        // reading a half-changed table.
        for (const bool mounted : {false, true}) {
            const char* folder = mounted ? "read-only mount" : "folder without write permission";
            QTest::addRow("%s, nothing left", folder) << mounted << ""
                                                      << "records 1 1";
            QTest::addRow("%s, stage file", folder) << mounted << "stage file"
                                                    << "records 1 1";
            QTest::addRow("%s, journal being written", folder) << mounted << "journal being written"
                                                               << "records 1 1";
            QTest::addRow("%s, whole journal", folder) << mounted << "whole journal"
                                                       << "error: Table ";
        }
    }
    void readOnlyFolderWithLeftovers()
    {
        QFETCH(bool, mounted);
        QFETCH(QString, leftover);
        QFETCH(QString, said);
        QTemporaryDir scratch;
        std::unique_ptr<testsupport::ScratchDisk> disk;
        QString directory = scratch.path();
        // Only the mounted rows need a disk of their own; if none can be had, the row is skipped
        // with the reason.
        if (mounted) {
            disk = std::make_unique<testsupport::ScratchDisk>();
            if (!disk->unavailable().isEmpty())
                QSKIP(qPrintable(disk->unavailable()));
            directory = disk->path();
        }
        // The table and the leftovers must be in place before write permission is taken away
        // below, and the list of files is taken last.
        const QString path = unchangedTable(directory);
        leaveBehind(directory, leftover);
        const QStringList before = folderFiles(directory);
        QStringList command{QStringLiteral(BRINDOR_TABLE_CHILD), QStringLiteral("read"), path};
        if (mounted) {
            QVERIFY(disk->makeReadOnly());
        } else {
            // Mode 0555: everybody may list and enter the folder, nobody may write. The rights for
            // others matter because the reader may run as another user, and a QTemporaryDir starts
            // out open to its owner only.
            QVERIFY(QFile::setPermissions(directory,
                                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther));
            // The superuser may write anywhere: the reader is another user.
            if (::geteuid() == 0) {
                if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                    QSKIP("reading as another user than the superuser needs setpriv");
                // The whole command is put behind setpriv, which changes user and group, drops the
                // extra groups and then runs the child with its arguments unchanged.
                command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                      QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")} +
                    command;
            }
        }
        const testsupport::ToolRun run = testsupport::runTool(command.first(), command.mid(1));
        QVERIFY2(run.out.startsWith(said.toUtf8()), (run.out + run.err).constData());
        if (leftover == QLatin1String("whole journal"))
            QVERIFY2(run.out.contains("cannot be written to finish it"), run.out.constData());
        // The reader neither removed a leftover nor made a file, in the rows that read the table
        // and in the one that fails.
        QCOMPARE(folderFiles(directory), before);
        if (mounted)
            return;
        // With write permission back, the folder can be cleaned up by the open() below, and
        // QTemporaryDir can remove it at the end.
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Table table;
        table.setDatabaseName(directory);
        table.setTableName(QStringLiteral("NOTES.DB"));
        table.open();
        QCOMPARE(table.recordCount(), 1);
        // Names starting with ".NOTES.DB." are the table's side files. Only the lock file may
        // remain, so a name such as ".NOTES.DB.new.NOTES.MB" fails the test.
        for (const QString& name : folderFiles(directory))
            QVERIFY2(!name.startsWith(QLatin1String(".NOTES.DB.")) || name == QLatin1String(".NOTES.DB.lock"),
                     qPrintable(name));
    }

    void sharedUsersSeeEachOthersChanges()
    {
        QTemporaryDir directory;
        const QString path = saved::ensureSavedQueryTable(directory.path());
        Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(QStringLiteral("SAVLOD.DB"));
        table.open();
        table.appendRecord({"mine first"});
        Holder other(path, false);
        QCOMPARE(other.firstLine(), QStringLiteral("opened"));
        QCOMPARE(other.ask("count"), QStringLiteral("1"));
        QCOMPARE(other.ask("append theirs"), QStringLiteral("appended"));
        // The component has been open since before the child's append and is not reopened, so it
        // must notice the change by itself.
        QCOMPARE(table.recordCount(), 2);
        table.first();
        QCOMPARE(table.fieldAsString(0), QStringLiteral("mine first"));
        table.next();
        QCOMPARE(table.fieldAsString(0), QStringLiteral("theirs"));
        // A write starts from the other user's latest records.
        table.appendRecord({"mine again"});
        // Three records: "mine first", "theirs" and "mine again". Writing from an old view with
        // one record would have dropped "theirs" and given 2.
        QCOMPARE(other.ask("count"), QStringLiteral("3"));
        // The key "theirs" is taken. The child reports the error as a line and stays usable, and
        // the count below remains 3.
        QCOMPARE(other.ask("append theirs"),
                 QStringLiteral("error: Key violation: table SAVLOD.DB already has a record with this key"));
        QCOMPARE(table.recordCount(), 3);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTableLocks)
#include "test_tablelocks.moc"
