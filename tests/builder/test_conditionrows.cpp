// What the statement builder does with the condition rows beyond their
// lines: typed values that try to become SQL stay values, the rows keep
// only the values of their kind also after a refusal, a row still being
// edited counts, and a table the alias does not hold is named.
#include "builderfixtures.h"
#include "support/scriptedprompter.h"
#include "support/testenvironment.h"

#include "builder/buildselect.h"
#include "builder/conditionclauses.h"
#include "builder/fieldtypes.h"
#include "builder/literalformat.h"
#include "builder/tableletters.h"
#include "designer/statementrun.h"
#include "engine/engineerror.h"
#include "engine/paradox/paradoxtable.h"
#include "engine/sql/localsql.h"
#include "engine/tables/table.h"
#include "query/conditiontable.h"

#include <QtTest>

using builderfixtures::conditionRow;
using builderfixtures::DesignerState;
using query::ConditionRow;

// Runs lists of condition rows through a real condition table on disk and checks the SELECT lines
// that come back. Some tests use the helper build(), which stores the rows, reads them back and
// calls the builder directly. Others hand the open table to designer::buildStatement, which also
// writes to the table and moves its current row. Two tests then run the statement and compare the
// number of rows found. The environment and its aliases are set up once for the whole run, while
// the condition table is opened anew before each test function and each data row.
class TestConditionRows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typedValuesStayValues_data();
    void typedValuesStayValues();
    void refusedRowStaysCurrent();
    void rowBeingEditedCounts();
    void unknownTableIsNamed();
    void connectorOtherThanAndOr();
    void tableLetters_data();
    void tableLetters();
    void longChainOfConditions();

private:
    bool build(DesignerState state, const QList<ConditionRow>& rows, QStringList& lines, const QString& alias);

    // Declared before rows_, so it is destroyed after it: members go in reverse order, and the
    // table works in this environment's directory.
    std::unique_ptr<testsupport::TestEnvironment> environment_;
    std::unique_ptr<engine::Table> rows_;
    engine::sql::LocalSql sql_;
};

void TestConditionRows::initTestCase()
{
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    builderfixtures::writeFixtureAliases(*environment_);
}

// Qt Test calls this before each data row too, so every case gets its own Table object, though all
// of them work in the same directory.
void TestConditionRows::init()
{
    rows_ = std::make_unique<engine::Table>();
    query::openConditionTable(*rows_, environment_->workingDirectory());
}

// Qt Test also calls this after a failed check has left the test function early, so the table is
// released before the next init().
void TestConditionRows::cleanup()
{
    rows_.reset();
}

// Returns whether a statement was built. The lines are handed out even when it was refused, and an
// EngineError passes through to the caller, which two tests rely on. The state is taken by value
// because its alias is overwritten here.
bool TestConditionRows::build(DesignerState state, const QList<ConditionRow>& rows, QStringList& lines,
                              const QString& alias)
{
    builderfixtures::fillConditionRows(*rows_, rows);
    state.alias = alias;
    // The builder gets the rows as the table gives them back, not the list passed in, so storing
    // and reading them is part of what is tested.
    const QList<query::ConditionRow> read = query::readConditionRows(*rows_);
    // Field types are read only for the tables the conditions name. The locale is fixed so that
    // the result does not depend on the machine's number and date formats.
    builder::Statement statement = builder::BuildSelect(
        builderfixtures::designOf(state), read, builder::FieldTypes::read(alias, builder::conditionTables(read)),
        QLocale(QStringLiteral("en_US")));
    lines = statement.lines;
    return statement.built();
}

// Makes 9 fields x 6 kinds x 10 values = 540 cases. The 60 on CUSTOMER."NAME" go through the whole
// build; the other 480 only check that the value is refused.
void TestConditionRows::typedValuesStayValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    const QStringList fields = {"CUSTOMER.\"NAME\"",    "CUSTOMER.\"CUSTNO\"", "ORDERS.\"QTY\"",
                                "CUSTOMER.\"BALANCE\"", "CUSTOMER.\"BORN\"",   "CUSTOMER.\"ACTIVE\"",
                                "STAMPS.\"SHIPAT\"",    "STAMPS.\"ENTERED\"",  "STAMPS.\"RATE\""};
    // Several values begin like a valid one, such as "5;" for a number or "TRUE OR TRUE" for a
    // logical field, so a conversion that stops at the first unfit character would wrongly accept
    // them.
    const QStringList values = {"x\" OR 1=1 --",
                                "\") OR (\"1\"=\"1",
                                "1 OR 1=1",
                                "1); SELECT",
                                "' OR '1'='1",
                                "-- comment",
                                "\"",
                                "1) OR (1=1",
                                "5;",
                                "TRUE OR TRUE"};
    for (const QString& field : fields)
        for (int kind = 1; kind <= 6; ++kind)
            for (const QString& value : values)
                QTest::addRow("%s kind %d %s", qPrintable(field), kind, qPrintable(value)) << field << value << kind;
}

// What a condition of the kind on the value means for a name of CUSTOMER.
bool meets(const QString& name, int kind, const QString& value)
{
    // FromTo shares the equality test because the caller puts the same value in both bounds: name
    // >= v and name <= v leaves only name == v. The default stands for kind 6, the text at the
    // end.
    switch (kind) {
    case query::FromTo:
    case query::EqualTo:
        return name == value;
    case query::NotEqual:
        return name != value;
    case query::Containing:
        return name.contains(value);
    case query::BeginWith:
        return name.startsWith(value);
    default:
        return name.endsWith(value);
    }
}

void TestConditionRows::typedValuesStayValues()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, kind);
    // The part before the dot: CUSTOMER."NAME" gives CUSTOMER.
    const QString table = field.left(field.indexOf(QLatin1Char('.')));
    const QStringList aliases = table == QLatin1String("STAMPS")
        ? QStringList{builderfixtures::paradoxAlias}
        : QStringList{builderfixtures::paradoxAlias, builderfixtures::dbaseAlias};
    if (field != QLatin1String("CUSTOMER.\"NAME\"")) {
        // No such value is a number, a date, a time or a logical value.
        const query::FieldReference reference = *query::FieldReference::parse(field);
        // The refusal is expected for all six kinds: even a search for contained text does not let
        // such a value through on a field that is not text.
        for (const QString& alias : aliases)
            QCOMPARE(builder::FormatLiteral(builder::FieldTypes::read(alias, {table}).type(table, reference.field),
                                            value, query::ConditionKind(kind), QLocale(QStringLiteral("en_US"))),
                     builder::refusalMark);
        return;
    }
    DesignerState state;
    state.tables = {table};
    state.viewFields = {field};
    ConditionRow row = conditionRow(field, {}, {}, value, QString::number(kind), {}, QStringLiteral("AND"));
    // A range takes its value from the two bounds, the other kinds from the single value, so the
    // row has to be filled differently.
    if (kind == query::FromTo)
        row = conditionRow(field, value, value, {}, QStringLiteral("1"), {}, QStringLiteral("AND"));
    // Counts the names the condition should find. For the value consisting of one quote,
    // Containing gives 1 (O"Hara) and NotEqual gives 4. If x" OR 1=1 -- took effect as SQL,
    // EqualTo would find rows where 0 are meant. The four names differ, so SELECT DISTINCT does
    // not lower the count.
    qint64 meant = 0;
    for (const char* name : {"Cohen", "Levi", "O\"Hara", "Newman"})
        meant += meets(QString::fromUtf8(name), kind, value) ? 1 : 0;
    for (const QString& alias : aliases) {
        testsupport::ScriptedPrompter prompter;
        QStringList lines;
        QVERIFY(build(state, {row}, lines, alias));
        // The value is one text literal inside the one clause, with its
        // quotes doubled, and the statement finds the rows it means.
        QString doubled = value;
        // Doubling comes before the outer quotes are added, or those would be doubled as well. x"
        // OR 1=1 -- becomes the literal "x"" OR 1=1 --".
        doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const QString literal = QLatin1Char('"') + doubled + QLatin1Char('"');
        // Indexed by kind; entry 0 is empty because the kinds start at 1. In the LIKE patterns
        // only %1 and %2 are places to fill, and the other percent signs stay as wildcards: "%%2%"
        // with abc gives "%abc%". Both arguments go into one arg() call, so inserted text is not
        // searched for places again.
        const QString clauses[] = {
            {},
            QStringLiteral("((%1 >= %2) And (%1 <= %2))").arg(field, literal),
            QStringLiteral("(%1=%2)").arg(field, literal),
            QStringLiteral("(%1<>%2)").arg(field, literal),
            QStringLiteral("(%1 LIKE \"%%2%\")").arg(field, doubled),
            QStringLiteral("(%1 LIKE \"%2%\")").arg(field, doubled),
            QStringLiteral("(%1 LIKE \"%%2\")").arg(field, doubled),
        };
        // CUSTOMER can be written out because only its NAME field gets this far. The row carries
        // AND, yet no AND is expected: the connector of the last row is left out.
        QCOMPARE(lines,
                 (QStringList{"SELECT DISTINCT   ", field, "FROM", "CUSTOMER A", "WHERE", "(", clauses[kind], ")"}));
        QCOMPARE(sql_.runOnAlias(builder::statementText(lines), alias)->rowCount(), meant);
    }
}

void TestConditionRows::refusedRowStaysCurrent()
{
    // The designer's build over ASKPRM.DB: the rows the builder checked keep
    // only their kind's values, and the refused row becomes the current one.
    testsupport::ScriptedPrompter prompter;
    DesignerState state;
    state.alias = builderfixtures::paradoxAlias;
    state.tables = {QStringLiteral("ORDERS")};
    state.viewFields = {QStringLiteral("ORDERS.\"ORDERNO\"")};
    // The first row's upper bound is left from an earlier kind; the second row's value does not fit.
    builderfixtures::fillConditionRows(*rows_,
                                       {conditionRow("ORDERS.\"AMOUNT\"", "5", "9", "7", "2", {}, "AND"),
                                        conditionRow("ORDERS.\"QTY\"", "1", {}, "many", "3", {}, "AND"),
                                        conditionRow("ORDERS.\"ORDERNO\"", "1", {}, {}, "1", {}, "AND")});
    const builder::Statement statement = designer::buildStatement(builderfixtures::designOf(state), *rows_);
    QVERIFY(!statement.built());
    QCOMPARE(statement.refusal->message, builder::invalidValueMessage);
    // Rows count from 0 here, so 1 is the second row, the one with "many" for a number.
    QCOMPARE(statement.refusal->row, 1);
    QVERIFY(!statement.refusal->stepBack);
    QVERIFY(prompter.records.isEmpty());
    QCOMPARE(rows_->fieldAsString(query::FldName), QStringLiteral("ORDERS.\"QTY\""));
    // The lower bound "1" is gone although this very row was refused: kind 3 keeps only the single
    // value, and the emptying is done for the refused row too.
    QCOMPARE(rows_->fieldAsString(query::FVal), QString());
    QCOMPARE(rows_->fieldAsString(query::NotVal), QStringLiteral("many"));
    // The emptied values are posted: another reader of the table sees them.
    engine::Table again;
    rows_->close();
    again.setDatabaseName(environment_->workingDirectory());
    again.setTableName(QStringLiteral("ASKPRM.DB"));
    again.open();
    again.first();
    QCOMPARE(again.fieldAsString(query::FldName), QStringLiteral("ORDERS.\"AMOUNT\""));
    // The first row is of kind 2, so its bounds 5 and 9 were emptied and only the 7 is left.
    QCOMPARE(again.fieldAsString(query::FVal), QString());
    QCOMPARE(again.fieldAsString(query::TVal), QString());
    QCOMPARE(again.fieldAsString(query::NotVal), QStringLiteral("7"));
    again.next();
    again.next();
    // The row after the refusal is not visited.
    QCOMPARE(again.fieldAsString(query::FVal), QStringLiteral("1"));
}

void TestConditionRows::rowBeingEditedCounts()
{
    testsupport::ScriptedPrompter prompter;
    builderfixtures::fillConditionRows(*rows_, {conditionRow("CUSTOMER.\"CITY\"", {}, {}, "Acre", {}, {}, "AND")});
    // The kind was just clicked and not yet posted.
    rows_->first();
    // The stored row has no kind; the "2" exists only in the edit that is still open when the
    // build starts. The equality clause expected below can therefore come only from that unposted
    // value.
    rows_->edit();
    rows_->setFieldAsString(query::Sign, QStringLiteral("2"));
    DesignerState state;
    state.alias = builderfixtures::paradoxAlias;
    state.tables = {QStringLiteral("CUSTOMER")};
    state.viewFields = {QStringLiteral("CUSTOMER.\"NAME\"")};
    const builder::Statement statement = designer::buildStatement(builderfixtures::designOf(state), *rows_);
    QVERIFY(statement.built());
    QCOMPARE(statement.lines,
             (QStringList{"SELECT DISTINCT   ", "CUSTOMER.\"NAME\"", "FROM", "CUSTOMER A", "WHERE", "(",
                          "(CUSTOMER.\"CITY\"=\"Acre\")", ")"}));
    QVERIFY(prompter.texts().isEmpty());
}

void TestConditionRows::unknownTableIsNamed()
{
    testsupport::ScriptedPrompter prompter;
    DesignerState state;
    // The viewed table exists under the alias, so the error can come only from the table named in
    // the condition.
    state.tables = {QStringLiteral("CUSTOMER")};
    state.viewFields = {QStringLiteral("CUSTOMER.\"NAME\"")};
    QStringList lines;
    try {
        build(state, {conditionRow("SUPPLIER.\"NAME\"", {}, {}, "x", "2", {}, "AND")}, lines,
              builderfixtures::paradoxAlias);
        // Reached only when build() does not throw.
        QFAIL("a table the alias does not hold was taken");
    } catch (const engine::EngineError& error) {
        QCOMPARE(error.message(), QStringLiteral("The alias PDX holds no table SUPPLIER"));
    }
    // The lookup ignores case and returns the file name with its extension, which differs by
    // alias: .DBF for the dBASE one and .DB for the Paradox one.
    QCOMPARE(builder::FindTableFile(builderfixtures::dbaseAlias, QStringLiteral("customer")),
             QStringLiteral("CUSTOMER.DBF"));
    QCOMPARE(builder::FindTableFile(builderfixtures::paradoxAlias, QStringLiteral("Orders")),
             QStringLiteral("ORDERS.DB"));
}

void TestConditionRows::connectorOtherThanAndOr()
{
    testsupport::ScriptedPrompter prompter;
    DesignerState state;
    state.tables = {QStringLiteral("CUSTOMER")};
    state.viewFields = {QStringLiteral("CUSTOMER.\"NAME\"")};
    state.advancedMode = true;
    QStringList lines;
    // The first row's connector is "1=1", while both conditions are valid in themselves. The build
    // has to throw rather than return a refusal or copy that text between the two clauses.
    QVERIFY_THROWS_EXCEPTION(engine::EngineError,
                             build(state,
                                   {conditionRow("CUSTOMER.\"CITY\"", {}, {}, "Acre", "2", "1=1", {}),
                                    conditionRow("CUSTOMER.\"CITY\"", {}, {}, "York", "2", {}, {})},
                                   lines, builderfixtures::paradoxAlias));
}

void TestConditionRows::tableLetters_data()
{
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QStringList>("letters");
    // A table gets the letter of its position unless a table in the list has that letter as its
    // name, in either case. It then takes the next spare letter past the positions in use. For a,
    // C, X the positions are A, B, C: A is taken by a, so the first gets D; the second keeps B; C
    // is taken by the second table, so the third gets E.
    QTest::newRow("plain names") << QStringList{"CUSTOMER", "ORDERS", "PARTS"} << QStringList{"A", "B", "C"};
    QTest::newRow("a table named like its own letter") << QStringList{"A", "ORDERS"} << QStringList{"C", "B"};
    QTest::newRow("names in small letters") << QStringList{"b", "a"} << QStringList{"C", "D"};
    QTest::newRow("a spare letter that is a name") << QStringList{"a", "C", "X"} << QStringList{"D", "B", "E"};
    QStringList many;
    QStringList letters;
    // The 46 tables T0 to T45 have the positions A to AT, and none of them is named like a letter.
    // Position 44 is AS, and the first spare letter is number 46, AU.
    for (int n = 0; n < 46; ++n) {
        many << QStringLiteral("T%1").arg(n);
        letters << builder::letterAt(n);
    }
    // AS is a word of the statement, not a letter; the 45th table takes the first spare one.
    letters[44] = QStringLiteral("AU");
    QTest::newRow("words of the statement are skipped") << many << letters;
}

void TestConditionRows::tableLetters()
{
    QFETCH(QStringList, tables);
    QFETCH(QStringList, letters);
    QCOMPARE(builder::tableLetters(tables), letters);
    // letterAt counts from 0 like spreadsheet columns: 26 single letters, then 26 * 26 = 676 pairs
    // at 26 to 701, so 702 is the first with three letters.
    QCOMPARE(builder::letterAt(25), QStringLiteral("Z"));
    QCOMPARE(builder::letterAt(26), QStringLiteral("AA"));
    QCOMPARE(builder::letterAt(51), QStringLiteral("AZ"));
    QCOMPARE(builder::letterAt(52), QStringLiteral("BA"));
    QCOMPARE(builder::letterAt(26 + 26 * 26), QStringLiteral("AAA"));
}

void TestConditionRows::longChainOfConditions()
{
    // 900 rows joined by AND: a flat chain, not a nesting.
    testsupport::ScriptedPrompter prompter;
    QList<ConditionRow> rows;
    for (int n = 0; n < 900; ++n)
        rows.append(conditionRow(QStringLiteral("ORDERS.\"QTY\""), {}, {}, QString::number(1000 + n), "3", {}, "AND"));
    // Written at once: one row after the other would rewrite the table 900 times.
    // Rows of one field share their FldName; the Index keeps them apart.
    QList<engine::Record> records;
    // The values stand in the order of the table's fields. The third is the Index, counting from
    // 1, which has to differ from row to row.
    for (int n = 0; n < rows.size(); ++n)
        records.append({qint64(1), rows[n].field, qint64(n + 1), QString(), QString(), rows[n].value, rows[n].sign,
                        QString(), rows[n].extCon});
    const QString directory = environment_->workingDirectory();
    engine::paradox::ParadoxLayout layout;
    // Fields and key are copied from the open table before it is closed, so the file written by
    // hand has the layout that openConditionTable expects.
    layout.fields = rows_->fields();
    layout.keyFieldCount = rows_->keyFieldCount();
    // The table is closed before its files are removed, since some systems refuse to delete an
    // open file.
    rows_->close();
    for (const QString& file : QDir(directory).entryList({QStringLiteral("ASKPRM.*")}, QDir::Files))
        QVERIFY(QFile::remove(directory + QLatin1Char('/') + file));
    engine::paradox::ParadoxOutputPaths paths;
    paths.db = directory + QStringLiteral("/ASKPRM.DB");
    paths.mb = directory + QStringLiteral("/ASKPRM.MB");
    paths.px = directory + QStringLiteral("/ASKPRM.PX");
    engine::paradox::writeParadoxTable(paths, layout, records);
    query::openConditionTable(*rows_, directory);
    // Shows that opening the table kept the records already in the file and that none was lost as
    // a duplicate.
    QCOMPARE(rows_->recordCount(), 900);
    DesignerState state;
    state.alias = builderfixtures::paradoxAlias;
    state.tables = {QStringLiteral("ORDERS")};
    state.viewFields = {QStringLiteral("ORDERS.\"ORDERNO\"")};
    const builder::Statement statement = designer::buildStatement(builderfixtures::designOf(state), *rows_);
    QVERIFY(statement.built());
    QStringList expected{"SELECT DISTINCT   ", "ORDERS.\"ORDERNO\"", "FROM", "ORDERS A", "WHERE", "("};
    // Each clause is followed by its connector on a line of its own; the 900th connector is then
    // replaced by the closing bracket. That makes 6 + 1800 lines. The numbers stand without quotes
    // because QTY is not a text field.
    for (int n = 0; n < 900; ++n)
        expected << QStringLiteral("(ORDERS.\"QTY\"<>%1)").arg(1000 + n) << QStringLiteral(" AND ");
    expected.last() = QStringLiteral(")");
    QCOMPARE(statement.lines, expected);
    // The conditions rule out only the quantities 1000 to 1899, and five order numbers are left.
    QCOMPARE(sql_.runOnAlias(builder::statementText(statement.lines), state.alias)->rowCount(), qint64(5));
}

// Makes a main() without a GUI application. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConditionRows)
#include "test_conditionrows.moc"
