// The table component over tables of both formats: moving, keys and key
// order, indexes by name, editing, bookmarks, field values and memos, and
// its notifications.
#include "tablefixtures.h"

#include "engine/dbase/dbasereader.h"
#include "engine/dbase/dbasewriter.h"
#include "engine/engineerror.h"
#include "engine/paradox/paradoxtable.h"
#include "engine/tables/filesetcommit.h"
#include "engine/tables/table.h"

#include "support/testenvironment.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using engine::FieldType;
using engine::Table;
using tablefixtures::field;

namespace {

// A table made for one test and already open. Members are destroyed in reverse order, so the table
// goes before the temporary folder that holds its files; swapping the two declarations would
// remove the folder under an open table.
struct OpenTable {
    QTemporaryDir directory;
    Table table;

    // The key argument is the number of leading fields that form the key; 0 makes a table without
    // one, which keeps its rows in the order given.
    OpenTable(const QString& fileName, const QList<engine::FieldInfo>& fields, int key, const QList<QVariantList>& rows)
    {
        tablefixtures::makeTable(directory.path(), fileName, fields, key, rows);
        table.setDatabaseName(directory.path());
        table.setTableName(fileName);
        table.open();
    }
};

const QList<engine::FieldInfo> nameAndNumber{field("Name", FieldType::String, 10),
                                             field("Number", FieldType::Integer, 4)};

// Shared by the _data slots of tests that must hold for both formats. The file's suffix decides
// which format is made, so each such test runs once as Paradox and once as dBASE.
void addFormats()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("paradox") << QStringLiteral("people.db");
    QTest::newRow("dbase") << QStringLiteral("people.dbf");
}

} // namespace

// Each test makes its own table in its own temporary folder, so the tests do not depend on their
// order. Many close and reopen the table before the last checks: that shows what reached the file
// and not just what the component holds in memory.
class TestTable : public QObject {
    Q_OBJECT

private slots:
    void movesInTableOrder_data() { addFormats(); }
    void movesInTableOrder()
    {
        QFETCH(QString, fileName);
        // The rows are out of alphabetical order on purpose: without a key the table must keep B,
        // A, C.
        OpenTable t(fileName, nameAndNumber, 0, {{"B", 2}, {"A", 1}, {"C", 3}});
        Table& table = t.table;
        QCOMPARE(table.recordCount(), 3);
        QVERIFY(table.bof());
        QVERIFY(!table.eof());
        QCOMPARE(table.fieldAsString(0), QStringLiteral("B"));
        table.next();
        QCOMPARE(table.fieldAsString(0), QStringLiteral("A"));
        QVERIFY(!table.bof());
        table.next();
        // From A, the first next() reaches C and this one runs past it. Only then is eof() true,
        // and C stays the current record.
        table.next();
        QVERIFY(table.eof());
        QCOMPARE(table.fieldAsString(0), QStringLiteral("C"));
        // Goes back from C, which was still current at the end, so it lands on A and not on C
        // again.
        table.prior();
        QCOMPARE(table.fieldAsInteger(1), 1);
        QVERIFY(!table.eof());
        table.prior();
        // The first prior() reaches B, and this one tries to go before it, which is what sets
        // bof().
        table.prior();
        QVERIFY(table.bof());
        QCOMPARE(table.fieldAsString(0), QStringLiteral("B"));
        // last() sets eof() at once, unlike next(), which must be called once more after reaching
        // the last record.
        table.last();
        QVERIFY(table.eof());
        QCOMPARE(table.fieldAsString(0), QStringLiteral("C"));
    }

    void emptyTableHasNoRecord_data() { addFormats(); }
    void emptyTableHasNoRecord()
    {
        QFETCH(QString, fileName);
        OpenTable t(fileName, nameAndNumber, 0, {{"A", 1}, {"B", 2}});
        t.table.emptyTable();
        QCOMPARE(t.table.recordCount(), 0);
        // With no records the cursor is at both ends, so a loop that tests eof() first does not
        // run at all.
        QVERIFY(t.table.eof() && t.table.bof());
        // Reading a field without a current record gives null and does not throw; deleting without
        // one is an error.
        QVERIFY(t.table.isNull(0));
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, t.table.deleteRecord());
        t.table.close();
        t.table.open();
        QCOMPARE(t.table.recordCount(), 0);
    }

    void keyedTableStaysInKeyOrder()
    {
        // The one key field is Id, and the rows are given as 3, 1, 2 to show that the table sorts
        // them itself.
        OpenTable t(QStringLiteral("keyed.db"),
                    {field("Id", FieldType::Integer, 4), field("Name", FieldType::String, 8)}, 1,
                    {{3, "three"}, {1, "one"}, {2, "two"}});
        Table& table = t.table;
        QCOMPARE(tablefixtures::columnTexts(table, 0), (QStringList{"1", "2", "3"}));
        // In a keyed table the key decides the place: the current record has no say, and 0 goes to
        // the front.
        table.insertRecord({0, "zero"});
        QCOMPARE(table.fieldAsString(1), QStringLiteral("zero")); // the posted record is current
        QVERIFY(table.findKey({1}));
        table.edit();
        // Changing the key from 1 to 5 moves the record from second place to last when it is
        // posted.
        table.setFieldAsInteger(0, 5);
        table.post();
        // The current position follows the moved record and does not stay at its old place.
        QCOMPARE(table.fieldAsString(1), QStringLiteral("one"));
        QCOMPARE(tablefixtures::columnTexts(table, 0), (QStringList{"0", "2", "3", "5"}));
        table.close();
        table.open();
        QCOMPARE(tablefixtures::columnTexts(table, 0), (QStringList{"0", "2", "3", "5"}));
        QCOMPARE(tablefixtures::columnTexts(table, 1), (QStringList{"zero", "two", "three", "one"}));
    }

    void keyViolationIsRefused()
    {
        OpenTable t(QStringLiteral("keyed.db"),
                    {field("Id", FieldType::Integer, 4), field("Name", FieldType::String, 8)}, 1,
                    {{1, "one"}, {2, "two"}});
        // Id 2 is taken. appendRecord() throws and also drops the new record, so the table is back
        // in Browse; a separate post() behaves differently, as shown below.
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, t.table.appendRecord({2, "again"}));
        QCOMPARE(t.table.state(), Table::State::Browse);
        t.table.first();
        t.table.edit();
        t.table.setFieldAsInteger(0, 2);
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, t.table.post());
        QVERIFY(t.table.isEditing()); // the user may correct the record
        // The edit has to be dropped before columnTexts() runs, since moving through the table
        // would try to post it again.
        t.table.cancel();
        QCOMPARE(tablefixtures::columnTexts(t.table, 1), (QStringList{"one", "two"}));
    }

    void findKey_data()
    {
        QTest::addColumn<QVariantList>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("current");
        QTest::newRow("whole key") << QVariantList{"B", 2} << true << "B2";
        // Two records have the letter B. The key order puts N = 1 before N = 2, so the first match
        // is B1, although B2 was written first.
        QTest::newRow("leading field only") << QVariantList{"B"} << true << "B1";
        // The key value "1" is text for a number field and has to be converted before it is
        // compared.
        QTest::newRow("number as text") << QVariantList{"C", "1"} << true << "C1";
        // A failed search leaves the position alone. After opening that is the first record in key
        // order, A1.
        QTest::newRow("missing keeps current") << QVariantList{"B", 9} << false << "A1";
        // "0" sorts before "A", so the search ends in front of the first record; that must not
        // count as a match.
        QTest::newRow("before all") << QVariantList{"0"} << false << "A1";
    }
    void findKey()
    {
        QFETCH(QVariantList, key);
        QFETCH(bool, found);
        QFETCH(QString, current);
        OpenTable t(QStringLiteral("pairs.db"),
                    {field("Letter", FieldType::String, 1), field("N", FieldType::SmallInt),
                     field("Text", FieldType::String, 5)},
                    2, {{"C", 1, "C1"}, {"B", 2, "B2"}, {"A", 1, "A1"}, {"B", 1, "B1"}});
        QCOMPARE(t.table.findKey(key), found);
        QCOMPARE(t.table.fieldAsString(2), current);
    }

    // Windows-1252 puts "€" (0x80) and "Œ" (0x8C) before "é" (0xE9); as
    // UTF-16 they come after it.
    void keyOrderIsTheOrderOfTheStoredBytes()
    {
        OpenTable t(QStringLiteral("words.db"), {field("Word", FieldType::String, 8), field("N", FieldType::SmallInt)},
                    1, {{"é", 1}, {"Zulu", 2}, {"€uro", 3}});
        // Added through the open table, so the order must also hold for a record put in later, not
        // only for those sorted when the table was made.
        t.table.appendRecord({"Œuvre", 4});
        // The first bytes are 0x5A, 0x80, 0x8C and 0xE9. In UTF-16 the order would be Zulu, é
        // (U+00E9), Œ (U+0152), €uro (U+20AC).
        const QStringList inFileOrder{"Zulu", "€uro", "Œuvre", "é"};
        QCOMPARE(tablefixtures::columnTexts(t.table, 0), inFileOrder);
        t.table.close();
        t.table.open();
        QCOMPARE(tablefixtures::columnTexts(t.table, 0), inFileOrder);
    }

    // The first record of a leading key value is the first in the file's order.
    void findKeyFollowsTheFileOrder()
    {
        OpenTable t(QStringLiteral("pairs.db"),
                    {field("Letter", FieldType::String, 1), field("Word", FieldType::String, 8)}, 2,
                    {{"B", "x"}, {"A", "é"}});
        // The key order is now A €, A é, B x, because 0x80 comes before 0xE9. Comparing UTF-16
        // values would make é the first record for "A".
        t.table.appendRecord({"A", "€"});
        QVERIFY(t.table.findKey({"A"}));
        QCOMPARE(t.table.fieldAsString(1), QStringLiteral("€"));
        // Moves to the B record first, so that finding é has to change the position.
        t.table.last();
        QVERIFY(t.table.findKey({"A", "é"}));
        QCOMPARE(t.table.fieldAsString(1), QStringLiteral("é"));
    }

    // BCD keys are exact decimals: they differ where doubles would not.
    void bcdKeysCompareExactly()
    {
        // At this size neighbouring doubles are 2 apart, so 12345678901234567.01 and
        // 12345678901234567.02 would both become 12345678901234568 and clash as keys. The values
        // are passed as text to keep each digit.
        OpenTable t(QStringLiteral("amounts.db"),
                    {field("Amount", FieldType::BCD, 2, 2), field("Name", FieldType::String, 8)}, 1,
                    {{"12345678901234567.02", "b"}, {"-1", "minus"}});
        t.table.appendRecord({"12345678901234567.01", "a"});
        t.table.appendRecord({"0.5", "half"});
        // By value the order is -1, 0.5, the amount ending in .01, the one ending in .02. As text,
        // "12..." would come before "0.5" is even considered by size, so the names also show that
        // numbers are compared.
        const QStringList names{"minus", "half", "a", "b"};
        QCOMPARE(tablefixtures::columnTexts(t.table, 1), names);
        QVERIFY(t.table.findKey({"12345678901234567.01"}));
        QCOMPARE(t.table.fieldAsString(1), QStringLiteral("a"));
        // The same decimal written another way is the same key.
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, t.table.appendRecord({"0.50", "again"}));
        t.table.close();
        t.table.open();
        QCOMPARE(tablefixtures::columnTexts(t.table, 1), names);
    }

    // An index made in memory orders text by the bytes of the table's code page.
    void indexOrdersTextAsTheFileKeepsIt_data() { addFormats(); }
    void indexOrdersTextAsTheFileKeepsIt()
    {
        QFETCH(QString, fileName);
        OpenTable t(fileName, nameAndNumber, 0, {{"é", 1}, {"Zulu", 2}, {"€uro", 3}, {"", 4}});
        // The index is given by field positions, here field 0. Adding it does not switch to it:
        // setIndexName() does that.
        t.table.addIndex(QStringLiteral("ByName"), {0});
        t.table.setIndexName(QStringLiteral("ByName"));
        // The numbers stand for the names in index order: the blank name first, then Zulu (0x5A),
        // €uro (0x80) and é (0xE9).
        QCOMPARE(tablefixtures::columnTexts(t.table, 1), (QStringList{"4", "2", "3", "1"}));
        // With an index active, findKey() searches by the index's fields; this table has no key of
        // its own.
        QVERIFY(t.table.findKey({"€uro"}));
        QCOMPARE(t.table.fieldAsInteger(1), 3);
    }

    // As the format's own program does: the header's next value is kept.
    void autoincrementValuesAreNeverGivenTwice()
    {
        QTemporaryDir directory;
        engine::FieldInfo serial = field("Serial", FieldType::Integer, 4);
        // The field is an ordinary Integer to the engine; the native type is what makes it count
        // by itself.
        serial.nativeType = QStringLiteral("Autoincrement");
        // A null value leaves the number to the table, so "one" gets 1.
        tablefixtures::makeTable(directory.path(), QStringLiteral("serials.db"),
                                 {serial, field("Name", FieldType::String, 8)}, 1, {{QVariant(), "one"}});
        Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(QStringLiteral("serials.db"));
        table.open();
        table.appendRecord({QVariant(), "two"});
        QCOMPARE(table.fieldAsInteger(0), 2);
        table.deleteRecord();
        // Number 2 was just deleted, and the highest one left is 1. The new record still gets 3.
        table.appendRecord({QVariant(), "three"});
        QCOMPARE(table.fieldAsInteger(0), 3);
        table.deleteRecord();
        table.close();
        table.open();
        // Record 3 was deleted before closing, so 4 can only come from a counter kept in the file,
        // not from the records that remain.
        table.appendRecord({QVariant(), "four"});
        QCOMPARE(table.fieldAsInteger(0), 4);
        QCOMPARE(tablefixtures::columnTexts(table, 0), (QStringList{"1", "4"}));
    }

    // After a delete the following record becomes current. The last record has none after it, so
    // there the one before it does: deleting C leaves B current.
    void deleteMakesNextCurrent_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("first") << 0 << "B" << QStringList{"B", "C"};
        QTest::newRow("middle") << 1 << "C" << QStringList{"A", "C"};
        QTest::newRow("last") << 2 << "B" << QStringList{"A", "B"};
    }
    void deleteMakesNextCurrent()
    {
        QFETCH(int, position);
        QFETCH(QString, current);
        QFETCH(QStringList, remaining);
        for (const QString& fileName : {QStringLiteral("abc.db"), QStringLiteral("abc.dbf")}) {
            OpenTable t(fileName, nameAndNumber, 0, {{"A", 1}, {"B", 2}, {"C", 3}});
            t.table.first();
            for (int i = 0; i < position; ++i)
                t.table.next();
            t.table.deleteRecord();
            QCOMPARE(t.table.fieldAsString(0), current);
            // Checked after the current field, since columnTexts() walks through the whole table,
            // though it returns to its bookmark at the end.
            QCOMPARE(tablefixtures::columnTexts(t.table, 0), remaining);
        }
    }

    void insertGoesBeforeCurrentAppendAtEnd_data() { addFormats(); }
    void insertGoesBeforeCurrentAppendAtEnd()
    {
        QFETCH(QString, fileName);
        OpenTable t(fileName, nameAndNumber, 0, {{"A", 1}, {"C", 3}});
        t.table.first();
        t.table.next();
        // C is current after the two moves, so B goes between A and C. appendRecord() ignores the
        // position and puts D after C.
        t.table.insertRecord({"B", 2});
        t.table.appendRecord({"D", 4});
        t.table.first();
        // insert() with the first record current must make a new first record, not one behind it.
        t.table.insert();
        t.table.setFieldAsString(0, QStringLiteral("0"));
        t.table.post();
        QCOMPARE(tablefixtures::columnTexts(t.table, 0), (QStringList{"0", "A", "B", "C", "D"}));
        // columnTexts() has put the position back on the record it found current, the one just
        // posted.
        QCOMPARE(t.table.fieldAsString(0), QStringLiteral("0"));
    }

    void cancelDropsTheChange()
    {
        OpenTable t(QStringLiteral("a.db"), nameAndNumber, 0, {{"A", 1}});
        t.table.edit();
        t.table.setFieldAsString(0, QStringLiteral("changed"));
        // While editing, reads give the changed value, before anything is posted.
        QCOMPARE(t.table.fieldAsString(0), QStringLiteral("changed"));
        t.table.cancel();
        QCOMPARE(t.table.fieldAsString(0), QStringLiteral("A"));
        t.table.append();
        t.table.cancel();
        QCOMPARE(t.table.recordCount(), 1);
        // A field can be set only between edit(), insert() or append() and the matching post() or
        // cancel().
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, t.table.setFieldAsString(0, QStringLiteral("x")));
    }

    void movingPostsTheEdit()
    {
        OpenTable t(QStringLiteral("a.db"), nameAndNumber, 0, {{"A", 1}, {"B", 2}});
        t.table.edit();
        t.table.setFieldAsInteger(1, 10);
        // Leaving the record posts the pending change, with no call of post().
        t.table.next();
        QCOMPARE(t.table.state(), Table::State::Browse);
        t.table.close();
        t.table.open();
        // A is current again after opening, and its 10 has been read from the file.
        QCOMPARE(t.table.fieldAsInteger(1), 10);
    }

    void movingDropsAnUntouchedNewRecord()
    {
        OpenTable t(QStringLiteral("a.db"), nameAndNumber, 0, {{"A", 1}});
        t.table.append();
        // No field of the new record was set, so leaving it drops it and the count stays 1.
        t.table.first();
        QCOMPARE(t.table.state(), Table::State::Browse);
        QCOMPARE(t.table.recordCount(), 1);
        t.table.insert();
        t.table.setFieldAsString(0, QStringLiteral("B"));
        // Here one field was set, which is enough for the move to post the record and not drop it.
        t.table.last();
        QCOMPARE(t.table.recordCount(), 2);
    }

    void fieldText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read"); // empty: refused
        // Text that is too long is cut without an error, while a number out of range is refused.
        QTest::newRow("string cut to width") << int(FieldType::String) << 5 << "abcdefgh"
                                             << "abcde";
        QTest::newRow("string kept") << int(FieldType::String) << 5 << "abc"
                                     << "abc";
        QTest::newRow("small integer") << int(FieldType::SmallInt) << 0 << "-32767"
                                       << "-32767";
        // A C++ short could hold -32768, but the field cannot: the smallest value taken is -32767.
        // The 4-byte integer has the same gap, with -2147483647 as its smallest.
        QTest::newRow("small integer too small") << int(FieldType::SmallInt) << 0 << "-32768"
                                                 << "";
        QTest::newRow("small integer too large") << int(FieldType::SmallInt) << 0 << "32768"
                                                 << "";
        // The leading space is accepted and does not come back.
        QTest::newRow("integer") << int(FieldType::Integer) << 4 << " 2147483647"
                                 << "2147483647";
        QTest::newRow("integer too large") << int(FieldType::Integer) << 4 << "2147483648"
                                           << "";
        QTest::newRow("integer smallest") << int(FieldType::Integer) << 4 << "-2147483647"
                                          << "-2147483647";
        QTest::newRow("integer too small") << int(FieldType::Integer) << 4 << "-2147483648"
                                           << "";
        QTest::newRow("integer not a number") << int(FieldType::Integer) << 4 << "12a"
                                              << "";
        QTest::newRow("float") << int(FieldType::Float) << 0 << "-0.1"
                               << "-0.1";
        QTest::newRow("currency") << int(FieldType::Currency) << 0 << "1234.5"
                                  << "1234.5";
        QTest::newRow("date before 1900") << int(FieldType::Date) << 0 << "1899-12-31"
                                          << "1899-12-31";
        // Correctly written, but February 2001 has no 30th day, so the form alone is not enough.
        QTest::newRow("date not a date") << int(FieldType::Date) << 0 << "2001-02-30"
                                         << "";
        // Words for logical values are taken in upper case too and read back in lower case.
        QTest::newRow("logical") << int(FieldType::Logical) << 0 << "TRUE"
                                 << "true";
        QTest::newRow("logical not a word") << int(FieldType::Logical) << 0 << "maybe"
                                            << "";
        // Milliseconds are written out when there are some; the next row shows that a whole second
        // reads back without them.
        QTest::newRow("time with milliseconds") << int(FieldType::Time) << 0 << "23:59:58.250"
                                                << "23:59:58.250";
        QTest::newRow("time") << int(FieldType::Time) << 0 << "07:05:00"
                              << "07:05:00";
        QTest::newRow("timestamp") << int(FieldType::DateTime) << 0 << "2024-02-29T12:00:01"
                                   << "2024-02-29T12:00:01";
    }
    void fieldText()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QString, written);
        QFETCH(QString, read);
        OpenTable t(QStringLiteral("v.db"), {field("V", FieldType(type), size)}, 0, {});
        t.table.append();
        // An empty expected text marks a refusal, so no row of this table can stand for a value
        // that reads back empty. The refusal comes from setting the field, before any post().
        if (read.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(engine::EngineError, t.table.setFieldAsString(0, written));
            return;
        }
        t.table.setFieldAsString(0, written);
        t.table.post();
        t.table.close();
        t.table.open();
        QCOMPARE(t.table.fieldAsString(0), read);
    }

    void blankFieldReadsEmpty()
    {
        // The row has a value for Name only, so Number is left blank.
        OpenTable t(QStringLiteral("v.db"), nameAndNumber, 0, {{"A"}});
        QVERIFY(t.table.isNull(1));
        QCOMPARE(t.table.fieldAsString(1), QString());
        // A blank number reads as 0. Only isNull() tells it from a stored 0.
        QCOMPARE(t.table.fieldAsInteger(1), 0);
        t.table.edit();
        // Setting empty text blanks the field: afterwards it is null, not a string of length zero.
        t.table.setFieldAsString(0, QString());
        t.table.post();
        QVERIFY(t.table.isNull(0));
    }

    void memoLines_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("lines");
        const QStringList longLines{QString(3000, QLatin1Char('x')), QStringLiteral("second"),
                                    QString(700, QLatin1Char('y'))};
        for (const QString& fileName : {QStringLiteral("m.db"), QStringLiteral("m.dbf")}) {
            const QByteArray format = fileName.toLatin1();
            QTest::newRow(format + " none") << fileName << QStringList{};
            QTest::newRow(format + " one") << fileName << QStringList{"CUSTOMER"};
            // The empty last line must survive. The text is "a", "", "b", "", each with its line
            // end, so it ends in two line ends, and dropping the final one must not take the empty
            // line along.
            QTest::newRow(format + " empty line kept") << fileName << QStringList{"a", "", "b", ""};
            QTest::newRow(format + " shorter than the record part") << fileName << QStringList{"ab"};
            QTest::newRow(format + " several blocks") << fileName << longLines;
        }
    }
    void memoLines()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, lines);
        // The record exists first, without a memo, so each case gives a memo to a record that had
        // none.
        OpenTable t(fileName, {field("Name", FieldType::String, 10), field("Notes", FieldType::Memo, 40)}, 0, {{"x"}});
        t.table.edit();
        t.table.setMemoLines(1, lines);
        t.table.post();
        t.table.close();
        t.table.open();
        QCOMPARE(t.table.memoLines(1), lines);
        // As one text, each line including the last ends in CR LF, so "CUSTOMER" reads as
        // "CUSTOMER\r\n". No lines at all read as empty text, not as a lone line end.
        QCOMPARE(t.table.fieldAsString(1),
                 lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    void indexByNameKeepsCurrentRecord()
    {
        QTemporaryDir directory;
        using tablefixtures::field;
        // The first three fields form the key, so the pairs with the same MainIndex and FldName
        // differ in Index.
        tablefixtures::makeTable(directory.path(), QStringLiteral("ASKPRM.DB"),
                                 {field("MainIndex", FieldType::Integer), field("FldName", FieldType::String, 35),
                                  field("Index", FieldType::Integer), field("FVal", FieldType::String, 20),
                                  field("TVal", FieldType::String, 20), field("NotVal", FieldType::String, 20)},
                                 3);
        Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(QStringLiteral("ASKPRM.DB"));
        table.setExclusive(true);
        table.open();
        // Field 1 is FldName. The index is added while the table is empty, so the records appended
        // below must find their way into it.
        table.addIndex(QStringLiteral("ByFldName"), {1});
        table.appendRecord({1, "ORDERS.\"NO\"", 1});
        table.appendRecord({2, "CUSTOMER.\"NAME\"", 1});
        table.appendRecord({2, "CUSTOMER.\"NAME\"", 2, "", "", "X"});
        table.appendRecord({3, "ALPHA.\"A\"", 1});
        // Makes the second of the two CUSTOMER records current; the X in its last field identifies
        // it after the order changes.
        QVERIFY(table.findKey({2, "CUSTOMER.\"NAME\"", 2}));
        QCOMPARE(table.indexNames(), QStringList{"ByFldName"});
        table.setIndexName(QStringLiteral("ByFldName"));
        // Changing the order keeps the record, not the position: it stays the one with the X.
        QCOMPARE(table.fieldAsString(5), QStringLiteral("X"));
        QCOMPARE(tablefixtures::columnTexts(table, 1),
                 (QStringList{"ALPHA.\"A\"", "CUSTOMER.\"NAME\"", "CUSTOMER.\"NAME\"", "ORDERS.\"NO\""}));
        // The key is now a single FldName, since findKey() takes the fields of the active index
        // and no longer the three of the table.
        QVERIFY(table.findKey({"CUSTOMER.\"NAME\""}));
        QCOMPARE(table.fieldAsInteger(2), 1); // the first of its group
        // The last record by FldName is ORDERS."NO", the one with MainIndex 1.
        table.last();
        QCOMPARE(table.fieldAsInteger(0), 1);
        table.setIndexName(QString());
        // Back in the table's own order the same record is current, though it is now the first and
        // no longer the last.
        QCOMPARE(table.fieldAsInteger(0), 1);
        QCOMPARE(tablefixtures::columnTexts(table, 0), (QStringList{"1", "2", "2", "3"}));
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, table.setIndexName(QStringLiteral("NoSuchIndex")));
    }

    void bookmarks()
    {
        OpenTable t(QStringLiteral("b.db"), nameAndNumber, 0, {{"A", 1}, {"B", 2}, {"C", 3}});
        t.table.next();
        const Table::Bookmark mark = t.table.bookmark();
        t.table.last();
        QVERIFY(t.table.bookmarkValid(mark));
        t.table.gotoBookmark(mark);
        QCOMPARE(t.table.fieldAsString(0), QStringLiteral("B"));
        t.table.first();
        const Table::Bookmark firstMark = t.table.bookmark();
        t.table.gotoBookmark(mark);
        // Deletes B, the record that was marked. The mark on A must stay valid, so a delete may
        // not spoil all bookmarks.
        t.table.deleteRecord();
        QVERIFY(!t.table.bookmarkValid(mark));
        QVERIFY(t.table.bookmarkValid(firstMark));
        // Going to a deleted record is an error; landing quietly on a neighbour would let a caller
        // change the wrong record.
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, t.table.gotoBookmark(mark));
    }

    void notifications()
    {
        QTemporaryDir directory;
        tablefixtures::makeTable(directory.path(), QStringLiteral("n.db"), nameAndNumber, 0, {{"A", 1}, {"B", 2}});
        Table table;
        table.setDatabaseName(directory.path());
        // The name lacks its suffix and differs in case from n.db.
        table.setTableName(QStringLiteral("N")); // bare names are resolved
        QSignalSpy opened(&table, &Table::afterOpen);
        QSignalSpy changed(&table, &Table::dataChanged);
        table.open();
        QCOMPARE(opened.count(), 1);
        // Drops whatever open() itself signalled, so the count below belongs to next() alone.
        changed.clear();
        table.next();
        QCOMPARE(changed.count(), 1);
        // -1 says that the whole record changed, as after a move. A change of one field carries
        // that field's number, as checked next.
        QCOMPARE(changed.takeFirst().at(0).toInt(), -1);
        table.edit();
        table.setFieldAsInteger(1, 7);
        QCOMPARE(changed.takeFirst().at(0).toInt(), 1);
        table.close();
        table.open();
        QCOMPARE(opened.count(), 2);
    }

    void databaseIsAnAliasOrADirectory_data()
    {
        QTest::addColumn<QString>("database"); // "@" stands for the table's folder
        QTest::addColumn<bool>("opens");
        QTest::newRow("alias") << "SALES" << true;
        QTest::newRow("alias in other case") << "sales" << true;
        QTest::newRow("folder as a path") << "@" << true;
        QTest::newRow("unknown alias") << "NOSUCH" << false;
    }
    void databaseIsAnAliasOrADirectory()
    {
        QFETCH(QString, database);
        QFETCH(bool, opens);
        testsupport::TestEnvironment environment;
        const QString directory = environment.makeDirectory(QStringLiteral("sales"));
        // The file has one section for each alias, with the folder under PATH.
        environment.writeAliasFile(QStringLiteral("[SALES]\nPATH=%1\n").arg(directory));
        tablefixtures::makeTable(directory, QStringLiteral("CUSTOMER.DBF"), nameAndNumber, 0, {{"Ann", 1}});
        Table table;
        // The folder is known only at run time, so the data row can hold no more than a mark for
        // it.
        table.setDatabaseName(database == QLatin1String("@") ? directory : database);
        table.setTableName(QStringLiteral("customer"));
        if (!opens) {
            QVERIFY_THROWS_EXCEPTION(engine::EngineError, table.open());
            return;
        }
        table.open();
        QCOMPARE(table.fieldAsString(0), QStringLiteral("Ann"));
        // The table was asked for as "customer"; filePath() gives the name as it stands on disk.
        QCOMPARE(QFileInfo(table.filePath()).fileName(), QStringLiteral("CUSTOMER.DBF"));
    }

    void rewriteKeepsTheParadoxLayout()
    {
        QTemporaryDir directory;
        // Written with the format's own writer, because the test needs to choose the code page,
        // block size and file version itself. A rewrite has to carry them over from the old file.
        engine::paradox::ParadoxLayout layout;
        layout.fields = {field("Id", FieldType::Integer), field("Name", FieldType::String, 12),
                         field("Notes", FieldType::Memo, 20)};
        layout.keyFieldCount = 1;
        layout.codePage = 1255;
        layout.blockSizeKB = 2;
        layout.fileVersion = 50;
        const QString path = directory.filePath(QStringLiteral("HEB.DB"));
        engine::paradox::writeParadoxTable(
            {path, directory.filePath(QStringLiteral("HEB.MB")), directory.filePath(QStringLiteral("HEB.PX"))}, layout,
            {{1, QStringLiteral("שלום"), QStringLiteral("הערה\r\n")}});
        // Secondary indexes of the old records; a validity file stays valid.
        for (const QString& name : {QStringLiteral("HEB.X02"), QStringLiteral("heb.y02"), QStringLiteral("HEB.VAL")}) {
            // Empty files will do, since only their presence is checked.
            QFile file(directory.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(QStringLiteral("heb"));
        table.open();
        // Adding a record rewrites the table. The new one has no memo, while the old one's memo
        // must come through the rewrite.
        table.appendRecord({2, QStringLiteral("עולם")});
        // Read from the file while the table is still open, so the post must already have written
        // it.
        const engine::paradox::ParadoxLayout after = engine::paradox::readParadoxLayout(path);
        QCOMPARE(after.codePage, 1255);
        QCOMPARE(after.blockSizeKB, 2);
        QCOMPARE(after.fileVersion, 50);
        QCOMPARE(after.keyFieldCount, 1);
        QCOMPARE(after.fields.size(), 3);
        QCOMPARE(after.fields[2].size, 20);
        QCOMPARE(tablefixtures::columnTexts(table, 1), (QStringList{"שלום", "עולם"}));
        // The appended record is current here, and its memo was left out.
        QCOMPARE(table.memoLines(2), QStringList());
        table.first();
        QCOMPARE(table.memoLines(2), QStringList{"הערה"});
        // Secondary indexes made for the old records would lead to wrong places after the rewrite,
        // so they are removed. The lower-case heb.y02 shows that names are matched without regard
        // to case.
        QVERIFY(!QFile::exists(directory.filePath(QStringLiteral("HEB.X02"))));
        QVERIFY(!QFile::exists(directory.filePath(QStringLiteral("heb.y02"))));
        QVERIFY(QFile::exists(directory.filePath(QStringLiteral("HEB.VAL"))));
    }

    void rewriteKeepsTheDbaseVersion_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("versionByte");
        // The expected number is the first byte of the file, which tells the dBASE version and
        // whether there are memos.
        QTest::newRow("dBASE III with memos") << int(engine::dbase::DbaseFormat::DBase3) << 0x83;
        QTest::newRow("dBASE IV with memos") << int(engine::dbase::DbaseFormat::DBase4) << 0x8B;
    }
    void rewriteKeepsTheDbaseVersion()
    {
        QFETCH(int, format);
        QFETCH(int, versionByte);
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("OLD.DBF"));
        engine::dbase::DbaseWriteOptions options;
        options.format = engine::dbase::DbaseFormat(format);
        // A Cyrillic code page: if the rewrite lost it, the names and memos would no longer read
        // back.
        options.codePage = 866;
        engine::dbase::writeDbaseTable(path, {field("NAME", FieldType::String, 10), field("NOTES", FieldType::Memo)},
                                       {{QStringLiteral("Иван"), QStringLiteral("первый")}}, options);
        Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(QStringLiteral("old.dbf"));
        table.open();
        table.appendRecord({QStringLiteral("Пётр"), QStringLiteral("второй")});
        // Read directly from the file, so the check does not rest on what the open table
        // remembers.
        const engine::dbase::DbaseHeader header = engine::dbase::readDbaseHeader(path);
        QCOMPARE(int(header.versionByte), versionByte);
        QCOMPARE(header.codePage, 866);
        table.close();
        table.open();
        // Field 1 is the memo field: the old memo and the new one must both be found after the
        // rewrite.
        QCOMPARE(tablefixtures::columnTexts(table, 1), (QStringList{"первый", "второй"}));
    }

    // The index file's place is taken by a directory, so its rename fails
    // once the journal is in place: the change has happened all the same.
    void writeWithItsJournalInPlaceHasHappened()
    {
        OpenTable t(QStringLiteral("T.DB"), {field("Id", FieldType::Integer, 4), field("Name", FieldType::String, 8)},
                    1, {{1, "one"}, {2, "two"}});
        QDir directory(t.directory.path());
        // The key gave the table an index file. It has to go before a directory can take its name.
        QVERIFY(directory.remove(QStringLiteral("T.PX")));
        QVERIFY(directory.mkdir(QStringLiteral("T.PX")));
        // Must not throw. An error here would make the caller believe that the record was not
        // added, while the next opener would finish the change.
        t.table.appendRecord({3, "three"});
        QCOMPARE(t.table.state(), Table::State::Browse);
        QCOMPARE(t.table.fieldAsString(1), QStringLiteral("three"));
        QVERIFY(QFile::exists(engine::FileSetCommit::journalPath(t.table.filePath())));
        QVERIFY(directory.rmdir(QStringLiteral("T.PX")));
        // The table that made the change goes on working with all three records, although its
        // journal is still waiting.
        QCOMPARE(tablefixtures::columnTexts(t.table, 1), (QStringList{"one", "two", "three"}));
        Table other;
        other.setDatabaseName(directory.path());
        other.setTableName(QStringLiteral("T.DB"));
        // Plays the next opener: open() finds the journal and finishes the rename, now that the
        // directory is gone.
        other.open();
        QCOMPARE(tablefixtures::columnTexts(other, 1), (QStringList{"one", "two", "three"}));
        // isFile() matters here, because a directory of that name would also pass a plain test for
        // existence.
        QVERIFY(QFileInfo(directory.filePath(QStringLiteral("T.PX"))).isFile());
        QVERIFY(!QFile::exists(engine::FileSetCommit::journalPath(t.table.filePath())));
    }

    void openErrorsNameTheTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing table") << QStringLiteral("nosuch.db");
        QTest::newRow("not a table file") << QStringLiteral("notes.txt");
    }
    void openErrorsNameTheTable()
    {
        QFETCH(QString, name);
        QTemporaryDir directory;
        // The file exists but is empty, so opening it must fail for its kind and not because it is
        // missing.
        QFile notes(directory.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(name);
        try {
            table.open();
            // Returns from the test, so an unexpected success is not taken for the error caught
            // below.
            QFAIL("opened");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(name), qPrintable(error.message()));
        }
        // A failed open() must leave the table closed, so that the caller can set another name and
        // try again.
        QVERIFY(!table.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestTable)
#include "test_table.moc"
