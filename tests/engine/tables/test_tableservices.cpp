// The table services: finding table files without regard to case, listing
// an alias's tables in a fixed order, and refusing unknown aliases.
#include "engine/engineerror.h"
#include "engine/tables/tablelock.h"
#include "engine/tables/tableservices.h"
#include "tablefixtures.h"

#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace {

// Opening for writing creates the file, or empties one that exists. Zero bytes are enough for the
// tests that go by names alone.
void touch(const QString& path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
}

// An alias SALES over a fresh folder holding empty files of these names.
QString aliasWithFiles(const testsupport::TestEnvironment& environment, const QStringList& files)
{
    // The folder belongs to the environment passed in, so the caller keeps that object alive for
    // as long as it uses the alias.
    const QString directory = environment.makeDirectory(QStringLiteral("sales"));
    for (const QString& name : files)
        touch(directory + QLatin1Char('/') + name);
    // The alias is written as SALES while several tests ask for "sales", so those tests also
    // depend on alias names being found without regard to case.
    environment.writeAliasFile(QStringLiteral("[SALES]\nPATH=%1\n").arg(directory));
    return directory;
}

} // namespace

// Each test makes its own environment or temporary folder, so no alias or file carries over from
// one row to the next.
class TestTableServices : public QObject {
    Q_OBJECT

private slots:
    // The expected value is the file name as spelled on disk. With both "parts.dbf" and "PARTS.db"
    // present, "Parts" gives "PARTS.db". If nothing fits, the name comes back as it was asked for,
    // without an error.
    void resolvesTableFile_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paradox, other case") << QStringList{"CUSTOMER.DB"} << "customer"
                                             << "CUSTOMER.DB";
        QTest::newRow("dbase when no paradox") << QStringList{"Orders.Dbf"} << "ORDERS"
                                               << "Orders.Dbf";
        QTest::newRow("paradox before dbase") << QStringList{"parts.dbf", "PARTS.db"} << "Parts"
                                              << "PARTS.db";
        QTest::newRow("bare name kept") << QStringList{"other.db"} << "missing"
                                        << "missing";
        QTest::newRow("a folder is no table") << QStringList{} << "sub"
                                              << "sub";
    }

    void resolvesTableFile()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        testsupport::TestEnvironment environment;
        const QString directory = aliasWithFiles(environment, files);
        // Every row gets a folder called "sub.db"; the last row asks for "sub" and must not take
        // it for a table.
        QDir(directory).mkdir(QStringLiteral("sub.db"));
        QCOMPARE(engine::resolveTableFile(directory, name), expected);
    }

    // One rule finds a table's file for every part of the program: the
    // alias's path of a table, the name the statement builder gives it and
    // the table component all answer alike.
    void findsTheTablesFile_data()
    {
        // Similar cases to resolveTableFile(), but here a miss must be told apart from a hit: the
        // name is not handed back.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // the file's name on disk; empty for none
        QTest::newRow("bare name, paradox first") << QStringList{"parts.dbf", "PARTS.db"} << "Parts"
                                                  << "PARTS.db";
        QTest::newRow("bare name, dbase") << QStringList{"Orders.Dbf"} << "orders"
                                          << "Orders.Dbf";
        // A given extension decides the format, so "Parts.DBF" finds "parts.dbf" although
        // "PARTS.db" would come first for the bare name.
        QTest::newRow("with its extension, other case") << QStringList{"parts.dbf", "PARTS.db"} << "Parts.DBF"
                                                        << "parts.dbf";
        // A file without an extension is no table, even when it has the name.
        QTest::newRow("a bare file is passed over") << QStringList{"CUSTOMER", "customer.db"} << "CUSTOMER"
                                                    << "customer.db";
        // What follows the last point is not always an extension: ".sales" is none of a table, so
        // it belongs to the name and ".db" is still looked for after it.
        QTest::newRow("a point inside the name") << QStringList{"Q1.SALES.db"} << "q1.sales"
                                                 << "Q1.SALES.db";
        QTest::newRow("a folder is no table") << QStringList{} << "sub"
                                              << "";
        QTest::newRow("no such table") << QStringList{"other.db"} << "missing"
                                       << "";
        QTest::newRow("no such extension") << QStringList{"parts.db"} << "parts.dbf"
                                           << "";
    }
    void findsTheTablesFile()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        testsupport::TestEnvironment environment;
        const QString directory = aliasWithFiles(environment, files);
        QDir(directory).mkdir(QStringLiteral("sub.db"));
        const QString sales = QStringLiteral("sales");
        // This call takes the folder, the others below take the alias; all must settle on the same
        // file.
        const QString found = engine::findTableFile(directory, name);
        QCOMPARE(QFileInfo(found).fileName(), expected);
        // value_or() turns a miss into an empty path, so one comparison serves the rows with a
        // file and those without.
        QCOMPARE(QFileInfo(engine::tablePathOf(sales, name).value_or(QString())).fileName(), expected);
        // The three functions report a miss in their own ways: an empty string, an empty optional
        // and an exception. Callers depend on that difference.
        if (expected.isEmpty()) {
            QVERIFY(found.isEmpty());
            QVERIFY(!engine::tablePathOf(sales, name));
            QVERIFY_THROWS_EXCEPTION(engine::EngineError, engine::tableFilePath(sales, name));
        } else {
            // Canonical paths are compared because the two may spell the folder differently, for
            // example through a symbolic link.
            QCOMPARE(QFileInfo(engine::tableFilePath(sales, name)).canonicalFilePath(),
                     QFileInfo(directory + QLatin1Char('/') + expected).canonicalFilePath());
        }
    }

    void listsTables_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("withExtensions");
        QTest::addColumn<QStringList>("expected");
        // Besides tables in mixed letter case, the list has a text file, a memo file, a lock file
        // and a stage file. The stage file name ends in ".DB", so looking at the extension alone
        // would wrongly list it.
        const QStringList mixed{"vendors.DBF", "Customer.db",       "ORDERS.DB",
                                "orders.dbf",  "notes.txt",         "Items.Db",
                                "alpha.mb",    ".CUSTOMER.DB.lock", ".ORDERS.DB.new.ORDERS.DB"};
        QTest::newRow("with extensions") << mixed << true
                                         << QStringList{"Customer.db", "Items.Db", "ORDERS.DB", "orders.dbf",
                                                        "vendors.DBF"};
        // ORDERS.DB and orders.dbf stay two entries even when the extension is cut off;
        // listDistinctTables() is the one that merges such names.
        QTest::newRow("bare names, both formats twice")
            << mixed << false << QStringList{"Customer", "Items", "ORDERS", "orders", "vendors"};
        QTest::newRow("none") << QStringList{"readme.txt", "x.px"} << false << QStringList{};
        QTest::newRow("empty directory") << QStringList{} << true << QStringList{};
        // Plain character order would put "C.db" before "b.db", since capitals sort first.
        // Ignoring case gives A, b, C, c, with "C.db" ahead of "c.dbf" because it is the shorter
        // of two names that otherwise agree.
        QTest::newRow("case ignored in order")
            << QStringList{"b.db", "A.db", "c.dbf", "C.db"} << true << QStringList{"A.db", "b.db", "C.db", "c.dbf"};
        // ".db" has nothing in front of its extension, so there is no name to list.
        QTest::newRow("extension alone is no table") << QStringList{".db", "x.db"} << true << QStringList{"x.db"};
    }

    void listsTables()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, withExtensions);
        QFETCH(QStringList, expected);
        testsupport::TestEnvironment environment;
        // The returned folder is not needed, because the listing goes through the alias.
        aliasWithFiles(environment, files);
        QCOMPARE(engine::listTableNames(QStringLiteral("sales"), withExtensions), expected);
    }

    // A name the link file cannot tell from another is listed once.
    void listsEachNameOnce_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("fileNames");
        QTest::addColumn<QStringList>("passedOver");
        // CUSTOMER exists in both formats. The .DB file is kept and the .DBF file is reported in
        // passedOver, so the caller can still learn what was left out.
        QTest::newRow("both formats") << QStringList{"CUSTOMER.DBF", "CUSTOMER.DB", "ITEMS.DB"}
                                      << QStringList{"CUSTOMER", "ITEMS"} << QStringList{"CUSTOMER.DB", "ITEMS.DB"}
                                      << QStringList{"CUSTOMER.DBF"};
        // Two files that differ in case only, which takes a file system that tells them apart.
        // "ABC.dbf" is kept and "abc.dbf" passed over.
        QTest::newRow("letter case") << QStringList{"abc.dbf", "ABC.dbf"} << QStringList{"ABC"}
                                     << QStringList{"ABC.dbf"} << QStringList{"abc.dbf"};
        // Two different letters without upper or lower case must remain two names; a comparison
        // that lumped such letters together would lose a table.
        QTest::newRow("hebrew letters have no case")
            << QStringList{QString::fromUtf8("\u05D0.db"), QString::fromUtf8("\u05D1.db")}
            << QStringList{QString::fromUtf8("\u05D0"), QString::fromUtf8("\u05D1")}
            << QStringList{QString::fromUtf8("\u05D0.db"), QString::fromUtf8("\u05D1.db")} << QStringList{};
    }
    void listsEachNameOnce()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, names);
        QFETCH(QStringList, fileNames);
        QFETCH(QStringList, passedOver);
        testsupport::TestEnvironment environment;
        aliasWithFiles(environment, files);
        const engine::DistinctTables tables = engine::listDistinctTables(QStringLiteral("sales"));
        // The names and file names run in step: in the first row, index 1 holds ITEMS in one list
        // and ITEMS.DB in the other.
        QCOMPARE(tables.names, names);
        QCOMPARE(tables.fileNames, fileNames);
        QCOMPARE(tables.passedOver, passedOver);
    }

    // Each format is asked for with and without its extension, and always in another letter case
    // than the file on disk has.
    void fieldsFromTheHeader_data()
    {
        QTest::addColumn<QString>("fileOnDisk");
        QTest::addColumn<QString>("askedAs");
        QTest::newRow("paradox with extension") << "Cust.DB"
                                                << "cust.db";
        QTest::newRow("paradox bare") << "Cust.DB"
                                      << "CUST";
        QTest::newRow("dbase with extension") << "cust.dbf"
                                              << "CUST.DBF";
        QTest::newRow("dbase bare") << "cust.dbf"
                                    << "Cust";
    }
    void fieldsFromTheHeader()
    {
        QFETCH(QString, fileOnDisk);
        QFETCH(QString, askedAs);
        testsupport::TestEnvironment environment;
        // No empty files this time: makeTable() below writes a real table into the alias's folder,
        // since the fields are read from it.
        const QString directory = aliasWithFiles(environment, {});
        using engine::FieldType;
        tablefixtures::makeTable(
            directory, fileOnDisk,
            {tablefixtures::field("NAME", FieldType::String, 20), tablefixtures::field("BORN", FieldType::Date),
             tablefixtures::field("NOTES", FieldType::Memo, 10), tablefixtures::field("PAID", FieldType::Logical)},
            0, {{"x"}});
        // Fields come in the order in which the table was made. The parentheses keep the commas
        // inside the braces from being taken as separators of the macro's arguments.
        QCOMPARE(engine::tableFieldNames(QStringLiteral("SALES"), askedAs),
                 (QStringList{"NAME", "BORN", "NOTES", "PAID"}));
        // The field is called BORN in the table, so field names are matched without regard to case
        // as well.
        QCOMPARE(engine::fieldTypeByName(QStringLiteral("SALES"), askedAs, QStringLiteral("born")), FieldType::Date);
        QCOMPARE(engine::fieldTypeByName(QStringLiteral("SALES"), askedAs, QStringLiteral("NOTES")), FieldType::Memo);
        QCOMPARE(engine::fieldTypeByName(QStringLiteral("SALES"), askedAs, QStringLiteral("PAID")), FieldType::Logical);
        try {
            // An unknown field must raise an error that names it, not return some default type
            // that a caller would take for real.
            engine::fieldTypeByName(QStringLiteral("SALES"), askedAs, QStringLiteral("MISSING"));
            QFAIL("a missing field has a type");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(QLatin1String("MISSING")), qPrintable(error.message()));
        }
    }

    void unknownAliasIsAnError()
    {
        testsupport::TestEnvironment environment;
        // A valid alias exists, so the error below comes from the unknown name and not from an
        // environment without aliases.
        aliasWithFiles(environment, {"a.db"});
        try {
            engine::listTableNames(QStringLiteral("NOSUCH"), false);
            QFAIL("no error for an unknown alias");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(QLatin1String("NOSUCH")), qPrintable(error.message()));
        }
    }

    void missingTableIsAnError()
    {
        testsupport::TestEnvironment environment;
        aliasWithFiles(environment, {"a.db"});
        // The alias is known and its folder holds a table, but not this one. The second check is
        // about a path whose extension belongs to neither table format.
        QVERIFY_THROWS_EXCEPTION(engine::EngineError,
                                 engine::tableFieldNames(QStringLiteral("SALES"), QStringLiteral("b")));
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, engine::tableFormatOf(QStringLiteral("/x/a.txt")));
    }

    // Two programs creating one table at once: the one that waited for the
    // other's change must not put its empty table over the one just made.
    void createRefusesATableMadeWhileItWaited()
    {
        // The test forces one order of events: this thread holds the change byte, the creator
        // finds no file and waits for the byte, the file appears, and the byte is released. The
        // creator must then look again and refuse.
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString path = QFileInfo(directory.filePath(QStringLiteral("RACE.DB"))).absoluteFilePath();
        // The other creator, in the middle of writing: it holds the change byte.
        const QByteArray sidecar = QFile::encodeName(engine::TableLock::sidecarPath(path));
        // Read and write access are both needed, as fcntl() grants a write lock only on a
        // descriptor open for writing and a read lock only on one open for reading.
        const int other = ::open(sidecar.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        QVERIFY(other >= 0);
        // Sets or queries a lock on one byte and returns the resulting type, or -1 if the call
        // fails. After a query, F_UNLCK means the byte could be locked; otherwise the type is that
        // of the lock in the way. The braces zero the whole request, including l_pid, which must
        // be 0 for these commands.
        auto lockByte = [other](off_t byte, short type, int command) {
            struct flock request { };
            request.l_type = type;
            request.l_whence = SEEK_SET;
            request.l_start = byte;
            request.l_len = 1;
            return ::fcntl(other, command, &request) == 0 ? request.l_type : short(-1);
        };
        // These locks belong to the open file description and not to the process. That is why a
        // lock taken here can hold up a thread of the same program that opened the file for
        // itself; ordinary fcntl() locks would not conflict within one process.
        QCOMPARE(lockByte(1, F_WRLCK, F_OFD_SETLK), short(F_WRLCK));

        // Lets the waiting loop end even if the creator fails early, instead of spinning forever.
        // The complaint itself is an ordinary string and is read only after join().
        std::atomic<bool> finished{false};
        QString complaint;
        // The error has to be caught inside the thread, because an exception leaving a thread's
        // function ends the whole program.
        std::thread creator([&] {
            try {
                engine::createTable(path, {tablefixtures::field(QStringLiteral("Code"), engine::FieldType::Integer)},
                                    1);
            } catch (const engine::EngineError& error) {
                complaint = error.message();
            }
            finished = true;
        });
        // Once the creator holds the table for exclusive use it has looked
        // for the file and found none; it then waits for the change byte.
        while (!finished && lockByte(0, F_RDLCK, F_OFD_GETLK) == F_UNLCK)
            sched_yield();
        const QByteArray madeByTheOther("the other program's new table");
        // The result is noted here and checked after join(). A failing QVERIFY would return at
        // once, and destroying a thread that has not been joined ends the program.
        bool written = false;
        {
            // The inner scope closes the file, so its bytes are written out before the creator is
            // let go.
            QFile file(path);
            written = file.open(QIODevice::WriteOnly) && file.write(madeByTheOther) == madeByTheOther.size();
        }
        // Releasing the byte must come after the file is complete; the other way round, the
        // creator could look again before there was anything to find.
        lockByte(1, F_UNLCK, F_OFD_SETLK);
        creator.join();
        ::close(other);

        QVERIFY(written);
        QVERIFY2(complaint.contains(QLatin1String("exists already")), qPrintable(complaint));
        // The error alone is not enough: the bytes must be those written above, which shows that
        // the creator did not replace the file before complaining.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), madeByTheOther);
    }
};

// No window system is needed, since the tests work on files and aliases only.
QTEST_GUILESS_MAIN(TestTableServices)
#include "test_tableservices.moc"
