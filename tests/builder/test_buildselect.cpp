// The statement builder as data: designer states and condition rows, the
// exact statement lines they give (or the refusal and its message), and
// the rows each statement returns when the local SQL runs it on the same
// tables as Paradox files and as dBASE files.
#include "builderfixtures.h"
#include "support/scriptedprompter.h"
#include "support/testenvironment.h"

#include "builder/buildselect.h"
#include "builder/conditionclauses.h"
#include "builder/statementreader.h"
#include "builder/tableletters.h"
#include "engine/engineerror.h"
#include "engine/sql/localsql.h"
#include "engine/tables/fieldvalues.h"
#include "engine/tables/table.h"
#include "query/conditiontable.h"

#include <QtTest>

using builderfixtures::conditionRow;
using builderfixtures::DesignerState;
using query::ConditionRow;

namespace {

// One data row of statements(): the state, rows, locale and date go in, and the lines, returned
// rows or refusal must come out. The alias in the state stays empty here, because check() sets it
// for each format it runs.
struct BuildCase {
    DesignerState state;
    QList<ConditionRow> rows;
    // Compared exactly, trailing spaces included.
    QStringList lines;
    QStringList rowsReturned; // values joined by "|"; in order when the statement sorts
    bool paradoxOnly = false; // tables of types dBASE does not hold
    QString locale = QStringLiteral("en_US");
    QDate today = QDate(2027, 1, 5); // two-digit years are read near it
    QStringList messages; // refused: the message; the lines then hold what was written
    // 0 or 1: check() compares it with the refusal's stepBack flag.
    int stepBacks = 0;
};

// A row of one of the kinds 2 to 6, or of "From...to...".
ConditionRow valueRow(const char* field, int kind, const QString& value, const char* inCon = "",
                      const char* extCon = "AND")
{
    // Both bounds stay empty. As the cases below show, kind 2 is equal, 3 not equal, 4 containing,
    // 5 begins with and 6 ends with; 0 stands for a row whose kind was not chosen.
    return conditionRow(QString::fromUtf8(field), {}, {}, value, QString::number(kind), QString::fromLatin1(inCon),
                        QString::fromLatin1(extCon));
}
// Writes kind 1. One bound may be empty, which gives a single comparison; with both empty the row
// is refused.
ConditionRow rangeRow(const char* field, const QString& from, const QString& to, const char* inCon = "",
                      const char* extCon = "AND")
{
    return conditionRow(QString::fromUtf8(field), from, to, {}, QStringLiteral("1"), QString::fromLatin1(inCon),
                        QString::fromLatin1(extCon));
}

// The order of the tables matters to the expected lines: CUSTOMER comes first and gets the letter
// A, ORDERS gets B.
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

// The lines of a statement on one table with one column and the clauses.
QStringList oneTableLines(const QString& table, const QString& column, const QStringList& clauses)
{
    // The three spaces after DISTINCT belong to the expected line. The fixed letter A fits only
    // tables that are not themselves named A.
    QStringList lines{QStringLiteral("SELECT DISTINCT   "), column, QStringLiteral("FROM"),
                      table + QStringLiteral(" A")};
    // Without clauses there is no WHERE at all; addRefusal() relies on this to add its own
    // unfinished condition part.
    if (clauses.isEmpty())
        return lines;
    lines << QStringLiteral("WHERE") << QStringLiteral("(") << clauses << QStringLiteral(")");
    return lines;
}

// A condition on one table's field, viewing another field of the table.
void addCondition(const char* name, const char* table, const char* column, const ConditionRow& row,
                  const QString& clause, const QStringList& rowsReturned, const char* locale = "en_US",
                  bool paradoxOnly = false)
{
    // The field of the row and the viewed column must both belong to `table`, since no other table
    // stands in FROM. The clause is expected as the only line between the brackets.
    BuildCase c;
    c.state = oneTable(table, {QString::fromLatin1(column)});
    c.rows = {row};
    c.lines = oneTableLines(QString::fromLatin1(table), QString::fromLatin1(column), {clause});
    c.rowsReturned = rowsReturned;
    c.locale = QString::fromLatin1(locale);
    c.paradoxOnly = paradoxOnly;
    QTest::newRow(name) << c;
}

// A refused row: the lines written up to the refusal, the message and whether the designer steps back.
void addRefusal(const char* name, const char* table, const char* column, const QList<ConditionRow>& rows,
                const QStringList& clausesWritten, const QString& message, bool stepsBack, const char* locale = "en_US",
                bool paradoxOnly = false)
{
    BuildCase c;
    c.paradoxOnly = paradoxOnly;
    c.state = oneTable(table, {QString::fromLatin1(column)});
    c.rows = rows;
    c.lines = oneTableLines(QString::fromLatin1(table), QString::fromLatin1(column), {});
    // The bracket opened after WHERE is never closed in the expected lines, because the builder
    // stops writing conditions at the refused row.
    c.lines << QStringLiteral("WHERE") << QStringLiteral("(") << clausesWritten;
    c.messages = {message};
    c.stepBacks = stepsBack ? 1 : 0;
    c.locale = QString::fromLatin1(locale);
    QTest::newRow(name) << c;
}

// Reads the whole result and turns each value into text by its column's type, so a row compares as
// one string: "Cohen" and 112.0 become "Cohen|112".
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

// Lets QTest keep these types in a QVariant, which addColumn() and QFETCH need; the second one
// serves the list of rows in refusedDatesSayTheirForm().
Q_DECLARE_METATYPE(BuildCase)
Q_DECLARE_METATYPE(query::ConditionRow)

class TestBuildSelect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void statements_data();
    void statements();
    void refusedDatesSayTheirForm_data();
    void refusedDatesSayTheirForm();

private:
    // Not a slot, because QTest would otherwise run it as a test of its own.
    void check(const BuildCase& build, const QString& alias);

    // Declared before rows_, so it is destroyed after it: the condition table lies in this
    // environment's directory and has to be closed first.
    std::unique_ptr<testsupport::TestEnvironment> environment_;
    std::unique_ptr<engine::Table> rows_;
};

void TestBuildSelect::initTestCase()
{
    // One environment serves the whole class, since the statements only read the fixture tables;
    // only the condition table is opened again for each data row.
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    builderfixtures::writeFixtureAliases(*environment_);
}

void TestBuildSelect::init()
{
    rows_ = std::make_unique<engine::Table>();
    query::openConditionTable(*rows_, environment_->workingDirectory());
}

void TestBuildSelect::cleanup()
{
    // Lets go of the table before the next init() opens it again in the same directory.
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
        // The sort field comes out as A."NAME" although the column list writes CUSTOMER."NAME":
        // ORDER BY names tables by letter.
        c.state.sortFields = {QStringLiteral("CUSTOMER.\"NAME\"")};
        // Both bounds are included. Of the amounts 112, 250, 99.5, 500 and 1000, the first two
        // (both Cohen's) and the 500 of O"Hara remain.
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

        // The case is extended, not started again: the new lines go to positions 11 and 12,
        // between the range clause at 10 and the closing bracket.
        c.rows.append(valueRow("CUSTOMER.\"CITY\"", 4, "York"));
        c.lines.insert(11, " AND ");
        c.lines.insert(12, "(CUSTOMER.\"CITY\" LIKE \"%York%\")");
        // "York" also fits New York, but Newman's only order of 1000 is outside the range, so one
        // row is left.
        c.rowsReturned = {"O\"Hara|500"};
        QTest::newRow("worked example with a second row") << c;
    }
    {
        BuildCase c;
        c.state = customerOrders();
        c.state.viewFields = {QStringLiteral("CUSTOMER.\"NAME\""), QStringLiteral("ORDERS.\"QTY\"")};
        c.state.sortDirection = DesignerState::noDirection;
        c.state.advancedMode = true;
        // In advanced mode a row's connectors stand before the next row. The inner OR keeps Haifa
        // and Acre in one bracket, while the outer AND closes that bracket and opens another for
        // the quantity. The last row has nothing to connect.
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
        // Haifa gives Cohen's quantities 5 and 12, Acre gives Levi's 1; the range from 1 to 5 then
        // removes the 12.
        c.rowsReturned = {"Cohen|5", "Levi|1"};
        QTest::newRow("worked example of the connectors") << c;
    }
    {
        // OR between the fields of two tables: the joins hold for both sides.
        BuildCase c;
        c.state = customerOrders();
        c.state.viewFields = {QStringLiteral("CUSTOMER.\"NAME\""), QStringLiteral("ORDERS.\"QTY\"")};
        c.state.advancedMode = true;
        // AND binds tighter than OR in SQL, so the conditions need the extra pair of brackets.
        // Without it the join would hold for the Haifa side only, and order 13 with its quantity
        // of 120 would be paired with every customer.
        c.rows = {valueRow("CUSTOMER.\"CITY\"", 2, "Haifa", "", "OR"), rangeRow("ORDERS.\"QTY\"", "100", "", "", "")};
        c.lines = QStringList{"SELECT DISTINCT   ",
                              "CUSTOMER.\"NAME\" ,",
                              "ORDERS.\"QTY\"",
                              "FROM",
                              "CUSTOMER A",
                              ",",
                              "ORDERS B",
                              "WHERE",
                              custNo,
                              "And ((",
                              "(CUSTOMER.\"CITY\"=\"Haifa\")",
                              ") OR (",
                              "(ORDERS.\"QTY\" >= 100)",
                              "))"};
        c.rowsReturned = {"Cohen|5", "Cohen|12", "O\"Hara|120"};
        QTest::newRow("OR between the fields of joined tables") << c;
    }
    {
        BuildCase c;
        c.state = oneTable("CUSTOMER", {QStringLiteral("CUSTOMER.\"NAME\"")});
        c.state.showDuplicates = true;
        c.state.sortDirection = DesignerState::descending;
        c.state.sortFields = {QStringLiteral("CUSTOMER.\"NAME\"")};
        // Without DISTINCT the first line still ends in spaces of its own, here six. With no
        // condition and no join, WHERE is left out and ORDER BY follows the table directly.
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
        // A single table has no join, so the bracket follows WHERE directly instead of coming
        // after "And".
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
        // Neither sort field is among the viewed columns; the rows must still come in the order of
        // the dates, from order 13 of 1920 to order 14 of February 2, 2000.
        c.state.sortFields = {QStringLiteral("ORDERS.\"DATE\""), QStringLiteral("CUSTOMER.\"NAME\"")};
        // A sort field followed by another carries its direction on its own line; the last one has
        // it on the closing line together with the semicolon.
        c.lines = QStringList{
            "SELECT DISTINCT   ", "ORDERS.\"ORDERNO\"", "FROM", "CUSTOMER A", ",",    "ORDERS B", "WHERE", custNo,
            "ORDER BY",           "B.\"DATE\" ASC",     ",",    "A.\"NAME\"", "ASC ;"};
        c.rowsReturned = {"13", "12", "10", "11", "14"};
        QTest::newRow("two tables without conditions, two sort fields") << c;

        c.state.sortDirection = DesignerState::descending;
        // Positions 9 and 12 hold the two directions. Both have to change, since one direction
        // applies to all sort fields.
        c.lines[9] = "B.\"DATE\" DESC";
        c.lines[12] = "DESC ;";
        c.rowsReturned = {"14", "11", "10", "12", "13"};
        QTest::newRow("every sort field descending") << c;
    }

    // The condition clauses, kind by kind and type by type.
    const char* name = "CUSTOMER.\"NAME\"";
    const char* city = "CUSTOMER.\"CITY\"";
    const char* qty = "ORDERS.\"QTY\"";
    const char* amount = "ORDERS.\"AMOUNT\"";
    const char* orderNo = "ORDERS.\"ORDERNO\"";
    addCondition("equal to a text", "CUSTOMER", name, valueRow(city, 2, "Haifa"), "(CUSTOMER.\"CITY\"=\"Haifa\")",
                 {"Cohen"});
    // The name means "not equal to a whole number": quantity 5 belongs to order 10, so the four
    // others are returned.
    addCondition("not a whole number", "ORDERS", orderNo, valueRow(qty, 3, "5"), "(ORDERS.\"QTY\"<>5)",
                 {"11", "12", "13", "14"});
    // LIKE compares the number's digits, so 12 fits both 12 and 120, the orders 11 and 13. The
    // pattern is quoted although the field is a number.
    addCondition("containing a whole number", "ORDERS", orderNo, valueRow(qty, 4, "12"),
                 "(ORDERS.\"QTY\" LIKE \"%12%\")", {"11", "13"});
    addCondition("containing a text", "CUSTOMER", name, valueRow(city, 4, "ai"), "(CUSTOMER.\"CITY\" LIKE \"%ai%\")",
                 {"Cohen"});
    addCondition("begin with", "CUSTOMER", name, valueRow(city, 5, "Ha"), "(CUSTOMER.\"CITY\" LIKE \"Ha%\")",
                 {"Cohen"});
    // A typed "%" or "_" means itself, so its row is written with an escape
    // character; a value without them is written as it always was.
    addCondition("containing a typed underscore", "CUSTOMER", name, valueRow(name, 4, "a_"),
                 "(CUSTOMER.\"NAME\" LIKE \"%a\\_%\" ESCAPE \"\\\")", {});
    // The typed percent sign is escaped, while the one the builder adds after it stays a wildcard.
    addCondition("containing a typed percent", "CUSTOMER", name, valueRow(city, 4, "1%"),
                 "(CUSTOMER.\"CITY\" LIKE \"%1\\%%\" ESCAPE \"\\\")", {});
    // Read as a wildcard, "H_" would match Haifa; the empty result shows that the underscore
    // stands for itself.
    addCondition("begin with a typed underscore", "CUSTOMER", name, valueRow(city, 5, "H_"),
                 "(CUSTOMER.\"CITY\" LIKE \"H\\_%\" ESCAPE \"\\\")", {});
    // As soon as an escape character is in use, a typed backslash has to be doubled too: the typed
    // \_a becomes %\\\_a.
    addCondition("end with a typed underscore and a backslash", "CUSTOMER", name, valueRow(city, 6, "\\_a"),
                 "(CUSTOMER.\"CITY\" LIKE \"%\\\\\\_a\" ESCAPE \"\\\")", {});
    // With no "%" or "_" in the value there is no ESCAPE part, and the backslash stays single.
    addCondition("containing a backslash alone", "CUSTOMER", name, valueRow(city, 4, "\\"),
                 "(CUSTOMER.\"CITY\" LIKE \"%\\%\")", {});
    addCondition("end with", "CUSTOMER", name, valueRow(city, 6, "fa"), "(CUSTOMER.\"CITY\" LIKE \"%fa\")", {"Cohen"});
    // One bound gives one comparison without the outer brackets that a pair of bounds has. The
    // quantities 12 and 120 reach 10.
    addCondition("from a lower bound only", "ORDERS", orderNo, rangeRow(qty, "10", ""), "(ORDERS.\"QTY\" >= 10)",
                 {"11", "13"});
    addCondition("to an upper bound only", "ORDERS", orderNo, rangeRow(qty, "", "10"), "(ORDERS.\"QTY\" <= 10)",
                 {"10", "12", "14"});
    // The typed word is written in capitals and without quotes.
    addCondition("a logical value", "CUSTOMER", name, valueRow("CUSTOMER.\"ACTIVE\"", 2, "true"),
                 "(CUSTOMER.\"ACTIVE\"=TRUE)", {"Cohen", "Newman"});
    // O"Hara has no ACTIVE value, and comparing nothing with FALSE is not true in SQL, so only the
    // two customers with TRUE are returned.
    addCondition("a logical value not", "CUSTOMER", name, valueRow("CUSTOMER.\"ACTIVE\"", 3, "False"),
                 "(CUSTOMER.\"ACTIVE\"<>FALSE)", {"Cohen", "Newman"});
    // A double quote inside a quoted text is written twice, so it does not end the text early.
    addCondition("a text holding double quotes", "CUSTOMER", "CUSTOMER.\"CITY\"", valueRow(name, 2, "O\"Hara"),
                 "(CUSTOMER.\"NAME\"=\"O\"\"Hara\")", {"York"});
    addCondition("containing a double quote", "CUSTOMER", "CUSTOMER.\"CITY\"", valueRow(name, 4, "\""),
                 "(CUSTOMER.\"NAME\" LIKE \"%\"\"%\")", {"York"});
    // The locale decides only how the date is read. The statement has it as month/day/year with
    // four digits of the year, the same line as in the two cases that follow.
    addCondition("a date of the month-day-year locale", "CUSTOMER", name, valueRow("CUSTOMER.\"BORN\"", 2, "1/15/96"),
                 "(CUSTOMER.\"BORN\"=\"1/15/1996\")", {"Cohen"});
    addCondition("a date of the day-month-year locale", "CUSTOMER", name, valueRow("CUSTOMER.\"BORN\"", 2, "15/1/96"),
                 "(CUSTOMER.\"BORN\"=\"1/15/1996\")", {"Cohen"}, "en_GB");
    addCondition("a date with points", "CUSTOMER", name, valueRow("CUSTOMER.\"BORN\"", 2, "15.01.96"),
                 "(CUSTOMER.\"BORN\"=\"1/15/1996\")", {"Cohen"}, "de_DE");
    // Four typed digits are kept as they are; "20" alone would mean 2020 when today is in 2027.
    addCondition("a date outside the two-digit window", "ORDERS", orderNo, valueRow("ORDERS.\"DATE\"", 2, "1/15/1920"),
                 "(ORDERS.\"DATE\"=\"1/15/1920\")", {"13"});
    {
        // Two digits of a year are the nearest such year to today's within fifty years.
        const struct {
            const char* name;
            const char* typed;
            QDate today;
            const char* clause;
            QStringList rows;
        } years[] = {
            {"a two-digit year of the past century",
             "1/15/20",
             QDate(1960, 6, 1),
             "(ORDERS.\"DATE\"=\"1/15/1920\")",
             {"13"}},
            {"a two-digit year of this century", "2/1/00", QDate(2027, 1, 5), "(ORDERS.\"DATE\"=\"2/1/2000\")", {"11"}},
            {"a two-digit year fifty years back",
             "3/1/99",
             QDate(2049, 3, 1),
             "(ORDERS.\"DATE\"=\"3/1/1999\")",
             {"12"}},
        };
        // Seen from 1960, "20" is 1920, 40 years back, and not 2020, 60 years ahead. Seen from
        // 2027, "00" is 2000. Seen from March 1, 2049, "99" lies exactly fifty years away on both
        // sides, and the past year 1999 is taken.
        for (const auto& year : years) {
            BuildCase c;
            c.state = oneTable("ORDERS", {QString::fromLatin1(orderNo)});
            c.rows = {valueRow("ORDERS.\"DATE\"", 2, QString::fromLatin1(year.typed))};
            c.lines = oneTableLines(QStringLiteral("ORDERS"), QString::fromLatin1(orderNo), {year.clause});
            c.rowsReturned = year.rows;
            // The only cases that replace the default date; elsewhere years are read as on January
            // 5, 2027.
            c.today = year.today;
            QTest::newRow(year.name) << c;
        }
    }
    // The year-first form is accepted beside the locale's own, here where the locale writes dates
    // with points.
    addCondition("an ISO date whatever the locale", "ORDERS", orderNo, valueRow("ORDERS.\"DATE\"", 2, "1999-03-01"),
                 "(ORDERS.\"DATE\"=\"3/1/1999\")", {"12"}, "de_DE");
    addCondition("a month-day-year date in the C locale", "ORDERS", orderNo, valueRow("ORDERS.\"DATE\"", 2, "03/01/99"),
                 "(ORDERS.\"DATE\"=\"3/1/1999\")", {"12"}, "C");
    addCondition("the C locale's date with the month's name", "ORDERS", orderNo,
                 valueRow("ORDERS.\"DATE\"", 2, "1 Mar 1999"), "(ORDERS.\"DATE\"=\"3/1/1999\")", {"12"}, "C");
    // Levi, born in 1920, falls out; O"Hara, born on December 31, 2049, lies on the upper bound
    // and stays.
    addCondition("dates from and to", "CUSTOMER", name, rangeRow("CUSTOMER.\"BORN\"", "1/1/1950", "12/31/2049"),
                 "((CUSTOMER.\"BORN\" >= \"1/1/1950\") And (CUSTOMER.\"BORN\" <= \"12/31/2049\"))",
                 {"Cohen", "O\"Hara", "Newman"});
    // The comma is read by the locale and written as a point. Both bounds are hit exactly, by
    // order 12 with 99.5 and order 10 with 112.
    addCondition("a decimal comma", "ORDERS", orderNo, rangeRow(amount, "99,5", "112"),
                 "((ORDERS.\"AMOUNT\" >= 99.5) And (ORDERS.\"AMOUNT\" <= 112))", {"10", "12"}, "de_DE");
    addCondition("a decimal point", "ORDERS", orderNo, valueRow(amount, 2, "99.5"), "(ORDERS.\"AMOUNT\"=99.5)", {"12"});
    // An exponent is written out as a plain number.
    addCondition("an exponent", "ORDERS", orderNo, valueRow(amount, 2, "1e3"), "(ORDERS.\"AMOUNT\"=1000)", {"14"});
    addCondition("a negative exponent", "CUSTOMER", name, valueRow("CUSTOMER.\"BALANCE\"", 2, "5E-1"),
                 "(CUSTOMER.\"BALANCE\"=0.5)", {"Newman"});
    // Only the separators are removed; the typed decimals stay, so the clause says 1000.00 and
    // still finds the amount 1000.
    addCondition("group separators", "ORDERS", orderNo, valueRow(amount, 2, "1,000.00"), "(ORDERS.\"AMOUNT\"=1000.00)",
                 {"14"});
    // In this locale the point groups digits, so "1.000" is one thousand. Read as 1 it would
    // exclude nothing and order 14 would be returned as well.
    addCondition("group separators of the locale", "ORDERS", orderNo, valueRow(amount, 3, "1.000"),
                 "(ORDERS.\"AMOUNT\"<>1000)", {"10", "11", "12", "13"}, "de_DE");
    addCondition("a leading plus", "ORDERS", orderNo, valueRow(qty, 2, "+5"), "(ORDERS.\"QTY\"=5)", {"10"});
    addCondition("a whole number with group separators", "ORDERS", orderNo, rangeRow(qty, "1", "1,000"),
                 "((ORDERS.\"QTY\" >= 1) And (ORDERS.\"QTY\" <= 1000))", {"10", "11", "12", "13", "14"});
    // The comma becomes a point inside the pattern too, since the pattern is matched against the
    // number written with a point.
    addCondition("containing a decimal comma", "ORDERS", orderNo, valueRow(amount, 4, "99,5"),
                 "(ORDERS.\"AMOUNT\" LIKE \"%99.5%\")", {"12"}, "de_DE");
    addCondition("a negative number", "ORDERS", orderNo, rangeRow(qty, "-5", "1"),
                 "((ORDERS.\"QTY\" >= -5) And (ORDERS.\"QTY\" <= 1))", {"12"});
    // The table STAMPS exists under the Paradox alias only, so this case and the others on it must
    // not run on dBASE.
    addCondition("a BCD number", "STAMPS", "STAMPS.\"ID\"", valueRow("STAMPS.\"RATE\"", 2, "2.5"),
                 "(STAMPS.\"RATE\"=2.5)", {"1"}, "en_US", true);
    addCondition("BCD bounds", "STAMPS", "STAMPS.\"ID\"", rangeRow("STAMPS.\"RATE\"", "-2", "1e3"),
                 "((STAMPS.\"RATE\" >= -2) And (STAMPS.\"RATE\" <= 1000))", {"1", "2", "3"}, "en_US", true);
    // Times are written with 24 hours and with seconds. Both bounds are included: 9:30 and 14:00
    // are the first two rows.
    addCondition("a time", "STAMPS", "STAMPS.\"ID\"", rangeRow("STAMPS.\"SHIPAT\"", "9:30 AM", "2:00 PM"),
                 "((STAMPS.\"SHIPAT\" >= \"09:30:00\") And (STAMPS.\"SHIPAT\" <= \"14:00:00\"))", {"1", "2"}, "en_US",
                 true);
    addCondition("a time of a 24-hour locale", "STAMPS", "STAMPS.\"ID\"", valueRow("STAMPS.\"SHIPAT\"", 2, "23:59:59"),
                 "(STAMPS.\"SHIPAT\"=\"23:59:59\")", {"3"}, "en_GB", true);
    addCondition("a timestamp", "STAMPS", "STAMPS.\"ID\"", valueRow("STAMPS.\"ENTERED\"", 2, "1/1/2000 10:00 AM"),
                 "(STAMPS.\"ENTERED\"=\"1/1/2000 10:00:00\")", {"1"}, "en_US", true);
    // A missing time means midnight, which fits only the third row; the first has the same date
    // but 10:00.
    addCondition("a timestamp of a date alone", "STAMPS", "STAMPS.\"ID\"",
                 valueRow("STAMPS.\"ENTERED\"", 2, "1.1.2000"), "(STAMPS.\"ENTERED\"=\"1/1/2000 00:00:00\")", {"3"},
                 "de_DE", true);

    // Refusals: the rows before the refused one have been written.
    const QString invalid = builder::invalidValueMessage;
    // An invalid value is refused without stepping back, unlike a missing kind or a missing value
    // further down.
    addRefusal("a letter for a whole number", "ORDERS", orderNo, {valueRow(qty, 2, "x")}, {}, invalid, false);
    // dBASE keeps every number as N, a decimal field: these two are whole numbers in Paradox only.
    addRefusal("an exponent for a whole number", "ORDERS", orderNo, {valueRow(qty, 2, "1e3")}, {}, invalid, false,
               "en_US", true);
    // The largest signed 32-bit number is 2147483647, one less than this bound. The valid lower
    // bound is not written either: a refused row leaves no half clause.
    addRefusal("a whole number past 32 bits", "ORDERS", orderNo, {rangeRow(qty, "1", "2147483648")}, {}, invalid, false,
               "en_US", true);
    addRefusal("yes for a logical value", "CUSTOMER", name, {valueRow("CUSTOMER.\"ACTIVE\"", 2, "yes")}, {}, invalid,
               false);
    // Containing, begins with and ends with are refused for logical values and for dates, even
    // when the typed text would be a valid value of the field.
    addRefusal("a pattern on a logical value", "CUSTOMER", name, {valueRow("CUSTOMER.\"ACTIVE\"", 4, "TRUE")}, {},
               invalid, false);
    addRefusal("a pattern on a date", "CUSTOMER", name, {valueRow("CUSTOMER.\"BORN\"", 5, "1/15/96")}, {}, invalid,
               false);
    // There is no month 15, and the parts are not swapped to make the date fit.
    addRefusal("a day-month date in a month-day locale", "CUSTOMER", name,
               {valueRow("CUSTOMER.\"BORN\"", 2, "15/1/96")}, {}, invalid, false);
    // Here the point separates groups of three digits, and "5" is no such group. The text is
    // refused rather than read as 99.5 or 995.
    addRefusal("a decimal point in a comma locale", "ORDERS", orderNo, {valueRow(amount, 2, "99.5")}, {}, invalid,
               false, "de_DE");
    // The connector is written before the second row is examined, so it stays as the last line
    // after the refusal.
    addRefusal("an invalid second row", "ORDERS", orderNo, {valueRow(qty, 2, "5"), rangeRow(amount, "1", "lots")},
               {"(ORDERS.\"QTY\"=5)", " AND "}, invalid, false);
    addRefusal("no kind", "CUSTOMER", name, {valueRow(city, 2, "Haifa"), valueRow(name, 0, "Cohen")},
               {"(CUSTOMER.\"CITY\"=\"Haifa\")", " AND "}, builder::noConditionMessage, true);
    addRefusal("no values for from and to", "CUSTOMER", name, {rangeRow(city, "", "")}, {}, builder::noValueMessage,
               true);
    {
        // The kind changed from "From...to..." after a lower bound was typed.
        ConditionRow changed = rangeRow(city, "Acre", "");
        // Only `from` is filled, and the kind now wants `value`. A text left in a member of
        // another kind does not count as a value.
        changed.sign = QStringLiteral("2");
        addRefusal("a value left from the other kind", "CUSTOMER", name, {changed}, {}, builder::noValueMessage, true);
    }
    {
        BuildCase c;
        c.state = oneTable("CUSTOMER", {QString::fromLatin1(name)});
        c.state.sortFields = {QString::fromLatin1(name)};
        c.rows = {valueRow(city, 2, "")};
        // The bracket stays open here too, yet the sort lines follow it: a refusal ends the
        // conditions, not the whole statement.
        c.lines = QStringList{"SELECT DISTINCT   ", name,         "FROM", "CUSTOMER A", "WHERE", "(",
                              "ORDER BY",           "A.\"NAME\"", "ASC ;"};
        c.messages = {builder::noValueMessage};
        c.stepBacks = 1;
        QTest::newRow("a refusal still ends in the sort lines") << c;
    }
    {
        BuildCase c;
        c.state = oneTable("CUSTOMER", {QString::fromLatin1(name)});
        c.state.advancedMode = true;
        // York and New York contain "or" and Haifa ends with "fa", so OR gives three customers.
        // The last row has empty connectors, which is accepted because nothing follows it.
        c.rows = {valueRow(city, 4, "or", "OR", ""), valueRow(city, 6, "fa", "", "")};
        c.lines = oneTableLines("CUSTOMER", name,
                                {"(CUSTOMER.\"CITY\" LIKE \"%or%\")", " OR ", "(CUSTOMER.\"CITY\" LIKE \"%fa\")"});
        c.rowsReturned = {"Cohen", "O\"Hara", "Newman"};
        QTest::newRow("advanced mode, a last row without connectors") << c;

        c.state.advancedMode = false;
        // The first row still asks for OR in both connectors, but they count in advanced mode
        // only. No city contains "or" and also ends with "fa", so the result is empty.
        c.rows = {valueRow(city, 4, "or", "OR", "OR"), valueRow(city, 6, "fa", "", "")};
        // Position 7 is the connector between the two clauses, the only line that differs from the
        // case above.
        c.lines[7] = " AND ";
        c.rowsReturned = {};
        QTest::newRow("outside advanced mode every row is joined by AND") << c;
    }
    {
        BuildCase c;
        c.state.tables = {QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS"), QStringLiteral("ITEMS")};
        // The first join follows WHERE alone; each further one gets its "AND" on its own line.
        // Orders 12 and 14 have no items, so Levi and Newman are missing from the result.
        c.state.joins = {custNo, QStringLiteral("ORDERS.\"ORDERNO\"=ITEMS.\"ORDERNO\"")};
        c.state.viewFields = {QStringLiteral("CUSTOMER.\"NAME\""), QStringLiteral("ITEMS.\"PART\"")};
        c.lines = QStringList{"SELECT DISTINCT   ",
                              "CUSTOMER.\"NAME\" ,",
                              "ITEMS.\"PART\"",
                              "FROM",
                              "CUSTOMER A",
                              ",",
                              "ORDERS B",
                              ",",
                              "ITEMS C",
                              "WHERE",
                              custNo,
                              "AND ORDERS.\"ORDERNO\"=ITEMS.\"ORDERNO\""};
        c.rowsReturned = {"Cohen|bolt", "Cohen|nut", "O\"Hara|bolt"};
        QTest::newRow("three tables with two joins") << c;
    }
    {
        // Tables named like letters get letters that are no table's name.
        BuildCase c;
        // The letters A and B are both names of chosen tables, so the positions go on to C and D.
        // The sort field of table A therefore has to be written D."X"; its old prefix would no
        // longer follow the letters in FROM.
        c.state.tables = {QStringLiteral("B"), QStringLiteral("A")};
        c.state.joins = {QStringLiteral("B.\"ID\"=A.\"ID\"")};
        c.state.viewFields = {QStringLiteral("A.\"X\""), QStringLiteral("B.\"X\"")};
        c.state.sortFields = {QStringLiteral("A.\"X\"")};
        c.state.sortDirection = DesignerState::descending;
        c.lines = QStringList{"SELECT DISTINCT   ", "A.\"X\" ,", "B.\"X\"", "FROM",  "B C", ",", "A D", "WHERE",
                              "B.\"ID\"=A.\"ID\"",  "ORDER BY",  "D.\"X\"", "DESC ;"};
        c.rowsReturned = {"a-two|b-two", "a-one|b-one"};
        QTest::newRow("table letters never name a chosen table") << c;

        c.state.tables = {QStringLiteral("CUSTOMER"), QStringLiteral("A")};
        c.state.joins = {QStringLiteral("CUSTOMER.\"CUSTNO\"=A.\"ID\"")};
        c.state.viewFields = {QStringLiteral("CUSTOMER.\"NAME\""), QStringLiteral("A.\"X\"")};
        c.state.sortFields = {QStringLiteral("CUSTOMER.\"NAME\""), QStringLiteral("A.\"X\"")};
        // CUSTOMER would get A, which is a table here, and B already belongs to the second
        // position, so it takes C while that position keeps B.
        c.lines = QStringList{"SELECT DISTINCT   ",
                              "CUSTOMER.\"NAME\" ,",
                              "A.\"X\"",
                              "FROM",
                              "CUSTOMER C",
                              ",",
                              "A B",
                              "WHERE",
                              "CUSTOMER.\"CUSTNO\"=A.\"ID\"",
                              "ORDER BY",
                              "C.\"NAME\" DESC",
                              ",",
                              "B.\"X\"",
                              "DESC ;"};
        c.rowsReturned = {"Levi|a-two", "Cohen|a-one"};
        QTest::newRow("only the clashing position changes its letter") << c;
    }
    {
        // Names that are no plain word are written in double quotes, in FROM and before a field.
        const QStringList written = {"\"ORDER\"", "\"2019SALES\"", "\"MY-TABLE\"", "\"MY TABLE\"",
                                     builderfixtures::oddTableNames().last()};
        for (qsizetype i = 0; i < written.size(); ++i) {
            const QString table = builderfixtures::oddTableNames().at(i);
            const QString& q = written.at(i);
            BuildCase c;
            c.state.tables = {table};
            c.state.viewFields = {table + QStringLiteral(".\"NAME\"")};
            c.state.sortFields = c.state.viewFields;
            // rangeRow() takes the field as a plain character pointer, so the row is made without
            // one and gets the table's field on the next line.
            c.rows = {rangeRow("", "2", "")};
            c.rows[0].field = table + QStringLiteral(".\"ID\"");
            c.lines = QStringList{
                "SELECT DISTINCT   ", q + ".\"NAME\"", "FROM", q + " A", "WHERE", "(", "(" + q + ".\"ID\" >= 2)", ")",
                "ORDER BY",           "A.\"NAME\"",    "ASC ;"};
            // The last name is the Hebrew one. Its condition is dropped, so both of its rows are
            // expected instead of just the second.
            if (i == written.size() - 1) {
                // ASKPRM.DB keeps its texts in code page 1252, which has no Hebrew letters.
                c.rows.clear();
                c.lines = QStringList{"SELECT DISTINCT   ", q + ".\"NAME\"", "FROM", q + " A",
                                      "ORDER BY",           "A.\"NAME\"",    "ASC ;"};
                c.rowsReturned = {QStringLiteral("SUPPLIERS-1"), QStringLiteral("SUPPLIERS-2")};
                QTest::addRow("table named in Hebrew letters") << c;
                continue;
            }
            c.rowsReturned = {builderfixtures::oddTableLabel(table) + QStringLiteral("-2")};
            QTest::addRow("table named %s", qPrintable(q)) << c;
        }
        BuildCase c;
        c.state.tables = {QStringLiteral("2019SALES"), QStringLiteral("ORDER")};
        // The state names its tables without quotes, and the builder adds them in FROM, in the
        // join, in the column list and in the condition.
        c.state.joins = {QStringLiteral("2019SALES.\"ID\"=ORDER.\"ID\"")};
        c.state.viewFields = {QStringLiteral("ORDER.\"NAME\""), QStringLiteral("2019SALES.\"NAME\"")};
        // ORDER is a table name, a word of SQL and here a value as well; as a value it is quoted
        // as text. Both rows of the table begin with it.
        c.rows = {valueRow("ORDER.\"NAME\"", 5, "ORDER")};
        c.lines = QStringList{"SELECT DISTINCT   ",
                              "\"ORDER\".\"NAME\" ,",
                              "\"2019SALES\".\"NAME\"",
                              "FROM",
                              "\"2019SALES\" A",
                              ",",
                              "\"ORDER\" B",
                              "WHERE",
                              "\"2019SALES\".\"ID\"=\"ORDER\".\"ID\"",
                              "And (",
                              "(\"ORDER\".\"NAME\" LIKE \"ORDER%\")",
                              ")"};
        c.rowsReturned = {"ORDER-1|2019SALES-1", "ORDER-2|2019SALES-2"};
        QTest::newRow("a join of quoted table names") << c;
    }
    {
        // Two columns of one heading; the sort field names its table by letter.
        BuildCase c;
        c.state = customerOrders();
        // Two columns are headed CUSTNO, so a bare name in ORDER BY could mean either; the prefix
        // B. picks the one of ORDERS.
        c.state.viewFields = {QStringLiteral("CUSTOMER.\"CUSTNO\""), QStringLiteral("ORDERS.\"CUSTNO\""),
                              QStringLiteral("ORDERS.\"ORDERNO\"")};
        c.state.sortFields = {QStringLiteral("ORDERS.\"CUSTNO\""), QStringLiteral("ORDERS.\"ORDERNO\"")};
        c.state.sortDirection = DesignerState::descending;
        c.rows = {rangeRow("ORDERS.\"ORDERNO\"", "12", "")};
        c.lines = QStringList{"SELECT DISTINCT   ",
                              "CUSTOMER.\"CUSTNO\" ,",
                              "ORDERS.\"CUSTNO\" ,",
                              "ORDERS.\"ORDERNO\"",
                              "FROM",
                              "CUSTOMER A",
                              ",",
                              "ORDERS B",
                              "WHERE",
                              custNo,
                              "And (",
                              "(ORDERS.\"ORDERNO\" >= 12)",
                              ")",
                              "ORDER BY",
                              "B.\"CUSTNO\" DESC",
                              ",",
                              "B.\"ORDERNO\"",
                              "DESC ;"};
        // Orders 12, 13 and 14 belong to the customers 2, 3 and 4, given here from the highest
        // down.
        c.rowsReturned = {"4|4|14", "3|3|13", "2|2|12"};
        QTest::newRow("columns of one heading sorted by table letter") << c;
    }
    {
        // Letters past Z go on with AA, AB.
        BuildCase c;
        QStringList from;
        for (int n = 1; n <= builderfixtures::chainLength; ++n) {
            const QString table = QStringLiteral("T%1").arg(n);
            c.state.tables << table;
            // T1 has no table before it, so 28 tables give 27 joins, each linking a table to its
            // predecessor.
            if (n > 1)
                c.state.joins << QStringLiteral("T%1.\"ID\"=%2.\"ID\"").arg(n - 1).arg(table);
            // letterAt() counts from 0: 0 is A, 25 is Z, 26 is AA. Each table adds two entries,
            // its name and a comma, and the comma after the last table is removed below.
            from << table + QLatin1Char(' ') + builder::letterAt(n - 1) << QStringLiteral(",");
        }
        from.removeLast();
        // T27, T28 and the letters AA and AB are written out for a chain of 28 tables; changing
        // chainLength means changing them as well.
        c.state.viewFields = {QStringLiteral("T28.\"ID\"")};
        c.state.sortFields = {QStringLiteral("T27.\"ID\""), QStringLiteral("T28.\"ID\"")};
        c.lines = QStringList{"SELECT DISTINCT   ", "T28.\"ID\"", "FROM"} << from << QStringLiteral("WHERE");
        c.lines << c.state.joins.first();
        for (qsizetype i = 1; i < c.state.joins.size(); ++i)
            c.lines << QStringLiteral("AND ") + c.state.joins.at(i);
        c.lines << QStringLiteral("ORDER BY") << QStringLiteral("AA.\"ID\" ASC") << QStringLiteral(",")
                << QStringLiteral("AB.\"ID\"") << QStringLiteral("ASC ;");
        // The expected list was made with the builder's own letterAt(), so it is pinned here to
        // fixed texts. Table n stands at position 2(n - 1): T26 at 50, T27 at 52. A mismatch
        // leaves this method before the case is added.
        QCOMPARE(from.at(50), QStringLiteral("T26 Z"));
        QCOMPARE(from.at(52), QStringLiteral("T27 AA"));
        c.rowsReturned = {"1"};
        QTest::newRow("table letters past Z") << c;
    }
}

// Takes one case through one format: build and compare the lines, read the statement back into a
// design, build that again, then run the statement. A failed comparison returns from this method
// only, so the caller has to look for the failure itself.
void TestBuildSelect::check(const BuildCase& build, const QString& alias)
{
    builderfixtures::fillConditionRows(*rows_, build.rows);
    // The rows are stored and read back first, so the builder gets them as the condition table
    // keeps them and not as the case typed them.
    const QList<query::ConditionRow> rows = query::readConditionRows(*rows_);
    testsupport::ScriptedPrompter prompter;
    DesignerState state = build.state;
    state.alias = alias;
    // Field types are read only from the tables that the conditions name, and from the alias under
    // test, since the same field may have another type in dBASE.
    const builder::Statement statement = builder::BuildSelect(
        builderfixtures::designOf(state), rows, builder::FieldTypes::read(alias, builder::conditionTables(rows)),
        QLocale(build.locale), build.today);
    QCOMPARE(statement.lines, build.lines);
    // The optional refusal becomes a list of one message or none, so an expected empty list also
    // shows that nothing was refused.
    QCOMPARE(statement.refusal ? QStringList{statement.refusal->message} : QStringList(), build.messages);
    QCOMPARE(statement.built(), build.messages.isEmpty());
    QCOMPARE(statement.refusal && statement.refusal->stepBack ? 1 : 0, build.stepBacks);
    // The builder asks nothing and shows nothing.
    QVERIFY(prompter.records.isEmpty());
    // The lines of a refused statement break off in the middle, so there is nothing to read back
    // or to run.
    if (!statement.built())
        return;
    // The statement reads back as its design: the same tables, joins and
    // fields, and built again the same lines. Its values are in the
    // statement's own forms, which are those of the United States.
    const builder::DesignReading reading = builder::designOfStatement(builder::statementText(statement.lines));
    QVERIFY2(reading.fits(), qPrintable(reading.unfit));
    const query::QueryDesign design = builderfixtures::designOf(state);
    const query::QueryDesign& read = reading.design->design;
    QCOMPARE(read.tables(), design.tables());
    // The joins are compared only when there are at least two tables to link.
    if (design.tables().size() > 1)
        QCOMPARE(query::joinTextsOf(read.joins()), query::joinTextsOf(design.joins()));
    QCOMPARE(query::textsOf(read.viewFields()), query::textsOf(design.viewFields()));
    QCOMPARE(query::textsOf(read.sortFields()), query::textsOf(design.sortFields()));
    QCOMPARE(read.showsDuplicates(), design.showsDuplicates());
    // No date is given for today: the dates in a built statement have four-digit years, so nothing
    // depends on it.
    const builder::Statement again = builder::BuildSelect(
        read, reading.design->rows, builder::FieldTypes::read(alias, builder::conditionTables(reading.design->rows)),
        QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(again.lines, statement.lines);
    // Each row keeps only the values of its kind.
    for (const query::ConditionRow& row : builder::rowsAfterBuild(rows, statement)) {
        if (row.sign == QLatin1String("1")) {
            QCOMPARE(row.value, QString());
        } else {
            QCOMPARE(row.from, QString());
            QCOMPARE(row.to, QString());
        }
    }
    engine::sql::LocalSql sql;
    QStringList returned = rowsOf(*sql.runOnAlias(builder::statementText(statement.lines), alias));
    QStringList expected = build.rowsReturned;
    // Without sort fields SQL promises no order, so both lists are sorted before comparing. With
    // sort fields the order is part of what is tested.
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
    // Without this the dBASE run would go on after a failed Paradox run and add a second failure
    // to the same case.
    if (QTest::currentTestFailed())
        return;
    if (!build.paradoxOnly)
        check(build, builderfixtures::dbaseAlias);
}

void TestBuildSelect::refusedDatesSayTheirForm_data()
{
    QTest::addColumn<QList<ConditionRow>>("rows");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // A valid row to put first, so that the refused one is row 2 and the message has to count.
    const ConditionRow city = valueRow("CUSTOMER.\"CITY\"", 2, "Haifa");
    // The full text is the short message, a line break and then the details of the refused value.
    const QString invalid = builder::invalidValueMessage + QLatin1Char('\n');
    QTest::newRow("a date by the locale")
        << QList<ConditionRow>{city, valueRow("CUSTOMER.\"BORN\"", 2, "15/1/96")} << "en_US"
        << invalid + "The cut field CUSTOMER.\"BORN\", row 2: \"15/1/96\". A date is typed as yyyy-mm-dd or m/d/yy.";
    QTest::newRow("a date in the C locale") << QList<ConditionRow>{valueRow("CUSTOMER.\"BORN\"", 3, "31/12/99")} << "C"
                                            << invalid +
            "The cut field CUSTOMER.\"BORN\", row 1: \"31/12/99\". A date is typed as yyyy-mm-dd, mm/dd/yy "
            "or 31 Dec 2027.";
    // The lower bound is a real date and February 31 is not; the message quotes only the bound
    // that was refused.
    QTest::newRow("an upper bound of dates")
        << QList<ConditionRow>{rangeRow("CUSTOMER.\"BORN\"", "1.1.90", "31.2.90")} << "de_DE"
        << invalid + "The cut field CUSTOMER.\"BORN\", row 1: \"31.2.90\". A date is typed as yyyy-mm-dd or dd.mm.yy.";
    // Only a date has a form to tell; a pattern never takes one.
    QTest::newRow("a number") << QList<ConditionRow>{rangeRow("CUSTOMER.\"CUSTNO\"", "x", "")} << "en_US"
                              << invalid + "The cut field CUSTOMER.\"CUSTNO\", row 1: \"x\".";
    // The value is refused for its kind, so telling the form of a date would not help and the
    // sentence is left out.
    QTest::newRow("a pattern on a date") << QList<ConditionRow>{valueRow("CUSTOMER.\"BORN\"", 4, "1996")} << "en_US"
                                         << invalid + "The cut field CUSTOMER.\"BORN\", row 1: \"1996\".";
}

void TestBuildSelect::refusedDatesSayTheirForm()
{
    QFETCH(QList<ConditionRow>, rows);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // The rows go to the builder directly, without the condition table. They carry no numbers, so
    // the row named in the message comes from the position in the list.
    DesignerState state = oneTable("CUSTOMER", {QStringLiteral("CUSTOMER.\"NAME\"")});
    state.alias = builderfixtures::paradoxAlias;
    const builder::Statement statement = builder::BuildSelect(
        builderfixtures::designOf(state), rows, builder::FieldTypes::read(state.alias, builder::conditionTables(rows)),
        QLocale(locale), QDate(2027, 1, 5));
    // Leaves the test when nothing was refused, since the next line reads through the optional.
    QVERIFY(statement.refusal);
    QCOMPARE(statement.refusal->text(), text);
}

QTEST_GUILESS_MAIN(TestBuildSelect)
#include "test_buildselect.moc"
