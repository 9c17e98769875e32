// Reading a statement back into its design: for random designs over random
// tables (names plain, reserved, with digits, blanks, hyphens, quotes and
// Hebrew letters; fields of the types of both table formats; every
// condition kind in both modes), design -> text -> design gives the design
// and text -> design -> text the text. Statements no design shows are named
// by the part that does not fit.
#include "builder/buildselect.h"
#include "builder/statementreader.h"

#include <QRandomGenerator>
#include <QTest>

using query::ConditionRow;
using query::FieldReference;
using query::QueryDesign;

namespace {

// Passed to both BuildSelect calls, so the result does not depend on the machine's own locale. It
// matches the texts made below: month/day/year dates and a point before decimals.
const QLocale usLocale(QLocale::English, QLocale::UnitedStates);

// Within one random set, table names differ even when case is ignored, and field names differ
// within their table. tables() keeps both rules, and the type lookup in row() relies on them.
struct RandomTable {
    QString name;
    QList<engine::FieldInfo> fields;
};

// Makes tables, and designs over them, from one seeded generator. Each draw moves that generator
// on, so a seed repeats a run only while the calls keep their order; an added or removed draw
// changes everything made after it.
class DesignMaker {
public:
    explicit DesignMaker(quint32 seed) : random_(seed) { }

    // Gives 0 to n - 1, so n must be positive. pick() uses it as an index and therefore needs a
    // list that is not empty.
    int below(int n) { return int(random_.bounded(n)); }
    // Draws 0 to 99, so chance(30) holds for 0 to 29, 30 draws in 100.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T> const T& pick(const QList<T>& items) { return items.at(below(int(items.size()))); }

    QString tableName()
    {
        // tables() asks for up to five names that differ without regard to case and draws again on
        // a repeat. With fewer than five such names in this list its loop could run forever.
        static const QStringList names = {
            QStringLiteral("CUSTOMER"),
            QStringLiteral("Orders"),
            QStringLiteral("ORDER"),
            QStringLiteral("SELECT"),
            QStringLiteral("2019SALES"),
            QStringLiteral("MY TABLE"),
            QStringLiteral("MY-TABLE"),
            QStringLiteral("A"),
            QStringLiteral("b"),
            QString::fromUtf16(u"\u05DC\u05E7\u05D5\u05D7\u05D5\u05EA"),
            QString::fromUtf16(u"\u05E1\u05E4\u05E7 2"),
            QStringLiteral("ITEMS_1"),
            QStringLiteral("Q\"UOTE"),
            QStringLiteral("WHERE"),
            QStringLiteral("T$X"),
        };
        return pick(names);
    }

    QString fieldName()
    {
        // One table takes up to five different names from here, so the list must hold at least
        // five.
        static const QStringList names = {
            QStringLiteral("Name"),
            QStringLiteral("CUST NO"),
            QStringLiteral("ORDER"),
            QStringLiteral("1st"),
            QStringLiteral("Amount"),
            QStringLiteral("say \"hi\""),
            QStringLiteral("DATE"),
            QStringLiteral("x-y"),
            QString::fromUtf16(u"\u05E9\u05DD"),
            QString::fromUtf16(u"\u05E2\u05D9\u05E8 \u05DE\u05D2\u05D5\u05E8\u05D9\u05DD"),
            QStringLiteral("Code"),
            QStringLiteral("AND"),
        };
        return pick(names);
    }

    engine::FieldType fieldType()
    {
        using engine::FieldType;
        // The type decides two things later: which condition kinds row() may choose and how
        // value() writes the text.
        static const QList<FieldType> types = {
            FieldType::String, FieldType::SmallInt, FieldType::Integer,  FieldType::Word,
            FieldType::Float,  FieldType::Currency, FieldType::BCD,      FieldType::Logical,
            FieldType::Date,   FieldType::Time,     FieldType::DateTime,
        };
        return pick(types);
    }

    QList<RandomTable> tables()
    {
        QList<RandomTable> made;
        const int count = 1 + below(5);
        // A repeated name is thrown away and drawn again, so the count of tables is reached
        // exactly. The field loop inside works the same way, but compares names exactly.
        while (made.size() < count) {
            const QString name = tableName();
            if (std::any_of(made.begin(), made.end(),
                            [&](const RandomTable& t) { return t.name.compare(name, Qt::CaseInsensitive) == 0; }))
                continue;
            RandomTable table{name, {}};
            const int fields = 1 + below(5);
            while (table.fields.size() < fields) {
                const QString field = fieldName();
                if (std::any_of(table.fields.begin(), table.fields.end(),
                                [&](const engine::FieldInfo& f) { return f.name == field; }))
                    continue;
                engine::FieldInfo info;
                info.name = field;
                info.type = fieldType();
                table.fields.append(info);
            }
            made.append(table);
        }
        return made;
    }

    // Picks a table first and then one of its fields, so a field of a small table comes up more
    // often than one of a large table. The field's type goes out through the pointer when one is
    // given.
    FieldReference anyField(const QList<RandomTable>& tables, engine::FieldType* type = nullptr)
    {
        const RandomTable& table = pick(tables);
        const engine::FieldInfo& field = pick(table.fields);
        if (type)
            *type = field.type;
        return FieldReference{table.name, field.name};
    }

    QString text(bool pattern)
    {
        static const QStringList pieces = {
            QStringLiteral("a"),  QStringLiteral("Haifa"), QStringLiteral(" "),
            QStringLiteral("\""), QStringLiteral("'"),     QStringLiteral("%"),
            QStringLiteral("_"),  QStringLiteral("\\"),    QStringLiteral("("),
            QStringLiteral(")"),  QStringLiteral(" AND "), QString::fromUtf16(u"\u05D3\u05D5\u05D3"),
            QStringLiteral("--"), QStringLiteral(";"),     QStringLiteral("7"),
        };
        // A pattern's "%" and "_" are written escaped, so any value comes
        // back as itself, a "%" at its ends too.
        Q_UNUSED(pattern);
        QString value;
        // At least one piece is taken, so a text value is never empty, though it may be a single
        // blank. Pieces can join into something new: "%" and then "7" give "%7".
        const int parts = 1 + below(4);
        for (int i = 0; i < parts; ++i)
            value += pick(pieces);
        return value;
    }

    QString value(engine::FieldType type, bool pattern)
    {
        using engine::FieldType;
        switch (type) {
        case FieldType::String:
            return text(pattern);
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Word:
            // The draw is 0 to 200000, so the number lies from -100000 to 100000, both included.
            return QString::number(int(random_.bounded(200001)) - 100000);
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD: {
            // The whole part lies from -10000 to 10000. The fraction is added as an unpadded
            // number from 1 to 99: 0 and 5 give "0.5", and -12 and 50 give "-12.50", whose last
            // zero must survive the round trip because rows are compared as text.
            const QString whole = QString::number(int(random_.bounded(20001)) - 10000);
            return chance(50) ? whole : whole + QLatin1Char('.') + QString::number(1 + below(99));
        }
        case FieldType::Logical:
            return chance(50) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case FieldType::Date:
            return date();
        case FieldType::Time:
            return time();
        // Of the types fieldType() draws, only DateTime gets here. Its text is a date, one blank
        // and a time.
        default:
            return date() + QLatin1Char(' ') + time();
        }
    }

    QString date()
    {
        // Adds 0 to 72999 days, which ends at 12 November 2099, so the year always has four
        // digits.
        const QDate day = QDate(1900, 1, 1).addDays(below(73000));
        // Month and day carry no leading zero: 7 March 1995 is "3/7/1995".
        return QStringLiteral("%1/%2/%3").arg(day.month()).arg(day.day()).arg(day.year());
    }

    // The seconds run from 0 to 86399, so the times go from 00:00:00 to 23:59:59 and never pass
    // midnight.
    QString time() { return QTime(0, 0).addSecs(below(86400)).toString(QStringLiteral("HH:mm:ss")); }

    // Fills in the field, the sign and the values only. The indexes and connectors depend on the
    // neighbouring rows, so design() sets them. A given sameField fixes the field, which is how a
    // group stays on one field.
    ConditionRow row(const QList<RandomTable>& tables, const FieldReference* sameField)
    {
        engine::FieldType type = engine::FieldType::String;
        FieldReference field = sameField ? *sameField : anyField(tables, &type);
        if (sameField) {
            // A given field comes without its type, so the type is looked up by exact table and
            // field name. Were no match found, the type would stay String.
            for (const RandomTable& table : tables)
                for (const engine::FieldInfo& info : table.fields)
                    if (table.name == field.table && info.name == field.field)
                        type = info.type;
        }
        using engine::FieldType;
        // Logical fields get no range and no pattern kinds, dates and times get a range but no
        // patterns, and all other types, numbers included, get all six kinds.
        QList<int> kinds = {query::FromTo, query::EqualTo, query::NotEqual};
        if (type == FieldType::Logical)
            kinds = {query::EqualTo, query::NotEqual};
        else if (type != FieldType::Date && type != FieldType::Time && type != FieldType::DateTime)
            kinds << query::Containing << query::BeginWith << query::EndWith;
        const int kind = pick(kinds);
        ConditionRow row;
        row.field = field.text();
        row.sign = QString::number(kind);
        if (kind == query::FromTo) {
            // 0 fills both ends, 1 only the upper and 2 only the lower, so a range always has at
            // least one end. The two ends are drawn separately, so from may be greater than to.
            const int ends = below(3);
            if (ends != 1)
                row.from = value(type, false);
            if (ends != 2)
                row.to = value(type, false);
        } else {
            row.value = value(type, kind >= query::Containing);
        }
        return row;
    }

    // A query in the form the reader gives back (statementreader.h).
    void design(const QList<RandomTable>& tables, QueryDesign& design, QList<ConditionRow>& rows)
    {
        QStringList names;
        for (const RandomTable& table : tables)
            names << table.name;
        design.setTables(names);
        QList<query::LinkText> joins;
        // Each table after the first is joined to one table before it, so n tables get n - 1 joins
        // and none is left unconnected. The third table, for example, joins the first or the
        // second. An unconnected table would make the reader refuse the statement.
        for (qsizetype i = 1; i < tables.size(); ++i) {
            const RandomTable& earlier = tables.at(below(int(i)));
            joins.append(query::LinkText{FieldReference{earlier.name, pick(earlier.fields).name},
                                         FieldReference{tables.at(i).name, pick(tables.at(i).fields).name}});
        }
        design.setJoins(joins);
        QList<FieldReference> view;
        const int viewed = 1 + below(6);
        // The tables may hold fewer fields than the number wanted, a single one at the least. The
        // 30 percent chance to stop on a repeat lets the loop end then. The first field is never a
        // repeat, so the view is never empty.
        while (view.size() < viewed) {
            const FieldReference field = anyField(tables);
            if (!view.contains(field))
                view.append(field);
            else if (chance(30))
                break;
        }
        // Sort fields are taken from the view and keep its order.
        QList<FieldReference> sort;
        for (const FieldReference& field : view) {
            if (chance(30))
                sort.append(field);
        }
        design.setFields(view, sort);
        // A direction is set only along with sort fields, since without them the statement has
        // nothing to carry it and it could not be read back.
        if (!sort.isEmpty()) {
            static const QList<query::SortDirection> directions = {
                query::SortDirection::Ascending, query::SortDirection::Descending, query::SortDirection::None};
            design.setSortDirection(pick(directions));
        }
        design.setShowDuplicates(chance(50));

        rows.clear();
        // A quarter of the designs have no conditions and stay in the simple mode; the others ask
        // for one to six rows.
        const int count = chance(25) ? 0 : 1 + below(6);
        if (count == 0)
            return;
        // In the simple mode each row is a group of its own, numbered 1.1, 2.1, 3.1 and so on.
        // Every row has "AND" in extCon, the last one too, unlike the advanced rows below, where
        // the last has no connector.
        if (chance(40)) {
            for (int i = 0; i < count; ++i) {
                ConditionRow made = row(tables, nullptr);
                made.mainIndex = i + 1;
                made.index = 1;
                made.extCon = QStringLiteral("AND");
                rows.append(made);
            }
            return;
        }
        design.enterAdvancedMode();
        // One row alone reads as the simple mode.
        const int advancedCount = qMax(count, 2);
        const QStringList words = {QStringLiteral("AND"), QStringLiteral("OR")};
        bool sawOr = false;
        bool sawBreak = false;
        qint64 group = 0;
        while (rows.size() < advancedCount) {
            // The first row is drawn before its group begins, because its field decides whether
            // the group must start a new parenthesis.
            ConditionRow first = row(tables, nullptr);
            // Groups side by side inside one parenthesis are told apart by
            // their fields: a group on the field before starts a parenthesis.
            const bool sameField = !rows.isEmpty() && rows.last().field == first.field;
            ++group;
            // The row keeps its field as text, so the text is parsed back into a reference for the
            // rest of the group. The result is used unchecked, so parse() must accept whatever
            // text() writes for the names above, quotes and blanks included.
            const FieldReference field = *FieldReference::parse(first.field);
            // A group wants one to three rows, but the inner loop also stops at advancedCount, so
            // the last group may be shorter.
            const int size = 1 + below(3);
            for (int i = 0; i < size && rows.size() < advancedCount; ++i) {
                ConditionRow made = i == 0 ? first : row(tables, &field);
                made.mainIndex = group;
                made.index = i + 1;
                // row() leaves both connectors empty, so a row gets its one connector just before
                // the next is appended. The last row of all therefore ends with none.
                if (!rows.isEmpty() && rows.last().extCon.isEmpty() && rows.last().inCon.isEmpty()) {
                    // The connector of the row before, now that one follows it.
                    const QString word = pick(words);
                    sawOr = sawOr || word == QLatin1String("OR");
                    // Only the first row of a group can put the word in extCon, which starts a new
                    // parenthesis. Otherwise it goes in inCon, and two groups with different
                    // mainIndex may then share a parenthesis.
                    if (i == 0 && (sameField || chance(60))) {
                        rows.last().extCon = word;
                        sawBreak = true;
                    } else {
                        rows.last().inCon = word;
                    }
                }
                rows.append(made);
            }
        }
        // Here every connector is an "AND" in inCon. The last row has none, so the one before it
        // is changed: three rows with AND, AND and nothing become AND, OR and nothing. There are
        // at least two rows, so size() - 2 is a valid index.
        if (!sawOr && !sawBreak) {
            // All AND in one parenthesis is the simple mode's text.
            ConditionRow& before = rows[rows.size() - 2];
            (before.inCon.isEmpty() ? before.extCon : before.inCon) = QStringLiteral("OR");
        }
    }

private:
    QRandomGenerator random_;
};

// Registers each table with a file name made of its own name and ".DBF" or ".DB", so the same
// fields can be tried as either table format.
builder::FieldTypes typesOf(const QList<RandomTable>& tables, bool dbase)
{
    builder::FieldTypes types;
    for (const RandomTable& table : tables)
        types.add(table.name, table.name + (dbase ? QStringLiteral(".DBF") : QStringLiteral(".DB")), table.fields);
    return types;
}

// Serves both as the failure message and as the form in which two designs are compared, so a
// design property left out here would not be checked by the round trip.
QString describe(const QueryDesign& design, const QList<ConditionRow>& rows)
{
    QStringList parts;
    parts << QStringLiteral("tables: ") + design.tables().join(QStringLiteral(" | "));
    parts << QStringLiteral("joins: ") + query::joinTextsOf(design.joins()).join(QStringLiteral(" | "));
    parts << QStringLiteral("view: ") + query::textsOf(design.viewFields()).join(QStringLiteral(" | "));
    parts << QStringLiteral("sort: ") + query::textsOf(design.sortFields()).join(QStringLiteral(" | ")) +
            QStringLiteral(" dir %1").arg(int(design.sortDirection()));
    parts << QStringLiteral("duplicates %1 advanced %2").arg(design.showsDuplicates()).arg(design.advancedMode());
    // The seven texts go to one arg() call, which replaces all the places in a single pass. With
    // chained calls, a value such as "%7" would itself be taken for a place to fill. An index that
    // is not set is shown as -1.
    for (const ConditionRow& row : rows)
        parts << QStringLiteral("row %1.%2 %3 sign %4 [%5|%6|%7] in %8 ext %9")
                     .arg(row.mainIndex.value_or(-1))
                     .arg(row.index.value_or(-1))
                     .arg(row.field, row.sign, row.from, row.to, row.value, row.inCon, row.extCon);
    return parts.join(QLatin1Char('\n'));
}

// Reads the seed from the environment as a decimal number, so a failed run can be repeated with
// the seed its message shows. If the variable is unset or not a number, a fixed seed is used, and
// ordinary runs all test the same designs.
quint32 propertySeed()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("BRINDOR_PROPERTY_SEED").toUInt(&ok);
    return ok ? seed : 20270105u;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once for each row.
class TestStatementReader : public QObject {
    Q_OBJECT

private slots:
    void designsComeBackFromTheirStatements()
    {
        const quint32 seed = propertySeed();
        DesignMaker maker(seed);
        constexpr int designs = 3000;
        // One maker serves all the designs, so design n depends on those before it. To repeat a
        // failure, run from the start with the same seed rather than seeding for that one design.
        for (int n = 0; n < designs; ++n) {
            const QList<RandomTable> tables = maker.tables();
            QueryDesign design;
            QList<ConditionRow> rows;
            maker.design(tables, design, rows);
            // Odd-numbered designs use ".DBF" tables and even-numbered ones ".DB".
            const builder::FieldTypes types = typesOf(tables, n % 2 == 1);
            const builder::Statement built = builder::BuildSelect(design, rows, types, usLocale);
            const QString text = builder::statementText(built.lines);
            const QString context =
                QStringLiteral("seed %1, design %2\n%3\n%4").arg(seed).arg(n).arg(describe(design, rows), text);
            QVERIFY2(built.built(),
                     qPrintable((built.refusal ? built.refusal->text() : QString()) + QLatin1Char('\n') + context));

            // The reader is given the text alone, without the field types, so all that is compared
            // below must come from the statement itself.
            const builder::DesignReading reading = builder::designOfStatement(text);
            QVERIFY2(reading.fits(), qPrintable(reading.unfit + QLatin1Char('\n') + context));
            const QueryDesign& read = reading.design->design;
            const QString readBack = describe(read, reading.design->rows);
            // The descriptions are compared first because a failure then shows both sides. The
            // rows are compared directly after that, since the description can hide a difference:
            // an index that is not set looks the same as -1.
            QVERIFY2(readBack == describe(design, rows), qPrintable(context + QStringLiteral("\nread:\n") + readBack));
            QVERIFY2(reading.design->rows == rows, qPrintable(context));

            // The second build uses the same types and locale, so any difference in its lines
            // comes from the design that was read.
            const builder::Statement again = builder::BuildSelect(read, reading.design->rows, types, usLocale);
            QVERIFY2(again.lines == built.lines,
                     qPrintable(context + QStringLiteral("\nagain:\n") + builder::statementText(again.lines)));
        }
    }

    // Escaped characters of a pattern come back as the row's own value.
    void escapedPatternsAreTheirValues_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        // The outer "%" signs are wildcards and the escaped one is a character, so the pattern
        // %10\%% means containing "10%".
        QTest::newRow("containing a percent")
            << "A.\"X\" LIKE \"%10\\%%\" ESCAPE \"\\\"" << int(query::Containing) << "10%";
        QTest::newRow("begin with an underscore")
            << "A.\"X\" LIKE \"\\_a%\" ESCAPE \"\\\"" << int(query::BeginWith) << "_a";
        QTest::newRow("end with an escaped escape")
            << "A.\"X\" LIKE \"%c:\\\\\" ESCAPE \"\\\"" << int(query::EndWith) << "c:\\";
        QTest::newRow("another escape character")
            << "A.\"X\" LIKE '%!%!_%' ESCAPE '!'" << int(query::Containing) << "%_";
        // With no ESCAPE the backslash does not protect the "%" after it. That sign is the closing
        // wildcard, and the backslash alone is the value.
        QTest::newRow("no escape: a backslash is plain") << "A.\"X\" LIKE \"%\\%\"" << int(query::Containing) << "\\";
    }
    void escapedPatternsAreTheirValues()
    {
        QFETCH(QString, condition);
        QFETCH(int, kind);
        QFETCH(QString, value);
        // The condition stands in double parentheses, the form in which the reader takes it as a
        // condition row; a bare one is refused, as a case further down shows.
        const builder::DesignReading reading =
            builder::designOfStatement(QStringLiteral("SELECT A.\"X\" FROM T A WHERE ((%1))").arg(condition));
        QVERIFY2(reading.fits(), qPrintable(reading.unfit));
        const QList<ConditionRow>& rows = reading.design->rows;
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).sign, QString::number(kind));
        QCOMPARE(rows.at(0).value, value);
    }

    // Texts a person writes: blanks, case and letters of their own are free.
    void handWrittenStatementsFit()
    {
        // Mixes lower-case keywords, a field without quotes, text in single quotes and line
        // breaks. The equality between the two tables must become a join, and the conditions in
        // parentheses must become rows.
        const builder::DesignReading reading = builder::designOfStatement(QStringLiteral(
            "select c.\"Name\" , o.Amount\nfrom CUSTOMER c, ORDERS o\nwhere c.\"CustNo\" = o.\"CustNo\" and "
            "((c.\"City\" = 'Haifa') or (o.Amount >= 100))\norder by o.Amount desc"));
        QVERIFY2(reading.fits(), qPrintable(reading.unfit));
        const QueryDesign& design = reading.design->design;
        // The letters c and o are resolved through FROM, so the design holds table names from here
        // on.
        QCOMPARE(design.tables(), (QStringList{"CUSTOMER", "ORDERS"}));
        QCOMPARE(query::joinTextsOf(design.joins()), QStringList{"CUSTOMER.\"CustNo\"=ORDERS.\"CustNo\""});
        QCOMPARE(query::textsOf(design.viewFields()), (QStringList{"CUSTOMER.\"Name\"", "ORDERS.\"Amount\""}));
        QCOMPARE(query::textsOf(design.sortFields()), QStringList{"ORDERS.\"Amount\""});
        QCOMPARE(design.sortDirection(), query::SortDirection::Descending);
        QVERIFY(design.showsDuplicates());
        QVERIFY(design.advancedMode());
        const QList<ConditionRow>& rows = reading.design->rows;
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).field, QStringLiteral("CUSTOMER.\"City\""));
        QCOMPARE(rows.at(0).value, QStringLiteral("Haifa"));
        // Both conditions stand inside one outer parenthesis, so the OR belongs in the first row's
        // inCon and not in extCon.
        QCOMPARE(rows.at(0).inCon, QStringLiteral("OR"));
        // A lone >= is read as a range with only its lower end, so 100 is found in from and not in
        // value.
        QCOMPARE(rows.at(1).from, QStringLiteral("100"));
        QCOMPARE(rows.at(1).sign, QStringLiteral("1"));
    }

    void partsNoDesignShowsAreNamed_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("part");
        // The test looks for the first occurrence, so a text that also appears earlier must be
        // made longer: the bare condition below uses A."X" > because A."X" alone would be found in
        // the SELECT list.
        QTest::addColumn<QString>("at"); // the text the part starts with, its first in the statement
        QTest::newRow("left join") << "SELECT A.\"X\" FROM T A LEFT JOIN U B ON A.\"X\" = B.\"X\""
                                   << "a LEFT JOIN" << QStringLiteral("LEFT");
        QTest::newRow("inner join") << "SELECT A.\"X\" FROM T A JOIN U B ON A.\"X\" = B.\"X\""
                                    << "a JOIN ... ON" << QStringLiteral("JOIN");
        // The star inside COUNT belongs to the total, so the total is named and not "all fields
        // (*)".
        QTest::newRow("a total") << "SELECT COUNT(*) FROM T"
                                 << "a total" << QStringLiteral("COUNT");
        QTest::newRow("a total among columns") << "SELECT A.\"X\",\n SUM(A.\"N\") FROM T A"
                                               << "a total" << QStringLiteral("SUM");
        QTest::newRow("all fields") << "SELECT * FROM T"
                                    << "all fields (*)" << QStringLiteral("*");
        QTest::newRow("a column named") << "SELECT A.\"X\" AS Y FROM T A"
                                        << "a column named with AS" << QStringLiteral("AS");
        QTest::newRow("two fields compared") << "SELECT A.\"X\" FROM T A WHERE ((A.\"X\" = A.\"Y\"))"
                                             << "a condition between two fields" << QStringLiteral("A.\"Y\"");
        QTest::newRow("a bare condition") << "SELECT A.\"X\" FROM T A, U B WHERE A.\"X\" > 1"
                                          << "a condition outside the condition rows" << QStringLiteral("A.\"X\" >");
        QTest::newRow("less than") << "SELECT A.\"X\" FROM T A WHERE ((A.\"X\" < 1))"
                                   << "a condition with < or >" << QStringLiteral("<");
        QTest::newRow("between") << "SELECT A.\"X\" FROM T A WHERE ((A.\"X\" BETWEEN 1 AND 2))"
                                 << "a BETWEEN" << QStringLiteral("BETWEEN");
        QTest::newRow("in list") << "SELECT A.\"X\" FROM T A WHERE ((A.\"X\" IN (1, 2)))"
                                 << "an IN list" << QStringLiteral("IN (");
        QTest::newRow("blank test") << "SELECT A.\"X\" FROM T A WHERE ((A.\"X\" IS NULL))"
                                    << "a test for a blank" << QStringLiteral("IS");
        QTest::newRow("not") << "SELECT A.\"X\" FROM T A WHERE (NOT (A.\"X\" = 1))"
                             << "a NOT" << QStringLiteral("NOT");
        QTest::newRow("a pattern in the middle")
            << "SELECT A.\"X\" FROM T A WHERE ((A.\"X\" LIKE \"a%b\"))"
            << "a LIKE pattern the condition rows cannot show" << QStringLiteral("\"a%b\"");
        // A row's typed "_" is written escaped; a bare one is a wildcard no row holds.
        QTest::newRow("a wildcard inside a containing pattern")
            << "SELECT A.\"X\" FROM T A WHERE ((A.\"X\" LIKE \"%a_b%\"))"
            << "a LIKE pattern the condition rows cannot show" << QStringLiteral("\"%a_b%\"");
        // The fault lies in the ESCAPE text, but the position given is that of the pattern.
        QTest::newRow("an escape of two characters")
            << "SELECT A.\"X\" FROM T A WHERE ((A.\"X\" LIKE \"%a%\" ESCAPE \"ab\"))"
            << "a LIKE pattern the condition rows cannot show" << QStringLiteral("\"%a%\"");
        QTest::newRow("a range over two fields")
            << "SELECT A.\"X\" FROM T A WHERE (((A.\"X\" >= 1) And (A.\"Y\" <= 2)))"
            << "a range over two fields" << QStringLiteral("A.\"X\" >=");
        QTest::newRow("group by") << "SELECT A.\"X\" FROM T A GROUP BY A.\"X\""
                                  << "a GROUP BY" << QStringLiteral("GROUP");
        QTest::newRow("sort by number") << "SELECT A.\"X\" FROM T A ORDER BY 1"
                                        << "a sort by a column's number" << QStringLiteral("1");
        QTest::newRow("two directions") << "SELECT A.\"X\", A.\"Y\" FROM T A ORDER BY A.\"X\" ASC, A.\"Y\" DESC"
                                        << "sort fields in different directions" << QStringLiteral("A.\"X\" ASC");
        QTest::newRow("a letter FROM does not name")
            << "SELECT Z.\"X\" FROM T A"
            << "a field of Z, which FROM does not name" << QStringLiteral("Z.");
        // The WHERE part uses table names instead of the letters, and the reader accepts that. The
        // position is that of the unconnected table's entry in FROM.
        QTest::newRow("a table no join connects") << "SELECT A.\"X\" FROM T A, U B, V C WHERE T.\"X\" = U.\"X\""
                                                  << "a table no join connects" << QStringLiteral("V C");
        QTest::newRow("an OR outside the joins")
            << "SELECT T.\"X\" FROM T A, U B WHERE T.\"X\" = U.\"X\" AND ((T.\"X\" = 1)) OR ((U.\"X\" = 2))"
            << "an OR outside the joins" << QStringLiteral("OR");
        QTest::newRow("a calculation") << "SELECT A.\"X\" FROM T A WHERE ((A.\"X\" = 1 + 2))"
                                       << "a calculation" << QStringLiteral("+");
    }

    void partsNoDesignShowsAreNamed()
    {
        QFETCH(QString, statement);
        QFETCH(QString, part);
        QFETCH(QString, at);
        const builder::DesignReading reading = builder::designOfStatement(statement);
        QVERIFY(!reading.fits());
        QCOMPARE(reading.unfit, part);
        const qsizetype offset = statement.indexOf(at);
        QVERIFY(offset >= 0);
        // lastIndexOf gives -1 when no line break comes before, and adding 1 makes that 0, the
        // start of the text. For the SUM case the offset is 15 and the line starts at 14, so the
        // column is 15 - 14 + 1 = 2.
        const qsizetype lineStart = statement.lastIndexOf(QLatin1Char('\n'), offset) + 1;
        QCOMPARE(reading.line, int(statement.left(offset).count(QLatin1Char('\n'))) + 1);
        QCOMPARE(reading.column, int(offset - lineStart) + 1);
    }
};

// Runs the tests with a core application only, so no display is needed. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestStatementReader)
#include "test_statementreader.moc"
