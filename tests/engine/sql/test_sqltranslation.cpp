// Checked statements as the two back ends write them: the SQLite text over
// the engine's table copies and the PostgreSQL text over a server's tables,
// each with the values it binds, so that any change to either writer shows
// here as the exact text it changed. No database is opened.
#include "engine/engineerror.h"
#include "engine/sql/servertranslator.h"
#include "engine/sql/sqlcompiler.h"
#include "engine/sql/sqltranslator.h"
#include "support/tablebuilders.h"

#include <QtTest>

using namespace engine::sql;
using engine::FieldType;
using testsupport::field;

namespace {

// The blank and the quotes force the server writer to quote the schema and double its quotes, so
// it appears as "my ""schema""" in the expected texts.
const QString schema = QStringLiteral("my \"schema\"");

// A bound SQLite value as its type and its text.
QString describe(const QVariant& value)
{
    // An invalid QVariant is how a null is bound; QVariant's own text for it would be empty and
    // look like an empty string.
    if (!value.isValid())
        return QStringLiteral("none");
    // The type name is part of the description because SQLite compares by the type bound: a 5
    // bound as text would otherwise look the same as a 5 bound as a number.
    return QStringLiteral("%1 %2").arg(QLatin1String(value.metaType().name()), value.toString());
}

QStringList describe(const QList<QVariant>& values)
{
    QStringList described;
    for (const QVariant& value : values)
        described << describe(value);
    return described;
}

// The server's values are bound as text, so no type is described here; it shows in the SQL
// instead, as the cast after the parameter, for example $1::bigint.
QStringList describe(const std::vector<std::optional<QByteArray>>& values)
{
    QStringList described;
    for (const std::optional<QByteArray>& value : values)
        described << (value ? QString::fromUtf8(*value) : QStringLiteral("null"));
    return described;
}

// The stored names the local run gives the copies, by FROM position.
std::vector<QString> storedNames(const CompiledStatement& compiled)
{
    // The names contain a blank on purpose: an unquoted one would show at once in the expected
    // text. There is one for each table of FROM, so a table named twice gets two.
    std::vector<QString> names;
    for (size_t i = 0; i < compiled.tables.size(); ++i)
        names.push_back(QStringLiteral("copy %1").arg(i));
    return names;
}

// The written condition with each term as x and each run of terms as x*N.
QString shapeOf(QString sql, const QString& term, const QString& connector)
{
    // The string was taken by value, so this rewrites a copy. Nothing outside the terms may
    // contain a lower case x, since each x left over would be counted as a term.
    sql.replace(QRegularExpression(term), QStringLiteral("x"));
    // The expression is greedy and takes the longest run; a parenthesis ends it. With AND, "((x
    // AND x) AND (x))" has two runs and becomes "((x*2) AND (x*1))".
    const QRegularExpression run(QStringLiteral("x(?: %1 x)*").arg(connector));
    QString shape;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = run.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The text between two runs is copied as it stands, so the parentheses and the connectors
        // between runs stay in the shape. The connectors are in capitals, so counting x in a run
        // counts its terms.
        shape += sql.mid(from, match.capturedStart() - from) +
            QStringLiteral("x*%1").arg(match.captured().count(QLatin1Char('x')));
        from = match.capturedEnd();
    }
    // What follows the last run, here the closing parentheses, still belongs to the shape.
    return shape + sql.mid(from);
}

} // namespace

class TestSqlTranslation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void statements_data();
    void statements();
    void longRuns_data();
    void longRuns();
    void loadConditions_data();
    void loadConditions();
    void refusals_data();
    void refusals();

private:
    CompiledStatement compile(const QString& statement) const;

    // The tables the statements are checked against. They are set up once in initTestCase and
    // shared by the tests, which only read them.
    MemoryTableSource source_;
};

// Runs once, before the tests. The order of the fields matters: the local SQL names a column by
// its position, so NO is "c0", NAME "c1" and NOTE "c10". A field put in the middle shifts the
// expected names after it; add new ones at the end.
void TestSqlTranslation::initTestCase()
{
    source_.setTable(
        QStringLiteral("PEOPLE"),
        {field("NO", FieldType::Integer), field("NAME", FieldType::String, 20), field("BORN", FieldType::Date),
         field("ACTIVE", FieldType::Logical), field("SALARY", FieldType::Currency), field("RATE", FieldType::Float),
         field("START", FieldType::Time), field("SEEN", FieldType::DateTime), field("SCORE", FieldType::BCD, 32, 2),
         field("AGE", FieldType::SmallInt), field("NOTE", FieldType::Memo, 10)},
        {});
    source_.setTable(QStringLiteral("ORDERS"),
                     {field("NO", FieldType::Integer), field("PERSON", FieldType::Integer),
                      field("AMOUNT", FieldType::Float), field("CODE", FieldType::String, 6)},
                     {});
    // A quote in the table name and a blank in the field name, for the row about names that need
    // quotes.
    source_.setTable(QStringLiteral("ODD\"NAME"), {field("MY FIELD", FieldType::String, 10)}, {});
}

CompiledStatement TestSqlTranslation::compile(const QString& statement) const
{
    // Only the compiler sees the statement's text; both writers then work from the same compiled
    // result, so a difference between their outputs comes from the writers.
    return compileStatement(statement, source_);
}

// In the expected texts "s0" is the table at FROM position 0, "c0" a field by its position in the
// copy and "r0" a column of the result. The local parameters are written ?1, ?2 and the server's
// $1, $2, both numbered in the order they are bound.
void TestSqlTranslation::statements_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("localSql");
    QTest::addColumn<QStringList>("localParameters");
    QTest::addColumn<QString>("serverSql");
    QTest::addColumn<QStringList>("serverParameters");
    // The expected SQL is given in raw strings so that its many quotes need no escapes. Such a
    // string ends at the first closing parenthesis followed by a quote; an expected text
    // containing that pair needs a raw string with its own delimiter.
    auto row = [](const char* name, const char* statement, const char* localSql, QStringList localParameters,
                  const char* serverSql, QStringList serverParameters) {
        QTest::newRow(name) << QString::fromUtf8(statement) << QString::fromUtf8(localSql) << localParameters
                            << QString::fromUtf8(serverSql) << serverParameters;
    };
    // The copies are read as they are, while the server's values are brought to the same form: an
    // empty text becomes null, a date its Julian day number, a time the milliseconds since
    // midnight, a timestamp the milliseconds since 1970, and currency and decimal fields a float8.
    // COLLATE "C" makes texts compare by their bytes and not by the rules of a language.
    row("fields of every kind",
        "SELECT P.NO, P.NAME, P.BORN, P.ACTIVE, P.SALARY, P.RATE, P.START, P.SEEN, P.SCORE, P.AGE, P.NOTE "
        "FROM PEOPLE P",
        R"(SELECT "s0"."c0" AS "r0", "s0"."c1" AS "r1", "s0"."c2" AS "r2", "s0"."c3" AS "r3", "s0"."c4" AS "r4", "s0"."c5" AS "r5", "s0"."c6" AS "r6", "s0"."c7" AS "r7", "s0"."c8" AS "r8", "s0"."c9" AS "r9", "s0"."c10" AS "r10" FROM "copy 0" AS "s0")",
        {},
        R"(SELECT "s0"."NO" AS "r0", (NULLIF("s0"."NAME"::text, '') COLLATE "C") AS "r1", to_char("s0"."BORN", 'J')::bigint AS "r2", "s0"."ACTIVE" AS "r3", (("s0"."SALARY"::numeric))::numeric::float8 AS "r4", ("s0"."RATE")::float8 AS "r5", (extract(epoch FROM "s0"."START") * 1000)::bigint AS "r6", (extract(epoch FROM "s0"."SEEN") * 1000)::bigint AS "r7", (("s0"."SCORE"::numeric))::numeric::float8 AS "r8", "s0"."AGE" AS "r9", (NULLIF("s0"."NOTE"::text, '') COLLATE "C") AS "r10" FROM "my ""schema"""."PEOPLE" AS "s0")",
        {});
    // The column number 2 becomes the result name "r1" in both. For P.NAME the server gets "r0",
    // because PostgreSQL sorts a SELECT DISTINCT only by expressions in its select list. The NULLS
    // clauses are needed because PostgreSQL treats nulls as the largest values and SQLite as the
    // smallest: with them, nulls come first ascending and last descending in both.
    row("DISTINCT sorted by a column number and a field",
        "SELECT DISTINCT P.NAME, P.AGE FROM PEOPLE P ORDER BY 2 DESC, P.NAME",
        R"(SELECT DISTINCT "s0"."c1" AS "r0", "s0"."c9" AS "r1" FROM "copy 0" AS "s0" ORDER BY "r1" DESC, "s0"."c1" ASC)",
        {},
        R"(SELECT DISTINCT (NULLIF("s0"."NAME"::text, '') COLLATE "C") AS "r0", "s0"."AGE" AS "r1" FROM "my ""schema"""."PEOPLE" AS "s0" ORDER BY "r1" DESC NULLS LAST, "r0" ASC NULLS FIRST)",
        {});
    // Without DISTINCT a sort key need not be a column of the result, so both writers name the
    // field itself.
    row("sorted by fields not shown", "SELECT P.NAME FROM PEOPLE P ORDER BY P.AGE DESC, P.RATE",
        R"(SELECT "s0"."c1" AS "r0" FROM "copy 0" AS "s0" ORDER BY "s0"."c9" DESC, "s0"."c5" ASC)", {},
        R"(SELECT (NULLIF("s0"."NAME"::text, '') COLLATE "C") AS "r0" FROM "my ""schema"""."PEOPLE" AS "s0" ORDER BY "s0"."AGE" DESC NULLS LAST, "s0"."RATE" ASC NULLS FIRST)",
        {});
    // The ON for Q names P, which stands before the comma. In PostgreSQL a JOIN binds tighter than
    // a comma, so P would be out of reach there; CROSS JOIN keeps the tables in one chain read
    // from left to right. SQLite accepts the comma as it is.
    row("comma, inner and left joins",
        "SELECT P.NAME, O.AMOUNT FROM PEOPLE P, ORDERS O INNER JOIN ORDERS Q ON Q.PERSON = P.NO "
        "LEFT JOIN ORDERS R ON R.NO = O.NO AND R.AMOUNT > 10",
        R"(SELECT "s0"."c1" AS "r0", "s1"."c2" AS "r1" FROM "copy 0" AS "s0", "copy 1" AS "s1" INNER JOIN "copy 2" AS "s2" ON ("s2"."c1" = "s0"."c0") LEFT JOIN "copy 3" AS "s3" ON (("s3"."c0" = "s1"."c0") AND ("s3"."c2" > ?1)))",
        {"qlonglong 10"},
        R"(SELECT (NULLIF("s0"."NAME"::text, '') COLLATE "C") AS "r0", ("s1"."AMOUNT")::float8 AS "r1" FROM "my ""schema"""."PEOPLE" AS "s0" CROSS JOIN "my ""schema"""."ORDERS" AS "s1" INNER JOIN "my ""schema"""."ORDERS" AS "s2" ON ("s2"."PERSON" = "s0"."NO") LEFT JOIN "my ""schema"""."ORDERS" AS "s3" ON (("s3"."NO" = "s1"."NO") AND ("s3"."AMOUNT" > $1::bigint)))",
        {"10"});
    // Locally the literals are bound in the form the copies store: '1/15/96' is month first and
    // becomes day 2450098, '09:30' becomes 34200000 milliseconds and TRUE becomes 1. The server
    // gets ISO text with a cast. NULL is bound locally as a ninth value but written into the
    // server's SQL, which therefore has only eight.
    row("literals of every kind",
        "SELECT P.NO FROM PEOPLE P WHERE P.NAME = 'Cohen' AND P.NO = 5 AND P.RATE < 2.5 AND P.ACTIVE = TRUE "
        "AND P.BORN >= '1/15/96' AND P.START < '09:30' AND P.SEEN > '1/2/2000 10:00:01' AND P.SALARY <> 3 "
        "AND P.NO <> NULL",
        R"(SELECT "s0"."c0" AS "r0" FROM "copy 0" AS "s0" WHERE (("s0"."c1" = ?1) AND ("s0"."c0" = ?2) AND ("s0"."c5" < ?3) AND ("s0"."c3" = ?4) AND ("s0"."c2" >= ?5) AND ("s0"."c6" < ?6) AND ("s0"."c7" > ?7) AND ("s0"."c4" <> ?8) AND ("s0"."c0" <> ?9)))",
        {"QString Cohen", "qlonglong 5", "double 2.5", "qlonglong 1", "qlonglong 2450098", "qlonglong 34200000",
         "qlonglong 946807201000", "qlonglong 3", "none"},
        R"(SELECT "s0"."NO" AS "r0" FROM "my ""schema"""."PEOPLE" AS "s0" WHERE (((NULLIF("s0"."NAME"::text, '') COLLATE "C") = ($1::text COLLATE "C")) AND ("s0"."NO" = $2::bigint) AND ("s0"."RATE" < $3::float8) AND ("s0"."ACTIVE" = $4::boolean) AND ("s0"."BORN" >= $5::date) AND ("s0"."START" < $6::time) AND ("s0"."SEEN" > $7::timestamp) AND (("s0"."SALARY"::numeric) <> $8::bigint) AND ("s0"."NO" <> NULL)))",
        {"Cohen", "5", "2.5", "true", "1996-01-15", "09:30:00.000", "2000-01-02 10:00:01.000", "3"});
    // A literal pattern is rewritten for GLOB, which is case sensitive: % becomes *, _ becomes ?,
    // and the characters special to GLOB are put in brackets, so that *[? turns into [*][[][?].
    // The server keeps the pattern as written; the empty ESCAPE stops PostgreSQL from taking a
    // backslash as an escape.
    row("LIKE on a text, literal pattern", "SELECT P.NO FROM PEOPLE P WHERE P.NAME LIKE 'C%h_n*[?'",
        R"(SELECT "s0"."c0" AS "r0" FROM "copy 0" AS "s0" WHERE ("s0"."c1" GLOB ?1))", {"QString C*h?n[*][[][?]"},
        R"(SELECT "s0"."NO" AS "r0" FROM "my ""schema"""."PEOPLE" AS "s0" WHERE ((NULLIF("s0"."NAME"::text, '') COLLATE "C") LIKE ($1::text COLLATE "C") ESCAPE ''))",
        {"C%h_n*[?"});
    row("NOT LIKE on a text", "SELECT P.NO FROM PEOPLE P WHERE P.NAME NOT LIKE '%a'",
        R"(SELECT "s0"."c0" AS "r0" FROM "copy 0" AS "s0" WHERE ("s0"."c1" NOT GLOB ?1))", {"QString *a"},
        R"(SELECT "s0"."NO" AS "r0" FROM "my ""schema"""."PEOPLE" AS "s0" WHERE ((NULLIF("s0"."NAME"::text, '') COLLATE "C") NOT LIKE ($1::text COLLATE "C") ESCAPE ''))",
        {"%a"});
    // A number is matched by its decimal text. Locally that takes a function, called with the
    // pattern first and the value second. On the server a float8 goes through text and numeric,
    // because its own text may use an exponent: 1e+21 becomes 1000000000000000000000.
    row("LIKE on numbers",
        "SELECT P.NO FROM PEOPLE P WHERE P.NO LIKE '%1%' OR P.RATE LIKE '2.5' OR P.SALARY LIKE '1%' "
        "OR P.AGE NOT LIKE '3%' OR P.SCORE LIKE '%5'",
        R"(SELECT "s0"."c0" AS "r0" FROM "copy 0" AS "s0" WHERE ((brindor_like(?1, "s0"."c0")) OR (brindor_like(?2, "s0"."c5")) OR (brindor_like(?3, "s0"."c4")) OR (NOT brindor_like(?4, "s0"."c9")) OR (brindor_like(?5, "s0"."c8"))))",
        {"QString %1%", "QString 2.5", "QString 1%", "QString 3%", "QString %5"},
        R"(SELECT "s0"."NO" AS "r0" FROM "my ""schema"""."PEOPLE" AS "s0" WHERE ((("s0"."NO")::text LIKE ($1::text COLLATE "C") ESCAPE '') OR (((("s0"."RATE")::float8)::text)::numeric::text LIKE ($2::text COLLATE "C") ESCAPE '') OR ((((("s0"."SALARY"::numeric))::numeric::float8)::text)::numeric::text LIKE ($3::text COLLATE "C") ESCAPE '') OR (("s0"."AGE")::text NOT LIKE ($4::text COLLATE "C") ESCAPE '') OR ((((("s0"."SCORE"::numeric))::numeric::float8)::text)::numeric::text LIKE ($5::text COLLATE "C") ESCAPE '')))",
        {"%1%", "2.5", "1%", "3%", "%5"});
    // The pattern is known only row by row, so it cannot be rewritten for GLOB beforehand; the
    // local SQL calls the function even though the field is a text.
    row("LIKE with a field as pattern", "SELECT P.NO FROM PEOPLE P, ORDERS O WHERE P.NAME LIKE O.CODE",
        R"(SELECT "s0"."c0" AS "r0" FROM "copy 0" AS "s0", "copy 1" AS "s1" WHERE (brindor_like("s1"."c3", "s0"."c1")))",
        {},
        R"(SELECT "s0"."NO" AS "r0" FROM "my ""schema"""."PEOPLE" AS "s0" CROSS JOIN "my ""schema"""."ORDERS" AS "s1" WHERE ((NULLIF("s0"."NAME"::text, '') COLLATE "C") LIKE (NULLIF("s1"."CODE"::text, '') COLLATE "C") ESCAPE ''))",
        {});
    // The parameter numbers run on through the whole condition, whatever the form of a term: two
    // for each BETWEEN, one for each entry of an IN list and none for IS NULL, which makes FALSE
    // the tenth value.
    row("BETWEEN, IN, IS NULL and NOT",
        "SELECT P.NO FROM PEOPLE P WHERE P.NO BETWEEN 1 AND 5 OR P.AGE NOT BETWEEN 2 AND 3 "
        "OR P.NAME IN ('a', 'b') OR P.NO NOT IN (1, 2, 3) OR P.BORN IS NULL OR P.SEEN IS NOT NULL "
        "OR NOT (P.ACTIVE = FALSE)",
        R"(SELECT "s0"."c0" AS "r0" FROM "copy 0" AS "s0" WHERE (("s0"."c0" BETWEEN ?1 AND ?2) OR ("s0"."c9" NOT BETWEEN ?3 AND ?4) OR ("s0"."c1" IN (?5, ?6)) OR ("s0"."c0" NOT IN (?7, ?8, ?9)) OR ("s0"."c2" IS NULL) OR ("s0"."c7" IS NOT NULL) OR (NOT ("s0"."c3" = ?10))))",
        {"qlonglong 1", "qlonglong 5", "qlonglong 2", "qlonglong 3", "QString a", "QString b", "qlonglong 1",
         "qlonglong 2", "qlonglong 3", "qlonglong 0"},
        R"(SELECT "s0"."NO" AS "r0" FROM "my ""schema"""."PEOPLE" AS "s0" WHERE (("s0"."NO" BETWEEN $1::bigint AND $2::bigint) OR ("s0"."AGE" NOT BETWEEN $3::bigint AND $4::bigint) OR ((NULLIF("s0"."NAME"::text, '') COLLATE "C") IN (($5::text COLLATE "C"), ($6::text COLLATE "C"))) OR ("s0"."NO" NOT IN ($7::bigint, $8::bigint, $9::bigint)) OR ("s0"."BORN" IS NULL) OR ("s0"."SEEN" IS NOT NULL) OR (NOT ("s0"."ACTIVE" = $10::boolean))))",
        {"1", "5", "2", "3", "a", "b", "1", "2", "3", "false"});
    // Parentheses around the same connector disappear: 1 AND (2 AND 3) becomes one run of three,
    // and the OR around 5 joins the outer OR. An AND inside an OR keeps its own parentheses. The
    // order of the terms, and so of the values, does not change.
    row("runs of ANDs and ORs flattened",
        "SELECT P.NO FROM PEOPLE P WHERE (P.NO = 1 AND (P.NO = 2 AND P.NO = 3)) OR P.NO = 4 "
        "OR (P.NO = 5 OR (P.NO = 6 AND P.NO = 7))",
        R"(SELECT "s0"."c0" AS "r0" FROM "copy 0" AS "s0" WHERE ((("s0"."c0" = ?1) AND ("s0"."c0" = ?2) AND ("s0"."c0" = ?3)) OR ("s0"."c0" = ?4) OR ("s0"."c0" = ?5) OR (("s0"."c0" = ?6) AND ("s0"."c0" = ?7))))",
        {"qlonglong 1", "qlonglong 2", "qlonglong 3", "qlonglong 4", "qlonglong 5", "qlonglong 6", "qlonglong 7"},
        R"(SELECT "s0"."NO" AS "r0" FROM "my ""schema"""."PEOPLE" AS "s0" WHERE ((("s0"."NO" = $1::bigint) AND ("s0"."NO" = $2::bigint) AND ("s0"."NO" = $3::bigint)) OR ("s0"."NO" = $4::bigint) OR ("s0"."NO" = $5::bigint) OR (("s0"."NO" = $6::bigint) AND ("s0"."NO" = $7::bigint))))",
        {"1", "2", "3", "4", "5", "6", "7"});
    // PostgreSQL has no min or max for booleans: bool_and is true only if all values are, which is
    // the minimum, and bool_or is the maximum. MAX of a date is taken on the date and only its
    // result turned into a day number. Sums and averages of fractions are computed in float8 on
    // the server, as the copies hold them.
    row("totals",
        "SELECT COUNT(*), COUNT(P.NAME), COUNT(DISTINCT P.AGE), SUM(P.AGE), SUM(P.RATE), SUM(P.SALARY), "
        "AVG(P.NO), AVG(P.SCORE), MIN(P.NAME), MAX(P.BORN), MIN(P.ACTIVE), MAX(DISTINCT P.ACTIVE) FROM PEOPLE P",
        R"(SELECT count(*) AS "r0", count("s0"."c1") AS "r1", count(DISTINCT "s0"."c9") AS "r2", sum("s0"."c9") AS "r3", sum("s0"."c5") AS "r4", sum("s0"."c4") AS "r5", avg("s0"."c0") AS "r6", avg("s0"."c8") AS "r7", min("s0"."c1") AS "r8", max("s0"."c2") AS "r9", min("s0"."c3") AS "r10", max(DISTINCT "s0"."c3") AS "r11" FROM "copy 0" AS "s0")",
        {},
        R"(SELECT count(*) AS "r0", count((NULLIF("s0"."NAME"::text, '') COLLATE "C")) AS "r1", count(DISTINCT "s0"."AGE") AS "r2", sum("s0"."AGE")::bigint AS "r3", (sum(("s0"."RATE")::float8))::float8 AS "r4", (sum((("s0"."SALARY"::numeric))::numeric::float8))::float8 AS "r5", (avg(("s0"."NO")::float8))::float8 AS "r6", (avg((("s0"."SCORE"::numeric))::numeric::float8))::float8 AS "r7", min((NULLIF("s0"."NAME"::text, '') COLLATE "C")) AS "r8", to_char(max("s0"."BORN"), 'J')::bigint AS "r9", bool_and("s0"."ACTIVE") AS "r10", bool_or(DISTINCT "s0"."ACTIVE") AS "r11" FROM "my ""schema"""."PEOPLE" AS "s0")",
        {});
    // PostgreSQL cannot choose a sum for a NULL without a type, so each one is written with a cast
    // and nothing is bound. The local SQL binds three nulls.
    row("totals of a bare null", "SELECT SUM(NULL), COUNT(NULL), MAX(NULL) FROM PEOPLE P",
        R"(SELECT sum(?1) AS "r0", count(?2) AS "r1", max(?3) AS "r2" FROM "copy 0" AS "s0")", {"none", "none", "none"},
        R"(SELECT (sum((NULL::float8)::float8))::float8 AS "r0", count(NULL::text) AS "r1", max(NULL::text) AS "r2" FROM "my ""schema"""."PEOPLE" AS "s0")",
        {});
    // The sort key is a total that is not a column of the result, so it is written out again in
    // ORDER BY.
    row("GROUP BY and HAVING",
        "SELECT P.AGE, COUNT(*) FROM PEOPLE P GROUP BY P.AGE HAVING COUNT(*) > 1 ORDER BY SUM(P.RATE) DESC",
        R"(SELECT "s0"."c9" AS "r0", count(*) AS "r1" FROM "copy 0" AS "s0" GROUP BY "s0"."c9" HAVING (count(*) > ?1) ORDER BY sum("s0"."c5") DESC)",
        {"qlonglong 1"},
        R"(SELECT "s0"."AGE" AS "r0", count(*) AS "r1" FROM "my ""schema"""."PEOPLE" AS "s0" GROUP BY "s0"."AGE" HAVING (count(*) > $1::bigint) ORDER BY sum(("s0"."RATE")::float8) DESC NULLS LAST)",
        {"1"});
    // The names LABEL and FIRST do not reach the SQL; a column is known there only by its
    // position, so the user's names can neither clash nor need quoting.
    row("values and conditions as columns", "SELECT 'x' AS LABEL, 5, 2.5, P.NO = 1 AS FIRST FROM PEOPLE P",
        R"(SELECT ?1 AS "r0", ?2 AS "r1", ?3 AS "r2", ("s0"."c0" = ?4) AS "r3" FROM "copy 0" AS "s0")",
        {"QString x", "qlonglong 5", "double 2.5", "qlonglong 1"},
        R"(SELECT ($1::text COLLATE "C") AS "r0", $2::bigint AS "r1", ($3::float8)::float8 AS "r2", ("s0"."NO" = $4::bigint) AS "r3" FROM "my ""schema"""."PEOPLE" AS "s0")",
        {"x", "5", "2.5", "1"});
    row("DISTINCT sorted by a field it shows", "SELECT DISTINCT P.NAME, P.AGE FROM PEOPLE P ORDER BY P.AGE",
        R"(SELECT DISTINCT "s0"."c1" AS "r0", "s0"."c9" AS "r1" FROM "copy 0" AS "s0" ORDER BY "s0"."c9" ASC)", {},
        R"(SELECT DISTINCT (NULLIF("s0"."NAME"::text, '') COLLATE "C") AS "r0", "s0"."AGE" AS "r1" FROM "my ""schema"""."PEOPLE" AS "s0" ORDER BY "r1" ASC NULLS FIRST)",
        {});
    // The server's text quotes each name and doubles the quotes inside. The local text shows
    // neither name, since it uses the copy's name and column positions.
    row("names that need quotes", "SELECT X.\"MY FIELD\" FROM \"ODD\"\"NAME\" X WHERE X.\"MY FIELD\" = 'a'",
        R"(SELECT "s0"."c0" AS "r0" FROM "copy 0" AS "s0" WHERE ("s0"."c0" = ?1))", {"QString a"},
        R"(SELECT (NULLIF("s0"."MY FIELD"::text, '') COLLATE "C") AS "r0" FROM "my ""schema"""."ODD""NAME" AS "s0" WHERE ((NULLIF("s0"."MY FIELD"::text, '') COLLATE "C") = ($1::text COLLATE "C")))",
        {"a"});
}

void TestSqlTranslation::statements()
{
    QFETCH(QString, statement);
    QFETCH(QString, localSql);
    QFETCH(QStringList, localParameters);
    QFETCH(QString, serverSql);
    QFETCH(QStringList, serverParameters);
    // One compiled statement goes through both writers, so neither may depend on having been the
    // first to read it.
    const CompiledStatement compiled = compile(statement);
    const TranslatedQuery local = translateStatement(compiled, storedNames(compiled));
    const ServerQuery server = translateForServer(compiled, schema);
    // The text is compared before the values: QCOMPARE leaves the test at the first difference,
    // and the SQL shows best what has changed.
    QCOMPARE(local.sql, localSql);
    QCOMPARE(describe(local.parameters), localParameters);
    QCOMPARE(server.sql, serverSql);
    QCOMPARE(describe(server.parameters), serverParameters);
}

void TestSqlTranslation::longRuns_data()
{
    QTest::addColumn<int>("terms");
    QTest::addColumn<QString>("connector");
    QTest::addColumn<QString>("localShape");
    QTest::addColumn<QString>("serverShape");
    // SQLite takes a run of at most 64 terms; a longer one is cut into
    // parenthesized runs, the server's stays whole.
    QTest::newRow("64 ANDs") << 64 << "AND"
                             << "(x*64)"
                             << "(x*64)";
    // The one term left over still gets parentheses of its own, which the shape shows as (x*1).
    QTest::newRow("65 ANDs") << 65 << "AND"
                             << "((x*64) AND (x*1))"
                             << "(x*65)";
    // 130 terms are cut from the left into 64, 64 and the remaining 2, not into equal parts.
    QTest::newRow("130 ORs") << 130 << "OR"
                             << "((x*64) OR (x*64) OR (x*2))"
                             << "(x*130)";
}

void TestSqlTranslation::longRuns()
{
    QFETCH(int, terms);
    QFETCH(QString, connector);
    QFETCH(QString, localShape);
    QFETCH(QString, serverShape);
    // Term number i compares with the value i, so for each term the parameter number and the value
    // bound to it should be the same; the checks at the end rely on this.
    QStringList written;
    for (int i = 1; i <= terms; ++i)
        written << QStringLiteral("P.NO = %1").arg(i);
    const CompiledStatement compiled = compile(QStringLiteral("SELECT P.NO FROM PEOPLE P WHERE ") +
                                               written.join(QLatin1Char(' ') + connector + QLatin1Char(' ')));
    const TranslatedQuery local = translateStatement(compiled, storedNames(compiled));
    const ServerQuery server = translateForServer(compiled, schema);
    const QString where = QStringLiteral(" WHERE ");
    // Only the text after WHERE is reduced to its shape. These statements have no clause after the
    // condition, so the rest of the SQL is the condition alone.
    QCOMPARE(shapeOf(local.sql.mid(local.sql.indexOf(where) + where.size()),
                     QStringLiteral(R"(\("s0"\."c0" = \?\d+\))"), connector),
             localShape);
    QCOMPARE(shapeOf(server.sql.mid(server.sql.indexOf(where) + where.size()),
                     QStringLiteral(R"(\("s0"\."NO" = \$\d+::bigint\))"), connector),
             serverShape);
    // The values are bound in the order of the terms.
    QCOMPARE(local.parameters.size(), terms);
    QCOMPARE(server.parameters.size(), size_t(terms));
    // The shapes have lost the parameter numbers, so the last one is looked up in the SQL itself:
    // with 65 terms there must be a ?65, which shows that the numbering goes on across the cut
    // instead of starting again in the second run.
    QVERIFY(local.sql.contains(QStringLiteral(R"(("s0"."c0" = ?%1))").arg(terms)));
    QCOMPARE(local.parameters.last().toLongLong(), qint64(terms));
    QVERIFY(server.sql.contains(QStringLiteral(R"(("s0"."NO" = $%1::bigint))").arg(terms)));
    // A null entry would have no text to compare; here the last value is the number of the last
    // term and is present.
    QCOMPARE(*server.parameters.back(), QByteArray::number(terms));
}

// The terms come out joined by AND within one outer pair of parentheses, which is there for a
// single term too. The parameters are numbered from 1 for the condition by itself.
void TestSqlTranslation::loadConditions_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("parameters");
    QTest::newRow("one term") << "P.NO > 3"
                              << R"((("s0"."c0" > ?1)))" << QStringList{"qlonglong 3"};
    QTest::newRow("terms of a run")
        << "P.NO > 3 AND P.NAME LIKE 'a%' AND P.AGE IN (1, 2) AND (P.RATE < 1 OR P.RATE IS NULL)"
        << R"((("s0"."c0" > ?1) AND ("s0"."c1" GLOB ?2) AND ("s0"."c9" IN (?3, ?4)) AND (("s0"."c5" < ?5) OR ("s0"."c5" IS NULL))))"
        << QStringList{"qlonglong 3", "QString a*", "qlonglong 1", "qlonglong 2", "qlonglong 1"};
}

void TestSqlTranslation::loadConditions()
{
    QFETCH(QString, where);
    QFETCH(QString, sql);
    QFETCH(QStringList, parameters);
    const CompiledStatement compiled = compile(QStringLiteral("SELECT P.NO FROM PEOPLE P WHERE ") + where);
    // This refers into the compiled statement and the terms below point into the same tree, so the
    // compiled statement must outlive the translation.
    const Expr& condition = *compiled.syntax.where;
    std::vector<const Expr*> terms;
    // An AND is handed over as its separate terms, anything else as a single term. The compiled
    // tree holds a whole run of ANDs in one node, so its arguments are the terms and need no
    // further descent.
    if (condition.kind == ExprKind::And)
        for (const ExprPtr& term : condition.args)
            terms.push_back(term.get());
    else
        terms.push_back(&condition);
    const TranslatedCondition translated = translateCondition(compiled, terms);
    QCOMPARE(translated.sql, sql);
    QCOMPARE(describe(translated.parameters), parameters);
    // The alias comes with its quotes and is the one the condition uses for that table, so a query
    // built around the condition has to give the table this very alias.
    QCOMPARE(loadAlias(0), QStringLiteral(R"("s0")"));
    QCOMPARE(loadAlias(12), QStringLiteral(R"("s12")"));
}

// An empty error text means that the writer is expected to produce the SQL. The local and the
// server's expectations are separate, since a limit may hold for one of them only.
void TestSqlTranslation::refusals_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("localError"); // empty: written
    QTest::addColumn<QString>("serverError");

    // ORs inside ANDs inside ORs ...: each level one more parenthesis.
    auto alternating = [](int levels, int innerTerms) {
        QStringList inner;
        for (int i = 0; i < innerTerms; ++i)
            inner << QStringLiteral("P.NO = %1").arg(i);
        QString condition = inner.join(QStringLiteral(" OR "));
        for (int i = 0; i < levels; ++i)
            condition = QStringLiteral("(P.NO < 0 %1 (%2))")
                            .arg(i % 2 ? QStringLiteral("OR") : QStringLiteral("AND"), condition);
        return QStringLiteral("SELECT P.NO FROM PEOPLE P WHERE ") + condition;
    };
    // The column placeholder is filled in by the rows below, because the position depends on the
    // length of the levels around it.
    const QString nesting = QStringLiteral(
        "The statement nests its conditions more than 24 levels deep, the engine's limit, at line 1, column %1");
    // SQLite's parser stack limits the local SQL; the server has no such limit.
    QTest::newRow("nested 22 levels") << alternating(22, 1) << QString() << QString();
    // Column 353 is the first condition inside the 23rd parenthesis: 32 characters up to the
    // condition, then 22 levels of 15 characters for an AND and 14 for an OR, 319 in all, and the
    // opening parenthesis.
    QTest::newRow("nested 23 levels") << alternating(23, 1) << nesting.arg(353) << QString();
    // The parentheses that cut a run of 65 count as one more level.
    QTest::newRow("21 levels around a run of 64") << alternating(21, 64) << QString() << QString();
    // One term more than in the row before is enough for the refusal. The error points at the
    // start of the run, column 338, and not at the term that made it too long.
    QTest::newRow("21 levels around a run of 65") << alternating(21, 65) << nesting.arg(338) << QString();

    QStringList tables;
    for (int i = 0; i < 65; ++i)
        tables << QStringLiteral("ORDERS T%1").arg(i);
    QTest::newRow("64 tables") << QStringLiteral("SELECT T0.NO FROM ") + tables.mid(0, 64).join(QStringLiteral(", "))
                               << QString() << QString();
    // SQLite joins at most 64 tables. Column 777 is where the 65th begins: 18 characters up to the
    // list, ten entries of 11 characters with their comma and blank, and 54 of 12.
    QTest::newRow("65 tables") << QStringLiteral("SELECT T0.NO FROM ") + tables.join(QStringLiteral(", "))
                               << QStringLiteral("A statement can read at most 64 tables at line 1, column 777")
                               << QString();

    // PostgreSQL refuses such a sort and SQLite allows it, so only the server's writer reports an
    // error. Column 47 is the sort key P.AGE.
    QTest::newRow("DISTINCT sorted by a field it does not show")
        << QStringLiteral("SELECT DISTINCT P.NAME FROM PEOPLE P ORDER BY P.AGE") << QString()
        << QStringLiteral(
               "A server sorts the rows of SELECT DISTINCT only by the columns they show, and this sort key is not "
               "one of them: show it as a column too, or sort by a column shown, at line 1, column 47");
}

void TestSqlTranslation::refusals()
{
    QFETCH(QString, statement);
    QFETCH(QString, localError);
    QFETCH(QString, serverError);
    // Compiling stands outside the try: these statements must pass the checks, and an error may
    // come only from a writer. One thrown here would fail the test.
    const CompiledStatement compiled = compile(statement);
    for (const bool onServer : {false, true}) {
        const QString& error = onServer ? serverError : localError;
        try {
            const QString sql = onServer ? translateForServer(compiled, schema).sql
                                         : translateStatement(compiled, storedNames(compiled)).sql;
            // Reaching this line means that no error came. If one was expected, the test fails and
            // shows the SQL that was written instead.
            QVERIFY2(error.isEmpty(), qPrintable(sql));
            QVERIFY(sql.startsWith(QStringLiteral("SELECT ")));
        } catch (const engine::EngineError& e) {
            // This catches an unexpected error as well: the expected text is then empty, and the
            // comparison fails and shows the message.
            QCOMPARE(e.message(), error);
        }
    }
}

QTEST_GUILESS_MAIN(TestSqlTranslation)
#include "test_sqltranslation.moc"
