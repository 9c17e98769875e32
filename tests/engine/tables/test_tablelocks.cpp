// Locks between processes: a second process (tablechild) holds a table
// while this one tries it; shared users see each other's posted changes.
#include "engine/engineerror.h"
#include "engine/tables/table.h"
#include "engine/tables/tablelock.h"
#include "engine/tables/tableservices.h"
#include "saved/savedquerytable.h"
#include "tablefixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using engine::Table;

namespace {

// The other process, holding the table until it is told to quit.
class Holder {
public:
    Holder(const QString& path, bool exclusive)
    {
        process_.start(
            QStringLiteral(BRINDOR_TABLE_CHILD),
            {QStringLiteral("hold"), path, exclusive ? QStringLiteral("exclusive") : QStringLiteral("shared")});
        firstLine_ = readLine();
    }
    ~Holder()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.write("quit\n");
            process_.closeWriteChannel();
            if (!process_.waitForFinished(-1))
                process_.kill();
        }
    }
    QString firstLine() const { return firstLine_; }
    QString ask(const QByteArray& command)
    {
        process_.write(command + '\n');
        return readLine();
    }

private:
    QString readLine()
    {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(-1))
                return QStringLiteral("(the other process ended: %1)")
                    .arg(QString::fromLocal8Bit(process_.readAllStandardError()));
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    QProcess process_;
    QString firstLine_;
};

} // namespace

class TestTableLocks : public QObject {
    Q_OBJECT

private slots:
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
            Holder other(path, otherExclusive);
            QCOMPARE(other.firstLine(), QStringLiteral("opened"));
            try {
                table.open();
                QVERIFY2(opens, "the table opened");
            } catch (const engine::EngineError& error) {
                QVERIFY2(!opens, qPrintable(error.message()));
                QVERIFY2(error.message().contains(complaint), qPrintable(error.message()));
                QVERIFY2(error.message().contains(QLatin1String("SAVLOD.DB")), qPrintable(error.message()));
            }
        }
        // Once the other process is gone, every way of opening works.
        table.close();
        table.open();
        QVERIFY(table.isOpen());
    }

    // Two components of one process are two users of the table as well.
    void usersInOneProcess_data() { useLocks_data(); }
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
        second.setTableName(QStringLiteral("SAVLOD"));
        second.setExclusive(ownExclusive);
        try {
            second.open();
            QVERIFY2(opens, "the table opened");
        } catch (const engine::EngineError& error) {
            QVERIFY2(!opens, qPrintable(error.message()));
            QVERIFY2(error.message().contains(complaint), qPrintable(error.message()));
        }
        first.close();
        second.close();
        second.open();
        QVERIFY(second.isOpen());
    }

    void ownExclusiveKeepsTheOtherOut()
    {
        QTemporaryDir directory;
        const QString path = saved::ensureSavedQueryTable(directory.path());
        Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(QStringLiteral("savlod.db"));
        table.setExclusive(true);
        table.open();
        Holder other(path, false);
        QVERIFY2(other.firstLine().startsWith(QLatin1String("error: ")), qPrintable(other.firstLine()));
        table.close();
        Holder later(path, false);
        QCOMPARE(later.firstLine(), QStringLiteral("opened"));
    }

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
            QCOMPARE(other.ask("append theirs"), QStringLiteral("appended"));
            std::unique_ptr<engine::TableReader> reader = engine::openTableReader(path);
            engine::Record record;
            QVERIFY(reader->next(record));
            QCOMPARE(record.value(0).toString(), QStringLiteral("theirs"));
            QVERIFY(!reader->next(record));
        }
    }

    // Users sharing a folder must all be able to lock its tables, whatever
    // the umask of the one who opened a table first.
    void lockFileIsWritableByEveryUserOfTheFolder()
    {
        QTemporaryDir directory;
        const QString path = saved::ensureSavedQueryTable(directory.path());
        QFile::remove(engine::TableLock::sidecarPath(path));
        const mode_t saved = ::umask(022);
        {
            Table table;
            table.setDatabaseName(directory.path());
            table.setTableName(QStringLiteral("SAVLOD.DB"));
            table.open();
        }
        ::umask(saved);
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(engine::TableLock::sidecarPath(path)).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0666));
    }

    // Waiting for its own reader to finish would never end.
    void changeWhileThisProcessReadsIsRefused()
    {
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
            QCOMPARE(other.recordCount(), 0);
        }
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
        QTest::newRow("keyed Paradox") << "COUNTER.DB" << 1;
        QTest::newRow("Paradox without key") << "COUNTER.DB" << 0;
        QTest::newRow("dBASE") << "COUNTER.DBF" << 0;
    }
    void concurrentEditsLoseNoPost()
    {
        QFETCH(QString, fileName);
        QFETCH(int, keyFields);
        QTemporaryDir directory;
        const QString path = tablefixtures::makeTable(directory.path(), fileName,
                                                      {tablefixtures::field("ID", engine::FieldType::Integer, 6),
                                                       tablefixtures::field("VALUE", engine::FieldType::Integer, 9)},
                                                      keyFields, {{1, 0}});
        constexpr int times = 80;
        QProcess users[2];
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
            QVERIFY(user.waitForFinished(-1));
            const QByteArray said = user.readAllStandardOutput().trimmed();
            QVERIFY2(user.exitCode() == 0 && said.startsWith("posted "),
                     (said + user.readAllStandardError()).constData());
            posted += said.mid(7).toInt();
        }
        QVERIFY(posted > 0);
        Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(fileName);
        table.open();
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(table.fieldAsInteger(1), qint64(posted));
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
        QCOMPARE(table.recordCount(), 2);
        table.first();
        QCOMPARE(table.fieldAsString(0), QStringLiteral("mine first"));
        table.next();
        QCOMPARE(table.fieldAsString(0), QStringLiteral("theirs"));
        // A write starts from the other user's latest records.
        table.appendRecord({"mine again"});
        QCOMPARE(other.ask("count"), QStringLiteral("3"));
        QCOMPARE(other.ask("append theirs"),
                 QStringLiteral("error: Key violation: table SAVLOD.DB already has a record with this key"));
        QCOMPARE(table.recordCount(), 3);
    }
};

QTEST_GUILESS_MAIN(TestTableLocks)
#include "test_tablelocks.moc"
