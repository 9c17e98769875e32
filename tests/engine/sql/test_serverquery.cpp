// Statements on a server alias, on a real PostgreSQL server of the test run:
// a large result shows its first rows at once, stays readable at any row
// and ends with its exact count; the result model grows with it; Cancel
// stops the server's statement; the engine's blank and text rules hold for
// values only a server can hold; statements that cannot mean the same there
// are refused; no value of a statement is ever part of the server's text;
// brindor-query --alias reads a server alias.
#include "sqlfixtures.h"
#include "support/testenvironment.h"
#include "support/testserver.h"
#include "support/toolrun.h"

#include "engine/engineerror.h"
#include "engine/sql/localsql.h"
#include "engine/sql/resultmodel.h"
#include "engine/sql/servertranslator.h"
#include "engine/sql/sqlcompiler.h"

#include <QSignalSpy>
#include <QtTest>

using namespace engine::sql;

namespace {

// The refusal texts expected in serverValues_data spell this name out, so a new name has to be
// written there too.
constexpr const char* aliasName = "STREAM";
// Column n of stream.big runs from 1 to this count, so a descending sort puts the value bigRows -
// i at row i. It has to stay well above 150000, a row that largeResultStreamsAndCountsExactly
// reads while expecting the result to be still open.
constexpr qint64 bigRows = 200000;

} // namespace

// Qt Test runs the slots in the order declared, after initTestCase has built the tables and the
// alias file that they share. The tests leave those tables as they found them, so a new test that
// changes a row or a column must put it back. Each slot makes its own LocalSql.
class TestServerQuery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void largeResultStreamsAndCountsExactly();
    void modelGrowsToTheExactCount();
    void cancelStopsTheServersStatement();
    void noTransactionOutlivesTheRows_data();
    void noTransactionOutlivesTheRows();
    void serverValues_data();
    void serverValues();
    void valuesAreParameters();
    void brindorQueryReadsAServerAlias();
    void brindorQueryNamesAMissingSchema();

private:
    // Kept for the whole run, because the alias file written through it is what later slots name
    // their aliases from.
    std::unique_ptr<testsupport::TestEnvironment> environment_;
};

void TestServerQuery::initTestCase()
{
    BRINDOR_REQUIRE_TEST_SERVER();
    testsupport::TestServer& server = testsupport::TestServer::shared();
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    server.recreateSchema(QStringLiteral("stream"));
    // The names are unquoted here, so PostgreSQL folds them to big, n and label. The statements
    // below write BIG, "N" and LABEL, and so also rely on the engine finding a name whose case
    // differs when just one candidate exists.
    server.userExec(QStringLiteral("CREATE TABLE stream.big AS SELECT g AS n, 'row ' || g AS label "
                                   "FROM generate_series(1, %1) g")
                        .arg(bigRows));
    // Texts a server holds and table files do not: empty texts, fixed-width
    // texts padded with blanks, characters beyond Latin, and backslashes.
    server.createTable(QStringLiteral("stream"), QStringLiteral("WORDS"),
                       {{QStringLiteral("NO"), QStringLiteral("integer")},
                        {QStringLiteral("WORD"), QStringLiteral("varchar(20)")},
                        {QStringLiteral("CODE"), QStringLiteral("char(6)")}},
                       {{1, QStringLiteral(""), QStringLiteral("ab")},
                        {2, QVariant(), QStringLiteral("")},
                        {3, QStringLiteral("apple"), QStringLiteral("AB")},
                        {4, QStringLiteral("Banana"), QStringLiteral("a\\b")},
                        {5, QStringLiteral("\u00e9clair"), QStringLiteral("a_b")},
                        {6, QStringLiteral("zebra"), QStringLiteral("a%b")}});
    // Names a server tells apart by their case alone.
    server.createTable(QStringLiteral("stream"), QStringLiteral("CASES"),
                       {{QStringLiteral("Name"), QStringLiteral("varchar(10)")},
                        {QStringLiteral("name"), QStringLiteral("varchar(10)")}},
                       {{QStringLiteral("upper"), QStringLiteral("lower")}});
    // Twin holds 1 and TWIN holds 2, so the value that comes back tells which of the two tables
    // was read.
    server.createTable(QStringLiteral("stream"), QStringLiteral("Twin"),
                       {{QStringLiteral("N"), QStringLiteral("integer")}}, {{1}});
    server.createTable(QStringLiteral("stream"), QStringLiteral("TWIN"),
                       {{QStringLiteral("N"), QStringLiteral("integer")}}, {{2}});
    const QString links = environment_->makeDirectory(QStringLiteral("links"));
    // Both aliases are on the same server. NOSCHEMA names a schema that is not created here, for
    // brindorQueryNamesAMissingSchema.
    environment_->writeAliasFile(server.aliasSection(QLatin1String(aliasName), QStringLiteral("stream"), links) +
                                 server.aliasSection(QStringLiteral("NOSCHEMA"), QStringLiteral("nowhere"), links));
    // libpq takes the password from its environment, as a script's would.
    qputenv("PGPASSWORD", server.password().toUtf8());
}

void TestServerQuery::largeResultStreamsAndCountsExactly()
{
    LocalSql sql;
    // Row i holds bigRows - i: row 0 is 200000, row 150000 is 50000 and the last row, 199999, is
    // 1.
    const std::shared_ptr<QueryResult> result = sql.runOnAlias(
        QStringLiteral("SELECT BIG.\"N\", BIG.LABEL FROM BIG ORDER BY 1 DESC"), QLatin1String(aliasName));
    // Open with its first rows, the rest still on the server.
    QVERIFY(!result->complete());
    QVERIFY(result->rowCount() > 0);
    QVERIFY(result->rowCount() < bigRows);
    const QList<engine::Record> first = result->readRows(0, 2);
    QCOMPARE(first.size(), 2);
    QCOMPARE(first[0][0].toLongLong(), bigRows);
    QCOMPARE(first[1][1].toString(), QStringLiteral("row %1").arg(bigRows - 1));
    // A row far beyond those fetched is fetched on the way, and the first stay readable.
    const QList<engine::Record> far = result->readRows(150000, 1);
    QCOMPARE(far.size(), 1);
    QCOMPARE(far[0][0].toLongLong(), bigRows - 150000);
    // With row 150000 read, 49999 rows still follow it, so reading one far row must not pull in
    // the whole result.
    QVERIFY(!result->complete());
    QCOMPARE(result->readRows(1, 1)[0][0].toLongLong(), bigRows - 1);
    QCOMPARE(fetchAll(*result), bigRows);
    QVERIFY(result->complete());
    // A range that runs past the end is cut short: five rows asked for from the last one give one
    // row. Starting at the count itself gives an empty list, not an error.
    QCOMPARE(result->readRows(bigRows - 1, 5).size(), 1);
    QCOMPARE(result->readRows(bigRows - 1, 1)[0][0].toLongLong(), qint64(1));
    QVERIFY(result->readRows(bigRows, 1).isEmpty());
}

void TestServerQuery::modelGrowsToTheExactCount()
{
    LocalSql sql;
    ResultModel model(
        sql.runOnAlias(QStringLiteral("SELECT BIG.\"N\" FROM BIG WHERE BIG.\"N\" > 50"), QLatin1String(aliasName)));
    // Attached once the model exists, so only the counts announced from here on are recorded.
    QSignalSpy counts(&model, &ResultModel::recordCountChanged);
    QVERIFY(!model.complete());
    QVERIFY(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    QCOMPARE(model.rowCount(), ResultModel::fetchSize);
    // The macro runs the event loop while it waits, and the model completes there without another
    // call to fetchMore. A plain QVERIFY would look only once, too early.
    QTRY_VERIFY_WITH_TIMEOUT(model.complete(), 60000);
    QCOMPARE(model.recordCount(), bigRows - 50);
    // Two signals or more show that the count grew in steps and did not jump once at the end. The
    // last one must carry the exact count, 199950.
    QVERIFY(counts.size() >= 2);
    QCOMPARE(counts.last().at(0).toLongLong(), bigRows - 50);
    // The grid still reads its rows a page at a time.
    QCOMPARE(model.rowCount(), ResultModel::fetchSize);
    QVERIFY(model.failure().isEmpty());
}

void TestServerQuery::cancelStopsTheServersStatement()
{
    LocalSql sql;
    int asked = 0;
    // Returning true lets the statement go on. The && and || count only calls in the Running
    // stage: the first two make asked 1 and 2 and continue, the third makes it 3 and returns
    // false.
    const ProgressCallback cancelSoon = [&asked](const QueryProgress& progress) {
        return progress.stage != QueryProgress::Stage::Running || ++asked < 3;
    };
    // Forty thousand million pairs: the server would count them for a long time.
    QVERIFY_THROWS_EXCEPTION(engine::CancelledError,
                             sql.runOnAlias(QStringLiteral("SELECT COUNT(*) FROM BIG A, BIG B WHERE A.LABEL < B.LABEL"),
                                            QLatin1String(aliasName), cancelSoon));
    // Exactly three also means that the callback was not asked again in the Running stage after it
    // had refused.
    QCOMPARE(asked, 3);
    // Nothing of it runs on: the server names no such statement of ours.
    testsupport::TestServer& server = testsupport::TestServer::shared();
    // Asked repeatedly, since a cancelled backend may need a moment to leave the active state. The
    // admin connection is used because PostgreSQL hides the query text of other users from
    // ordinary roles.
    QTRY_COMPARE_WITH_TIMEOUT(server
                                  .adminExec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = "
                                                            "'active' AND query LIKE 'DECLARE%' AND pid <> "
                                                            "pg_backend_pid()"))
                                  .text(0, 0),
                              QStringLiteral("0"), 10000);
    // The session's connection goes on.
    const std::shared_ptr<QueryResult> after =
        sql.runOnAlias(QStringLiteral("SELECT COUNT(*) FROM BIG"), QLatin1String(aliasName));
    QCOMPARE(sqlfixtures::resultRows(*after), QStringList{QString::number(bigRows)});
}

void TestServerQuery::noTransactionOutlivesTheRows_data()
{
    QTest::addColumn<bool>("readToTheEnd");
    // With two, both results are open on the session at the same time, so ending one must not
    // leave a transaction behind for the other.
    QTest::addColumn<int>("resultsAtOnce");
    QTest::newRow("every row fetched") << true << 1;
    QTest::newRow("the result let go before its end") << false << 1;
    QTest::newRow("two results, every row fetched") << true << 2;
    QTest::newRow("two results let go") << false << 2;
}

void TestServerQuery::noTransactionOutlivesTheRows()
{
    QFETCH(bool, readToTheEnd);
    QFETCH(int, resultsAtOnce);
    testsupport::TestServer& server = testsupport::TestServer::shared();
    LocalSql sql;
    std::vector<std::shared_ptr<QueryResult>> results;
    // All results are opened before any is read, so that they overlap. Their 3000 rows must be
    // more than a first fetch brings, or the check that none is complete would fail.
    for (int i = 0; i < resultsAtOnce; ++i)
        results.push_back(
            sql.runOnAlias(QStringLiteral("SELECT BIG.\"N\" FROM BIG WHERE BIG.\"N\" <= 3000 ORDER BY 1 DESC"),
                           QLatin1String(aliasName)));
    for (const std::shared_ptr<QueryResult>& result : results)
        QVERIFY(!result->complete());
    if (readToTheEnd) {
        for (const std::shared_ptr<QueryResult>& result : results) {
            QCOMPARE(fetchAll(*result), qint64(3000));
            QVERIFY(result->complete());
        }
    } else {
        // Drops the test's handles while sql lives on, so the transaction has to end with the
        // results and not with the LocalSql.
        results.clear();
    }
    // The session's connection holds no transaction, and so no lock, while
    // the rows stay readable (or after they were let go).
    QCOMPARE(server
                 .adminExec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = "
                                           "'brindor' AND state LIKE 'idle in transaction%'"))
                 .text(0, 0),
             QStringLiteral("0"));
    // Another user's change of the table goes ahead at once.
    server.adminExec(QStringLiteral("SET lock_timeout = '3s'"));
    // The error is kept instead of failing at once, because QVERIFY2 returns from the function and
    // would skip the RESET, leaving the timeout set on the shared server's admin session.
    QString failure;
    try {
        // ALTER TABLE needs a lock that conflicts even with a plain reader's, which PostgreSQL
        // holds until its transaction ends. A transaction left open would therefore block this;
        // with lock_timeout it becomes an error after three seconds instead of an endless wait.
        server.adminExec(QStringLiteral("ALTER TABLE stream.big ADD COLUMN extra integer"));
        // Gives the table its two columns again for the next data row and the later tests.
        server.adminExec(QStringLiteral("ALTER TABLE stream.big DROP COLUMN extra"));
    } catch (const engine::EngineError& error) {
        failure = error.message();
    }
    server.adminExec(QStringLiteral("RESET lock_timeout"));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The last of the 3000 descending rows holds 1. It is read after the transaction has ended and
    // the table was altered.
    if (readToTheEnd)
        QCOMPARE(results.front()->readRows(2999, 1)[0][0].toLongLong(), qint64(1));
}

// Each row holds a statement and either its expected rows or its refusal. A row is one text with
// its columns joined by "|" and a blank shown as nothing, so "|2" is a blank followed by 2.
void TestServerQuery::serverValues_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("error");
    auto rows = [](const char* name, const char* statement, QStringList expected) {
        QTest::newRow(name) << QString::fromUtf8(statement) << expected << QString();
    };
    auto refused = [](const char* name, const char* statement, const char* error) {
        QTest::newRow(name) << QString::fromUtf8(statement) << QStringList() << QString::fromUtf8(error);
    };
    // Row 1 holds an empty text and row 2 a real NULL; both must count as blank.
    rows("an empty text is a blank", "SELECT W.\"NO\" FROM WORDS W WHERE W.WORD IS NULL ORDER BY 1", {"1", "2"});
    // The literal '' is a blank as well, and a comparison with a blank is never true, so not even
    // row 1 is found.
    rows("an empty text equals nothing", "SELECT W.\"NO\" FROM WORDS W WHERE W.WORD = ''", {});
    // Code points decide the order: B is 66, a 97, z 122 and é 233, so Banana comes before apple
    // and éclair last. A language's collation would order them differently.
    rows("blanks sort first", "SELECT W.WORD FROM WORDS W ORDER BY W.WORD, W.\"NO\"",
         {"", "", "Banana", "apple", "zebra", "\u00e9clair"});
    rows("blanks sort last when descending", "SELECT W.WORD FROM WORDS W ORDER BY 1 DESC",
         {"\u00e9clair", "zebra", "apple", "Banana", "", ""});
    // Z is 90, so Banana, starting at 66, drops out while éclair, at 233, stays. The two blanks
    // match no comparison.
    rows("texts compare by code point", "SELECT W.WORD FROM WORDS W WHERE W.WORD > 'Z' ORDER BY 1",
         {"apple", "zebra", "\u00e9clair"});
    // The server pads CODE to six characters, so row 1 holds ab and four blanks. Row 3, AB, must
    // not match.
    rows("a fixed-width text without its padding", "SELECT W.\"NO\" FROM WORDS W WHERE W.CODE = 'ab'", {"1"});
    rows("a fixed-width text of blanks is a blank", "SELECT W.\"NO\" FROM WORDS W WHERE W.CODE IS NULL", {"2"});
    rows("LIKE is case-sensitive", "SELECT W.\"NO\" FROM WORDS W WHERE W.CODE LIKE 'a%' ORDER BY 1",
         {"1", "4", "5", "6"});
    // The doubled backslash is C++ escaping; the statement has one. PostgreSQL's LIKE takes a
    // backslash as its escape character by default, and the pattern would then mean the text ab
    // instead of row 4.
    rows("a backslash is a plain character to LIKE", "SELECT W.\"NO\" FROM WORDS W WHERE W.CODE LIKE 'a\\b'", {"4"});
    // MIN skips both blanks: Banana is the smallest, not the empty text of row 1.
    rows("MIN and MAX by code point", "SELECT MIN(W.WORD), MAX(W.WORD) FROM WORDS W", {"Banana|\u00e9clair"});
    // Rows 1 to 3 take part. The empty text and the NULL form one group of two, which a plain
    // GROUP BY on the server would split.
    rows("GROUP BY keeps blanks together",
         "SELECT W.WORD, COUNT(*) FROM WORDS W WHERE W.\"NO\" < 4 GROUP BY W.WORD ORDER BY 1", {"|2", "apple|1"});
    // Column 46 is where the sort key W."NO" starts, counting from 1.
    refused("SELECT DISTINCT sorted by a field it does not show",
            "SELECT DISTINCT W.WORD FROM WORDS W ORDER BY W.\"NO\"",
            "The statement cannot run on the server of the alias STREAM: A server sorts the rows of SELECT DISTINCT "
            "only by the columns they show, and this sort key is not one of them: show it as a column too, or sort by "
            "a column shown, at line 1, column 46");
    rows("fields differing only in case each give their own values", "SELECT C.\"name\", C.\"Name\" FROM CASES C",
         {"lower|upper"});
    // NAME equals neither "Name" nor "name" exactly, so both are candidates and neither is
    // preferred.
    refused(
        "a field in a case matching several", "SELECT C.NAME FROM CASES C",
        "The field NAME of table CASES could be \"Name\" or \"name\"; write the one meant in its own case, in double "
        "quotes, at line 1, column 8");
    rows("a table of the exact name", "SELECT T.\"N\" FROM \"Twin\" T", {"1"});
    // An exact match wins even without quotes: TWIN reads the table TWIN, while twin below equals
    // neither name and is refused.
    rows("a table of the exact name in capitals", "SELECT T.\"N\" FROM TWIN T", {"2"});
    refused("a table in a case matching several", "SELECT T.\"N\" FROM twin T",
            "The table twin could be \"TWIN\" or \"Twin\" of the schema stream of the alias STREAM; write the one "
            "meant in its own case, in double quotes");
    // After the common a, the second characters fall from b (98) over _ (95) and the backslash
    // (92) to % (37). AB follows, as A is 65, and the blank comes last.
    rows("SELECT DISTINCT sorted by a field it shows", "SELECT DISTINCT W.CODE FROM WORDS W ORDER BY W.CODE DESC",
         {"ab", "a_b", "a\\b", "a%b", "AB", ""});
}

void TestServerQuery::serverValues()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, expected);
    QFETCH(QString, error);
    LocalSql sql;
    const sqlfixtures::RunOutcome outcome =
        sqlfixtures::runOutcome([&] { return sql.runOnAlias(statement, QLatin1String(aliasName)); });
    // Empty when the run ended as the data row says, otherwise the text to show as the failure.
    const QString wrongEnd = sqlfixtures::wrongEnd(outcome, error);
    QVERIFY2(wrongEnd.isEmpty(), qPrintable(wrongEnd));
    if (!error.isEmpty())
        return;
    QCOMPARE(outcome.rows, expected);
}

// Compiles and translates only, against an in-memory table, and looks at the text and parameters
// that a server would be given.
void TestServerQuery::valuesAreParameters()
{
    MemoryTableSource source;
    engine::FieldInfo name;
    name.name = QStringLiteral("NAME");
    name.type = engine::FieldType::String;
    source.setTable(QStringLiteral("PEOPLE"), {name}, {});
    // A doubled quote inside a text stands for one quote, so the first value is x' OR 1=1 --. In
    // the IN list, "c" in double quotes is taken as a text too, which makes it the fourth value.
    const CompiledStatement compiled =
        compileStatement(QStringLiteral("SELECT P.NAME, 'x'' OR 1=1 --' FROM PEOPLE P WHERE P.NAME LIKE '%'';--' "
                                        "OR P.NAME IN ('a\"b', \"c\")"),
                         source);
    const ServerQuery query = translateForServer(compiled, QStringLiteral("my \"schema\""));
    for (const char* written : {"OR 1=1", "';--", "a\"b", "c'"})
        QVERIFY2(!query.sql.contains(QLatin1String(written)), qPrintable(query.sql));
    // A schema or table name cannot be a parameter in PostgreSQL, so it stands in the text as a
    // quoted identifier with each inner quote doubled: my "schema" becomes "my ""schema""".
    QVERIFY2(query.sql.contains(QLatin1String("\"my \"\"schema\"\"\".\"PEOPLE\"")), qPrintable(query.sql));
    // The parameters follow the order of writing: the column shown, the LIKE pattern, then the IN
    // list. QCOMPARE returns on a mismatch, so the indexes below are reached only when all four
    // exist.
    QCOMPARE(query.parameters.size(), size_t(4));
    QCOMPARE(*query.parameters[0], QByteArray("x' OR 1=1 --"));
    QCOMPARE(*query.parameters[1], QByteArray("%';--"));
    QCOMPARE(*query.parameters[2], QByteArray("a\"b"));
    QCOMPARE(*query.parameters[3], QByteArray("c"));
}

void TestServerQuery::brindorQueryReadsAServerAlias()
{
    const testsupport::ToolRun run = testsupport::runTool(
        QStringLiteral(BRINDOR_QUERY_PATH),
        {QStringLiteral("--alias"), QLatin1String(aliasName),
         QStringLiteral("SELECT W.\"NO\", W.WORD FROM WORDS W WHERE W.WORD LIKE '%a%' ORDER BY 2")});
    // Compared before the exit code, so that a failing tool shows its own message in the test log.
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.exitCode, 0);
    // The tool writes a header line and ends lines with CR LF. The rows keep the code point order
    // of the statement, with Banana before apple, and the blanks are absent because LIKE does not
    // match them.
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("NO,WORD\r\n4,Banana\r\n3,apple\r\n6,zebra\r\n5,\u00e9clair\r\n"));
}

void TestServerQuery::brindorQueryNamesAMissingSchema()
{
    const testsupport::ToolRun run = testsupport::runTool(
        QStringLiteral(BRINDOR_QUERY_PATH),
        {QStringLiteral("--alias"), QStringLiteral("NOSCHEMA"), QStringLiteral("SELECT W.\"NO\" FROM WORDS W")});
    // A statement that cannot run must end the tool with code 1 and the reason on standard error;
    // only the part naming the schema and alias is compared.
    QCOMPARE(run.exitCode, 1);
    const QString error = QString::fromUtf8(run.err);
    QVERIFY2(error.contains(QStringLiteral("The schema nowhere of the alias NOSCHEMA does not exist on its server")),
             qPrintable(error));
}

// Makes a QCoreApplication, which gives the model test its event loop without needing a display.
// The moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestServerQuery)
#include "test_serverquery.moc"
