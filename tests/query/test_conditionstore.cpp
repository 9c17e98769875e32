// Condition rows as values and ASKPRM.DB as where they are kept: a row's
// kind and own values, the rows written and read back in the table's order,
// and the value fields of the current row written only when they change.
#include "query/conditionrow.h"
#include "query/conditiontable.h"

#include "engine/tables/table.h"
#include "support/testenvironment.h"

#include <QtTest>

using query::ConditionRow;

namespace {

// Arguments follow the order of the struct's members, because the row is built as an aggregate.
// The last two texts are fixed at blank and "AND", so comparing whole rows also checks that an
// operation left those two alone.
ConditionRow row(qint64 group, const char* field, qint64 index, const char* from, const char* to, const char* value,
                 const char* sign)
{
    return ConditionRow{group,
                        QString::fromUtf8(field),
                        index,
                        QString::fromUtf8(from),
                        QString::fromUtf8(to),
                        QString::fromUtf8(value),
                        QString::fromUtf8(sign),
                        QString(),
                        QStringLiteral("AND")};
}

} // namespace

// The first tests work on ConditionRow alone: its kind, its summary and its field texts. The last
// two open a real table in a temporary working directory, write rows through the query functions
// and read them back, so they also depend on the table's key order and on where its cursor stands.
class TestConditionStore : public QObject {
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<QString>("sign");
        QTest::addColumn<int>("kind");
        // The kind is kept as a text of one digit, 1 to 6; other texts must give NoKind and not a
        // number outside the enumeration.
        QTest::newRow("from to") << "1" << int(query::FromTo);
        QTest::newRow("end with") << "6" << int(query::EndWith);
        QTest::newRow("none yet") << "" << int(query::NoKind);
        QTest::newRow("past the kinds") << "7" << int(query::NoKind);
        QTest::newRow("zero") << "0" << int(query::NoKind);
        // The first character alone would be a valid kind, so this row fails if only that
        // character is looked at.
        QTest::newRow("two characters") << "12" << int(query::NoKind);
    }
    void kinds()
    {
        QFETCH(QString, sign);
        ConditionRow condition;
        condition.sign = sign;
        QTEST(int(condition.kind()), "kind");
    }

    void summaries_data()
    {
        QTest::addColumn<QStringList>("texts"); // FVal TVal NotVal Sign InCon ExtCon
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("advanced");
        // Each list needs all six texts in the order above, blanks included, since summaries()
        // reads positions 0 to 5 without checking the size.
        const auto t = [](std::initializer_list<const char*> texts) {
            QStringList list;
            for (const char* text : texts)
                list << QString::fromUtf8(text);
            return list;
        };
        // Without a kind the summary is the bare field reference; the advanced form still adds the
        // connector from the last text.
        QTest::newRow("no kind yet") << t({"", "", "", "", "", "AND"}) << "T.\"A\""
                                     << "T.\"A\", AND";
        QTest::newRow("from to") << t({"1", "9", "", "1", "", ""}) << "T.\"A\" from 1 to 9"
                                 << "T.\"A\" from 1 to 9";
        // A blank bound takes its word with it: "1" and "" give "from 1", with no dangling "to".
        QTest::newRow("from only") << t({"1", "", "", "1", "", ""}) << "T.\"A\" from 1"
                                   << "T.\"A\" from 1";
        QTest::newRow("to only") << t({"", "9", "", "1", "", ""}) << "T.\"A\" to 9"
                                 << "T.\"A\" to 9";
        // The fifth text is written as "Or" or "And" in the advanced summary, while the sixth, as
        // in "containing" below, appears in capitals as it was stored.
        QTest::newRow("equal") << t({"", "", "x", "2", "OR", ""}) << "T.\"A\" = x"
                               << "T.\"A\" = x, Or";
        QTest::newRow("not") << t({"", "", "x", "3", "AND", ""}) << "T.\"A\" not x"
                             << "T.\"A\" not x, And";
        QTest::newRow("containing") << t({"", "", "x", "4", "", "OR"}) << "T.\"A\" containing x"
                                    << "T.\"A\" containing x, OR";
        QTest::newRow("begin with") << t({"", "", "x", "5", "", ""}) << "T.\"A\" begins with x"
                                    << "T.\"A\" begins with x";
        QTest::newRow("end with") << t({"", "", "x", "6", "", ""}) << "T.\"A\" ends with x"
                                  << "T.\"A\" ends with x";
        // A value left from another kind is not the row's.
        QTest::newRow("a value of another kind") << t({"1", "", "x", "2", "", ""}) << "T.\"A\" = x"
                                                 << "T.\"A\" = x";
    }
    void summaries()
    {
        QFETCH(QStringList, texts);
        const ConditionRow condition{
            1, QStringLiteral("T.\"A\""), 1, texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]};
        QTEST(query::rowSummary(condition, false), "plain");
        QTEST(query::rowSummary(condition, true), "advanced");
    }

    void ownValuesOnly()
    {
        const ConditionRow range = row(1, "T.\"A\"", 1, "1", "9", "left over", "1");
        // A range keeps both bounds and loses the single value; the value kinds below do the
        // reverse, so "1" and "9" go and "5" stays.
        QCOMPARE(range.withOwnValuesOnly(), row(1, "T.\"A\"", 1, "1", "9", "", "1"));
        const ConditionRow equal = row(1, "T.\"A\"", 1, "1", "9", "5", "2");
        QCOMPARE(equal.withOwnValuesOnly(), row(1, "T.\"A\"", 1, "", "", "5", "2"));
        // Without a kind the row keeps what a value kind keeps.
        QCOMPARE(row(1, "T.\"A\"", 1, "1", "", "5", "").withOwnValuesOnly(), row(1, "T.\"A\"", 1, "", "", "5", ""));
    }

    void fieldTexts_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("group number") << int(query::MainIndex) << "12"
                                      << "12";
        // A text that is no number leaves the number blank, which reads back as an empty text and
        // not as "0".
        QTest::newRow("group number not a number") << int(query::MainIndex) << "x"
                                                   << "";
        QTest::newRow("field reference") << int(query::FldName) << "T.\"A\""
                                         << "T.\"A\"";
        QTest::newRow("index") << int(query::Index) << "3"
                               << "3";
        QTest::newRow("from") << int(query::FVal) << "1"
                              << "1";
        QTest::newRow("to") << int(query::TVal) << "9"
                            << "9";
        QTest::newRow("value") << int(query::NotVal) << "v"
                               << "v";
        QTest::newRow("kind") << int(query::Sign) << "4"
                              << "4";
        QTest::newRow("same field") << int(query::InCon) << "OR"
                                    << "OR";
        QTest::newRow("other field") << int(query::ExtCon) << "AND"
                                     << "AND";
    }
    void fieldTexts()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        ConditionRow condition;
        query::setFieldText(condition, query::ConditionField(field), text);
        QTEST(query::fieldText(condition, query::ConditionField(field)), "shown");
        // Each field is its own: the others stay blank.
        for (int other = 0; other < query::conditionFieldCount; ++other)
            if (other != field)
                QCOMPARE(query::fieldText(condition, query::ConditionField(other)), QString());
    }

    void rowsWrittenAndReadInTheTablesOrder()
    {
        // Declared before the table, so that the table is destroyed first and the directory it
        // works in goes last.
        testsupport::TestEnvironment environment;
        engine::Table table;
        query::openConditionTable(table, environment.workingDirectory());
        ConditionRow blank;
        blank.field = QStringLiteral("Z.\"Z\"");
        // Written out of key order on purpose: by group, field and index the rows come back as
        // blank, (1, C, 1), (1, C, 2), (2, B, 1), which is positions 3, 2, 1, 0 of this list.
        const QList<ConditionRow> written = {row(2, "B.\"X\"", 1, "", "", "x", "2"),
                                             row(1, "C.\"Y\"", 2, "1", "2", "", "1"),
                                             row(1, "C.\"Y\"", 1, "", "", "3", "3"), blank};
        query::writeConditionRows(table, written);
        // The key orders by MainIndex, FldName and Index; a blank number comes first.
        const QList<ConditionRow> read = query::readConditionRows(table);
        QCOMPARE(read, (QList<ConditionRow>{blank, written[2], written[1], written[0]}));
        // Reading walks the cursor to the end, so a caller that wants a current row has to move it
        // back, as the next line does.
        QVERIFY(table.eof());
        table.first();
        QCOMPARE(query::currentConditionRow(table), blank);
        // Writing replaces every row.
        query::writeConditionRows(table, {written[0]});
        QCOMPARE(query::readConditionRows(table), QList<ConditionRow>{written[0]});
    }

    void valuesPostedOnlyWhenChanged()
    {
        testsupport::TestEnvironment environment;
        engine::Table table;
        query::openConditionTable(table, environment.workingDirectory());
        // The single value is left over from another kind, and writing the rows keeps it. That
        // gives the later update one field to change.
        const ConditionRow stored = row(1, "T.\"A\"", 1, "1", "9", "left over", "1");
        query::writeConditionRows(table, {stored});
        // The spy is set up after the rows are written, so only signals from the updates are
        // counted.
        QSignalSpy changes(&table, &engine::Table::dataChanged);
        query::updateValues(table, stored);
        QCOMPARE(changes.size(), 0);
        // Only the single value differs now, "left over" against blank, and that one difference
        // must be enough to cause a write.
        query::updateValues(table, stored.withOwnValuesOnly());
        QVERIFY(changes.size() > 0);
        // The update has to finish its own edit; a row left in edit state would not yet be stored
        // for others.
        QVERIFY(!table.isEditing());
        // Another reader sees the posted row.
        engine::Table again;
        // The names are taken while the first table is still open; it is then closed before the
        // second opens the same table.
        again.setDatabaseName(table.databaseName());
        again.setTableName(table.tableName());
        table.close();
        again.open();
        again.first();
        QCOMPARE(query::currentConditionRow(again), stored.withOwnValuesOnly());
    }
};

QTEST_GUILESS_MAIN(TestConditionStore)
#include "test_conditionstore.moc"
