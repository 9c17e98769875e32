// Where a statement keeps its sorts and temporary indexes: in memory while
// its copies are small, spilled to temporary files once it sorts a large
// copy or joins two; and a statement of one large table alone reads its
// records straight, without a copy. Each statement kind gives the same rows
// in the same order every way, over both formats; one engine moves between
// the ways from statement to statement with its copies and earlier results
// intact; a statement stopped mid-way leaves nothing and the engine goes on.
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include "engine/engineerror.h"
#include "engine/sql/localsql.h"

#include <QDate>
#include <QtTest>

using namespace engine;
using namespace engine::sql;

namespace {

using testsupport::field;

constexpr int recordCount = 40000; // more batches than a read keeps at once
const char* const cities[] = {"Haifa", "Acre", "Eilat", "Safed", "Afula", "Hadera", "Ashdod"};

QString nameOf(int n)
{
    return QStringLiteral("Customer %1").arg(qint64(n) * 2917 % recordCount);
}

// BIG: ID 1..recordCount, NAME unique in a scrambled order, CITY seven in
// turn (blank for every 11th), AMOUNT, DAY; TOWN: the seven cities and a number each.
void writeTables(const QString& directory, bool dbase)
{
    testsupport::FixtureTable big{
        QStringLiteral("BIG"),
        dbase,
        {field(QStringLiteral("ID"), FieldType::Integer, 8), field(QStringLiteral("NAME"), FieldType::String, 20),
         field(QStringLiteral("CITY"), FieldType::String, 10), field(QStringLiteral("AMOUNT"), FieldType::Float, 10, 2),
         field(QStringLiteral("DAY"), FieldType::Date)},
        {}};
    for (int n = 0; n < recordCount; ++n)
        big.records.append(Record{qint64(n + 1), nameOf(n),
                                  n % 11 == 0 ? QVariant() : QVariant(QString::fromLatin1(cities[n % 7])),
                                  double(n * 37 % 10000) / 10.0, QDate(1990, 1, 1).addDays(n % 900)});
    testsupport::FixtureTable town{
        QStringLiteral("TOWN"),
        dbase,
        {field(QStringLiteral("CITY"), FieldType::String, 10), field(QStringLiteral("REGION"), FieldType::Integer, 4)},
        {}};
    for (int n = 0; n < 7; ++n)
        town.records.append(Record{QString::fromLatin1(cities[n]), qint64(n % 3)});
    testsupport::writeTableFile(directory, big);
    testsupport::writeTableFile(directory, town);
}

QStringList rowsOf(const QueryResult& result)
{
    QStringList rows;
    for (const Record& record : result.readRows(0, int(result.rowCount()))) {
        QStringList values;
        for (const QVariant& value : record)
            values << (value.isNull() ? QStringLiteral("<blank>") : value.toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class TestStatementFootprint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sameRowsEitherWay_data();
    void sameRowsEitherWay();
    void movesBetweenFootprints_data();
    void movesBetweenFootprints();
    void stopMidwayLeavesNothing_data();
    void stopMidwayLeavesNothing();

private:
    // The tables of each format, written once: only read by the tests.
    QString directoryOf(bool dbase) const { return dbase ? dbaseDirectory_ : paradoxDirectory_; }

    std::unique_ptr<testsupport::TestEnvironment> environment_;
    QString paradoxDirectory_;
    QString dbaseDirectory_;
};

void TestStatementFootprint::initTestCase()
{
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    paradoxDirectory_ = environment_->makeDirectory(QStringLiteral("paradox"));
    dbaseDirectory_ = environment_->makeDirectory(QStringLiteral("dbase"));
    writeTables(paradoxDirectory_, false);
    writeTables(dbaseDirectory_, true);
}

void TestStatementFootprint::sameRowsEitherWay_data()
{
    QTest::addColumn<bool>("dbase");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("spills"); // when every copy counts as large

    const QList<std::pair<const char*, bool>> statements{
        {"SELECT * FROM BIG", false},
        {"SELECT ID, NAME FROM BIG WHERE AMOUNT > 900", false},
        {"SELECT ID, CITY FROM BIG WHERE CITY LIKE \"%a%\" AND ID >= 100 AND ID < 39000", false},
        {"SELECT COUNT(*), SUM(AMOUNT) FROM BIG", false},
        // totals that keep a text of an early record to the end
        {"SELECT MIN(NAME), MAX(NAME), MIN(CITY), COUNT(CITY) FROM BIG", false},
        {"SELECT CITY, COUNT(*), MIN(DAY), SUM(AMOUNT), MAX(NAME) FROM BIG GROUP BY CITY", true},
        {"SELECT CITY, COUNT(*) FROM BIG GROUP BY CITY HAVING COUNT(*) > 5000 ORDER BY 2 DESC", true},
        {"SELECT * FROM BIG ORDER BY NAME", true},
        {"SELECT ID, DAY FROM BIG ORDER BY DAY DESC, ID", true},
        {"SELECT DISTINCT CITY, DAY FROM BIG WHERE ID < 3000", true},
        {"SELECT COUNT(DISTINCT DAY) FROM BIG", true},
        {"SELECT B.ID, T.REGION FROM BIG B, TOWN T WHERE B.CITY = T.CITY", true},
        {"SELECT B.ID, T.REGION FROM BIG B LEFT JOIN TOWN T ON B.CITY = T.CITY ORDER BY T.REGION, B.NAME", true},
    };
    for (const bool dbase : {false, true})
        for (const auto& [statement, spills] : statements)
            QTest::addRow("%s %s", dbase ? "dbase" : "paradox", statement)
                << dbase << QString::fromLatin1(statement) << spills;
}

void TestStatementFootprint::sameRowsEitherWay()
{
    QFETCH(bool, dbase);
    QFETCH(QString, statement);
    QFETCH(bool, spills);
    const DirectoryTableSource source(directoryOf(dbase));

    LocalSql small;
    const QStringList expected = rowsOf(*small.run(statement, source));
    QCOMPARE(small.lastFootprint(), StatementFootprint::inMemory());
    QVERIFY(small.tableCopies() > 0);
    QVERIFY(!expected.isEmpty());

    // Every copy large: one table alone is read straight, a join through
    // copies. One reading thread keeps the fewest batches, so they are reused soonest.
    const bool join = statement.contains(QStringLiteral("TOWN"));
    LocalSql large;
    large.setLargeCopyBytes(0);
    large.setLoadThreads(1);
    const auto result = large.run(statement, source);
    QCOMPARE(large.lastFootprint(), spills ? StatementFootprint::spilling() : StatementFootprint::inMemory());
    QCOMPARE(large.tableCopies(), join ? 2 : 0);
    QCOMPARE(rowsOf(*result), expected);
    QCOMPARE(result->rowCount(), qint64(expected.size()));
}

void TestStatementFootprint::movesBetweenFootprints_data()
{
    QTest::addColumn<bool>("dbase");
    QTest::newRow("paradox") << false;
    QTest::newRow("dbase") << true;
}

void TestStatementFootprint::movesBetweenFootprints()
{
    QFETCH(bool, dbase);
    const DirectoryTableSource source(directoryOf(dbase));
    // A sorted join (copies, spilling), a scan its copy serves (in memory),
    // a sort of a field no copy holds (read straight, spilling).
    const QStringList statements{
        QStringLiteral("SELECT B.NAME, T.REGION FROM BIG B, TOWN T WHERE B.CITY = T.CITY ORDER BY B.NAME"),
        QStringLiteral("SELECT NAME, CITY FROM BIG"),
        QStringLiteral("SELECT ID, AMOUNT FROM BIG ORDER BY AMOUNT, ID"),
    };
    const QList<StatementFootprint> footprints{StatementFootprint::spilling(), StatementFootprint::inMemory(),
                                               StatementFootprint::spilling()};
    QList<QStringList> expected;
    for (const QString& statement : statements)
        expected << rowsOf(*LocalSql().run(statement, source));

    LocalSql sql;
    sql.setLargeCopyBytes(0);
    std::vector<std::shared_ptr<QueryResult>> results;
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < statements.size(); ++i) {
            results.push_back(sql.run(statements[i], source));
            QCOMPARE(sql.lastFootprint(), footprints[i]);
        }
    }
    // The join's two copies served every statement that they could.
    QCOMPARE(sql.tableLoads(), 2);
    for (size_t i = 0; i < results.size(); ++i)
        QCOMPARE(rowsOf(*results[i]), expected[qsizetype(i) % statements.size()]);
}

void TestStatementFootprint::stopMidwayLeavesNothing_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("copies"); // kept after the stop

    const QString join = QStringLiteral("SELECT * FROM BIG B, BIG C WHERE B.DAY = C.DAY ORDER BY B.NAME, C.ID");
    const QString sort = QStringLiteral("SELECT * FROM BIG ORDER BY NAME");
    QTest::newRow("join while it sorts") << join << int(QueryProgress::Stage::Running) << 1;
    QTest::newRow("join while it loads") << join << int(QueryProgress::Stage::Loading) << 0;
    QTest::newRow("one table while it is read") << sort << int(QueryProgress::Stage::Loading) << 0;
    QTest::newRow("one table while it sorts") << sort << int(QueryProgress::Stage::Running) << 0;
}

void TestStatementFootprint::stopMidwayLeavesNothing()
{
    QFETCH(QString, statement);
    QFETCH(int, stage);
    QFETCH(int, copies);
    const DirectoryTableSource source(directoryOf(true));
    LocalSql sql;
    sql.setLargeCopyBytes(0);
    sql.setLoadThreads(4);
    int calls = 0;
    try {
        sql.run(statement, source,
                [&calls, stage](const QueryProgress& progress) { return int(progress.stage) != stage || ++calls < 3; });
        QFAIL("the run was not cancelled");
    } catch (const CancelledError&) {
    }
    QCOMPARE(calls, 3);
    QCOMPARE(sql.tableCopies(), copies);
    // The engine goes on, through a copy and straight.
    const auto all = sql.run(QStringLiteral("SELECT COUNT(*) FROM BIG B, BIG C WHERE B.DAY = C.DAY"), source);
    QList<qint64> perDay(900);
    for (int n = 0; n < recordCount; ++n)
        ++perDay[n % 900];
    qint64 pairs = 0;
    for (const qint64 records : perDay)
        pairs += records * records;
    QCOMPARE(all->readRows(0, 1).at(0).at(0).toLongLong(), pairs);
    const auto sorted = sql.run(QStringLiteral("SELECT ID, AMOUNT FROM BIG ORDER BY NAME DESC"), source);
    QCOMPARE(sorted->rowCount(), qint64(recordCount));
    int lastNamed = 0; // the record whose name sorts last
    for (int n = 1; n < recordCount; ++n)
        if (nameOf(n) > nameOf(lastNamed))
            lastNamed = n;
    QCOMPARE(sorted->readRows(0, 1).at(0).at(0).toLongLong(), qint64(lastNamed + 1));
}

QTEST_GUILESS_MAIN(TestStatementFootprint)
#include "test_statementfootprint.moc"
