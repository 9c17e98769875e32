// The sample tables of sqlfixtures.h, in memory and as table files.
#include "sqlfixtures.h"

#include "engine/engineerror.h"
#include "engine/tables/fieldvalues.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

using engine::FieldInfo;
using engine::FieldType;
using engine::Record;
using testsupport::field;

namespace sqlfixtures {
namespace {

// Builds the sample tables as plain values and turns a statement's result into texts that tests
// can compare. sampleTables makes the whole set anew on each call; fillMemorySource and
// writeFixtureFiles both draw on it, so the tables in memory and on disk start from the same rows.
// On the way back, runOutcome runs the statement, takes its rows through resultRows and notes an
// engine error, and wrongEnd judges that outcome. In the records an invalid QVariant stands for a
// blank.
QVariant blank()
{
    return QVariant();
}

QVariant text(const char* value)
{
    return QString::fromUtf8(value);
}

// Fixes the variant's type at 64 bits; a bare literal such as 1 would make an int variant instead.
QVariant whole(qint64 value)
{
    return value;
}

// UTC has no clock changes, so the tests do not depend on the time zone of the machine.
QVariant stamp(int y, int m, int d, int hh, int mm, int ss)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss), Qt::UTC);
}

} // namespace

QList<FixtureTable> sampleTables()
{
    // The second member is the dBASE flag, false here for a Paradox table. The values of a record
    // follow the order of this field list, so a field added here needs a value at the same place
    // in each row below.
    FixtureTable customer{QStringLiteral("CUSTOMER"),
                          false,
                          {field("CUSTNO", FieldType::Integer), field("NAME", FieldType::String, 20),
                           field("CITY", FieldType::String, 20), field("BORN", FieldType::Date),
                           field("ACTIVE", FieldType::Logical), field("BALANCE", FieldType::Currency),
                           field("RATING", FieldType::BCD, 32, 2), field("NOTES", FieldType::Memo, 10)},
                          {}};
    // Levi's balance of 0.0 and O'Brien's blank one keep zero and blank apart, and levin's blank
    // ACTIVE is neither true nor false. Haifa and haifa differ only in case, and the apostrophe in
    // O'Brien must be doubled inside an SQL literal.
    customer.records = {
        {whole(1), text("Cohen"), text("Haifa"), QDate(1996, 1, 15), true, 100.5, text("2.50"), text("likes tea")},
        {whole(2), text("Levi"), text("Tel Aviv"), QDate(1950, 3, 2), false, 0.0, text("10.00"), blank()},
        {whole(3), text("levin"), text("haifa"), QDate(2049, 12, 31), blank(), 12.25, text("-1.25"), text("x")},
        {whole(4), text("O'Brien"), blank(), blank(), true, blank(), blank(), blank()},
    };

    FixtureTable orders{QStringLiteral("ORDERS"),
                        false,
                        {field("ORDERNO", FieldType::Integer), field("CUSTNO", FieldType::Integer),
                         field("PARTNO", FieldType::Integer), field("QTY", FieldType::SmallInt),
                         field("AMOUNT", FieldType::Float), field("SOLD", FieldType::Date),
                         field("SHIPAT", FieldType::Time), field("ENTERED", FieldType::DateTime)},
                        {}};
    // The quantities 5, 12 and 120 sort differently as numbers and as text. Order 14 was entered
    // at exactly midnight, a time that is easily lost when a timestamp is shown, while order 12
    // has no time at all.
    orders.records = {
        {whole(10), whole(1), whole(100), whole(5), 112.0, QDate(2000, 1, 1), QTime(9, 30),
         stamp(2000, 1, 1, 10, 0, 0)},
        {whole(11), whole(1), whole(200), whole(12), 120.5, QDate(2000, 2, 1), QTime(14, 0, 0, 250),
         stamp(2000, 2, 1, 8, 15, 30)},
        {whole(12), whole(2), whole(100), whole(1), 99.0, QDate(2000, 3, 1), blank(), blank()},
        {whole(13), whole(3), whole(300), whole(120), 500.0, QDate(1999, 12, 31), QTime(23, 59, 59),
         stamp(1999, 12, 31, 23, 59, 59)},
        {whole(14), whole(2), whole(200), whole(7), 1500.25, QDate(2000, 3, 15), QTime(8, 0),
         stamp(2000, 3, 15, 0, 0, 0)},
    };

    FixtureTable parts{QStringLiteral("PARTS"),
                       true,
                       {field("PARTNO", FieldType::Integer, 6), field("DESCR", FieldType::String, 10),
                        field("PRICE", FieldType::Float, 10, 2), field("INSTOCK", FieldType::Logical, 1)},
                       {}};
    // Part 400 is in no order and has blanks for price and stock, so a join that drops unmatched
    // rows leaves it out.
    parts.records = {
        {whole(100), text("Bolt"), 0.75, true},
        {whole(200), text("Nut"), 12.5, false},
        {whole(300), text("Gear"), 120.0, true},
        {whole(400), text("Spring"), blank(), blank()},
    };
    FixtureTable measures{
        QStringLiteral("MEASURES"),
        false,
        {field("NO", FieldType::Integer), field("VALUE", FieldType::Float), field("PRICE", FieldType::Currency)},
        {}};
    // The values lie around the sizes at which number formatting tends to change to exponents,
    // from 1e-7 to 2.5e21. 1234567.125 has more decimals than money usually shows and is still
    // exact in binary.
    measures.records = {
        {whole(1), 0.0001, 0.0001},
        {whole(2), 1e-7, 2.5},
        {whole(3), 2.5e21, blank()},
        {whole(4), -0.00012, 1234567.125},
    };

    QList<FixtureTable> tables{customer, orders, parts, measures};
    // Tables whose names are no plain word, each with a row of its own name
    // (HEBREW for the Hebrew one, whose code page is Latin) so a statement
    // shows which one it read.
    const char* const oddNames[] = {
        "ORDER", "GROUP", "SELECT", "2019SALES", "A-B", "MY SALES", "\u05DE\u05DB\u05D9\u05E8\u05D5\u05EA"};
    // The kind alternates along the list: ORDER is Paradox, GROUP dBASE, SELECT Paradox, and so on
    // to the Hebrew name, which is Paradox again. A name put in between would swap the kind of
    // those after it.
    bool dbase = false;
    for (const char* name : oddNames) {
        // The first character decides: the O of ORDER is below 128, so the row holds the table's
        // own name, while a Hebrew letter is far above it and gives HEBREW.
        FixtureTable odd{QString::fromUtf8(name),
                         dbase,
                         {field("NAME", FieldType::String, 20), field("QTY", FieldType::Integer, 6)},
                         {{QString::fromUtf8(name).front().unicode() < 128 ? text(name) : text("HEBREW"), whole(1)},
                          {text("other"), whole(2)}}};
        tables.append(odd);
        dbase = !dbase;
    }
    return tables;
}

void fillMemorySource(engine::sql::MemoryTableSource& source)
{
    // The dBASE flag is not passed on, so in memory both kinds are handled alike.
    for (const FixtureTable& table : sampleTables())
        source.setTable(table.name, table.fields, table.records);
}

void writeFixtureFiles(const QString& directory)
{
    for (const FixtureTable& table : sampleTables())
        testsupport::writeTableFile(directory, table);
}

QStringList resultRows(engine::sql::QueryResult& result)
{
    QStringList rows;
    // The rows must all be fetched before rowCount is read below, because it sets the range that
    // readRows is asked for.
    fetchAll(result);
    for (const engine::Record& record : result.readRows(0, static_cast<int>(result.rowCount()))) {
        QStringList values;
        for (const QVariant& value : record)
            values << engine::fieldvalues::text(value);
        // The separator is not escaped, so sample values should not contain it: one value with a
        // bar in it would read like two.
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

RunOutcome runOutcome(const std::function<std::shared_ptr<engine::sql::QueryResult>()>& run)
{
    RunOutcome outcome;
    try {
        // The statement is run inside the try, so an error while it is prepared is caught like one
        // during the fetch. Exceptions that are not an EngineError pass through to the test.
        const std::shared_ptr<engine::sql::QueryResult> result = run();
        outcome.rows = resultRows(*result);
        outcome.rowCount = result->rowCount();
        // Set last, so a failure halfway through the fetch still counts as not having run, and the
        // rows stay empty because resultRows had not returned.
        outcome.ran = true;
    } catch (const engine::EngineError& e) {
        outcome.error = e.message();
    }
    return outcome;
}

QString wrongEnd(const RunOutcome& outcome, const QString& expectedError)
{
    // An empty expected message means the statement should succeed, so an error with an empty
    // message cannot be expected here.
    if (expectedError.isEmpty())
        return outcome.ran ? QString() : QStringLiteral("the statement failed: ") + outcome.error;
    if (outcome.ran)
        return QStringLiteral("the statement ran");
    // The whole message has to match, not just a part. Both texts go into one arg call, so a %2
    // inside the first is not taken for a placeholder.
    if (outcome.error != expectedError)
        return QStringLiteral("the statement failed with \"%1\", not \"%2\"").arg(outcome.error, expectedError);
    return QString();
}

} // namespace sqlfixtures
