// ColumnBound against SQLite itself: for every cell of a table of cells, every
// value of a table of values and each operator, a row ruled out is one whose
// comparison SQLite finds false or null; and where the bound decides (two
// numbers, two UTF-8 texts, a blank on either side) it rules out every such row.
#include "engine/sql/columnbound.h"
#include "engine/sql/rowbatch.h"

#include <QtTest>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace engine;
using namespace engine::sql;

namespace {

// The deleters tie SQLite's handles to unique_ptr, so a check that leaves a test early still
// releases them. sqlite3_close() refuses to close while a statement is not finalized, so
// statements have to go before their database.
struct CloseDatabase {
    void operator()(sqlite3* database) const { sqlite3_close(database); }
};
struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
// sqlite3_value_free() is meant for values made by sqlite3_value_dup(). A value straight from
// sqlite3_column_value() belongs to its statement and must not end up here.
struct FreeValue {
    void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;
using OwnedValue = std::unique_ptr<sqlite3_value, FreeValue>;

constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
// From here on a double cannot hold each whole number: 9007199254740993 would round to
// 9007199254740992. A comparison that turned integers into doubles would find the two equal.
constexpr qint64 twoTo53 = qint64(1) << 53;
constexpr double infinity = std::numeric_limits<double>::infinity();

// A field value as a table reader gives it, with the text or bytes it views.
struct CellCase {
    QString name;
    ValueKind kind = ValueKind::Blank;
    // Holds the value of whole numbers, logicals and date-times; doubles use number below, texts
    // and decimals use text, and blobs use bytes.
    qint64 integer = 0;
    double number = 0;
    QString text;
    QByteArray bytes;
    FieldType type = FieldType::String;
};

CellCase blankCell()
{
    return {QStringLiteral("blank"), ValueKind::Blank, 0, 0, {}, {}, FieldType::String};
}

CellCase wholeCell(qint64 integer, ValueKind kind = ValueKind::Integer)
{
    return {QStringLiteral("integer %1").arg(integer), kind, integer, 0, {}, {}, FieldType::Integer};
}

// Seventeen significant digits give neighbouring doubles different names: the one just above 1
// reads 1.0000000000000002, not 1.
CellCase doubleCell(double number)
{
    return {
        QStringLiteral("double %1").arg(number, 0, 'g', 17), ValueKind::Double, 0, number, {}, {}, FieldType::Float};
}

CellCase textCell(const QString& text, ValueKind kind = ValueKind::Text, FieldType type = FieldType::String)
{
    // The failure message ends up as a C string, which a real NUL would cut short, so the name
    // shows it as \0.
    QString shown = text;
    shown.replace(QChar(0), QStringLiteral("\\0"));
    return {QStringLiteral("text '%1'").arg(shown), kind, 0, 0, text, {}, type};
}

CellCase blobCell(const QByteArray& bytes)
{
    return {QStringLiteral("blob x'%1'").arg(QLatin1String(bytes.toHex())),
            ValueKind::Bytes,
            0,
            0,
            {},
            bytes,
            FieldType::Bytes};
}

// The position in this list is the row number in the batch, and the test names a failing row by
// it, so both have to keep the same order.
QList<CellCase> cellCases()
{
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    return {
        blankCell(),
        wholeCell(0),
        wholeCell(1),
        wholeCell(-1),
        wholeCell(2),
        wholeCell(int64Min),
        wholeCell(int64Min + 1),
        wholeCell(int64Max),
        wholeCell(int64Max - 1),
        wholeCell(twoTo53),
        wholeCell(twoTo53 + 1),
        wholeCell(-twoTo53 - 1),
        wholeCell(1, ValueKind::Logical),
        // A date-time counts from 1970 once in the batch: 5 ms after it.
        {QStringLiteral("date-time 5 ms"), ValueKind::DateTime, 2440588 * msPerDay + 5, 0, {}, {}, FieldType::DateTime},
        doubleCell(0.0),
        doubleCell(-0.0),
        doubleCell(0.5),
        doubleCell(-0.5),
        doubleCell(1.0),
        doubleCell(std::nextafter(1.0, 2.0)),
        doubleCell(std::nextafter(1.0, 0.0)),
        doubleCell(std::nextafter(0.0, 1.0)),
        doubleCell(double(twoTo53)),
        doubleCell(std::nextafter(double(twoTo53), infinity)),
        doubleCell(9223372036854775808.0),
        doubleCell(-9223372036854775808.0),
        doubleCell(std::nextafter(9223372036854775808.0, 0.0)),
        doubleCell(1e300),
        doubleCell(-1e300),
        doubleCell(infinity),
        doubleCell(-infinity),
        doubleCell(std::numeric_limits<double>::quiet_NaN()),
        textCell(QStringLiteral("0.5"), ValueKind::Decimal, FieldType::BCD),
        textCell(QString()),
        textCell(QStringLiteral("a")),
        textCell(QStringLiteral("ab")),
        textCell(QStringLiteral("b")),
        textCell(QStringLiteral("A")),
        textCell(QStringLiteral("1")),
        textCell(QStringLiteral("\u00e9")),
        textCell(QStringLiteral("\u20ac")),
        textCell(QStringLiteral("\U0001F600")),
        textCell(QStringLiteral("a\u00e9")),
        textCell(withNul),
        textCell(QStringLiteral("a") + QChar(0)),
        // A lone surrogate has no UTF-8: the batch keeps it as UTF-16.
        textCell(QStringLiteral("a") + QChar(0xD800)),
        blobCell(QByteArray()),
        blobCell(QByteArrayLiteral("a")),
        blobCell(QByteArrayLiteral("\x00\xff")),
    };
}

// Each cell a row of its own, in the second column behind a blank, so a bound
// that read the wrong column would rule everything out.
RowBatch batchOf(const QList<CellCase>& cases)
{
    RowBatch batch;
    // Each case appends two cells, a blank and then its value, so the value of row n is cell n * 2
    // + 1 of the batch.
    for (const CellCase& cell : cases) {
        FieldValue value;
        value.kind = cell.kind;
        value.integer = cell.integer;
        value.number = cell.number;
        value.text = cell.text;
        value.bytes = cell.bytes;
        batch.append({FieldValue{}, value}, {0, 1}, {FieldType::String, cell.type});
    }
    return batch;
}

// SQL's cell(n): row n's second column, handed over as a scan hands it.
void cellFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // The user data is the batch address that initTestCase() gave to sqlite3_create_function().
    const auto* batch = static_cast<const RowBatch*>(sqlite3_user_data(context));
    batch->setResult(context, sqlite3_value_int(argv[0]), 1);
}

// The owned value makes this type move-only, so entries are moved into the list and never copied.
struct ValueCase {
    QString name;
    OwnedValue value;
};

// The same operator in two forms: the code a virtual table gets from SQLite, which ofConstraint()
// translates, and the SQL text that goes into the statement asking for SQLite's verdict.
struct OperatorCase {
    unsigned char constraint;
    const char* text;
};

const OperatorCase operators[] = {
    {SQLITE_INDEX_CONSTRAINT_EQ, "="},  {SQLITE_INDEX_CONSTRAINT_NE, "<>"}, {SQLITE_INDEX_CONSTRAINT_LT, "<"},
    {SQLITE_INDEX_CONSTRAINT_LE, "<="}, {SQLITE_INDEX_CONSTRAINT_GT, ">"},  {SQLITE_INDEX_CONSTRAINT_GE, ">="},
};

bool isNumber(int type)
{
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

} // namespace

// initTestCase() fills a batch of cells and a list of values once, and registers cell() so that
// SQL can read the batch. The main test then asks both SQLite and ColumnBound about each
// combination of operator, value and row, with SQLite as the authority. The second test checks
// separately which constraint codes become a bound at all.
class TestColumnBound : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rulesOutExactlyWhatSqliteRejects();
    void takesOnlyTheSixComparisons_data();
    void takesOnlyTheSixComparisons();

private:
    Statement prepare(const char* sql);
    // The value `SELECT ?1` gives with ?1 bound by `bind`, kept past the statement.
    template <typename Bind> void addValue(const QString& name, Bind bind);

    // Declared first and so destroyed last: the batch that cell() reads and the duplicated values
    // are gone before the database is closed.
    Database database_;
    QList<CellCase> cellCases_;
    RowBatch batch_;
    std::vector<ValueCase> values_;
};

// Ends the program on an error instead of using QVERIFY, which returns without a value and so
// cannot stand in a function that returns a Statement.
Statement TestColumnBound::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(database_.get(), sql, -1, &statement, nullptr);
    Statement owned(statement);
    if (rc != SQLITE_OK)
        qFatal("cannot prepare %s: %s", sql, sqlite3_errmsg(database_.get()));
    return owned;
}

// Has SQLite itself make the value, so that it carries the type SQLite would give a bound
// parameter in a real statement. A failed check returns from this helper alone and marks the test
// as failed, while the caller goes on.
template <typename Bind> void TestColumnBound::addValue(const QString& name, Bind bind)
{
    const Statement select = prepare("SELECT ?1");
    QCOMPARE(bind(select.get()), SQLITE_OK);
    QCOMPARE(sqlite3_step(select.get()), SQLITE_ROW);
    // The column's value lives no longer than this row of the statement, which is finalized when
    // the function returns, so a duplicate is kept.
    OwnedValue value(sqlite3_value_dup(sqlite3_column_value(select.get(), 0)));
    QVERIFY(value);
    values_.push_back({name, std::move(value)});
}

void TestColumnBound::initTestCase()
{
    sqlite3* database = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &database), SQLITE_OK);
    database_.reset(database);

    cellCases_ = cellCases();
    batch_ = batchOf(cellCases_);
    // One row for each case, or the row numbers used later would name the wrong cell.
    QCOMPARE(batch_.rows, int(cellCases_.size()));
    // SQLite keeps the address of batch_ and reads through it at each call, so the batch has to
    // stay in place and filled while statements use cell().
    QCOMPARE(sqlite3_create_function(database_.get(), "cell", 1, SQLITE_UTF8, &batch_, cellFunction, nullptr, nullptr),
             SQLITE_OK);

    // A NULL value makes each of the six comparisons null, so the bound has to rule out all rows
    // for it.
    addValue(QStringLiteral("null"), [](sqlite3_stmt* s) { return sqlite3_bind_null(s, 1); });
    for (const qint64 integer : {qint64(0), qint64(1), qint64(-1), qint64(2), int64Min, int64Min + 1, int64Max,
                                 int64Max - 1, twoTo53, twoTo53 + 1})
        addValue(QStringLiteral("integer %1").arg(integer),
                 [integer](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 1, integer); });
    // SQLite binds a NaN as NULL, so the last entry is one more blank value in spite of its name.
    for (const double number : {0.0, -0.0, 0.5, -0.5, 1.0, std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0),
                                double(twoTo53), std::nextafter(double(twoTo53), infinity), 9223372036854775808.0,
                                -9223372036854775808.0, std::nextafter(9223372036854775808.0, 0.0), 1e300, -1e300,
                                infinity, -infinity, std::numeric_limits<double>::quiet_NaN()})
        addValue(QStringLiteral("double %1").arg(number, 0, 'g', 17),
                 [number](sqlite3_stmt* s) { return sqlite3_bind_double(s, 1, number); });
    // The two texts with a NUL give their length, as the QByteArray constructor would otherwise
    // stop at the NUL and make both of them a plain "a".
    for (const QByteArray& utf8 : {QByteArray(), QByteArray("a"), QByteArray("ab"), QByteArray("b"), QByteArray("1"),
                                   QByteArray("0.5"), QStringLiteral("\u00e9").toUtf8(),
                                   QStringLiteral("\U0001F600").toUtf8(), QByteArray("a\0b", 3), QByteArray("a\0", 2)})
        addValue(QStringLiteral("text '%1'").arg(QString::fromUtf8(utf8).replace(QChar(0), QStringLiteral("\\0"))),
                 [utf8](sqlite3_stmt* s) {
                     // The length is passed along so that the bytes after a NUL count too, and
                     // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
                     return sqlite3_bind_text64(s, 1, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                                SQLITE_UTF8);
                 });
    // sqlite3_bind_blob() binds NULL when it gets a null pointer; a zeroblob of length 0 is sure
    // to be an empty blob.
    addValue(QStringLiteral("blob x''"), [](sqlite3_stmt* s) { return sqlite3_bind_zeroblob(s, 1, 0); });
    for (const QByteArray& blob : {QByteArray("a"), QByteArray("\x00\xff", 2)})
        addValue(QStringLiteral("blob x'%1'").arg(QLatin1String(blob.toHex())), [blob](sqlite3_stmt* s) {
            return sqlite3_bind_blob(s, 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        });
}

// Neither side has an affinity, and the collation is BINARY: SQLite's verdict
// is the one a scan's bound must agree with.
void TestColumnBound::rulesOutExactlyWhatSqliteRejects()
{
    for (const OperatorCase& op : operators) {
        const std::optional<ColumnBound::Op> boundOp = ColumnBound::ofConstraint(op.constraint);
        QVERIFY2(boundOp, op.text);
        // An operator cannot be a parameter, so its text is put into the SQL. The row and the
        // value stay parameters, and one statement serves all pairs of this operator.
        const Statement verdict = prepare((QByteArray("SELECT cell(?1) ") + op.text + " ?2").constData());
        for (const ValueCase& value : values_) {
            // Column 1 is the second column, where batchOf() puts the value.
            const ColumnBound bound(1, *boundOp, value.value.get());
            const int valueType = sqlite3_value_type(value.value.get());
            for (int row = 0; row < batch_.rows; ++row) {
                // A statement that has been stepped must be reset before it takes new bindings;
                // without this the next bind would fail with SQLITE_MISUSE.
                sqlite3_reset(verdict.get());
                QCOMPARE(sqlite3_bind_int(verdict.get(), 1, row), SQLITE_OK);
                QCOMPARE(sqlite3_bind_value(verdict.get(), 2, value.value.get()), SQLITE_OK);
                QCOMPARE(sqlite3_step(verdict.get()), SQLITE_ROW);
                // A null verdict counts as a rejection, as WHERE keeps a row just when its
                // condition is true.
                const bool sqliteRejects =
                    sqlite3_column_type(verdict.get(), 0) == SQLITE_NULL || sqlite3_column_int(verdict.get(), 0) == 0;

                const RowBatch::Cell& cell = batch_.cells[size_t(row) * 2 + 1];
                // The kinds are read from the batch and not from the cell case, because the batch
                // is what the bound sees. A NaN cell counts as blank, since SQLite turns a NaN
                // result into NULL.
                const bool blank = cell.kind == RowBatch::Kind::Null || valueType == SQLITE_NULL ||
                    (cell.kind == RowBatch::Kind::Double && std::isnan(cell.number));
                const bool numbers = (cell.kind == RowBatch::Kind::Integer || cell.kind == RowBatch::Kind::Double) &&
                    isNumber(valueType);
                const bool texts = cell.kind == RowBatch::Kind::Text && valueType == SQLITE_TEXT;
                // For other pairs, such as a text cell against a number, the bound may keep a row
                // that SQLite rejects; that costs a comparison but changes no result.
                const bool decides = blank || numbers || texts;

                const bool rulesOut = bound.rulesOut(batch_, row);
                const QByteArray message = QStringLiteral("%1 %2 %3: bound %4 the row, SQLite %5 it")
                                               .arg(cellCases_[row].name, QLatin1String(op.text), value.name,
                                                    rulesOut ? QStringLiteral("rules out") : QStringLiteral("keeps"),
                                                    sqliteRejects ? QStringLiteral("rejects") : QStringLiteral("keeps"))
                                               .toUtf8();
                // Ruling out a row SQLite keeps would lose it from a result, so that is checked
                // for all pairs. The reverse is checked where the bound decides. Cell
                // 9007199254740993 = value 9007199254740992.0 is such a pair: SQLite compares them
                // exactly and finds them different, so the bound must rule the row out.
                if (rulesOut)
                    QVERIFY2(sqliteRejects, message.constData());
                else if (decides)
                    QVERIFY2(!sqliteRejects, message.constData());
            }
        }
    }
}

void TestColumnBound::takesOnlyTheSixComparisons_data()
{
    QTest::addColumn<int>("constraint");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("op");
    // A refused constraint has no operator, so Equal just fills the column; the test does not look
    // at it when taken is false.
    const auto row = [](const char* name, int constraint, std::optional<ColumnBound::Op> op) {
        QTest::newRow(name) << constraint << op.has_value() << int(op.value_or(ColumnBound::Op::Equal));
    };
    row("=", SQLITE_INDEX_CONSTRAINT_EQ, ColumnBound::Op::Equal);
    row("<>", SQLITE_INDEX_CONSTRAINT_NE, ColumnBound::Op::NotEqual);
    row("<", SQLITE_INDEX_CONSTRAINT_LT, ColumnBound::Op::Less);
    row("<=", SQLITE_INDEX_CONSTRAINT_LE, ColumnBound::Op::LessOrEqual);
    row(">", SQLITE_INDEX_CONSTRAINT_GT, ColumnBound::Op::Greater);
    row(">=", SQLITE_INDEX_CONSTRAINT_GE, ColumnBound::Op::GreaterOrEqual);
    // IS and IS NULL hold for blanks, which every bound rules out.
    row("IS", SQLITE_INDEX_CONSTRAINT_IS, std::nullopt);
    // x IS NOT 5 holds for a blank x, so a bound that rules blanks out would lose rows here too.
    row("IS NOT", SQLITE_INDEX_CONSTRAINT_ISNOT, std::nullopt);
    row("IS NULL", SQLITE_INDEX_CONSTRAINT_ISNULL, std::nullopt);
    row("IS NOT NULL", SQLITE_INDEX_CONSTRAINT_ISNOTNULL, std::nullopt);
    row("LIKE", SQLITE_INDEX_CONSTRAINT_LIKE, std::nullopt);
    row("GLOB", SQLITE_INDEX_CONSTRAINT_GLOB, std::nullopt);
    row("REGEXP", SQLITE_INDEX_CONSTRAINT_REGEXP, std::nullopt);
    row("MATCH", SQLITE_INDEX_CONSTRAINT_MATCH, std::nullopt);
    // LIMIT and OFFSET reach a virtual table as constraints as well, but they say nothing about a
    // column's value.
    row("LIMIT", SQLITE_INDEX_CONSTRAINT_LIMIT, std::nullopt);
    row("OFFSET", SQLITE_INDEX_CONSTRAINT_OFFSET, std::nullopt);
    row("function", SQLITE_INDEX_CONSTRAINT_FUNCTION, std::nullopt);
}

void TestColumnBound::takesOnlyTheSixComparisons()
{
    QFETCH(int, constraint);
    QFETCH(bool, taken);
    QFETCH(int, op);
    // The test column is an int; the cast brings the code back to unsigned char, the type SQLite
    // uses for a constraint's operator.
    const std::optional<ColumnBound::Op> bound = ColumnBound::ofConstraint((unsigned char)constraint);
    QCOMPARE(bound.has_value(), taken);
    if (taken)
        QCOMPARE(int(*bound), op);
}

QTEST_GUILESS_MAIN(TestColumnBound)
#include "test_columnbound.moc"
