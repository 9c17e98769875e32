// The dBASE writer: values of every type it writes read back unchanged
// through our reader, the layout choices (memo file name, block size,
// stage paths), and the refusals that keep bad data out of a table.
#include "engine/dbase/dbasereader.h"
#include "engine/dbase/dbasewriter.h"
#include "engine/engineerror.h"
#include "support/tablebuilders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using engine::EngineError;
using engine::FieldInfo;
using engine::FieldType;
using engine::Record;
using engine::dbase::DbaseFormat;
using engine::dbase::DbaseWriteOptions;

// Qt Test keeps each data column in a QVariant, so the enum types used as columns are registered
// with the meta-type system. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(engine::FieldType)
Q_DECLARE_METATYPE(engine::dbase::DbaseFormat)

namespace {

// Opens a fresh reader on the finished file, so nothing the writer holds in memory can reach the
// comparison. Records come back in the reader's order, and a table without records gives an empty
// list.
QList<Record> readAll(const QString& path)
{
    auto reader = engine::dbase::openDbaseReader(path);
    QList<Record> records;
    Record record;
    // One Record is reused for every call of next(). The append stores a copy, so the following
    // read does not change records already collected.
    while (reader->next(record))
        records.append(record);
    return records;
}

using testsupport::field;

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data first fills the
// rows for the slot of the same name. Each test works in its own temporary folder, which lets it
// check the complete list of files left behind.
class TestDbaseWriter : public QObject {
    Q_OBJECT

private slots:
    void valuesReadBack_data();
    void valuesReadBack();
    void memoFilePlacement_data();
    void memoFilePlacement();
    void largeMemoBlocks();
    void refusals_data();
    void refusals();
    void unfinishedTableRemoved();
    void lastUpdateDate();

private:
    QTemporaryDir dir_;
};

// A row gives the field and value to write, then the type and value expected on reading. The two
// pairs differ where the table keeps less than was asked: Currency, Integer and SmallInt return as
// Float, Graphic returns as Blob, and an empty string returns as a blank.
void TestDbaseWriter::valuesReadBack_data()
{
    QTest::addColumn<DbaseFormat>("format");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<FieldInfo>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<FieldType>("readType");
    QTest::addColumn<QVariant>("readValue");

    // An invalid QVariant stands for a blank, both as a value to write and as the value expected
    // back.
    const QVariant blank;
    const auto both = {DbaseFormat::DBase3, DbaseFormat::DBase4};
    for (DbaseFormat format : both) {
        // The prefix keeps row names distinct, since the loop adds the same rows once for each
        // format.
        const QByteArray v = format == DbaseFormat::DBase3 ? "III " : "IV ";
        QTest::newRow(v + "string") << format << 1252 << field("S", FieldType::String, 10)
                                    << QVariant(QStringLiteral("abc")) << FieldType::String
                                    << QVariant(QStringLiteral("abc"));
        QTest::newRow(v + "string full width")
            << format << 1252 << field("S", FieldType::String, 3) << QVariant(QStringLiteral("xyz"))
            << FieldType::String << QVariant(QStringLiteral("xyz"));
        // The two blanks at the end cannot be told from the padding that fills the width of 10, so
        // they are lost. The leading blank is data and must survive.
        QTest::newRow(v + "string trailing blanks dropped")
            << format << 1252 << field("S", FieldType::String, 10) << QVariant(QStringLiteral(" a b  "))
            << FieldType::String << QVariant(QStringLiteral(" a b"));
        QTest::newRow(v + "string empty is blank")
            << format << 1252 << field("S", FieldType::String, 5) << QVariant(QString()) << FieldType::String << blank;
        // Five letters take five bytes in this single-byte code page, which leaves three of the
        // eight for padding. The next row writes the same word in 862, where the letters have
        // other byte values, so reading must follow the code page stored in the table.
        QTest::newRow(v + "Hebrew in 1255")
            << format << 1255 << field("S", FieldType::String, 8) << QVariant(QStringLiteral("דוגמה"))
            << FieldType::String << QVariant(QStringLiteral("דוגמה"));
        QTest::newRow(v + "Hebrew in 862")
            << format << 862 << field("S", FieldType::String, 8) << QVariant(QStringLiteral("דוגמה"))
            << FieldType::String << QVariant(QStringLiteral("דוגמה"));
        QTest::newRow(v + "float negative") << format << 1252 << field("F", FieldType::Float, 12, 3)
                                            << QVariant(-1234.567) << FieldType::Float << QVariant(-1234.567);
        QTest::newRow(v + "float rounded to its decimals") << format << 1252 << field("F", FieldType::Float, 8, 2)
                                                           << QVariant(2.345678) << FieldType::Float << QVariant(2.35);
        // 1/1024 is exactly 0.0009765625, which uses all ten decimals and loses nothing to
        // rounding. The native letter F is part of the request, and valuesReadBack() checks it in
        // the header.
        QTest::newRow(v + "F letter kept")
            << format << 1252 << field("F", FieldType::Float, 20, 10, QStringLiteral("F")) << QVariant(1.0 / 1024)
            << FieldType::Float << QVariant(0.0009765625);
        QTest::newRow(v + "currency") << format << 1252 << field("C", FieldType::Currency, 15, 2)
                                      << QVariant(-99999999.99) << FieldType::Float << QVariant(-99999999.99);
        // No width is given, so the writer has to choose one. This value needs the most room of
        // any 32-bit integer: ten digits and the sign, 11 characters.
        QTest::newRow(v + "integer smallest")
            << format << 1252 << field("I", FieldType::Integer) << QVariant(qint64(-2147483648LL)) << FieldType::Float
            << QVariant(-2147483648.0);
        QTest::newRow(v + "small integer") << format << 1252 << field("I", FieldType::SmallInt)
                                           << QVariant(qint64(-32768)) << FieldType::Float << QVariant(-32768.0);
        // A blank number must stay a blank and not come back as 0.
        QTest::newRow(v + "number blank")
            << format << 1252 << field("F", FieldType::Float, 10, 2) << blank << FieldType::Float << blank;
        QTest::newRow(v + "date before 1900")
            << format << 1252 << field("D", FieldType::Date) << QVariant(QDate(1812, 6, 24)) << FieldType::Date
            << QVariant(QDate(1812, 6, 24));
        // The year has to be padded with zeros to four digits, as 00050131, or the date would not
        // fill its eight characters.
        QTest::newRow(v + "date of year 5")
            << format << 1252 << field("D", FieldType::Date) << QVariant(QDate(5, 1, 31)) << FieldType::Date
            << QVariant(QDate(5, 1, 31));
        QTest::newRow(v + "date blank") << format << 1252 << field("D", FieldType::Date) << blank << FieldType::Date
                                        << blank;
        QTest::newRow(v + "logical true") << format << 1252 << field("L", FieldType::Logical) << QVariant(true)
                                          << FieldType::Logical << QVariant(true);
        QTest::newRow(v + "logical false") << format << 1252 << field("L", FieldType::Logical) << QVariant(false)
                                           << FieldType::Logical << QVariant(false);
        QTest::newRow(v + "logical blank")
            << format << 1252 << field("L", FieldType::Logical) << blank << FieldType::Logical << blank;
        QTest::newRow(v + "memo") << format << 1252 << field("M", FieldType::Memo)
                                  << QVariant(QStringLiteral("one\r\ntwo")) << FieldType::Memo
                                  << QVariant(QStringLiteral("one\r\ntwo"));
        // The letter takes one byte in code page 1251, so the memo is 3000 bytes long and runs
        // over several blocks: more than five of the 512-byte blocks of dBASE III.
        QTest::newRow(v + "memo of many blocks")
            << format << 1251 << field("M", FieldType::Memo) << QVariant(QString(3000, QChar(0x0416)))
            << FieldType::Memo << QVariant(QString(3000, QChar(0x0416)));
        QTest::newRow(v + "memo blank") << format << 1252 << field("M", FieldType::Memo) << blank << FieldType::Memo
                                        << blank;
    }
    // The length is passed because the data starts with a zero byte, where a plain C string would
    // end. The pair of 0x1A bytes would end a dBASE III memo, but here it must be kept as data.
    const QByteArray binary("\x00\x1A\x1A\xFF\x08", 5);
    QTest::newRow("IV blob with end marks inside") << DbaseFormat::DBase4 << 1252 << field("B", FieldType::Blob)
                                                   << QVariant(binary) << FieldType::Blob << QVariant(binary);
    QTest::newRow("IV OLE read as a blob stays OLE")
        << DbaseFormat::DBase4 << 1252 << field("G", FieldType::Blob, 10, 0, QStringLiteral("G"))
        << QVariant(QByteArray("ole")) << FieldType::Blob << QVariant(QByteArray("ole"));
    // The value ends in .5, which a double holds exactly, so the comparison does not depend on
    // rounding.
    QTest::newRow("III number wider than dBASE makes")
        << DbaseFormat::DBase3 << 1252 << field("N", FieldType::Float, 30, 4) << QVariant(-1234567890.5)
        << FieldType::Float << QVariant(-1234567890.5);
    QTest::newRow("IV graphic as OLE") << DbaseFormat::DBase4 << 1252 << field("G", FieldType::Graphic)
                                       << QVariant(QByteArray(1500, '\x7F')) << FieldType::Blob
                                       << QVariant(QByteArray(1500, '\x7F'));
}

// Writes the value twice between two marker fields, then checks the header and the records
// separately. The second record shows that the writer and reader agree on the record length, not
// just on the field offsets.
void TestDbaseWriter::valuesReadBack()
{
    QFETCH(DbaseFormat, format);
    QFETCH(int, codePage);
    // This local variable hides the helper function of the same name, which is why the marker
    // fields below call ::field.
    QFETCH(FieldInfo, field);
    QFETCH(QVariant, value);
    QFETCH(FieldType, readType);
    QFETCH(QVariant, readValue);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    DbaseWriteOptions options;
    options.format = format;
    options.codePage = codePage;
    // A neighbour field on each side catches a value written at the wrong place or width.
    const QList<FieldInfo> fields{::field(QStringLiteral("BEFORE"), FieldType::String, 2), field,
                                  ::field(QStringLiteral("AFTER"), FieldType::String, 2)};
    // The writer is used directly instead of through writeDbaseTable() because its fields() are
    // compared with the header below. It is still alive when the file is read, so finish() itself
    // must leave a complete table on disk.
    engine::dbase::DbaseWriter writer(path, fields, options);
    writer.append({QStringLiteral("<<"), value, QStringLiteral(">>")});
    writer.append({QStringLiteral("<<"), value, QStringLiteral(">>")});
    writer.finish();

    const engine::dbase::DbaseHeader header = engine::dbase::readDbaseHeader(path);
    QCOMPARE(header.codePage, codePage);
    QCOMPARE(header.fields.size(), writer.fields().size());
    // The header is compared with writer.fields(), not with the list passed in, because the writer
    // may settle on another type or width. An Integer request, for example, is stored as a field
    // that reads as Float.
    for (int i = 0; i < header.fields.size(); ++i) {
        QCOMPARE(header.fields[i].name, writer.fields()[i].name);
        QCOMPARE(header.fields[i].type, writer.fields()[i].type);
        QCOMPARE(header.fields[i].size, writer.fields()[i].size);
        QCOMPARE(header.fields[i].decimals, writer.fields()[i].decimals);
        QCOMPARE(header.fields[i].nativeType, writer.fields()[i].nativeType);
    }
    // Index 1 is the tested field; 0 and 2 are the markers.
    QCOMPARE(header.fields[1].type, readType);
    if (!field.nativeType.isEmpty())
        QCOMPARE(header.fields[1].nativeType, field.nativeType);
    const QList<Record> records = readAll(path);
    QCOMPARE(records.size(), 2);
    for (const Record& record : records) {
        QCOMPARE(record[0], QVariant(QStringLiteral("<<")));
        // Validity is compared first, so a blank that comes back as 0 or as empty text fails here.
        // Only a row that expects a value goes on to compare it.
        QCOMPARE(record[1].isValid(), readValue.isValid());
        if (readValue.isValid())
            QCOMPARE(record[1], readValue);
        QCOMPARE(record[2], QVariant(QStringLiteral(">>")));
    }
}

void TestDbaseWriter::memoFilePlacement_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("memoPath"); // option; empty: beside the table
    QTest::addColumn<QString>("expectedMemo");
    QTest::newRow("lower case") << "parts.dbf"
                                << ""
                                << "parts.dbt";
    QTest::newRow("upper case") << "PARTS.DBF"
                                << ""
                                << "PARTS.DBT";
    // Neither name ends in a plain .dbf or .dbt, so this row gives the memo path outright and
    // expects exactly that file.
    QTest::newRow("stage path") << ".parts.dbf.new"
                                << ".parts.dbt.new"
                                << ".parts.dbt.new";
}

void TestDbaseWriter::memoFilePlacement()
{
    QFETCH(QString, table);
    QFETCH(QString, memoPath);
    QFETCH(QString, expectedMemo);
    QTemporaryDir dir;
    DbaseWriteOptions options;
    // With an empty column the option keeps its default, and the writer derives the memo name from
    // the table's, matching the case of its extension.
    if (!memoPath.isEmpty())
        options.memoPath = dir.filePath(memoPath);
    engine::dbase::writeDbaseTable(dir.filePath(table), {field(QStringLiteral("NOTE"), FieldType::Memo)},
                                   {{QStringLiteral("memo text")}}, options);
    // Names that start with a dot are hidden on Unix, so the stage files show up only with
    // QDir::Hidden. Both lists are sorted because the order of the listing does not matter.
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QStringList expected{table, expectedMemo};
    expected.sort();
    QCOMPARE(files, expected);

    // A table without memo fields gets no memo file.
    QTemporaryDir plain;
    engine::dbase::writeDbaseTable(plain.filePath(table), {field(QStringLiteral("N"), FieldType::Integer)},
                                   {{qint64(1)}}, options);
    QCOMPARE(QDir(plain.path()).entryList(QDir::Files | QDir::Hidden), QStringList{table});
}

void TestDbaseWriter::largeMemoBlocks()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blocks.dbf"));
    DbaseWriteOptions options;
    options.memoBlockSize = 64;
    // Each memo carries 8 bytes of header of its own. The lengths 10, 200 and 1 become 18, 208 and
    // 9 bytes, which fill 1, 4 and 1 blocks of 64.
    const QList<Record> records{{QString(10, 'a')}, {QString(200, 'b')}, {QString(1, 'c')}};
    engine::dbase::writeDbaseTable(path, {field(QStringLiteral("NOTE"), FieldType::Memo)}, records, options);
    QFile memo(dir.filePath(QStringLiteral("blocks.dbt")));
    QVERIFY(memo.open(QIODevice::ReadOnly));
    const QByteArray bytes = memo.readAll();
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 20), quint16(64));
    // a header of 512 bytes (8 blocks), then 1 + 4 + 1 blocks of 64 bytes; the next free block in the header
    QCOMPARE(bytes.size(), 14 * 64);
    // Blocks 0 to 13 are in use, so the next free one is 14, the same number as the file's size in
    // blocks.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData()), quint32(14));
    // The first memo starts right after the header, at block 8, byte 512, with the mark that opens
    // a dBASE IV memo.
    QCOMPARE(bytes.mid(8 * 64, 4), QByteArray("\xFF\xFF\x08\x00", 4));
    QCOMPARE(readAll(path), records);
}

// The last column is a fragment of the expected message, so a row cannot pass because of some
// other error. Rows with a blank value are refused for the field definition, the format or the
// code page, not for the data.
void TestDbaseWriter::refusals_data()
{
    QTest::addColumn<DbaseFormat>("format");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<FieldInfo>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("fault");

    const QVariant none;
    QTest::newRow("character outside the code page")
        << DbaseFormat::DBase4 << 1252 << field("S", FieldType::String, 10) << QVariant(QStringLiteral("שלום"))
        << "characters that code page 1252 lacks";
    QTest::newRow("text longer than its width") << DbaseFormat::DBase4 << 1252 << field("S", FieldType::String, 3)
                                                << QVariant(QStringLiteral("abcd")) << "longer than its width 3";
    // With two decimals the value becomes 1234.50, seven characters for a width of 5. It must be
    // refused, not cut short.
    QTest::newRow("number too wide") << DbaseFormat::DBase4 << 1252 << field("N", FieldType::Float, 5, 2)
                                     << QVariant(1234.5) << "does not fit in 5 digits";
    QTest::newRow("not a number") << DbaseFormat::DBase4 << 1252 << field("N", FieldType::Float, 5, 0)
                                  << QVariant(QStringLiteral("x")) << "is not a number";
    QTest::newRow("date past year 9999") << DbaseFormat::DBase4 << 1252 << field("D", FieldType::Date)
                                         << QVariant(QDate(10000, 1, 1)) << "not a date from year 1 to 9999";
    QTest::newRow("time type") << DbaseFormat::DBase4 << 1252 << field("T", FieldType::Time) << none
                               << "cannot be written";
    QTest::newRow("blob in dBASE III") << DbaseFormat::DBase3 << 1252 << field("B", FieldType::Blob) << none
                                       << "cannot be written";
    // 0x1A ends a dBASE III memo, so the text after it would be lost on reading. The literal is
    // split because a hex escape takes in every hex digit that follows, and the b would become
    // part of it.
    QTest::newRow("end mark in a dBASE III memo") << DbaseFormat::DBase3 << 1252 << field("M", FieldType::Memo)
                                                  << QVariant(QStringLiteral("a\x1A"
                                                                             "b"))
                                                  << "cannot hold the byte 0x1A";
    // The name has 11 characters, one more than the limit.
    QTest::newRow("name too long") << DbaseFormat::DBase4 << 1252 << field("ELEVENCHARS", FieldType::String, 1) << none
                                   << "1 to 10";
    QTest::newRow("empty name") << DbaseFormat::DBase4 << 1252 << field("", FieldType::String, 1) << none << "1 to 10";
    QTest::newRow("string width 0") << DbaseFormat::DBase4 << 1252 << field("S", FieldType::String, 0) << none
                                    << "not 1 to 254";
    // Three decimals and the point fill all four characters, which leaves no place for a digit
    // before the point.
    QTest::newRow("decimals wider than the number")
        << DbaseFormat::DBase4 << 1252 << field("N", FieldType::Float, 4, 3) << none << "does not fit";
    QTest::newRow("unknown code page") << DbaseFormat::DBase4 << 4242 << field("S", FieldType::String, 1) << none
                                       << "code page 4242";
}

void TestDbaseWriter::refusals()
{
    QFETCH(DbaseFormat, format);
    QFETCH(int, codePage);
    QFETCH(FieldInfo, field);
    QFETCH(QVariant, value);
    QFETCH(QString, fault);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("refused.dbf"));
    DbaseWriteOptions options;
    options.format = format;
    options.codePage = codePage;
    // Fields and value go in through one call, so a bad definition and a bad value are caught in
    // the same way.
    try {
        engine::dbase::writeDbaseTable(path, {field}, {{value}}, options);
        // Reached only if nothing was thrown; QFAIL records the failure and leaves the test.
        QFAIL("the writer took what it should refuse");
    } catch (const EngineError& error) {
        QVERIFY2(error.message().contains(fault), qPrintable(error.message()));
        // The message must open with the table's path, so that it tells which file was refused.
        QVERIFY2(error.message().startsWith(path), qPrintable(error.message()));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()); // nothing half written is left
}

void TestDbaseWriter::unfinishedTableRemoved()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("unfinished.dbf"));
    {
        // The inner scope destroys the writer without finish(). Its destructor must remove the
        // memo file as well as the table, and the folder is listed only after that.
        engine::dbase::DbaseWriter writer(path, {field(QStringLiteral("NOTE"), FieldType::Memo)});
        writer.append({QStringLiteral("x")});
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The two names differ only in case and count as duplicates. The record list is empty, so the
    // refusal has to come from the field list alone.
    const QString duplicate = dir.filePath(QStringLiteral("twice.dbf"));
    QVERIFY_THROWS_EXCEPTION(EngineError,
                             engine::dbase::writeDbaseTable(duplicate,
                                                            {field(QStringLiteral("A"), FieldType::String, 1),
                                                             field(QStringLiteral("a"), FieldType::String, 1)},
                                                            {}));
}

void TestDbaseWriter::lastUpdateDate()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dated.dbf"));
    DbaseWriteOptions options;
    // The header keeps the year as a count from 1900, here 131. A year past 1999 shows that the
    // count is not cut to two digits.
    options.lastUpdate = QDate(2031, 11, 30);
    engine::dbase::writeDbaseTable(path, {field(QStringLiteral("N"), FieldType::Integer)}, {}, options);
    QCOMPARE(engine::dbase::readDbaseHeader(path).lastUpdate, QDate(2031, 11, 30));
    QCOMPARE(engine::dbase::readDbaseHeader(path).storedRecordCount, 0);

    // 1899 would be -1, which an unsigned byte cannot hold; wrapped to 255 it would read as 2155,
    // so the writer must throw.
    options.lastUpdate = QDate(1899, 12, 31); // a byte holds the years from 1900 only
    QVERIFY_THROWS_EXCEPTION(
        EngineError,
        engine::dbase::writeDbaseTable(path, {field(QStringLiteral("N"), FieldType::Integer)}, {}, options));
}

// Runs the tests with a QCoreApplication and needs no display. The .moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDbaseWriter)
#include "test_dbasewriter.moc"
