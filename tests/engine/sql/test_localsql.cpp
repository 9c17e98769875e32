// The local SQL over the sample tables: one table of statements with the
// rows they must give or the error they must raise, run over the tables in
// memory, over the same tables as Paradox and dBASE files of an alias, and
// over the same tables on a PostgreSQL server of a server alias, where the
// statements run translated for the server and must give the same rows.
#include "sqlfixtures.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include "engine/sql/localsql.h"

#include <QtTest>

#include <algorithm>
#include <initializer_list>

using namespace engine::sql;

namespace {

// Statement lines as the builder joins them: each followed by CR LF.
QString lines(std::initializer_list<const char*> parts)
{
    QString text;
    for (const char* part : parts)
        text += QString::fromUtf8(part) + QStringLiteral("\r\n");
    return text;
}

// The server's column type for a field of the sample tables.
QString serverType(const engine::FieldInfo& field)
{
    using engine::FieldType;
    // The types are picked so that a value read back from the server gives the same text as the
    // one read from memory or from the files. A type that rounds or pads differently would make
    // only the "server" rows fail.
    switch (field.type) {
    case FieldType::SmallInt:
        return QStringLiteral("smallint");
    case FieldType::Integer:
        return QStringLiteral("integer");
    case FieldType::String:
        return QStringLiteral("varchar(%1)").arg(field.size);
    case FieldType::Memo:
        return QStringLiteral("text");
    case FieldType::Date:
        return QStringLiteral("date");
    // Three decimals keep milliseconds: the "time" case expects 14:00:00.250 from every source,
    // and time(0) would lose the .250. The same holds for timestamp(3) below.
    case FieldType::Time:
        return QStringLiteral("time(3)");
    case FieldType::DateTime:
        return QStringLiteral("timestamp(3)");
    case FieldType::Logical:
        return QStringLiteral("boolean");
    case FieldType::Float:
        return QStringLiteral("double precision");
    // The field's size becomes the precision and its decimals the scale, so size 8 with 2 decimals
    // gives numeric(8,2).
    case FieldType::BCD:
        return QStringLiteral("numeric(%1,%2)").arg(field.size).arg(field.decimals);
    // No precision or scale is given, so the server keeps the decimals of each value as they come.
    // With a scale of 2 a value such as 0.0001 would be stored as 0.00.
    case FieldType::Currency:
        return QStringLiteral("numeric");
    // Any field type not named above is stored as raw bytes, so a new kind of field in the sample
    // tables needs its own case here if it is to be compared as a number, text or date.
    default:
        return QStringLiteral("bytea");
    }
}

} // namespace

// Qt Test finds the private slots by name: initTestCase() runs once before the others,
// statements_data() fills the table of cases, and statements() then runs once for each row of it.
// The tables set up at the start are shared by all rows, which works because the statements that
// succeed only read.
class TestLocalSql : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void statements_data();
    void statements();

private:
    // Filled once in initTestCase() and passed to each "memory" row.
    MemoryTableSource memory_;
    // Held by the object and not by initTestCase(), because the table files and the alias file
    // made through it are used later, by every "files" and "server" row.
    std::unique_ptr<testsupport::TestEnvironment> environment_;
    static constexpr const char* aliasName = "FIXTURES";
    // This name and the schema name below are also spelled out in the expected message of the
    // "server: unknown table" row, so a change here needs the same change there.
    static constexpr const char* serverAliasName = "FIXTURES_ON_SERVER";
    static constexpr const char* serverSchema = "fixtures";
};

// Puts the same sample tables in three places: the memory source, files in a directory, and a
// schema on the server. The alias file comes last because its one text holds both sections, the
// directory's and the server's. A "files" row therefore also depends on the server part having
// been reached.
void TestLocalSql::initTestCase()
{
    sqlfixtures::fillMemorySource(memory_);
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    const QString directory = environment_->makeDirectory(QStringLiteral("fixtures"));
    sqlfixtures::writeFixtureFiles(directory);
    BRINDOR_REQUIRE_TEST_SERVER();
    testsupport::TestServer& server = testsupport::TestServer::shared();
    // The schema is made anew before the tables are created, so tables left by an earlier run
    // cannot mix with these.
    server.recreateSchema(QLatin1String(serverSchema));
    for (const sqlfixtures::FixtureTable& table : sqlfixtures::sampleTables()) {
        // Columns and row values are both taken in the order of the table's fields, so the value
        // at each place of a row belongs to the column at the same place.
        QList<testsupport::ServerColumn> columns;
        for (const engine::FieldInfo& field : table.fields)
            columns.append({field.name, serverType(field)});
        QList<QVariantList> rows;
        for (const engine::Record& record : table.records)
            rows.append(QVariantList(record.begin(), record.end()));
        server.createTable(QLatin1String(serverSchema), table.name, columns, rows);
    }
    // Both sections go into a single call. The two-argument form of arg() replaces %1 and %2 in
    // one pass, so a percent sign in the directory's path is not taken for a marker.
    environment_->writeAliasFile(QStringLiteral("[%1]\nPATH=%2\n").arg(QLatin1String(aliasName), directory) +
                                 server.aliasSection(QLatin1String(serverAliasName), QLatin1String(serverSchema),
                                                     environment_->makeDirectory(QStringLiteral("links"))));
    // libpq takes the password from its environment, as a script's would.
    qputenv("PGPASSWORD", server.password().toUtf8());
}

// Qt Test calls this before statements() and makes one run of each row added here. A case given
// through rows() or fails() becomes three rows, named for instance "files: BETWEEN", so a failure
// tells which source went wrong.
void TestLocalSql::statements_data()
{
    // The values streamed into a row must follow the order and types of these columns, and
    // statements() fetches them by these names. Qt Test checks this only at run time, so a change
    // here must be made in both lambdas, in the rows added by hand and in the QFETCH lines.
    QTest::addColumn<QString>("source"); // "memory", "files" or "server"
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("expected"); // rows, values joined by |
    QTest::addColumn<bool>("ordered"); // false: compared without regard to order
    QTest::addColumn<QString>("error"); // the message, when the statement must fail

    // Every case runs over all three sources.
    auto rows = [](const char* name, const QString& statement, QStringList expected, bool ordered = true) {
        // The empty last value is the error text, and empty means the statement must succeed. The
        // case name is passed as an argument and not as the format, so a name holding a percent
        // sign is kept as it is. An expected list of {} means no row at all, while {""} means one
        // row with one blank value.
        for (const char* source : {"memory", "files", "server"})
            QTest::addRow("%s: %s", source, name)
                << QString::fromLatin1(source) << statement << expected << ordered << QString();
    };
    auto fails = [](const char* name, const QString& statement, const char* error) {
        // The empty row list and the false are only there to fill the columns: statements()
        // returns before it looks at them when an error is expected.
        for (const char* source : {"memory", "files", "server"})
            QTest::addRow("%s: %s", source, name)
                << QString::fromLatin1(source) << statement << QStringList() << false << QString::fromUtf8(error);
    };

    // The builder's own lines.
    rows("builder worked example",
         lines({"SELECT DISTINCT   ", "CUSTOMER.\"NAME\" ,", "ORDERS.\"AMOUNT\"", "FROM", "CUSTOMER A", ",", "ORDERS B",
                "WHERE", "CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"", "And (",
                "((ORDERS.\"AMOUNT\" >= 100) And (ORDERS.\"AMOUNT\" <= 500))", ")", "ORDER BY", "A.\"NAME\"", "ASC ;"}),
         {"Cohen|112", "Cohen|120.5", "levin|500"}, false);
    // Sorting goes by character code, so small letters come after all capitals: descending,
    // "levin" stands before "O'Brien". A server sorting by the rules of a language would give
    // another order, so the translated statement must ask for this one.
    rows("one table, no WHERE, descending",
         lines({"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMER A", "ORDER BY", "A.\"NAME\"", "DESC ;"}),
         {"levin", "O'Brien", "Levi", "Cohen"});
    rows("SELECT keeps duplicates",
         lines({"SELECT      ", "ORDERS.\"CUSTNO\"", "FROM", "ORDERS A", "ORDER BY", "A.\"CUSTNO\"", "ASC ;"}),
         {"1", "1", "2", "2", "3"});
    rows("SELECT DISTINCT drops duplicates",
         lines({"SELECT DISTINCT   ", "ORDERS.\"CUSTNO\"", "FROM", "ORDERS A", "ORDER BY", "A.\"CUSTNO\"", "ASC ;"}),
         {"1", "2", "3"});
    // The field is selected as PARTS."DESCR" and sorted as C."DESCR". Both have to lead to the
    // same table, although in PostgreSQL a table's letter hides its name, so the statement cannot
    // go to the server as it stands.
    rows("three tables, two join lines, equal to a text",
         lines({"SELECT DISTINCT   ", "CUSTOMER.\"NAME\" ,", "PARTS.\"DESCR\"", "FROM", "CUSTOMER A", ",", "ORDERS B",
                ",", "PARTS C", "WHERE", "CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"",
                "AND ORDERS.\"PARTNO\"=PARTS.\"PARTNO\"", "And (", "(CUSTOMER.\"CITY\"=\"Haifa\")", ")", "ORDER BY",
                "C.\"DESCR\"", "ASC ;"}),
         {"Cohen|Bolt", "Cohen|Nut"});
    rows("two tables, no condition rows",
         lines({"SELECT      ", "CUSTOMER.\"NAME\" ,", "ORDERS.\"ORDERNO\"", "FROM", "CUSTOMER A", ",", "ORDERS B",
                "WHERE", "CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"", "ORDER BY", "B.\"ORDERNO\"", "ASC ;"}),
         {"Cohen|10", "Cohen|11", "Levi|12", "levin|13", "Levi|14"});
    // Dates appear in the rows as year-month-day, whatever form a statement writes them in.
    rows(
        "two sort fields from two tables",
        lines({"SELECT      ", "CUSTOMER.\"NAME\" ,", "ORDERS.\"SOLD\"", "FROM", "CUSTOMER A", ",", "ORDERS B", "WHERE",
               "CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"", "ORDER BY", "B.\"SOLD\"", ",", "A.\"NAME\"", "ASC ;"}),
        {"levin|1999-12-31", "Cohen|2000-01-01", "Cohen|2000-02-01", "Levi|2000-03-01", "Levi|2000-03-15"});
    rows("equal to is case-sensitive",
         lines({"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMER A", "WHERE", "(",
                "(CUSTOMER.\"CITY\"=\"haifa\")", ")"}),
         {"levin"});
    rows("not equal to a number",
         lines({"SELECT      ", "ORDERS.\"ORDERNO\"", "FROM", "ORDERS A", "WHERE", "(", "(ORDERS.\"QTY\"<>5)", ")",
                "ORDER BY", "A.\"ORDERNO\"", "ASC ;"}),
         {"11", "12", "13", "14"});
    // LIKE on a number works on its digits as text, so 12 and 120 match and 5 does not. The sort
    // is still by number.
    rows("containing on a whole number field",
         lines({"SELECT      ", "ORDERS.\"QTY\"", "FROM", "ORDERS A", "WHERE", "(", "(ORDERS.\"QTY\" LIKE \"%12%\")",
                ")", "ORDER BY", "A.\"QTY\"", "ASC ;"}),
         {"12", "120"});
    // The amount is a float, yet its text for LIKE is "112" and not "112.0". A pattern without
    // wildcards would match nothing if the fraction were added.
    rows("a whole float matches its digits without a fraction",
         lines({"SELECT      ", "ORDERS.\"ORDERNO\"", "FROM", "ORDERS A", "WHERE", "(",
                "(ORDERS.\"AMOUNT\" LIKE \"112\")", ")"}),
         {"10"});
    // Only 120.5 has ".5" in its digits. The 500 of order 13 has no point at all, and 1500.25 has
    // ".2" after its point.
    rows("containing a fraction on a float field",
         lines({"SELECT      ", "ORDERS.\"ORDERNO\"", "FROM", "ORDERS A", "WHERE", "(",
                "(ORDERS.\"AMOUNT\" LIKE \"%.5%\")", ")"}),
         {"11"});
    rows("begin with is case-sensitive",
         lines({"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMER A", "WHERE", "(",
                "(CUSTOMER.\"NAME\" LIKE \"Le%\")", ")"}),
         {"Levi"});
    rows("end with",
         lines({"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMER A", "WHERE", "(",
                "(CUSTOMER.\"NAME\" LIKE \"%n\")", ")", "ORDER BY", "A.\"NAME\"", "ASC ;"}),
         {"Cohen", "O'Brien", "levin"});
    rows("underscore stands for one character",
         lines({"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMER A", "WHERE", "(CUSTOMER.\"NAME\" LIKE 'L_vi')"}),
         {"Levi"});
    // With an escape character the character after it stands for itself.
    rows("an escaped underscore is an underscore",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER A WHERE (CUSTOMER.\"NAME\" LIKE 'L!_vi' ESCAPE '!')"),
         {});
    // Escaping an ordinary letter changes nothing about it, so the pattern means "contains o" and
    // finds Cohen. "O'Brien" has only a capital O and stays out.
    rows("an escaped letter is that letter",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER A WHERE (CUSTOMER.\"NAME\" LIKE \"%!o%\" ESCAPE \"!\") "
                        "ORDER BY A.\"NAME\""),
         {"Cohen"});
    // The escaped percent asks for the text "12%" at the end of the number. If the escape were
    // ignored, 12 and 120 would both match, as in the next case.
    rows("an escaped percent on a number field",
         QStringLiteral("SELECT ORDERS.\"QTY\" FROM ORDERS A WHERE (ORDERS.\"QTY\" LIKE \"%12!%\" ESCAPE \"!\")"), {});
    // The escape character here is a single backslash. It must not hide the double quote that
    // closes the text right after it.
    rows("an escape with nothing escaped",
         QStringLiteral("SELECT ORDERS.\"QTY\" FROM ORDERS A WHERE (ORDERS.\"QTY\" LIKE \"%12%\" ESCAPE \"\\\") "
                        "ORDER BY A.\"QTY\""),
         {"12", "120"});
    // The position in an error counts lines and columns from 1 and here points at the quoted text
    // after ESCAPE, not at the word itself.
    fails("an escape of two characters",
          QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER A WHERE CUSTOMER.\"NAME\" LIKE 'L%' ESCAPE 'ab'"),
          "ESCAPE needs one character in quotes at line 1, column 79");
    rows("lower bound only",
         lines({"SELECT      ", "ORDERS.\"ORDERNO\"", "FROM", "ORDERS A", "WHERE", "(", "(ORDERS.\"QTY\" >= 12)", ")",
                "ORDER BY", "A.\"ORDERNO\"", "ASC ;"}),
         {"11", "13"});
    // A quoted date is read as month/day/year. The bound counts as inside, so the order sold on
    // 1999-12-31 itself is found.
    rows("upper bound only on a date",
         lines({"SELECT      ", "ORDERS.\"ORDERNO\"", "FROM", "ORDERS A", "WHERE", "(",
                "(ORDERS.\"SOLD\" <= \"12/31/99\")", ")"}),
         {"13"});
    // The first pair of brackets lets Cohen (Haifa) and Levi (Tel Aviv) through, and the range 2
    // to 4 then drops Cohen, who is number 1. If the brackets were lost, AND would bind before OR
    // and Cohen would come back too.
    rows("advanced connectors",
         lines({"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMER A", "WHERE", "(",
                "(CUSTOMER.\"CITY\"=\"Haifa\")", " OR ", "(CUSTOMER.\"CITY\"=\"Tel Aviv\")", ") AND (",
                "((CUSTOMER.\"CUSTNO\" >= 2) And (CUSTOMER.\"CUSTNO\" <= 4))", ")"}),
         {"Levi"});
    rows("advanced connector between fields is OR",
         lines({"SELECT      ", "ORDERS.\"ORDERNO\"", "FROM", "ORDERS A", "WHERE", "(", "(ORDERS.\"QTY\"=5)", ") OR (",
                "(ORDERS.\"PARTNO\"=300)", " AND ", "(ORDERS.\"CUSTNO\"=3)", ")", "ORDER BY", "A.\"ORDERNO\"",
                "DESC ;"}),
         {"13", "10"});
    // O'Brien has a blank city. A comparison with a blank is neither true nor false, so <> does
    // not find the row either.
    rows("not a text leaves blanks out",
         lines({"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMER A", "WHERE", "(",
                "(CUSTOMER.\"CITY\"<>\"Haifa\")", ")", "ORDER BY", "A.\"NAME\"", "ASC ;"}),
         {"Levi", "levin"});
    // The active customers are Cohen and O'Brien, and only Cohen has a small "o".
    rows("two rows outside advanced mode",
         lines({"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMER A", "WHERE", "(", "(CUSTOMER.\"ACTIVE\"=TRUE)",
                " AND ", "(CUSTOMER.\"NAME\" LIKE \"%o%\")", ")"}),
         {"Cohen"});

    {
        // 900 condition rows, as the builder writes them: a flat run of ANDs.
        QStringList parts{"SELECT      ", "ORDERS.\"ORDERNO\"", "FROM", "ORDERS A", "WHERE", "("};
        // Just two conditions take turns, 450 times each, so the rows must be those of the two
        // written once: quantity at least 5 and amount below 1000. What is tested is that the
        // length of the run does no harm, so nothing that handles the statement may give up on its
        // size or depth.
        for (int i = 0; i < 900; ++i) {
            if (i > 0)
                parts << QStringLiteral(" AND ");
            parts << (i % 2 ? QStringLiteral("(ORDERS.\"QTY\" >= 5)") : QStringLiteral("(ORDERS.\"AMOUNT\" < 1000)"));
        }
        parts << QStringLiteral(")") << QStringLiteral("ORDER BY") << QStringLiteral("A.\"ORDERNO\"")
              << QStringLiteral("ASC ;");
        rows("900 condition rows", parts.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), {"10", "11", "13"});
    }

    // Numbers as plain digits, never with an exponent, also to LIKE.
    rows("small and large numbers in plain digits",
         QStringLiteral("SELECT MEASURES.\"VALUE\", MEASURES.\"PRICE\" FROM MEASURES ORDER BY MEASURES.\"NO\""),
         {"0.0001|0.0001", "0.0000001|2.5", "2500000000000000000000|", "-0.00012|1234567.125"});
    // "0.0001" is found in 0.0001 and in -0.00012. It is not in 0.0000001, because there the point
    // is followed by six zeros.
    rows("containing a ten thousandth",
         lines({"SELECT      ", "MEASURES.\"NO\"", "FROM", "MEASURES A", "WHERE", "(",
                "(MEASURES.\"VALUE\" LIKE \"%0.0001%\")", ")", "ORDER BY", "A.\"NO\"", "ASC ;"}),
         {"1", "4"});
    // The value is 2500000000000000000000. Written as 2.5e+21 it would not begin with "25000".
    rows("containing digits of a large number",
         QStringLiteral("SELECT MEASURES.\"NO\" FROM MEASURES WHERE MEASURES.\"VALUE\" LIKE '25000%'"), {"3"});
    rows("containing on money",
         QStringLiteral("SELECT MEASURES.\"NO\" FROM MEASURES WHERE MEASURES.\"PRICE\" LIKE '0.000%'"), {"1"});

    // Conditions of one table filter its copy as it loads; these must not change a result.
    rows("the same table twice, each with its own condition",
         QStringLiteral("SELECT A.\"NAME\", B.\"NAME\" FROM CUSTOMER A, CUSTOMER B WHERE A.\"CUSTNO\" = 1 AND "
                        "B.\"CUSTNO\" = 2"),
         {"Cohen|Levi"});
    // The condition belongs to A's copy alone. Applied to both copies of CUSTOMER it would leave
    // just "4|4".
    rows("the same table twice, a condition on one",
         QStringLiteral("SELECT A.\"CUSTNO\", B.\"CUSTNO\" FROM CUSTOMER A, CUSTOMER B WHERE A.\"CUSTNO\" = 4 "
                        "ORDER BY 2"),
         {"4|1", "4|2", "4|3", "4|4"});
    // An OR over two tables cannot filter either one while it loads. Order 13 passes by its
    // quantity of 120 although its part is no Nut, and orders 11 and 14 pass by the part although
    // their quantities are small.
    rows("OR across tables",
         QStringLiteral("SELECT O.\"ORDERNO\" FROM ORDERS O, PARTS P WHERE O.\"PARTNO\" = P.\"PARTNO\" AND "
                        "(O.\"QTY\" > 100 OR P.\"DESCR\" = 'Nut') ORDER BY 1"),
         {"11", "13", "14"});
    // B must not be filtered by this condition before the join. No order has a blank quantity, so
    // B would be empty, every customer would be without orders, and four rows would come out in
    // place of one.
    rows("IS NULL on a LEFT JOIN's right table",
         QStringLiteral("SELECT A.\"NAME\", B.\"ORDERNO\" FROM CUSTOMER A LEFT JOIN ORDERS B ON A.\"CUSTNO\" = "
                        "B.\"CUSTNO\" WHERE B.\"QTY\" IS NULL"),
         {"O'Brien|"});
    // The same trap with a mixed condition: loading only order 13 would leave Cohen and Levi
    // without orders, and the IS NULL would then wrongly let them in.
    rows("a condition on a LEFT JOIN's right table",
         QStringLiteral("SELECT A.\"NAME\", B.\"ORDERNO\" FROM CUSTOMER A LEFT JOIN ORDERS B ON A.\"CUSTNO\" = "
                        "B.\"CUSTNO\" WHERE B.\"QTY\" > 100 OR B.\"QTY\" IS NULL ORDER BY 1"),
         {"O'Brien|", "levin|13"});
    // Here the quantity stands in the ON condition, so a customer without a matching order is kept
    // with a blank. The condition on A in the WHERE may be applied before the join, since it drops
    // the customer either way.
    rows("a condition on a LEFT JOIN's left table",
         QStringLiteral("SELECT A.\"NAME\", B.\"ORDERNO\" FROM CUSTOMER A LEFT JOIN ORDERS B ON A.\"CUSTNO\" = "
                        "B.\"CUSTNO\" AND B.\"QTY\" > 100 WHERE A.\"CUSTNO\" >= 3 ORDER BY 1"),
         {"O'Brien|", "levin|13"});
    // O'Brien leaves the LEFT JOIN with a blank part number, which equals nothing, so the inner
    // JOIN drops him. Of the parts, only Gear costs more than 100.
    rows("a condition on a table joined after a LEFT JOIN",
         QStringLiteral("SELECT A.\"NAME\", P.\"DESCR\" FROM CUSTOMER A LEFT JOIN ORDERS B ON A.\"CUSTNO\" = "
                        "B.\"CUSTNO\" JOIN PARTS P ON P.\"PARTNO\" = B.\"PARTNO\" WHERE P.\"PRICE\" > 100"),
         {"levin|Gear"});
    // If a pattern were passed on to GLOB unchanged, "Coh?n", "[C]ohen" and "C*" would find Cohen
    // and "*" would find everyone. The name is built as a temporary, which lives until the call
    // ends, long enough for addRow to use it.
    for (const char* pattern : {"*", "Coh?n", "[C]ohen", "%[%", "C*"})
        rows(QByteArray("GLOB's wildcards are plain characters to LIKE: ").append(pattern).constData(),
             QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"NAME\" LIKE '%1'")
                 .arg(QLatin1String(pattern)),
             {});
    // Both "Haifa" and "haifa" end in "fa", and the blank city is left out as with <>, so Levi
    // alone remains.
    rows("NOT LIKE on a text",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"CITY\" NOT "
                        "LIKE '%fa' ORDER BY 1"),
         {"Levi"});
    // The names hold no wildcards, so each one matches itself alone and the 16 pairs give four
    // rows.
    rows("LIKE with a field as its pattern",
         QStringLiteral("SELECT A.\"NAME\" FROM CUSTOMER A, CUSTOMER B WHERE A.\"NAME\" LIKE B.\"NAME\" ORDER BY 1"),
         {"Cohen", "Levi", "O'Brien", "levin"});

    // Qualifiers, case, literals.
    rows("qualified by letter and by name in one statement",
         lines({"SELECT A.\"NAME\"", "FROM CUSTOMER A", "WHERE CUSTOMER.\"CUSTNO\" = 3"}), {"levin"});
    rows("keywords and field names without regard to case",
         QStringLiteral("select customer.\"name\" from customer a where a.\"CustNo\" = 1 order by a.\"NAME\" asc;"),
         {"Cohen"});
    // The row is found and its city is blank, so the expected list is one empty text and not an
    // empty list.
    rows("single-quoted text with a doubled quote",
         QStringLiteral("SELECT CUSTOMER.\"CITY\" FROM CUSTOMER WHERE CUSTOMER.\"NAME\" = 'O''Brien'"), {""});
    rows("decimal number", QStringLiteral("SELECT ORDERS.\"ORDERNO\" FROM ORDERS WHERE ORDERS.\"AMOUNT\" = 120.5"),
         {"11"});
    rows("negative decimal on BCD",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"RATING\" < -1.2"), {"levin"});
    rows("quoted number on a number field",
         QStringLiteral("SELECT ORDERS.\"ORDERNO\" FROM ORDERS WHERE (ORDERS.\"QTY\"=\"5\")"), {"10"});
    // As texts, "10" would stand before "2.5" and would not be greater than "2", so Levi would be
    // missing.
    rows("BCD compares and sorts as a number",
         QStringLiteral("SELECT CUSTOMER.\"NAME\", CUSTOMER.\"RATING\" FROM CUSTOMER WHERE CUSTOMER.\"RATING\" > 2 "
                        "ORDER BY CUSTOMER.\"RATING\""),
         {"Cohen|2.5", "Levi|10"});
    rows("currency",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"BALANCE\" >= 12.25 ORDER BY 1"),
         {"Cohen", "levin"});
    rows("two-digit year of this century",
         QStringLiteral("SELECT ORDERS.\"ORDERNO\" FROM ORDERS WHERE (ORDERS.\"SOLD\"=\"1/1/00\")"), {"10"});
    // This case and the next one hold both sides of the turn: years 00 to 49 belong to 2000 and
    // years 50 to 99 to 1900.
    rows("two-digit year 49 is 2049",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE (CUSTOMER.\"BORN\"=\"12/31/49\")"), {"levin"});
    rows("two-digit year 50 is 1950",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE (CUSTOMER.\"BORN\"=\"3/2/50\")"), {"Levi"});
    rows("four-digit year",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"BORN\" = '1/15/1996'"), {"Cohen"});
    // PostgreSQL by itself puts blanks last in an ascending sort and first in a descending one.
    // This case and the next require the opposite, so the server statement has to say where blanks
    // go.
    rows("a blank sorts before every text",
         QStringLiteral("SELECT CUSTOMER.\"CITY\" FROM CUSTOMER ORDER BY CUSTOMER.\"CITY\""),
         {"", "Haifa", "Tel Aviv", "haifa"});
    rows("a blank sorts after every date when descending",
         QStringLiteral("SELECT CUSTOMER.\"CUSTNO\" FROM CUSTOMER ORDER BY CUSTOMER.\"BORN\" DESC"),
         {"3", "1", "2", "4"});
    rows("dates sort as dates", QStringLiteral("SELECT ORDERS.\"ORDERNO\" FROM ORDERS A ORDER BY A.\"SOLD\" DESC"),
         {"14", "12", "11", "10", "13"});
    // The quoted time may leave out the seconds. Milliseconds are written in a row only when there
    // are some: "14:00:00.250" but "23:59:59".
    rows(
        "time",
        QStringLiteral(
            "SELECT ORDERS.\"ORDERNO\", ORDERS.\"SHIPAT\" FROM ORDERS WHERE ORDERS.\"SHIPAT\" >= \"14:00\" ORDER BY 1"),
        {"11|14:00:00.250", "13|23:59:59"});
    rows("time in twelve-hour form",
         QStringLiteral("SELECT ORDERS.\"ORDERNO\" FROM ORDERS WHERE ORDERS.\"SHIPAT\" = '9:30 AM'"), {"10"});
    // A date without a time means its midnight, so 1999-12-31T23:59:59 lies before "1/1/2000".
    rows("timestamp",
         QStringLiteral(
             "SELECT ORDERS.\"ORDERNO\", ORDERS.\"ENTERED\" FROM ORDERS WHERE ORDERS.\"ENTERED\" < \"1/1/2000\""),
         {"13|1999-12-31T23:59:59"});
    rows("logical TRUE",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"ACTIVE\" = TRUE ORDER BY 1"),
         {"Cohen", "O'Brien"});
    // levin appears neither here nor under TRUE: his field is blank, and a blank must not be read
    // as FALSE.
    rows(
        "logical FALSE",
        QStringLiteral("SELECT CUSTOMER.\"NAME\", CUSTOMER.\"ACTIVE\" FROM CUSTOMER WHERE CUSTOMER.\"ACTIVE\" = FALSE"),
        {"Levi|false"});
    rows("logical in a dBASE table",
         QStringLiteral("SELECT PARTS.\"DESCR\" FROM PARTS WHERE PARTS.\"INSTOCK\" = TRUE ORDER BY 1"),
         {"Bolt", "Gear"});
    rows("memo as text", QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"NOTES\" LIKE '%tea%'"),
         {"Cohen"});
    // A dBASE file fills a text field with blanks to its full width. They must be gone both when
    // the text is compared and when it is returned.
    rows("dBASE text without its trailing blanks",
         QStringLiteral("SELECT PARTS.\"PARTNO\", PARTS.\"DESCR\" FROM PARTS WHERE (PARTS.\"DESCR\"=\"Nut\")"),
         {"200|Nut"});
    rows("no row", QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"NAME\" = \"Nobody\""), {});
    // The doubled quote stands for one quote within the text, so the value is x' OR 1=1 -- as a
    // whole, and no customer has that name. If the text ended at that quote, every customer would
    // come back.
    rows("a value holding SQL stays a value",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"NAME\" = 'x'' OR 1=1 --'"), {});

    // The superset.
    rows("IS NULL", QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"CITY\" IS NULL"),
         {"O'Brien"});
    rows("IS NOT NULL",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"NOTES\" IS NOT NULL ORDER BY 1"),
         {"Cohen", "levin"});
    rows("NOT leaves blanks out",
         QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE NOT (CUSTOMER.\"CITY\" = \"Haifa\") ORDER BY 1"),
         {"Levi", "levin"});
    rows("BETWEEN",
         QStringLiteral("SELECT ORDERS.\"ORDERNO\" FROM ORDERS WHERE ORDERS.\"QTY\" BETWEEN 5 AND 12 ORDER BY 1"),
         {"10", "11", "14"});
    rows("NOT BETWEEN",
         QStringLiteral("SELECT ORDERS.\"ORDERNO\" FROM ORDERS WHERE ORDERS.\"QTY\" NOT BETWEEN 5 AND 12 ORDER BY 1"),
         {"12", "13"});
    rows("IN", QStringLiteral("SELECT ORDERS.\"ORDERNO\" FROM ORDERS WHERE ORDERS.\"PARTNO\" IN (100, 300) ORDER BY 1"),
         {"10", "12", "13"});
    rows(
        "NOT IN of texts",
        QStringLiteral("SELECT PARTS.\"PARTNO\" FROM PARTS WHERE PARTS.\"DESCR\" NOT IN ('Bolt', \"Gear\") ORDER BY 1"),
        {"200", "400"});
    // Customer 1 has two orders with quantities 5 + 12 = 17. Customer 3 has a single order and is
    // dropped by HAVING.
    rows(
        "GROUP BY with HAVING",
        QStringLiteral("SELECT ORDERS.\"CUSTNO\", COUNT(*), SUM(ORDERS.\"QTY\") FROM ORDERS GROUP BY ORDERS.\"CUSTNO\" "
                       "HAVING COUNT(*) > 1 ORDER BY 1"),
        {"1|2|17", "2|2|8"});
    // The quantities are 5, 12, 120 and two that add up to 8, so the average is 145 / 5 = 29.
    // PostgreSQL gives an average of integers with a tail of zeros, which must not show in the
    // row.
    rows("MIN MAX AVG",
         QStringLiteral("SELECT MIN(ORDERS.\"SOLD\"), MAX(ORDERS.\"AMOUNT\"), AVG(ORDERS.\"QTY\") FROM ORDERS"),
         {"1999-12-31|1500.25|29"});
    rows("COUNT DISTINCT", QStringLiteral("SELECT COUNT(DISTINCT ORDERS.\"CUSTNO\") FROM ORDERS"), {"3"});
    rows("AS names and sorting by them",
         QStringLiteral("SELECT C.\"NAME\" AS WHO, C.\"CUSTNO\" AS NO FROM CUSTOMER C ORDER BY NO DESC"),
         {"O'Brien|4", "levin|3", "Levi|2", "Cohen|1"});
    rows("INNER JOIN",
         QStringLiteral("SELECT CUSTOMER.\"NAME\", ORDERS.\"ORDERNO\" FROM CUSTOMER INNER JOIN ORDERS "
                        "ON CUSTOMER.\"CUSTNO\" = ORDERS.\"CUSTNO\" WHERE ORDERS.\"QTY\" > 100"),
         {"levin|13"});
    rows("LEFT OUTER JOIN",
         QStringLiteral(
             "SELECT A.\"NAME\", B.\"ORDERNO\" FROM CUSTOMER A LEFT OUTER JOIN ORDERS B ON A.\"CUSTNO\" = B.\"CUSTNO\" "
             "WHERE B.\"ORDERNO\" IS NULL"),
         {"O'Brien|"});
    rows("JOIN over both formats",
         QStringLiteral("SELECT O.\"ORDERNO\", P.\"PRICE\" FROM ORDERS O JOIN PARTS P ON O.\"PARTNO\" = P.\"PARTNO\" "
                        "WHERE P.\"PRICE\" > 1 ORDER BY 1"),
         {"11|12.5", "13|120", "14|12.5"});
    rows("every field of a table", QStringLiteral("SELECT * FROM PARTS WHERE PARTS.\"PARTNO\" = 300"),
         {"300|Gear|120|true"});
    // In the column list a word in double quotes names a field, while as the value of a
    // comparison, as in "CITY"="Haifa", it is a text.
    rows("a bare field name", QStringLiteral("SELECT \"DESCR\" FROM PARTS WHERE PARTNO = 100"), {"Bolt"});

    // Table names that are reserved words or no words at all, in double quotes.
    for (const char* name :
         {"ORDER", "GROUP", "SELECT", "2019SALES", "A-B", "MY SALES", "\u05DE\u05DB\u05D9\u05E8\u05D5\u05EA"}) {
        // The quotes are part of the text put in, and arg() replaces every %1 at once, so the name
        // is quoted in the columns, in FROM and in WHERE alike.
        const QString quoted = QStringLiteral("\"%1\"").arg(QString::fromUtf8(name));
        const QByteArray caseName = QByteArray("quoted table name ") + name;
        // In each of these tables the row with QTY 1 holds the table's own name, except for the
        // Hebrew one, which holds "HEBREW". That one is told apart by its first byte: in UTF-8
        // only characters beyond ASCII have the top bit set.
        rows(caseName.constData(),
             QStringLiteral("SELECT      \r\n%1.\"NAME\"\r\nFROM\r\n%1 A\r\nWHERE\r\n(\r\n(%1.\"QTY\"=1)\r\n)\r\n"
                            "ORDER BY\r\nA.\"NAME\"\r\nASC ;\r\n")
                 .arg(quoted),
             {name[0] & 0x80 ? QStringLiteral("HEBREW") : QString::fromUtf8(name)});
    }
    rows("quoted table names joined, by name and by letter",
         QStringLiteral("SELECT \"2019SALES\".\"NAME\", B.\"NAME\" FROM \"2019SALES\" A, \"MY SALES\" B "
                        "WHERE \"2019SALES\".\"QTY\" = B.\"QTY\" ORDER BY A.\"QTY\""),
         {"2019SALES|MY SALES", "other|other"});
    // What follows the closing quote and the point is a file extension here and not a field, and
    // it is accepted by the sources that have no files too.
    rows("a quoted name with its extension", QStringLiteral("SELECT * FROM \"2019SALES\".DBF WHERE QTY = 1"),
         {"2019SALES|1"});
    rows("a quoted plain name", QStringLiteral("SELECT \"PARTS\".\"DESCR\" FROM \"PARTS\" WHERE PARTNO = 100"),
         {"Bolt"});
    rows("every field of a quoted table", QStringLiteral("SELECT \"ORDER\".* FROM \"ORDER\" WHERE QTY = 2"),
         {"other|2"});
    // The point decides: "SELECT"."QTY" is a field of table B, while the lone "SELECT" in the
    // second condition is a text.
    rows("a quoted table name on the value side is still a field",
         QStringLiteral("SELECT A.\"QTY\" FROM \"GROUP\" A, \"SELECT\" B WHERE (A.\"QTY\" = \"SELECT\".\"QTY\") "
                        "AND (B.\"NAME\" = \"SELECT\")"),
         {"1"});
    fails("a reserved word as a bare table name", QStringLiteral("SELECT ORDER.\"NAME\" FROM ORDER A"),
          "Syntax error: expected a value or a field but found \"ORDER\" at line 1, column 8");

    // The result's columns, * expanded, are what ORDER BY names and numbers.
    rows("ORDER BY an AS name after *", QStringLiteral("SELECT *, PARTS.\"PRICE\" AS P FROM PARTS ORDER BY P DESC"),
         {"300|Gear|120|true|120", "200|Nut|12.5|false|12.5", "100|Bolt|0.75|true|0.75", "400|Spring|||"});
    // P.* expands to four columns, so NO is the fifth one of the result.
    rows("ORDER BY an AS name after table.*",
         QStringLiteral("SELECT P.*, P.\"PARTNO\" AS NO FROM PARTS P WHERE P.\"PRICE\" > 1 ORDER BY NO DESC"),
         {"300|Gear|120|true|300", "200|Nut|12.5|false|200"});
    rows("ORDER BY a column number after *", QStringLiteral("SELECT * FROM PARTS ORDER BY 3 DESC"),
         {"300|Gear|120|true", "200|Nut|12.5|false", "100|Bolt|0.75|true", "400|Spring||"});
    rows("ORDER BY an AS name of a total",
         QStringLiteral("SELECT ORDERS.\"CUSTNO\", SUM(ORDERS.\"QTY\") AS Q FROM ORDERS GROUP BY ORDERS.\"CUSTNO\" "
                        "ORDER BY Q"),
         {"2|8", "1|17", "3|120"});
    // PARTS has four fields, so 5 is the first number out of range. The columns can be counted
    // only after * has been expanded.
    fails("ORDER BY beyond the columns of *", QStringLiteral("SELECT * FROM PARTS ORDER BY 5"),
          "There is no result column 5 to sort by at line 1, column 30");
    fails("* beside a total", QStringLiteral("SELECT *, COUNT(*) FROM PARTS"),
          "* cannot stand beside totals or GROUP BY at line 1, column 8");
    fails("ORDER BY a heading two columns share",
          QStringLiteral("SELECT CUSTOMER.\"CITY\" AS NAME, CUSTOMER.\"NAME\" FROM CUSTOMER ORDER BY NAME"),
          "Ambiguous column \"NAME\" in ORDER BY: 2 result columns are headed so at line 1, column 72");
    // Headings are compared without regard to case, so "descr" clashes with the DESCR that *
    // brings in. The message uses the spelling found in ORDER BY.
    fails("ORDER BY an AS name that * also heads",
          QStringLiteral("SELECT *, PARTS.\"PRICE\" AS descr FROM PARTS ORDER BY DESCR"),
          "Ambiguous column \"DESCR\" in ORDER BY: 2 result columns are headed so at line 1, column 54");
    rows("a heading twice is fine when ORDER BY does not name it",
         QStringLiteral("SELECT PARTS.\"DESCR\" AS X, PARTS.\"PARTNO\" AS X FROM PARTS WHERE PARTNO < 300 ORDER BY 2"),
         {"Bolt|100", "Nut|200"});

    // A qualifier is a table's letter or its name, never both at once.
    fails("a letter that is another table's name", QStringLiteral("SELECT PARTS.\"PARTNO\" FROM ORDERS PARTS, PARTS X"),
          "PARTS is both a table and the letter of table ORDERS at line 1, column 8");
    fails("a letter that is another table's name, in another case",
          lines({"SELECT      ", "parts.\"DESCR\"", "FROM", "PARTS A", ",", "CUSTOMER Parts"}),
          "parts is both a table and the letter of table CUSTOMER at line 2, column 1");
    // Letter and name lead to the same table here, so the qualifier is not in doubt.
    rows("a table lettered by its own name",
         QStringLiteral("SELECT PARTS.\"DESCR\" FROM PARTS PARTS WHERE PARTS.\"PARTNO\" = 100"), {"Bolt"});

    // Errors, each with where it was found.
    fails("unknown field", lines({"SELECT DISTINCT   ", "CUSTOMER.\"NAMEX\"", "FROM", "CUSTOMER A"}),
          "Unknown field \"NAMEX\" in table CUSTOMER at line 2, column 1");
    fails("unknown field by letter",
          lines({"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMER A", "ORDER BY", "A.\"NAMEX\"", "ASC ;"}),
          "Unknown field \"NAMEX\" in table CUSTOMER at line 6, column 1");
    // A server's message says where it looked.
    const QString unknownTable = lines({"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMERS A"});
    // These rows are added one by one because fails() gives all sources the same message, and the
    // server's differs.
    for (const char* source : {"memory", "files"})
        QTest::addRow("%s: unknown table", source)
            << QString::fromLatin1(source) << unknownTable << QStringList() << false
            << QStringLiteral("Unknown table \"CUSTOMERS\" at line 4, column 1");
    QTest::addRow("server: unknown table")
        << QStringLiteral("server") << unknownTable << QStringList() << false
        << QStringLiteral(
               "There is no table CUSTOMERS in the schema fixtures of the alias FIXTURES_ON_SERVER (dropped "
               "or renamed?) at line 4, column 1");
    // The statement is put together from pieces because the zero character needs a QChar of its
    // own. Column 67 is the place of that character, not of the quote that opens the text.
    fails("a zero character in a text",
          QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER A WHERE CUSTOMER.\"NAME\" = 'Le") + QChar(0) +
              QStringLiteral("vi'"),
          "A text or name at line 1, column 67 holds a zero character, which no table field can hold");
    fails("unknown qualifier", QStringLiteral("SELECT Z.\"NAME\" FROM CUSTOMER A"),
          "Unknown table \"Z\" at line 1, column 8");
    fails("unknown bare field", QStringLiteral("SELECT NAMEX FROM CUSTOMER"),
          "Unknown field \"NAMEX\" at line 1, column 8");
    fails("ambiguous field", QStringLiteral("SELECT \"CUSTNO\" FROM CUSTOMER, ORDERS"),
          "Ambiguous field \"CUSTNO\" (in tables CUSTOMER and ORDERS) at line 1, column 8");
    fails("ambiguous table", QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER, CUSTOMER"),
          "Ambiguous table \"CUSTOMER\", give its letter at line 1, column 8");
    fails("a table letter twice", lines({"SELECT      ", "A.\"NAME\"", "FROM", "CUSTOMER A", ",", "ORDERS a"}),
          "The table letter a is used twice at line 6, column 1");
    fails("syntax error", lines({"SELECT      ", "CUSTOMER.\"NAME\"", "FROM", "WHERE"}),
          "Syntax error: expected a table name but found \"WHERE\" at line 4, column 1");
    fails("unclosed quote", QStringLiteral("SELECT 'abc FROM CUSTOMER"),
          "Syntax error: the quote is not closed at line 1, column 8");
    fails("trailing words", QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER ; x"),
          "Syntax error: expected the end of the statement but found \"x\" at line 1, column 40");
    fails("not a SELECT", QStringLiteral("DELETE FROM CUSTOMER"),
          "Only SELECT statements can be run, not DELETE at line 1, column 1");
    // The word is reported in capitals however it was written, and the two leading blanks count
    // towards column 3.
    fails("no change through SQL", QStringLiteral("  update CUSTOMER set NAME = 'x'"),
          "Only SELECT statements can be run, not UPDATE at line 1, column 3");
    fails("a letter on an integer field",
          QStringLiteral("SELECT ORDERS.\"QTY\" FROM ORDERS WHERE (ORDERS.\"QTY\"=\"abc\")"),
          "Type mismatch: the value \"abc\" does not fit field \"QTY\" (small integer) of table ORDERS at line 1, "
          "column 53");
    fails(
        "no date", QStringLiteral("SELECT ORDERS.\"QTY\" FROM ORDERS WHERE ORDERS.\"SOLD\" = \"2/30/99\""),
        "Type mismatch: the value \"2/30/99\" does not fit field \"SOLD\" (date) of table ORDERS at line 1, column 55");
    fails(
        "no time", QStringLiteral("SELECT ORDERS.\"QTY\" FROM ORDERS WHERE ORDERS.\"SHIPAT\" = '25:00'"),
        "Type mismatch: the value \"25:00\" does not fit field \"SHIPAT\" (time) of table ORDERS at line 1, column 57");
    fails("yes is no logical value",
          QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"ACTIVE\" = 'yes'"),
          "Type mismatch: the value \"yes\" does not fit field \"ACTIVE\" (logical) of table CUSTOMER at line 1, "
          "column 64");
    // The rule is not the same both ways: a quoted number fits a number field, but a bare number
    // does not fit a text field. The message shows the value without quotes, as it was written.
    fails("a number on a text field",
          QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"CITY\" = 5"),
          "Type mismatch: the value 5 does not fit field \"CITY\" (string) of table CUSTOMER at line 1, column 62");
    fails("two fields of different kinds",
          QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER, ORDERS WHERE CUSTOMER.\"NAME\" = ORDERS.\"SOLD\""),
          "Type mismatch: cannot compare field \"NAME\" (string) of table CUSTOMER with field \"SOLD\" (date) of table "
          "ORDERS "
          "at line 1, column 70");
    fails(
        "LIKE on a date", QStringLiteral("SELECT ORDERS.\"QTY\" FROM ORDERS WHERE ORDERS.\"SOLD\" LIKE '%1%'"),
        "Type mismatch: LIKE needs a text or a number, not field \"SOLD\" (date) of table ORDERS at line 1, column 53");
    fails("SUM of a text", QStringLiteral("SELECT SUM(CUSTOMER.\"NAME\") FROM CUSTOMER"),
          "Type mismatch: SUM needs a number, not field \"NAME\" (string) of table CUSTOMER at line 1, column 12");
    fails("a total in WHERE", QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE COUNT(*) > 1"),
          "COUNT cannot stand in a WHERE or ON condition at line 1, column 44");
    fails("a field neither grouped nor totalled",
          QStringLiteral("SELECT ORDERS.\"CUSTNO\", ORDERS.\"QTY\", COUNT(*) FROM ORDERS GROUP BY ORDERS.\"CUSTNO\""),
          "The field \"QTY\" of table ORDERS must be in GROUP BY or inside a total at line 1, column 25");
    fails("a total beside a bare field",
          QStringLiteral("SELECT CUSTOMER.\"NAME\", MAX(CUSTOMER.\"CUSTNO\") FROM CUSTOMER"),
          "The field \"NAME\" of table CUSTOMER must be in GROUP BY or inside a total at line 1, column 8");
    fails("HAVING without groups or totals", QStringLiteral("SELECT 'x' FROM CUSTOMER HAVING TRUE"),
          "HAVING needs GROUP BY or a total in the columns at line 1, column 33");
    // A total within HAVING does not by itself turn the rows into a group. Column 42 is the
    // comparison sign, where the whole condition is placed.
    fails("HAVING with a total of its own only", QStringLiteral("SELECT 'x' FROM CUSTOMER HAVING COUNT(*) > 1"),
          "HAVING needs GROUP BY or a total in the columns at line 1, column 42");
    rows("HAVING on the one group of a total", QStringLiteral("SELECT COUNT(*) FROM CUSTOMER HAVING COUNT(*) > 3"),
         {"4"});
    fails("a total only in ORDER BY", QStringLiteral("SELECT 'x' FROM CUSTOMER ORDER BY COUNT(*)"),
          "A total in ORDER BY needs GROUP BY or a total in the columns at line 1, column 35");
    // The sums 120, 17 and 8 set the order although they are not among the selected columns.
    rows("sorted by a total of each group",
         QStringLiteral(
             "SELECT ORDERS.\"CUSTNO\" FROM ORDERS GROUP BY ORDERS.\"CUSTNO\" ORDER BY SUM(ORDERS.\"QTY\") DESC"),
         {"3", "1", "2"});
    // An ON condition can use the tables before it and the one being joined. PARTS comes after the
    // join, so its letter is known but not allowed there.
    fails(
        "ON with a table that follows",
        QStringLiteral("SELECT A.\"NAME\" FROM CUSTOMER A LEFT JOIN ORDERS B ON C.\"PARTNO\" = B.\"PARTNO\", PARTS C"),
        "The ON condition of table ORDERS cannot use table PARTS, which follows it at line 1, column 55");
    fails("WHERE without a condition", QStringLiteral("SELECT CUSTOMER.\"NAME\" FROM CUSTOMER WHERE CUSTOMER.\"NAME\""),
          "Type mismatch: a condition is expected, not a text at line 1, column 44");
}

// Runs one row against its source. The way it ended is checked first, and rows are compared only
// for statements that had to succeed.
void TestLocalSql::statements()
{
    QFETCH(QString, source);
    QFETCH(QString, statement);
    QFETCH(QStringList, expected);
    QFETCH(bool, ordered);
    QFETCH(QString, error);

    // A new object for each row, so nothing kept from one statement can affect the next.
    LocalSql sql;
    // The call is wrapped and not made here, so that runOutcome() can make it and turn either
    // ending, rows or an error, into one outcome. Both branches must return the same type, since
    // the lambda's type is deduced from them.
    const auto run = [&] {
        if (source == QLatin1String("memory"))
            return sql.run(statement, memory_);
        return sql.runOnAlias(statement,
                              QLatin1String(source == QLatin1String("server") ? serverAliasName : aliasName));
    };
    const sqlfixtures::RunOutcome outcome = sqlfixtures::runOutcome(run);
    // An empty text means the statement ended as the row demands. Otherwise it says what was
    // wrong, and QVERIFY2 leaves the function with it, so nothing below runs after a wrong ending.
    const QString wrongEnd = sqlfixtures::wrongEnd(outcome, error);
    QVERIFY2(wrongEnd.isEmpty(), qPrintable(wrongEnd));
    if (!error.isEmpty())
        return;
    QStringList actual = outcome.rows;
    // The reported count is checked against the rows really read, so a count that is off fails
    // even when the rows are right. QCOMPARE needs the same type on both sides, hence the qint64.
    QCOMPARE(outcome.rowCount, qint64(actual.size()));
    // The builder's worked example needs this: it sorts by name alone, so its two Cohen rows may
    // come in either order. Sorting both lists still notices a missing, extra or repeated row.
    if (!ordered) {
        std::sort(actual.begin(), actual.end());
        std::sort(expected.begin(), expected.end());
    }
    QCOMPARE(actual, expected);
}

// The main function made here starts an application without a GUI, so no display is needed. The
// moc file is included because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestLocalSql)
#include "test_localsql.moc"
