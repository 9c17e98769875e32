// Loading a large table's copy: several readers on threads of their own,
// each every n-th run of records, give the same rows in the same order as
// one reader, with and without a condition, deleted dBASE records skipped,
// and so does a table read straight into its statement without a copy;
// a damaged record fails the load alike; a stop mid-way leaves nothing.
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include "engine/dbase/dbasewriter.h"
#include "engine/engineerror.h"
#include "engine/paradox/paradoxformat.h"
#include "engine/paradox/paradoxtable.h"
#include "engine/sql/localsql.h"

#include <QFile>
#include <QTime>
#include <QtTest>

#include <functional>

using namespace engine;
using namespace engine::sql;

namespace {

using testsupport::field;

// The tests below name records up to 29999, and record n holds the time n seconds after midnight,
// so this must stay at 29999 or more and below 86400.
constexpr int recordCount = 30000; // seven runs of records

// Rows N = 1..recordCount, NAME "row N", T a time of day.
QList<Record> numberedRecords()
{
    QList<Record> records;
    // N counts up from 1 without a gap, so record n can be found again by its number. Record
    // 20001, for example, is named "row 20001" and holds 05:33:21.
    for (int n = 1; n <= recordCount; ++n)
        records.append(Record{qint64(n), QStringLiteral("row %1").arg(n), QTime::fromMSecsSinceStartOfDay(n * 1000)});
    return records;
}

void writeParadox(const QString& directory)
{
    paradox::ParadoxOutputPaths paths;
    paths.db = directory + QStringLiteral("/T.DB");
    paradox::ParadoxLayout layout;
    layout.fields = {field("N", FieldType::Integer), field("NAME", FieldType::String), field("T", FieldType::Time)};
    // The longest name, "row 30000", takes 9 of these 12 characters. damageTime steps over this
    // width to reach T, so the two must change together.
    layout.fields[1].size = 12;
    paradox::writeParadoxTable(paths, layout, numberedRecords());
}

// The dBASE table, with every record whose N is a multiple of 97 marked deleted.
void writeDbase(const QString& directory)
{
    FieldInfo number = field("N", FieldType::Integer);
    number.size = 8;
    FieldInfo name = field("NAME", FieldType::String);
    name.size = 12;
    QList<Record> records;
    // The time is dropped here because the dBASE table declares just the two fields above; the
    // values must match that list in number and order.
    for (const Record& record : numberedRecords())
        records.append(Record{record[0], record[1]});
    const QString path = directory + QStringLiteral("/T.DBF");
    dbase::writeDbaseTable(path, {number, name}, records);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Both sizes are stored in the header low byte first: bytes 0x61 0x01 give 0x61 + 0x01 * 256 =
    // 353. The casts to quint8 keep a byte of 0x80 or more from turning negative where char is
    // signed.
    const int headerSize = quint8(bytes[8]) | quint8(bytes[9]) << 8;
    const int recordSize = quint8(bytes[10]) | quint8(bytes[11]) << 8;
    // A dBASE record begins with its deletion flag, where '*' means deleted. Record n starts (n -
    // 1) records after the header, so record 97 is marked at headerSize + 96 * recordSize. 309
    // records are marked this way, and the record count in the header stays as it was.
    for (int n = 97; n <= recordCount; n += 97)
        bytes[headerSize + qsizetype(n - 1) * recordSize] = '*';
    // Reading left the position at the end of the file; without going back, the write would append
    // a second table instead of replacing the first. The length is unchanged, so nothing needs
    // truncating.
    file.seek(0);
    file.write(bytes);
}

// Mirrors the marking in writeDbase: a different step there needs the same step here, or the
// expected rows of the dBASE cases go wrong. Paradox tables have no deleted records.
bool deleted(const QString& format, int n)
{
    return format == QLatin1String("dbase") && n % 97 == 0;
}

// Takes the first column of each row in result order, so the statement must select N first.
// Comparing the lists then checks order and duplicates as well as which rows came back.
QList<qint64> numbersOf(const QueryResult& result)
{
    QList<qint64> numbers;
    for (const Record& record : result.readRows(0, result.rowCount()))
        numbers << record.at(0).toLongLong();
    return numbers;
}

} // namespace

// Each test writes its table into a fresh directory of its own environment, so a table damaged by
// one test is not seen by another.
class TestTableLoad : public QObject {
    Q_OBJECT

private slots:
    void sameRowsInTheSameOrder_data();
    void sameRowsInTheSameOrder();
    void damagedRecordFailsAlike();
    void unusedDamagedFieldIsNotRead();
    void stopWhileSeveralRead();
    void countOfEveryRecordFromTheReader_data();
    void countOfEveryRecordFromTheReader();
};

void TestTableLoad::sameRowsInTheSameOrder_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<std::function<bool(int)>>("kept");

    // Each condition stands beside a C++ test of the same meaning, which gives the expected rows
    // without going through SQL; change both together. The text bound compares character by
    // character: "row 3" and "row 290" are above "row 29", while "row 100" and "row 29" itself are
    // not.
    const QList<std::pair<QString, std::function<bool(int)>>> conditions{
        {QString(), [](int) { return true; }},
        // bounds the scan tests before SQLite
        {QStringLiteral("WHERE N >= 5000 AND N < 25000"), [](int n) { return n >= 5000 && n < 25000; }},
        {QStringLiteral("WHERE N <> 20000 AND NAME <> \"row 3\""), [](int n) { return n != 20000 && n != 3; }},
        // an OR of bounds, and a LIKE, which only SQLite tests
        {QStringLiteral("WHERE N < 10 OR N > 29990"), [](int n) { return n < 10 || n > 29990; }},
        {QStringLiteral("WHERE NAME LIKE \"row 1%5\""),
         [](int n) {
             // The prefix and suffix are different characters, so one digit can't serve as both:
             // 15 and 105 match, 1 and 5 do not.
             const QString text = QString::number(n);
             return text.startsWith(QLatin1Char('1')) && text.endsWith(QLatin1Char('5'));
         }},
        // a list, which a read straight into the statement must not take as several scans
        {QStringLiteral("WHERE N IN (15000, 3, 29999) OR N BETWEEN 70 AND 72"),
         [](int n) { return n == 3 || n == 15000 || n == 29999 || (n >= 70 && n <= 72); }},
        // a text bound
        {QStringLiteral("WHERE NAME > \"row 29\""), [](int n) { return QStringLiteral("row %1").arg(n) > "row 29"; }},
    };
    for (const QString& format : {QStringLiteral("paradox"), QStringLiteral("dbase")})
        for (const auto& [condition, kept] : conditions)
            QTest::addRow("%s %s", qPrintable(format), qPrintable(condition.isEmpty() ? "every row" : condition))
                << format << condition << kept;
}

void TestTableLoad::sameRowsInTheSameOrder()
{
    QFETCH(QString, format);
    QFETCH(QString, condition);
    QFETCH(std::function<bool(int)>, kept);
    const testsupport::TestEnvironment environment;
    const QString directory = environment.makeDirectory(QStringLiteral("alias"));
    if (format == QLatin1String("paradox"))
        writeParadox(directory);
    else
        writeDbase(directory);
    // Built in ascending N, the order in which the records were written. The statement has no
    // ORDER BY, so the comparison below holds the engine to record order even when four threads
    // read.
    QList<qint64> expected;
    for (int n = 1; n <= recordCount; ++n)
        if (!deleted(format, n) && kept(n))
            expected << n;

    const DirectoryTableSource source(directory);
    const QString statement = QStringLiteral("SELECT N, NAME FROM T ") + condition;
    // Through a copy, and read straight into the statement as a large table is.
    for (const auto& [threads, largeCopyBytes] :
         {std::pair{1, defaultLargeCopyBytes}, std::pair{4, defaultLargeCopyBytes}, std::pair{1, qint64(0)},
          std::pair{4, qint64(0)}}) {
        // A new engine for each pair of settings, so that no pass is served by a copy an earlier
        // one loaded.
        LocalSql sql;
        sql.setLoadThreads(threads);
        sql.setLargeCopyBytes(largeCopyBytes);
        const auto result = sql.run(statement, source);
        // Shows that the pass took the way it was meant to: one copy under the default limit, none
        // when a limit of 0 makes the table count as large.
        QCOMPARE(sql.tableCopies(), largeCopyBytes > 0 ? 1 : 0);
        QCOMPARE(numbersOf(*result), expected);
        // Checks that names stay with their numbers: a first row of 5000 must read "row 5000". The
        // guard is there because first() must not be called on an empty list.
        if (!expected.isEmpty())
            QCOMPARE(result->readRows(0, 1).at(0).at(1).toString(), QStringLiteral("row %1").arg(expected.first()));
    }
}

// The time of record 20001 set past the end of a day (no time of a record
// has the bytes of its number: the times are whole seconds).
void damageTime(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    uchar number[4];
    paradox::format::putLong(number, 20001);
    // indexOf gives the first match, so the number's bytes must not occur earlier in the file by
    // chance.
    const qsizetype at = bytes.indexOf(QByteArray(reinterpret_cast<const char*>(number), 4));
    QVERIFY(at > 0);
    uchar time[4];
    // 90000000 ms is 25 hours, past the 86400000 ms of a day.
    paradox::format::putLong(time, 90000000);
    // From the start of N, T lies 4 bytes of N and 12 bytes of NAME further on. Four bytes replace
    // four, so the records behind it do not move.
    bytes.replace(at + 4 + 12, 4, QByteArray(reinterpret_cast<const char*>(time), 4));
    file.seek(0);
    file.write(bytes);
}

void TestTableLoad::damagedRecordFailsAlike()
{
    const testsupport::TestEnvironment environment;
    const QString directory = environment.makeDirectory(QStringLiteral("alias"));
    writeParadox(directory);
    damageTime(directory + QStringLiteral("/T.DB"));
    const DirectoryTableSource source(directory);
    for (const auto& [threads, largeCopyBytes] :
         {std::pair{1, defaultLargeCopyBytes}, std::pair{4, defaultLargeCopyBytes}, std::pair{1, qint64(0)},
          std::pair{4, qint64(0)}}) {
        LocalSql sql;
        sql.setLoadThreads(threads);
        sql.setLargeCopyBytes(largeCopyBytes);
        try {
            // T has to be selected for the damage to matter; unusedDamagedFieldIsNotRead shows
            // that a statement without it succeeds on the same table.
            sql.run(QStringLiteral("SELECT N, T FROM T"), source);
            QFAIL("the damaged record was read");
        } catch (const EngineError& e) {
            // The message must give the record's number in the table, 20001, whichever thread met
            // it and however the records were shared out.
            QVERIFY2(e.message().contains(QStringLiteral("field T of record 20001 holds the time 90000000 ms")),
                     qPrintable(e.message()));
        }
        QCOMPARE(sql.tableCopies(), 0);
    }
}

void TestTableLoad::unusedDamagedFieldIsNotRead()
{
    const testsupport::TestEnvironment environment;
    const QString directory = environment.makeDirectory(QStringLiteral("alias"));
    writeParadox(directory);
    damageTime(directory + QStringLiteral("/T.DB"));
    const DirectoryTableSource source(directory);
    LocalSql sql;
    sql.setLoadThreads(4);
    // The range puts the damaged record in the middle. Since T is not named, its bad value must
    // not be converted, and all three numbers come back.
    const auto result = sql.run(QStringLiteral("SELECT N FROM T WHERE N >= 20000 AND N <= 20002"), source);
    QCOMPARE(numbersOf(*result), (QList<qint64>{20000, 20001, 20002}));
}

void TestTableLoad::stopWhileSeveralRead()
{
    const testsupport::TestEnvironment environment;
    const QString directory = environment.makeDirectory(QStringLiteral("alias"));
    writeParadox(directory);
    const DirectoryTableSource source(directory);
    LocalSql sql;
    sql.setLoadThreads(4);
    int calls = 0;
    try {
        // Returning false asks the run to stop. Other stages pass uncounted; the first two Loading
        // calls return true and the third, with calls at 3, returns false.
        sql.run(QStringLiteral("SELECT N FROM T WHERE N > 10"), source, [&calls](const QueryProgress& progress) {
            return progress.stage != QueryProgress::Stage::Loading || ++calls < 3;
        });
        QFAIL("the run was not cancelled");
    } catch (const CancelledError&) {
    }
    // Exactly 3 means that no further Loading call came after the one that refused.
    QCOMPARE(calls, 3);
    QCOMPARE(sql.tableCopies(), 0);
    // The same engine runs the statement again to the end. Rows left over from the stopped load
    // would show as a count other than 29990.
    QCOMPARE(sql.run(QStringLiteral("SELECT N FROM T WHERE N > 10"), source)->rowCount(), qint64(recordCount - 10));
}

void TestTableLoad::countOfEveryRecordFromTheReader_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<std::function<bool(int)>>("counted");
    QTest::addColumn<int>("copies"); // made for the count

    // Wrapped in std::function wherever it is added below, because a data value must have exactly
    // its column's type and a bare lambda has a type of its own.
    const auto every = [](int) { return true; };
    for (const QString& format : {QStringLiteral("paradox"), QStringLiteral("dbase")}) {
        // Deleted dBASE records are not counted, though the header counts them.
        QTest::addRow("%s every record", qPrintable(format))
            << format << QStringLiteral("SELECT COUNT(*) FROM T") << QStringLiteral("COUNT")
            << std::function<bool(int)>(every) << 0;
        QTest::addRow("%s named", qPrintable(format))
            << format << QStringLiteral("select count(*) as HOW_MANY from t") << QStringLiteral("HOW_MANY")
            << std::function<bool(int)>(every) << 0;
        // Counts that need the records.
        QTest::addRow("%s with a condition", qPrintable(format))
            << format << QStringLiteral("SELECT COUNT(*) FROM T WHERE N > 10") << QStringLiteral("COUNT")
            << std::function<bool(int)>([](int n) { return n > 10; }) << 1;
        // No N is blank, so this count equals that of all records, yet it must load a copy.
        QTest::addRow("%s of a field", qPrintable(format))
            << format << QStringLiteral("SELECT COUNT(N) FROM T") << QStringLiteral("COUNT OF N")
            << std::function<bool(int)>(every) << 1;
        QTest::addRow("%s with a total", qPrintable(format))
            << format << QStringLiteral("SELECT COUNT(*), MAX(N) FROM T") << QStringLiteral("COUNT")
            << std::function<bool(int)>(every) << 1;
    }
}

void TestTableLoad::countOfEveryRecordFromTheReader()
{
    QFETCH(QString, format);
    QFETCH(QString, statement);
    QFETCH(QString, heading);
    QFETCH(std::function<bool(int)>, counted);
    QFETCH(int, copies);
    const testsupport::TestEnvironment environment;
    const QString directory = environment.makeDirectory(QStringLiteral("alias"));
    if (format == QLatin1String("paradox"))
        writeParadox(directory);
    else
        writeDbase(directory);
    qint64 expected = 0;
    // Over every record this gives 30000 for Paradox and 30000 - 309 = 29691 for dBASE. With N >
    // 10 both lose ten more, as the first deleted record is 97.
    for (int n = 1; n <= recordCount; ++n)
        expected += !deleted(format, n) && counted(n) ? 1 : 0;

    const DirectoryTableSource source(directory);
    LocalSql sql;
    const auto result = sql.run(statement, source);
    // The thread count and large-copy limit are left at their defaults here, so 0 loads means the
    // count was answered without a copy, not that the table counted as large.
    QCOMPARE(sql.tableLoads(), copies);
    QCOMPARE(result->rowCount(), qint64(1));
    QCOMPARE(result->columns().at(0).name, heading);
    QCOMPARE(result->readRows(0, 1).at(0).at(0), QVariant(expected));
}

QTEST_GUILESS_MAIN(TestTableLoad)
#include "test_tableload.moc"
