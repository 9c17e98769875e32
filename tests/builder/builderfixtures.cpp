// The fixture aliases and condition rows of the builder's tests.
#include "builderfixtures.h"

#include "engine/tables/table.h"
#include "query/conditiontable.h"
#include "support/tablebuilders.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <stdexcept>

using engine::FieldInfo;
using engine::FieldType;
using testsupport::field;
using testsupport::FixtureTable;

namespace builderfixtures {
namespace {

// Wraps a literal as a QString value, so that the record lists below hold text and not a character
// pointer.
QVariant text(const char* value)
{
    return QString::fromUtf8(value);
}

// Gives both formats the same names and values, so one expected result serves both aliases; only
// the field widths differ. Paradox fields are passed width 0 where dBASE needs an explicit one.
QList<FixtureTable> commonTables(bool dbase)
{
    // dBASE keeps whole numbers and decimals as N fields of these widths.
    const FieldInfo custNo = field("CUSTNO", FieldType::Integer, dbase ? 8 : 0);
    FixtureTable customer{QStringLiteral("CUSTOMER"),
                          dbase,
                          {custNo, field("NAME", FieldType::String, 20), field("CITY", FieldType::String, 20),
                           field("BORN", FieldType::Date), field("ACTIVE", FieldType::Logical),
                           field("BALANCE", FieldType::Float, dbase ? 12 : 0, dbase ? 4 : 0)},
                          {}};
    // The values are picked to tell conditions apart. O"Hara carries a double quote and has no
    // ACTIVE value, which neither TRUE nor FALSE matches, and York is also a part of New York.
    // Changing a row changes expected results in test_buildselect.cpp.
    customer.records = {
        {qint64(1), text("Cohen"), text("Haifa"), QDate(1996, 1, 15), true, 100.5},
        {qint64(2), text("Levi"), text("Acre"), QDate(1920, 3, 2), false, 1500.0},
        {qint64(3), text("O\"Hara"), text("York"), QDate(2049, 12, 31), QVariant(), 12.25},
        {qint64(4), text("Newman"), text("New York"), QDate(1950, 6, 30), true, 0.5},
    };
    FixtureTable orders{
        QStringLiteral("ORDERS"),
        dbase,
        {field("ORDERNO", FieldType::Integer, dbase ? 8 : 0), custNo, field("QTY", FieldType::SmallInt, dbase ? 6 : 0),
         field("AMOUNT", FieldType::Float, dbase ? 12 : 0, dbase ? 2 : 0), field("DATE", FieldType::Date)},
        {}};
    // Quantities 12 and 120 both contain "12", customer 1 has two orders, and the dates lie in
    // 1920, 1999 and 2000 to test how two-digit years are read.
    orders.records = {
        {qint64(10), qint64(1), qint64(5), 112.0, QDate(2000, 1, 1)},
        {qint64(11), qint64(1), qint64(12), 250.0, QDate(2000, 2, 1)},
        {qint64(12), qint64(2), qint64(1), 99.5, QDate(1999, 3, 1)},
        {qint64(13), qint64(3), qint64(120), 500.0, QDate(1920, 1, 15)},
        {qint64(14), qint64(4), qint64(3), 1000.0, QDate(2000, 2, 2)},
    };
    // Two tables named like table letters.
    FixtureTable a{QStringLiteral("A"),
                   dbase,
                   {field("ID", FieldType::Integer, dbase ? 8 : 0), field("X", FieldType::String, 10)},
                   {{qint64(1), text("a-one")}, {qint64(2), text("a-two")}}};
    // The texts start with the table's own name, so a mix-up between table A and table letter A
    // shows in the returned rows.
    FixtureTable b{QStringLiteral("B"),
                   dbase,
                   {field("ID", FieldType::Integer, dbase ? 8 : 0), field("X", FieldType::String, 10)},
                   {{qint64(1), text("b-one")}, {qint64(2), text("b-two")}}};
    // Orders 12 and 14 have no item on purpose: a join with ITEMS drops them, and with them the
    // customers Levi and Newman.
    FixtureTable items{QStringLiteral("ITEMS"),
                       dbase,
                       {field("ORDERNO", FieldType::Integer, dbase ? 8 : 0), field("PART", FieldType::String, 10)},
                       {{qint64(10), text("bolt")}, {qint64(11), text("nut")}, {qint64(13), text("bolt")}}};
    QList<FixtureTable> tables{customer, orders, a, b, items};
    // A chain of tables long enough for table letters past Z.
    for (int n = 1; n <= chainLength; ++n)
        tables.append(
            {QStringLiteral("T%1").arg(n), dbase, {field("ID", FieldType::Integer, dbase ? 8 : 0)}, {{qint64(1)}}});
    // Names that are no plain word of the statement, and one in Hebrew letters.
    for (const QString& name : oddTableNames())
        tables.append({name,
                       dbase,
                       {field("ID", FieldType::Integer, dbase ? 8 : 0), field("NAME", FieldType::String, 20)},
                       {{qint64(1), QString(oddTableLabel(name) + QStringLiteral("-1"))},
                        {qint64(2), QString(oddTableLabel(name) + QStringLiteral("-2"))}}});
    return tables;
}

// Kept apart from commonTables() because it is written for Paradox only. The third row is entered
// exactly at midnight, which is what a timestamp condition typed as a date alone has to find.
FixtureTable stampsTable()
{
    FixtureTable stamps{QStringLiteral("STAMPS"),
                        false,
                        {field("ID", FieldType::Integer), field("SHIPAT", FieldType::Time),
                         field("ENTERED", FieldType::DateTime), field("RATE", FieldType::BCD, 32, 2)},
                        {}};
    // The BCD values are given as texts with both decimals, so a condition such as 2.5 has to
    // match "2.50" by value and not by spelling.
    stamps.records = {
        {qint64(1), QTime(9, 30), QDateTime(QDate(2000, 1, 1), QTime(10, 0), Qt::UTC), text("2.50")},
        {qint64(2), QTime(14, 0), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC), text("-1.25")},
        {qint64(3), QTime(23, 59, 59), QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC), text("1000.00")},
    };
    return stamps;
}

} // namespace

QStringList oddTableNames()
{
    // The Hebrew name has to stay last: oddTableLabel() and the tests find it by that position.
    // The order of the others is matched by the list of quoted names in test_buildselect.cpp.
    return {QStringLiteral("ORDER"), QStringLiteral("2019SALES"), QStringLiteral("MY-TABLE"),
            QStringLiteral("MY TABLE"), QStringLiteral("\u05E1\u05E4\u05E7\u05D9\u05DD")};
}

QString oddTableLabel(const QString& name)
{
    return name == oddTableNames().last() ? QStringLiteral("SUPPLIERS") : name;
}

void writeFixtureAliases(const testsupport::TestEnvironment& environment)
{
    const QString paradox = environment.makeDirectory(QStringLiteral("pdx"));
    const QString dbase = environment.makeDirectory(QStringLiteral("dbf"));
    // Both directories get files of the same table names, so the alias alone decides which format
    // a statement reads.
    for (const FixtureTable& table : commonTables(false))
        testsupport::writeTableFile(paradox, table);
    testsupport::writeTableFile(paradox, stampsTable());
    for (const FixtureTable& table : commonTables(true))
        testsupport::writeTableFile(dbase, table);
    // All four texts go into one arg() call, which replaces the places in a single pass; a "%1"
    // inside a directory path would not be filled in by a later text.
    environment.writeAliasFile(
        QStringLiteral("[%1]\nPATH=%2\n[%3]\nPATH=%4\n").arg(paradoxAlias, paradox, dbaseAlias, dbase));
}

// Turns the texts into parsed references and joins first and fills the design afterwards, so a
// text that does not parse throws before any design exists.
query::QueryDesign designOf(const DesignerState& state)
{
    const auto fields = [](const QStringList& texts) {
        QList<query::FieldReference> references;
        for (const QString& text : texts) {
            const std::optional<query::FieldReference> reference = query::FieldReference::parse(text);
            // A mistyped fixture stops the test with the offending text instead of quietly
            // building a statement with one field fewer.
            if (!reference)
                throw std::invalid_argument(text.toStdString());
            references << *reference;
        }
        return references;
    };
    QList<query::LinkText> joins;
    for (const QString& text : state.joins) {
        const std::optional<query::LinkText> join = query::LinkText::parseJoin(text);
        if (!join)
            throw std::invalid_argument(text.toStdString());
        joins << *join;
    }
    query::QueryDesign design;
    design.setAlias(state.alias);
    design.setTables(state.tables);
    design.setJoins(joins);
    design.setFields(fields(state.viewFields), fields(state.sortFields));
    // The number is cast without a check, so the constants 0, 1 and -1 of DesignerState have to
    // agree with the values of query::SortDirection.
    design.setSortDirection(query::SortDirection(state.sortDirection));
    design.setShowDuplicates(state.showDuplicates);
    if (state.advancedMode)
        design.enterAdvancedMode();
    return design;
}

query::ConditionRow conditionRow(const QString& field, const QString& from, const QString& to, const QString& value,
                                 const QString& sign, const QString& inCon, const QString& extCon)
{
    // The values are matched to the members by position, so the order here must follow
    // query::ConditionRow. The two std::nullopt leave the row without numbers until
    // fillConditionRows() gives them.
    return query::ConditionRow{std::nullopt, field, std::nullopt, from, to, value, sign, inCon, extCon};
}

void fillConditionRows(engine::Table& rows, const QList<query::ConditionRow>& conditions)
{
    // The numbers are set on a copy, so the caller's list stays unnumbered and can be used again
    // for the other alias.
    QList<query::ConditionRow> numbered = conditions;
    for (qsizetype i = 0; i < numbered.size(); ++i) {
        // Counting starts at 1: three conditions become the groups 1, 2 and 3, each with a single
        // row.
        numbered[i].mainIndex = i + 1;
        numbered[i].index = 1;
    }
    query::writeConditionRows(rows, numbered);
}

} // namespace builderfixtures
