// The statement builder as data: designer states and condition rows, the
// exact statement lines they give (or the refusal and its message), and
// the rows each statement returns when the local SQL runs it on the same
// tables as Paradox files and as dBASE files.
#include "builderfixtures.h"
#include "support/scriptedprompter.h"
#include "support/testenvironment.h"

#include "builder/buildselect.h"
#include "builder/conditionclauses.h"
#include "designer/conditiontable.h"
#include "engine/engineerror.h"
#include "engine/sql/localsql.h"
#include "engine/tables/fieldvalues.h"
#include "engine/tables/table.h"

#include <QtTest>

using builderfixtures::ConditionRow;
using designer::DesignerState;

namespace {

struct BuildCase {
    DesignerState state;
    QList<ConditionRow> rows;
    QStringList lines;
    QStringList rowsReturned; // values joined by "|"; in order when the statement sorts
    bool paradoxOnly = false; // tables of types dBASE does not hold
    QString locale = QStringLiteral("en_US");
    QStringList messages; // refused: the message; the lines then hold what was written
    int stepBacks = 0;
};

// A row of one of the kinds 2 to 6, or of "From...to...".
ConditionRow valueRow(const char* field, int kind, const QString& value, const char* inCon = "",
                      const char* extCon = "AND")
{
    return ConditionRow{QString::fromUtf8(field),   {}, {}, value, QString::number(kind), QString::fromLatin1(inCon),
                        QString::fromLatin1(extCon)};
}
ConditionRow rangeRow(const char* field, const QString& from, const QString& to, const char* inCon = "",
                      const char* extCon = "AND")
{
    return ConditionRow{QString::fromUtf8(field),   from, to, {}, QStringLiteral("1"), QString::fromLatin1(inCon),
                        QString::fromLatin1(extCon)};
}

DesignerState customerOrders()
{
    DesignerState state;
    state.tables = {QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS")};
    state.joins = {QStringLiteral("CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"")};
    return state;
}

DesignerState oneTable(const char* table, QStringList view)
{
    DesignerState state;
    state.tables = {QString::fromLatin1(table)};
    state.viewFields = std::move(view);
    return state;
}

QStringList rowsOf(const engine::sql::QueryResult& result)
{
    QStringList rows;
    for (const engine::Record& record : result.readRows(0, static_cast<int>(result.rowCount()))) {
        QStringList values;
        for (size_t i = 0; i < result.columns().size(); ++i)
            values << engine::fieldvalues::text(result.columns()[i].type, record.at(static_cast<qsizetype>(i)));
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(BuildCase)

class TestBuildSelect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void statements_data();
    void statements();

private:
    void check(const BuildCase& build, const QString& alias);

    std::unique_ptr<testsupport::TestEnvironment> environment_;
    std::unique_ptr<engine::Table> rows_;
};

void TestBuildSelect::initTestCase()
{
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    builderfixtures::writeFixtureAliases(*environment_);
}

void TestBuildSelect::init()
{
    rows_ = std::make_unique<engine::Table>();
    designer::openConditionTable(*rows_, environment_->workingDirectory());
}

void TestBuildSelect::cleanup()
{
    rows_.reset();
}

void TestBuildSelect::statements_data()
{
    QTest::addColumn<BuildCase>("build");
    const QString custNo = QStringLiteral("CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"");

    {
        BuildCase c;
        c.state = customerOrders();
        c.state.viewFields = {QStringLiteral("CUSTOMER.\"NAME\""), QStringLiteral("ORDERS.\"AMOUNT\"")};
        c.state.sortFields = {QStringLiteral("CUSTOMER.\"NAME\"")};
        c.rows = {rangeRow("ORDERS.\"AMOUNT\"", "100", "500")};
        c.lines = QStringList{"SELECT DISTINCT   ",
                              "CUSTOMER.\"NAME\" ,",
                              "ORDERS.\"AMOUNT\"",
                              "FROM",
                              "CUSTOMER A",
                              ",",
                              "ORDERS B",
                              "WHERE",
                              custNo,
                              "And (",
                              "((ORDERS.\"AMOUNT\" >= 100) And (ORDERS.\"AMOUNT\" <= 500))",
                              ")",
                              "ORDER BY",
                              "A.\"NAME\"",
                              "ASC ;"};
        c.rowsReturned = {"Cohen|112", "Cohen|250", "O\"Hara|500"};
        QTest::newRow("worked example of the statement") << c;

        c.rows.append(valueRow("CUSTOMER.\"CITY\"", 4, "York"));
        c.lines.insert(11, " AND ");
        c.lines.insert(12, "(CUSTOMER.\"CITY\" LIKE \"%York%\")");
        c.rowsReturned = {"O\"Hara|500"};
        QTest::newRow("worked example with a second row") << c;
    }
    {
        BuildCase c;
        c.state = customerOrders();
        c.state.viewFields = {QStringLiteral("CUSTOMER.\"NAME\""), QStringLiteral("ORDERS.\"QTY\"")};
        c.state.sortDirection = DesignerState::noDirection;
        c.state.advancedMode = true;
        c.rows = {valueRow("CUSTOMER.\"CITY\"", 2, "Haifa", "OR", ""),
                  valueRow("CUSTOMER.\"CITY\"", 2, "Acre", "", "AND"), rangeRow("ORDERS.\"QTY\"", "1", "5", "", "")};
        c.lines = QStringList{"SELECT DISTINCT   ",
                              "CUSTOMER.\"NAME\" ,",
                              "ORDERS.\"QTY\"",
                              "FROM",
                              "CUSTOMER A",
                              ",",
                              "ORDERS B",
                              "WHERE",
                              custNo,
                              "And (",
                              "(CUSTOMER.\"CITY\"=\"Haifa\")",
                              " OR ",
                              "(CUSTOMER.\"CITY\"=\"Acre\")",
                              ") AND (",
                              "((ORDERS.\"QTY\" >= 1) And (ORDERS.\"QTY\" <= 5))",
                              ")"};
        c.rowsReturned = {"Cohen|5", "Levi|1"};
        QTest::newRow("worked example of the connectors") << c;
    }
    {
        BuildCase c;
        c.state = oneTable("CUSTOMER", {QStringLiteral("CUSTOMER.\"NAME\"")});
        c.state.showDuplicates = true;
        c.state.sortDirection = DesignerState::descending;
        c.state.sortFields = {QStringLiteral("CUSTOMER.\"NAME\"")};
        c.lines =
            QStringList{"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMER A", "ORDER BY", "A.\"NAME\"", "DESC ;"};
        c.rowsReturned = {"O\"Hara", "Newman", "Levi", "Cohen"};
        QTest::newRow("one table, duplicates, descending") << c;
    }
    {
        BuildCase c;
        c.state = oneTable("CUSTOMER",
                           {QStringLiteral("CUSTOMER.\"NAME\""), QStringLiteral("CUSTOMER.\"CITY\""),
                            QStringLiteral("CUSTOMER.\"CUSTNO\"")});
        c.rows = {valueRow("CUSTOMER.\"CITY\"", 2, "Haifa")};
        c.lines = QStringList{"SELECT DISTINCT   ",
                              "CUSTOMER.\"NAME\" ,",
                              "CUSTOMER.\"CITY\" ,",
                              "CUSTOMER.\"CUSTNO\"",
                              "FROM",
                              "CUSTOMER A",
                              "WHERE",
                              "(",
                              "(CUSTOMER.\"CITY\"=\"Haifa\")",
                              ")"};
        c.rowsReturned = {"Cohen|Haifa|1"};
        QTest::newRow("one table with a condition, three columns") << c;
    }
    {
        BuildCase c;
        c.state = customerOrders();
        c.state.viewFields = {QStringLiteral("ORDERS.\"ORDERNO\"")};
        c.state.sortFields = {QStringLiteral("ORDERS.\"DATE\""), QStringLiteral("CUSTOMER.\"NAME\"")};
        c.lines = QStringList{
            "SELECT DISTINCT   ", "ORDERS.\"ORDERNO\"", "FROM", "CUSTOMER A", ",",    "ORDERS B", "WHERE", custNo,
            "ORDER BY",           "B.\"DATE\" ASC",     ",",    "A.\"NAME\"", "ASC ;"};
        c.rowsReturned = {"13", "12", "10", "11", "14"};
        QTest::newRow("two tables without conditions, two sort fields") << c;

        c.state.sortDirection = DesignerState::descending;
        c.lines[9] = "B.\"DATE\" DESC";
        c.lines[12] = "DESC ;";
        c.rowsReturned = {"14", "11", "10", "12", "13"};
        QTest::newRow("every sort field descending") << c;
    }
}

void TestBuildSelect::check(const BuildCase& build, const QString& alias)
{
    builderfixtures::fillConditionRows(*rows_, build.rows);
    testsupport::ScriptedPrompter prompter;
    DesignerState state = build.state;
    state.alias = alias;
    int stepBacks = 0;
    builder::BuildInput input{state, *rows_, [&stepBacks] { ++stepBacks; }, QLocale(build.locale)};
    QStringList lines;
    const bool built = builder::BuildSelect(lines, input);
    QCOMPARE(lines, build.lines);
    QCOMPARE(prompter.texts(), build.messages);
    QCOMPARE(built, build.messages.isEmpty());
    QCOMPARE(stepBacks, build.stepBacks);
    if (!built)
        return;
    // Each row keeps only the values of its kind.
    for (rows_->first(); !rows_->eof(); rows_->next()) {
        if (rows_->fieldAsString(designer::Sign) == QLatin1String("1")) {
            QCOMPARE(rows_->fieldAsString(designer::NotVal), QString());
        } else {
            QCOMPARE(rows_->fieldAsString(designer::FVal), QString());
            QCOMPARE(rows_->fieldAsString(designer::TVal), QString());
        }
    }
    engine::sql::LocalSql sql;
    QStringList returned = rowsOf(*sql.runOnAlias(builder::statementText(lines), alias));
    QStringList expected = build.rowsReturned;
    if (build.state.sortFields.isEmpty()) {
        returned.sort();
        expected.sort();
    }
    QCOMPARE(returned, expected);
}

void TestBuildSelect::statements()
{
    QFETCH(BuildCase, build);
    check(build, builderfixtures::paradoxAlias);
    if (QTest::currentTestFailed())
        return;
    if (!build.paradoxOnly)
        check(build, builderfixtures::dbaseAlias);
}

QTEST_GUILESS_MAIN(TestBuildSelect)
#include "test_buildselect.moc"
