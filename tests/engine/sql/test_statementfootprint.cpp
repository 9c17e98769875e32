// Where a statement keeps its sorts and temporary indexes: in memory while
// its copies are small, spilled to temporary files once it sorts a large
// copy or joins two. Each statement kind gives the same rows in the same
// order either way, over both formats; one engine moves between the two
// from statement to statement with its copies and earlier results intact;
// a statement stopped while it spills leaves no result and the engine goes on.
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

constexpr int recordCount = 5000;
const char* const cities[] = {"Haifa", "Acre", "Eilat", "Safed", "Afula", "Hadera", "Ashdod"};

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
        big.records.append(Record{qint64(n + 1), QStringLiteral("Customer %1").arg(qint64(n) * 2917 % recordCount),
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
    void sameRowsEitherWay_data();
    void sameRowsEitherWay();
    void movesBetweenFootprints_data();
    void movesBetweenFootprints();
    void stopWhileSpillingLeavesNothing();
};

void TestStatementFootprint::sameRowsEitherWay_data()
{
    QTest::addColumn<bool>("dbase");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("spills"); // when every copy counts as large

    const QList<std::pair<const char*, bool>> statements{
        {"SELECT * FROM BIG", false},
        {"SELECT ID, NAME FROM BIG WHERE AMOUNT > 900", false},
        {"SELECT COUNT(*), SUM(AMOUNT) FROM BIG", false},
        {"SELECT CITY, COUNT(*), MIN(DAY), SUM(AMOUNT) FROM BIG GROUP BY CITY", true},
        {"SELECT CITY, COUNT(*) FROM BIG GROUP BY CITY HAVING COUNT(*) > 600 ORDER BY 2 DESC", true},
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
    const testsupport::TestEnvironment environment;
    const QString directory = environment.makeDirectory(QStringLiteral("alias"));
    writeTables(directory, dbase);
    const DirectoryTableSource source(directory);

    LocalSql small;
    const QStringList expected = rowsOf(*small.run(statement, source));
    QCOMPARE(small.lastFootprint(), StatementFootprint::inMemory());
    QVERIFY(!expected.isEmpty());

    LocalSql large;
    large.setLargeCopyBytes(0);
    const auto result = large.run(statement, source);
    QCOMPARE(large.lastFootprint(), spills ? StatementFootprint::spilling() : StatementFootprint::inMemory());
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
    const testsupport::TestEnvironment environment;
    const QString directory = environment.makeDirectory(QStringLiteral("alias"));
    writeTables(directory, dbase);
    const DirectoryTableSource source(directory);
    const QString sorted = QStringLiteral("SELECT NAME, CITY FROM BIG ORDER BY NAME");
    const QString scanned = QStringLiteral("SELECT NAME, CITY FROM BIG");
    const QStringList sortedRows = rowsOf(*LocalSql().run(sorted, source));
    const QStringList scannedRows = rowsOf(*LocalSql().run(scanned, source));

    LocalSql sql;
    sql.setLargeCopyBytes(0);
    const auto first = sql.run(sorted, source);
    QCOMPARE(sql.lastFootprint(), StatementFootprint::spilling());
    const auto second = sql.run(scanned, source);
    QCOMPARE(sql.lastFootprint(), StatementFootprint::inMemory());
    const auto third = sql.run(sorted, source);
    QCOMPARE(sql.lastFootprint(), StatementFootprint::spilling());
    // One copy served all three, and every result still reads whole.
    QCOMPARE(sql.tableLoads(), 1);
    QCOMPARE(rowsOf(*first), sortedRows);
    QCOMPARE(rowsOf(*second), scannedRows);
    QCOMPARE(rowsOf(*third), sortedRows);
}

void TestStatementFootprint::stopWhileSpillingLeavesNothing()
{
    const testsupport::TestEnvironment environment;
    const QString directory = environment.makeDirectory(QStringLiteral("alias"));
    writeTables(directory, true);
    const DirectoryTableSource source(directory);
    const QString statement = QStringLiteral("SELECT * FROM BIG B, BIG C WHERE B.DAY = C.DAY ORDER BY B.NAME, C.ID");
    LocalSql sql;
    sql.setLargeCopyBytes(0);
    int calls = 0;
    try {
        sql.run(statement, source, [&calls](const QueryProgress& progress) {
            return progress.stage != QueryProgress::Stage::Running || ++calls < 3;
        });
        QFAIL("the run was not cancelled");
    } catch (const CancelledError&) {
    }
    QCOMPARE(calls, 3);
    QCOMPARE(sql.lastFootprint(), StatementFootprint::spilling());
    QCOMPARE(sql.tableCopies(), 1);
    // The engine goes on with its copy, both ways.
    const auto all = sql.run(QStringLiteral("SELECT COUNT(*) FROM BIG B, BIG C WHERE B.DAY = C.DAY"), source);
    QList<qint64> perDay(900);
    for (int n = 0; n < recordCount; ++n)
        ++perDay[n % 900];
    qint64 pairs = 0;
    for (const qint64 records : perDay)
        pairs += records * records;
    QCOMPARE(all->readRows(0, 1).at(0).at(0).toLongLong(), pairs);
    const auto sorted = sql.run(QStringLiteral("SELECT ID FROM BIG ORDER BY NAME DESC"), source);
    QCOMPARE(sorted->rowCount(), qint64(recordCount));
    QCOMPARE(sql.tableLoads(), 1);
}

QTEST_GUILESS_MAIN(TestStatementFootprint)
#include "test_statementfootprint.moc"
