// How the local SQL runs: table copies kept while unchanged and loaded
// afresh when changed, progress and cancellation, result headings and value
// types, and the lazily fetching result model.
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include "engine/dbase/dbasewriter.h"
#include "engine/engineerror.h"
#include "engine/sql/localsql.h"
#include "engine/sql/resultmodel.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtTest>

using namespace engine;
using namespace engine::sql;

namespace {

using testsupport::field;

// A table NUMBERS of `count` rows: N = 1..count and its parity as text.
void setNumbers(MemoryTableSource& source, int count)
{
    // The parity follows from N, so a statement can filter on either field and the expected rows
    // are known without listing them: of 1 to 10, five are odd.
    QList<Record> records;
    for (int n = 1; n <= count; ++n)
        records.append(Record{qint64(n), n % 2 ? QStringLiteral("odd") : QStringLiteral("even")});
    // Calling this again on the same source sets NUMBERS anew, which is how the tests make a table
    // change between two runs.
    source.setTable(QStringLiteral("NUMBERS"), {field("N", FieldType::Integer), field("KIND", FieldType::String)},
                    records);
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The class has no fields: each test builds its own source, and its own LocalSql where
// it runs SQL, so the counts of loads and copies start afresh.
class TestQueryRun : public QObject {
    Q_OBJECT

private slots:
    void loadsEveryRow_data();
    void loadsEveryRow();
    void unchangedTablesAreNotLoadedAgain();
    void changedTableIsLoadedAfresh();
    void changedFileIsLoadedAfresh();
    void copiesKeyedByTheirCondition();
    void copiesStayWithinTheMemoryBound();
    void tableFilesByAnyCaseAndExtension_data();
    void tableFilesByAnyCaseAndExtension();
    void cancelWhileLoading();
    void cancelWhileRunning();
    void progressReportsLoading();
    void headings_data();
    void headings();
    void resultValueTypes();
    void textsComeBackAsTheyWere_data();
    void textsComeBackAsTheyWere();
    void modelFetchesLazily();
    void resultOutlivesLaterRuns();
    void limits_data();
    void limits();
};

void TestQueryRun::loadsEveryRow_data()
{
    QTest::addColumn<int>("count");
    // No rows, a single row, and sizes just below, at and just above 64, so that a row lost or
    // repeated where a block of rows ends would show.
    for (int count : {0, 1, 63, 64, 65, 1000})
        QTest::addRow("%d rows", count) << count;
}

void TestQueryRun::loadsEveryRow()
{
    QFETCH(int, count);
    MemoryTableSource source;
    setNumbers(source, count);
    LocalSql sql;
    // The totals check each other: COUNT(*) finds a lost row, SUM a wrong value, and
    // COUNT(DISTINCT N) a row loaded twice in place of another. The condition on KIND holds for
    // every row and makes the statement use both fields.
    const QList<Record> rows = sql.run(QStringLiteral("SELECT COUNT(*), SUM(N), MIN(N), MAX(N), COUNT(DISTINCT N) "
                                                      "FROM NUMBERS WHERE KIND IS NOT NULL"),
                                       source)
                                   ->readRows(0, 1);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0], QVariant(qint64(count)));
    // The sum of 1 to n is n(n + 1) / 2, so 65 rows give 2145. Over no rows SUM is NULL, which
    // toLongLong turns into the 0 that the formula gives too.
    QCOMPARE(rows[0][1].toLongLong(), qint64(count) * (count + 1) / 2);
    QCOMPARE(rows[0][4], QVariant(qint64(count)));
    // Over an empty table MIN and MAX have no value to compare with.
    if (count > 0) {
        QCOMPARE(rows[0][2], QVariant(qint64(1)));
        QCOMPARE(rows[0][3], QVariant(qint64(count)));
    }
}

void TestQueryRun::unchangedTablesAreNotLoadedAgain()
{
    MemoryTableSource source;
    setNumbers(source, 10);
    LocalSql sql;
    const QString statement = QStringLiteral("SELECT N FROM NUMBERS WHERE N > 5");
    QCOMPARE(sql.run(statement, source)->rowCount(), qint64(5));
    QCOMPARE(sql.run(statement, source)->rowCount(), qint64(5));
    // Two runs of one statement, one load: the second is served by the copy the first one made.
    QCOMPARE(sql.tableLoads(), 1);
    // A copy of every row and field serves any statement over the table.
    QCOMPARE(sql.run(QStringLiteral("SELECT * FROM NUMBERS"), source)->rowCount(), qint64(10));
    // This needs another field and another condition than the first statement, yet the count stays
    // at 2: one load for N > 5, one for SELECT *.
    QCOMPARE(sql.run(QStringLiteral("SELECT KIND FROM NUMBERS WHERE N = 2"), source)->readRows(0, 1),
             QList<Record>{Record{QStringLiteral("even")}});
    QCOMPARE(sql.tableLoads(), 2);
}

void TestQueryRun::changedTableIsLoadedAfresh()
{
    MemoryTableSource source;
    setNumbers(source, 10);
    LocalSql sql;
    // The result is not needed; the run only leaves a copy of the ten rows behind, which the next
    // run must not use.
    sql.run(QStringLiteral("SELECT N FROM NUMBERS"), source);
    setNumbers(source, 3);
    const auto result = sql.run(QStringLiteral("SELECT N FROM NUMBERS"), source);
    QCOMPARE(result->rowCount(), qint64(3));
    // One load for each state of the table. A count of 1 would mean that the old copy had
    // answered.
    QCOMPARE(sql.tableLoads(), 2);
}

// A dBASE table NUMBERS.DBF of N = 1..count.
void writeNumbersFile(const QString& directory, int count)
{
    QList<Record> records;
    for (int n = 1; n <= count; ++n)
        records.append(Record{qint64(n)});
    FieldInfo number = field("N", FieldType::Integer);
    // Numbers in a dBASE file have a fixed width, so the field must be given a size; 8 digits are
    // ample for the few rows written here.
    number.size = 8;
    engine::dbase::writeDbaseTable(directory + QStringLiteral("/NUMBERS.DBF"), {number}, records);
}

void TestQueryRun::changedFileIsLoadedAfresh()
{
    const testsupport::TestEnvironment environment;
    const QString directory = environment.makeDirectory(QStringLiteral("alias"));
    writeNumbersFile(directory, 3);
    // The source is made once and kept while the file under it is rewritten, so the change has to
    // be noticed by the runs themselves.
    const DirectoryTableSource source(directory);
    LocalSql sql;
    const QString statement = QStringLiteral("SELECT SUM(N) FROM NUMBERS");
    // 1 + 2 + 3 = 6. The same statement is then run again and must add no load.
    QCOMPARE(sql.run(statement, source)->readRows(0, 1).at(0).at(0).toLongLong(), qint64(6));
    QCOMPARE(sql.run(statement, source)->readRows(0, 1).at(0).at(0).toLongLong(), qint64(6));
    QCOMPARE(sql.tableLoads(), 1);
    writeNumbersFile(directory, 4); // a new size and time: another table
    // The fourth row raises the sum from 6 to 10, so a stale copy would show in the value as well
    // as in the count of loads.
    QCOMPARE(sql.run(statement, source)->readRows(0, 1).at(0).at(0).toLongLong(), qint64(10));
    QCOMPARE(sql.tableLoads(), 2);
    // A copy filtered by a condition is no more reused once the file changed.
    const QString filtered = QStringLiteral("SELECT SUM(N) FROM NUMBERS WHERE N >= 3");
    // Of the four rows 3 and 4 pass the condition, giving 7; after the next write 5 joins them and
    // the sum is 12.
    QCOMPARE(sql.run(filtered, source)->readRows(0, 1).at(0).at(0).toLongLong(), qint64(7));
    writeNumbersFile(directory, 5);
    QCOMPARE(sql.run(filtered, source)->readRows(0, 1).at(0).at(0).toLongLong(), qint64(12));
    // Only a copy of the five-row file is left: those made from its earlier states are dropped,
    // not kept beside the new one.
    QCOMPARE(sql.tableCopies(), 1);
}

void TestQueryRun::copiesKeyedByTheirCondition()
{
    MemoryTableSource source;
    setNumbers(source, 100);
    LocalSql sql;
    // All statements go through the same engine and source, so the copies of one are there for the
    // next.
    const auto count = [&](const QString& statement) { return sql.run(statement, source)->rowCount(); };
    QCOMPARE(count(QStringLiteral("SELECT N FROM NUMBERS WHERE N <= 10")), qint64(10));
    QCOMPARE(count(QStringLiteral("SELECT N FROM NUMBERS WHERE N <= 20")), qint64(20));
    // The only one of the six runs that repeats an earlier condition with the same field, and so
    // the only one that adds no load.
    QCOMPARE(count(QStringLiteral("SELECT N FROM NUMBERS WHERE N <= 10")), qint64(10));
    // 10.0 picks the same ten rows as 10, but counts as a condition of its own and costs a load.
    QCOMPARE(count(QStringLiteral("SELECT N FROM NUMBERS WHERE N <= 10.0")), qint64(10));
    // The odd numbers up to 10 are 1, 3, 5, 7 and 9.
    QCOMPARE(count(QStringLiteral("SELECT N FROM NUMBERS WHERE KIND = 'odd' AND N <= 10")), qint64(5));
    // The condition is a known one, but the copies made for it hold N for the result and this
    // statement wants KIND, so it loads again.
    QCOMPARE(count(QStringLiteral("SELECT KIND FROM NUMBERS WHERE N <= 10")), qint64(10));
    QCOMPARE(sql.tableLoads(), 5);
}

void TestQueryRun::copiesStayWithinTheMemoryBound()
{
    MemoryTableSource source;
    setNumbers(source, 1000);
    LocalSql sql;
    sql.setCopyMemoryBound(1); // every copy is over it: only the running statement's stay
    // A needs N of every row and B only the rows up to 3. Both are the same table, so one copy can
    // serve the two, and the join leaves 1, 2 and 3.
    const QString first = QStringLiteral("SELECT A.N FROM NUMBERS A, NUMBERS B WHERE A.N = B.N AND B.N <= 3");
    QCOMPARE(sql.run(first, source)->rowCount(), qint64(3));
    QCOMPARE(sql.tableLoads(), 1); // B is served by A's copy of every row
    QCOMPARE(sql.run(QStringLiteral("SELECT KIND FROM NUMBERS WHERE N = 7"), source)->rowCount(), qint64(1));
    // With a bound of 1 the copy of the first statement is gone as soon as another statement has
    // made its own.
    QCOMPARE(sql.tableCopies(), 1);
    QCOMPARE(sql.run(first, source)->rowCount(), qint64(3));
    // One load for each of the three runs: the repeated statement finds its copy dropped and loads
    // again.
    QCOMPARE(sql.tableLoads(), 3);
    QCOMPARE(sql.tableCopies(), 1);

    // Within a bound the least recently used copy goes first.
    LocalSql bounded;
    // Hands the result back, so a call can be made just to leave a copy behind or to count its
    // rows.
    const auto run = [&](const char* statement) { return bounded.run(QString::fromLatin1(statement), source); };
    run("SELECT N FROM NUMBERS WHERE N <= 500");
    // The size reckoned for a copy of 500 rows: 500 * 24 = 12000. The bound of two and a half
    // copies is then 30000, which holds two of them (24000) but not three (36000).
    const qint64 one = 500 * 24;
    bounded.setCopyMemoryBound(2 * one + one / 2);
    run("SELECT N FROM NUMBERS WHERE N > 500");
    run("SELECT N FROM NUMBERS WHERE N <= 500"); // used again: the newest
    run("SELECT N FROM NUMBERS WHERE N >= 501"); // the third: one copy must go
    // The copy for N > 500 is the one to go: it was made after the one for N <= 500, but that one
    // has been used since.
    QCOMPARE(bounded.tableCopies(), 2);
    QCOMPARE(bounded.tableLoads(), 3);
    // Still served from its copy, so the loads stay at 3. This must be asked before the next
    // statement, whose load pushes out a copy again.
    QCOMPARE(run("SELECT N FROM NUMBERS WHERE N <= 500")->rowCount(), qint64(500));
    QCOMPARE(bounded.tableLoads(), 3);
    // The dropped copy is loaded again. The one for N >= 501 holds the same rows but has another
    // condition, so it does not stand in.
    QCOMPARE(run("SELECT N FROM NUMBERS WHERE N > 500")->rowCount(), qint64(500));
    QCOMPARE(bounded.tableLoads(), 4);
}

void TestQueryRun::tableFilesByAnyCaseAndExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("as written") << "NUMBERS" << true;
    QTest::newRow("other case") << "numbers" << true;
    QTest::newRow("with its extension") << "numbers.dbf" << true;
    // The directory holds only a DBF file. An extension that is given must fit the file and is not
    // just cut off.
    QTest::newRow("with the other extension") << "NUMBERS.DB" << false;
    // The test asks for a directory called alias, so the path is meant to lead back to the
    // existing file: it is turned down for being a path, not for want of a file.
    QTest::newRow("a path is no table") << "../alias/NUMBERS" << false;
    // The start of a table's name is not enough; the whole name must match.
    QTest::newRow("no such table") << "NUMBER" << false;
}

void TestQueryRun::tableFilesByAnyCaseAndExtension()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    const testsupport::TestEnvironment environment;
    const QString directory = environment.makeDirectory(QStringLiteral("alias"));
    writeNumbersFile(directory, 2);
    const DirectoryTableSource source(directory);
    const std::optional<SourceTable> table = source.findTable(name);
    QCOMPARE(table.has_value(), found);
    // The table is reported by its bare name as the file has it, even when it was asked for as
    // numbers.dbf. Without a match there is nothing to look into.
    if (found)
        QCOMPARE(table->name, QStringLiteral("NUMBERS"));
}

void TestQueryRun::cancelWhileLoading()
{
    MemoryTableSource source;
    setNumbers(source, 20000);
    LocalSql sql;
    int calls = 0;
    try {
        // Returning false stops the run. Reports of other stages are let through and not counted,
        // since || skips the increment for them; the third loading report cancels. The 20000 rows
        // are there so that a third report comes before the load ends.
        sql.run(QStringLiteral("SELECT N FROM NUMBERS"), source, [&calls](const QueryProgress& progress) {
            return progress.stage != QueryProgress::Stage::Loading || ++calls < 3;
        });
        // Reached only if run returns although the callback asked it to stop.
        QFAIL("the run was not cancelled");
    } catch (const CancelledError& e) {
        QCOMPARE(e.message(), QStringLiteral("cancelled"));
    }
    // Nothing half loaded is kept: the next run loads the whole table.
    QCOMPARE(sql.tableLoads(), 0);
    QCOMPARE(sql.run(QStringLiteral("SELECT N FROM NUMBERS"), source)->rowCount(), qint64(20000));
}

void TestQueryRun::cancelWhileRunning()
{
    MemoryTableSource source;
    setNumbers(source, 2000);
    LocalSql sql;
    bool sawRunning = false;
    // Four million combinations: long enough for the running stage to report.
    const QString statement = QStringLiteral("SELECT COUNT(*) FROM NUMBERS A, NUMBERS B WHERE A.N <> B.N");
    try {
        sql.run(statement, source, [&sawRunning](const QueryProgress& progress) {
            if (progress.stage == QueryProgress::Stage::Running)
                sawRunning = true;
            // Loading is allowed to finish, so the first report of a later stage is the one that
            // cancels.
            return progress.stage == QueryProgress::Stage::Loading;
        });
        QFAIL("the run was not cancelled");
    } catch (const CancelledError& e) {
        QCOMPARE(e.message(), QStringLiteral("cancelled"));
    }
    // Without this the test would also pass if the run were cancelled before it reached the
    // running stage.
    QVERIFY(sawRunning);
    // The engine goes on: the same statement runs to its end without a stop.
    QCOMPARE(sql.run(statement, source)->readRows(0, 1).at(0).at(0), QVariant(qint64(2000 * 1999)));
}

void TestQueryRun::progressReportsLoading()
{
    MemoryTableSource source;
    setNumbers(source, 10000);
    LocalSql sql;
    QList<qint64> done;
    sql.run(QStringLiteral("SELECT N FROM NUMBERS"), source, [&done](const QueryProgress& progress) {
        if (progress.stage == QueryProgress::Stage::Loading) {
            // A wrong table or total stops the run, and the CancelledError that follows fails the
            // test. The callback cannot use QCOMPARE here, as that returns no value on failure.
            if (progress.table != QLatin1String("NUMBERS") || progress.total != 10000)
                return false;
            done << progress.done;
        }
        return true;
    });
    // The first report comes at 0 and the last at the full 10000, so three or more means at least
    // one on the way between them.
    QVERIFY(done.size() >= 3);
    QCOMPARE(done.first(), qint64(0));
    QCOMPARE(done.last(), qint64(10000));
    // Equal neighbours are allowed; only a count that goes back fails.
    QVERIFY(std::is_sorted(done.begin(), done.end()));
}

void TestQueryRun::headings_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("field names") << "SELECT NUMBERS.\"N\", NUMBERS.\"KIND\" FROM NUMBERS" << QStringList{"N", "KIND"};
    QTest::newRow("AS names") << "SELECT N AS NUMBER, KIND \"K\" FROM NUMBERS" << QStringList{"NUMBER", "K"};
    // The number counts earlier columns of the same name, not tables: the second A.N is the third
    // N and so becomes N_2.
    QTest::newRow("repeated names") << "SELECT A.N, B.N, A.N FROM NUMBERS A, NUMBERS B"
                                    << QStringList{"N", "N_1", "N_2"};
    QTest::newRow("totals") << "SELECT COUNT(*), SUM(N), MAX(KIND) FROM NUMBERS"
                            << QStringList{"COUNT", "SUM OF N", "MAX OF KIND"};
    QTest::newRow("star") << "SELECT * FROM NUMBERS A, NUMBERS B" << QStringList{"N", "KIND", "N_1", "KIND_1"};
    // Numbers follow the order of the columns. B.* comes first and takes the bare names, so N of
    // A, the first table in FROM, becomes N_1.
    QTest::newRow("star of one table") << "SELECT B.*, A.N FROM NUMBERS A, NUMBERS B"
                                       << QStringList{"N", "KIND", "N_1"};
}

void TestQueryRun::headings()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, headings);
    MemoryTableSource source;
    setNumbers(source, 2);
    LocalSql sql;
    const auto result = sql.run(statement, source);
    QStringList names;
    for (const ResultColumn& column : result->columns())
        names << column.name;
    QCOMPARE(names, headings);
}

void TestQueryRun::resultValueTypes()
{
    MemoryTableSource source;
    // Milliseconds are set to show that they survive the trip, and UTC keeps the value independent
    // of the time zone of the machine.
    const QDateTime stamp(QDate(2001, 2, 3), QTime(4, 5, 6, 7), Qt::UTC);
    // One field for each kind of value, a full row and a blank one. The BCD value goes in as text,
    // and the length of the byte array is given because its first byte is a zero, which would
    // otherwise end it.
    source.setTable(QStringLiteral("T"),
                    {field("I", FieldType::SmallInt), field("F", FieldType::Currency), field("B", FieldType::BCD),
                     field("L", FieldType::Logical), field("D", FieldType::Date), field("TI", FieldType::Time),
                     field("TS", FieldType::DateTime), field("BY", FieldType::Blob), field("S", FieldType::String)},
                    {Record{qint64(3), 1.25, QStringLiteral("-12.50"), true, QDate(1999, 12, 31), QTime(13, 14, 15, 16),
                            stamp, QByteArray("\x00\xff", 2), QStringLiteral("s")},
                     Record{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                            QVariant(), QVariant()}});
    LocalSql sql;
    // SQLite sorts NULL below every number, so the descending order puts the blank row last.
    const QList<Record> rows = sql.run(QStringLiteral("SELECT * FROM T ORDER BY I DESC"), source)->readRows(0, 2);
    QCOMPARE(rows.size(), 2);
    // The BCD text -12.50 comes back as the floating-point number -12.5; the other values return
    // as they went in.
    const Record expected{qint64(3),
                          1.25,
                          -12.5,
                          true,
                          QDate(1999, 12, 31),
                          QTime(13, 14, 15, 16),
                          stamp,
                          QByteArray("\x00\xff", 2),
                          QStringLiteral("s")};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The type is compared by itself because QVariant calls numbers of different types equal,
        // so an int 3 would pass for a qint64 3.
        QCOMPARE(rows[0][i].typeId(), expected[i].typeId());
        QCOMPARE(rows[0][i], expected[i]);
        // A blank must stay an invalid QVariant in every type and not turn into 0, false or an
        // empty text.
        QVERIFY2(!rows[1][i].isValid(), qPrintable(QStringLiteral("column %1 of a blank row").arg(i)));
    }
}

void TestQueryRun::textsComeBackAsTheyWere_data()
{
    QTest::addColumn<QString>("sample");
    // The apostrophe also tests the literal in the statement, where it has to be doubled.
    QTest::newRow("ASCII") << QStringLiteral("Cohen's");
    QTest::newRow("empty") << QString();
    QTest::newRow("two-byte letters") << QString::fromUtf8("Kr\u00E4mer \u00E9t\u00E9");
    QTest::newRow("Hebrew") << QString::fromUtf8("\u05DE\u05DB\u05D9\u05E8\u05D5\u05EA");
    // These characters take four bytes in UTF-8 and two QChars in a QString, so a length counted
    // in one unit and used in the other would cut the text.
    QTest::newRow("beyond the basic plane") << QString::fromUtf8("a\U0001F600b\U00010348");
    // One, two, three and four bytes side by side, with edges among them: U+007F is the last of
    // one byte, U+0800 the first of three, U+10FFFF the last code point there is.
    QTest::newRow("every width mixed") << QString::fromUtf8("x\u00FF\u0800\uFFFD\U0010FFFF\u007F");
}

// Texts of every UTF-8 width, over more rows than one batch of the load
// holds, each row's own.
void TestQueryRun::textsComeBackAsTheyWere()
{
    QFETCH(QString, sample);
    MemoryTableSource source;
    QList<Record> records;
    // Every third row holds the bare sample, 50 in all; the other 100 append their number, so a
    // text that slipped into another row would be noticed.
    for (int n = 1; n <= 150; ++n)
        records.append(Record{qint64(n), n % 3 == 0 ? sample : sample + QString::number(n)});
    source.setTable(QStringLiteral("T"), {field("N", FieldType::Integer), field("S", FieldType::String)}, records);
    LocalSql sql;
    const auto all = sql.run(QStringLiteral("SELECT T.N, T.S FROM T ORDER BY T.N"), source);
    // Asking for 200 rows of 150 gives just those there are.
    QCOMPARE(all->readRows(0, 200), records);
    // The two counts below are checked only for samples with text in them.
    if (sample.isEmpty())
        return;
    const QString literal = QString(sample).replace(QLatin1Char('\''), QStringLiteral("''"));
    const auto equal = sql.run(QStringLiteral("SELECT T.N FROM T WHERE T.S = '%1'").arg(literal), source);
    QCOMPARE(equal->rowCount(), qint64(50));
    const auto after = sql.run(QStringLiteral("SELECT T.N FROM T WHERE T.S > '%1'").arg(literal), source);
    // A text that starts with the sample and goes on sorts after it, so the 100 numbered rows are
    // greater and the 50 equal ones are not.
    QCOMPARE(after->rowCount(), qint64(100));
}

void TestQueryRun::modelFetchesLazily()
{
    MemoryTableSource source;
    setNumbers(source, 1000);
    LocalSql sql;
    ResultModel model(sql.run(QStringLiteral("SELECT N, KIND FROM NUMBERS ORDER BY N DESC"), source));
    // recordCount tells the size of the whole result at once, while rowCount tells only the rows
    // fetched so far, none at first.
    QCOMPARE(model.recordCount(), qint64(1000));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("KIND"));
    QVERIFY(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    QCOMPARE(model.rowCount(), ResultModel::fetchSize);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1000"));
    // In descending order row r holds N = 1000 - r, so the last fetched row holds 1000 - fetchSize
    // + 1. With a fetchSize of 100 that would be 901, an odd number.
    QCOMPARE(model.data(model.index(ResultModel::fetchSize - 1, 1)).toString(),
             (1000 - ResultModel::fetchSize + 1) % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
    // The way a view scrolls to the end. The loop ends only if canFetchMore turns false once every
    // row is in.
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    QCOMPARE(model.rowCount(), 1000);
    // The edit role gives the typed value, where the display role above was compared as text.
    QCOMPARE(model.data(model.index(999, 0), Qt::EditRole), QVariant(qint64(1)));
    // The mask leaves out any vertical flag, so only the side is compared: numbers to the right,
    // texts to the left.
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::Alignment(Qt::AlignRight));
    QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
             Qt::Alignment(Qt::AlignLeft));
}

void TestQueryRun::resultOutlivesLaterRuns()
{
    MemoryTableSource source;
    setNumbers(source, 5);
    LocalSql sql;
    const auto first = sql.run(QStringLiteral("SELECT N FROM NUMBERS WHERE N <= 2 ORDER BY N"), source);
    // Sets the table anew with one row while the first result is still held and has not been read.
    setNumbers(source, 1);
    const auto second = sql.run(QStringLiteral("SELECT N FROM NUMBERS"), source);
    // Had the first result read the new table, the row with 2 would be missing.
    QCOMPARE(first->readRows(0, 10), (QList<Record>{Record{qint64(1)}, Record{qint64(2)}}));
    QCOMPARE(second->rowCount(), qint64(1));
}

void TestQueryRun::limits_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("error"); // empty: the statement runs and finds N = 1
    const QString select = QStringLiteral("SELECT N FROM NUMBERS WHERE ");

    // What the builder writes for many condition rows: a long run of ANDs.
    QStringList rows;
    for (int i = 0; i < 500; ++i)
        rows << QStringLiteral("(NUMBERS.\"N\" <= 1)");
    QTest::newRow("500 condition rows") << select + rows.join(QStringLiteral("\r\n AND \r\n")) << QString();
    // A flat run costs no nesting, however long: past SQLite's 1000 levels of a tree.
    QStringList many;
    // Both conditions hold for N = 1 alone: KIND = 'odd' lets 1 and 3 through, N <= 1 only 1.
    for (int i = 0; i < 5000; ++i)
        many << (i % 2 ? QStringLiteral("(N <= 1)") : QStringLiteral("(KIND = 'odd')"));
    QTest::newRow("5000 condition rows") << select + many.join(QStringLiteral("\r\n AND \r\n")) << QString();
    // None of the 5000 can be true, so the row is found only if the last OR of the run is still
    // taken into account.
    QStringList alternatives(5000, QStringLiteral("(N < 0)"));
    alternatives << QStringLiteral("(N = 1)");
    QTest::newRow("5001 ORs inside parentheses")
        << select + QStringLiteral("(KIND = 'odd') AND (%1)").arg(alternatives.join(QStringLiteral(" OR ")))
        << QString();
    // The column is that of the first parenthesis too many: 28 characters up to the end of WHERE
    // and its space, then the 201st parenthesis at 28 + 201 = 229.
    QTest::newRow("201 parentheses") << select + QString(201, QLatin1Char('(')) + QStringLiteral("N = 1") +
            QString(201, QLatin1Char(')'))
                                     << QStringLiteral(
                                            "Syntax error: more than 200 levels of parentheses and NOT, the "
                                            "parser's limit, at line 1, column 229");

    // ORs inside ANDs inside ORs ...: each level one more parenthesis.
    auto alternating = [](int levels) {
        // Built from the inside out, with AND at even steps: two levels give (N < 0 OR (N < 0 AND
        // (N = 1))). The change of operator at each level keeps the nesting from being a flat run.
        QString condition = QStringLiteral("N = 1");
        for (int i = 0; i < levels; ++i)
            condition =
                QStringLiteral("(N < 0 %1 (%2))").arg(i % 2 ? QStringLiteral("OR") : QStringLiteral("AND"), condition);
        return condition;
    };
    // N < 0 AND would be false for every row. N < 5 holds for all three, so the ANDs let N = 1
    // through, and the ORs add nothing.
    QTest::newRow("nested 20 levels") << select +
            alternating(20).replace(QStringLiteral("N < 0 AND"), QStringLiteral("N < 5 AND"))
                                      << QString();
    // The column falls in the 23rd level. An OR level opens with 11 characters and an AND level
    // with 12, so 22 levels take 11 * 23 = 253; after the 28 of the start, 282 is the next
    // parenthesis and 283 the N behind it.
    QTest::newRow("nested 30 levels") << select + alternating(30)
                                      << QStringLiteral(
                                             "The statement nests its conditions more than 24 levels "
                                             "deep, the engine's limit, at line 1, column 283");

    QStringList tables;
    for (int i = 0; i < 65; ++i)
        tables << QStringLiteral("NUMBERS T%1").arg(i);
    // The column is where the 65th table, T64, begins: 17 characters before the list, ten entries
    // of 12 with their comma and space, and 54 of 13 make 839.
    QTest::newRow("65 tables") << QStringLiteral("SELECT T0.N FROM ") + tables.join(QStringLiteral(", "))
                               << QStringLiteral("A statement can read at most 64 tables at line 1, column 840");
    QStringList stars;
    // Each star stands for the two fields of NUMBERS, so 1001 of them make 2002 columns, the first
    // number of stars to pass 2000.
    for (int i = 0; i < 1001; ++i)
        stars << QStringLiteral("*");
    QTest::newRow("2002 columns") << QStringLiteral("SELECT ") + stars.join(QLatin1Char(',')) +
            QStringLiteral(" FROM NUMBERS")
                                  << QStringLiteral("A result can have at most 2000 columns");
}

void TestQueryRun::limits()
{
    QFETCH(QString, statement);
    QFETCH(QString, error);
    MemoryTableSource source;
    setNumbers(source, 3);
    LocalSql sql;
    try {
        const auto result = sql.run(statement, source);
        // A statement that should have been refused fails here, before its rows are looked at.
        QVERIFY2(error.isEmpty(), "the statement ran");
        QCOMPARE(result->readRows(0, 10), QList<Record>{Record{qint64(1)}});
    } catch (const EngineError& e) {
        // Also catches the opposite case: if the statement was to run, error is empty and the
        // message cannot equal it.
        QCOMPARE(e.message(), error);
    }
}

// Starts a QCoreApplication without any window system, which is enough as the model is asked
// directly and not shown. The include below it is needed because the Q_OBJECT class is declared in
// a source file.
QTEST_GUILESS_MAIN(TestQueryRun)
#include "test_queryrun.moc"
