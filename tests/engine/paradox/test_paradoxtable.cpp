// Paradox tables written and read back: every field type with its blank,
// the stored bytes of values against the format's layout, code pages,
// block sizes and file versions, key order and the primary index, blobs
// in the leading bytes, sub-allocated and in blocks of their own.
#include "paradoxfixture.h"

#include "engine/engineerror.h"
#include "engine/session.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace engine;
using namespace engine::paradox;
using namespace paradoxfixture;

// QFETCH and addColumn carry the column through Qt's metatype system. The macro specialises a
// template of Qt, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(engine::FieldType)

namespace {

// Counts upwards with a space after every number and cuts the result: longText(11) is "0 1 2 3 4
// 5". The running numbers make a misplaced or repeated piece of a blob show up, and plain ASCII
// keeps one byte a character in the code pages used here.
QByteArray longText(int size)
{
    QByteArray text;
    for (int i = 0; text.size() < size; ++i)
        text += QByteArray::number(i) + ' ';
    return text.left(size);
}

// The offset of the first record of the first data block.
int firstRecordOffset(const QByteArray& db)
{
    // The word at offset 2 is the header's length, where the first data block starts; six bytes of
    // block header come before its records.
    return le16(db, 2) + 6;
}

// Stands in for the user: notes the path of every table a password was asked for and hands back
// the answer set beforehand.
class PasswordAnswer : public PasswordSource {
public:
    // Empty unless a test sets it, which is the answer of a user who gives no password.
    std::optional<QString> answer;
    QStringList asked;
    std::optional<QString> password(const QString& tablePath) override
    {
        asked.append(tablePath);
        return answer;
    }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data first fills the rows for the
// test of the same name. The tests write into a temporary directory of their own, so they share no
// files and do not depend on their order.
class TestParadoxTable : public QObject {
    Q_OBJECT

private slots:
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void storedBytes_data();
    void storedBytes();
    void blobPlacement_data();
    void blobPlacement();
    void codePages_data();
    void codePages();
    void blockSizesAndVersions_data();
    void blockSizesAndVersions();
    void manyBlobsShareAndFillBlocks();
    void oldVersionsWriteCodePage437();
    void keyedTableIsInKeyOrderWithIndex();
    void duplicateKeyIsRefused();
    void unfinishedWriterLeavesNoFiles();
    void valueThatDoesNotFitNamesField_data();
    void valueThatDoesNotFitNamesField();
    void headerAloneGivesFieldsAndKey();
    void tableRewrittenWithItsOwnLayout();
    void blobFileIsFoundWithoutRegardToCase();
    void readingLeavesFilesUnchanged();
    void protectedTableAsksForPassword();
};

// The size column means what the native type makes of it: the width of Alpha and Bytes, the
// leading bytes kept in the record for memos, the decimal places for BCD, and 0 for types of fixed
// width and for blobs without leading bytes.
void TestParadoxTable::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("nativeType");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<engine::FieldType>("type");

    QTest::newRow("alpha") << "Alpha" << 20 << QVariant(QString("Hello, world")) << FieldType::String;
    // A full field has no zero byte after the text, so the reader must stop at the field's width.
    QTest::newRow("alpha full width") << "Alpha" << 5 << QVariant(QString("abcde")) << FieldType::String;
    // Unused bytes of a text are zeros, not spaces, so spaces at the end belong to the value and
    // must come back.
    QTest::newRow("alpha trailing space kept") << "Alpha" << 8 << QVariant(QString("ab  ")) << FieldType::String;
    // The end of a text is looked for eight bytes a step: texts ending on,
    // before and after such a step, and fields filled to the last byte.
    QTest::newRow("alpha one of eight") << "Alpha" << 8 << QVariant(QString("a")) << FieldType::String;
    QTest::newRow("alpha full eight") << "Alpha" << 8 << QVariant(QString("abcdefgh")) << FieldType::String;
    QTest::newRow("alpha eight of sixteen") << "Alpha" << 16 << QVariant(QString("abcdefgh")) << FieldType::String;
    QTest::newRow("alpha nine of sixteen") << "Alpha" << 16 << QVariant(QString("abcdefghi")) << FieldType::String;
    QTest::newRow("alpha full sixteen") << "Alpha" << 16 << QVariant(QString("abcdefghijklmnop")) << FieldType::String;
    QTest::newRow("alpha eighteen of twenty")
        << "Alpha" << 20 << QVariant(QString("abcdefghijklmnopqr")) << FieldType::String;
    QTest::newRow("alpha full twenty") << "Alpha" << 20 << QVariant(QString("abcdefghijklmnopqrst"))
                                       << FieldType::String;
    // The accented letters, at positions 3 and 7, are stored as bytes above 0x7F inside the first
    // eight. They must not be taken for the end of the text, which lies in the four bytes left
    // after that step.
    QTest::newRow("alpha accented past a step")
        << "Alpha" << 12 << QVariant(QString::fromUtf8("caf\u00e9 cr\u00e8me")) << FieldType::String;
    // Zero is stored as 0x8000, while a blank is 0x0000; the two must stay apart.
    QTest::newRow("short zero") << "Short" << 0 << QVariant(qint64(0)) << FieldType::SmallInt;
    QTest::newRow("short negative") << "Short" << 0 << QVariant(qint64(-1)) << FieldType::SmallInt;
    QTest::newRow("short largest") << "Short" << 0 << QVariant(qint64(32767)) << FieldType::SmallInt;
    // The smallest value that can be stored: -32767 becomes 0x0001, and one less would become
    // 0x0000, the blank.
    QTest::newRow("short smallest") << "Short" << 0 << QVariant(qint64(-32767)) << FieldType::SmallInt;
    QTest::newRow("long largest") << "Long" << 0 << QVariant(qint64(2147483647)) << FieldType::Integer;
    QTest::newRow("long smallest") << "Long" << 0 << QVariant(qint64(-2147483647)) << FieldType::Integer;
    // A given number is stored as it is, even twice: the test writes 42 to the first and third
    // records and leaves the second blank.
    QTest::newRow("autoincrement") << "Autoincrement" << 0 << QVariant(qint64(42)) << FieldType::Integer;
    QTest::newRow("number zero") << "Number" << 0 << QVariant(0.0) << FieldType::Float;
    QTest::newRow("number negative") << "Number" << 0 << QVariant(-1234.5625) << FieldType::Float;
    QTest::newRow("number largest") << "Number" << 0 << QVariant(1.7976931348623157e308) << FieldType::Float;
    // The negative end of the range comes closest to the blank: all bits are inverted, which turns
    // 0xFFEFFFFFFFFFFFFF into 0x0010000000000000, still not zero.
    QTest::newRow("number smallest") << "Number" << 0 << QVariant(-1.7976931348623157e308) << FieldType::Float;
    // The smallest denormal has only its lowest bit set, so any arithmetic or rounding on the way
    // would lose it.
    QTest::newRow("number tiny") << "Number" << 0 << QVariant(4.9406564584124654e-324) << FieldType::Float;
    QTest::newRow("money negative") << "Money" << 0 << QVariant(-12.34) << FieldType::Currency;
    QTest::newRow("logical true") << "Logical" << 0 << QVariant(true) << FieldType::Logical;
    QTest::newRow("logical false") << "Logical" << 0 << QVariant(false) << FieldType::Logical;
    QTest::newRow("date") << "Date" << 0 << QVariant(QDate(1996, 5, 4)) << FieldType::Date;
    QTest::newRow("date before 1900") << "Date" << 0 << QVariant(QDate(1812, 6, 24)) << FieldType::Date;
    // Dates are stored as day numbers in which 1 January of year 1 is day 1.
    QTest::newRow("date first") << "Date" << 0 << QVariant(QDate(1, 1, 1)) << FieldType::Date;
    QTest::newRow("date last") << "Date" << 0 << QVariant(QDate(9999, 12, 31)) << FieldType::Date;
    // Midnight is zero milliseconds and must not be read back as a blank.
    QTest::newRow("time midnight") << "Time" << 0 << QVariant(QTime(0, 0)) << FieldType::Time;
    QTest::newRow("time last ms") << "Time" << 0 << QVariant(QTime(23, 59, 59, 999)) << FieldType::Time;
    // QDateTime compares instants, so the value has to come back as the same moment in UTC;
    // reading it as local time would fail wherever the zone differs from UTC.
    QTest::newRow("timestamp") << "Timestamp" << 0
                               << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 250), Qt::UTC))
                               << FieldType::DateTime;
    QTest::newRow("timestamp before 1900")
        << "Timestamp" << 0 << QVariant(QDateTime(QDate(1850, 1, 1), QTime(0, 0, 1), Qt::UTC)) << FieldType::DateTime;
    // BCD travels as text, which keeps all its digits and also the closing zero that fills up the
    // decimal places.
    QTest::newRow("bcd") << "BCD" << 2 << QVariant(QString("-12.50")) << FieldType::BCD;
    QTest::newRow("bcd zero") << "BCD" << 2 << QVariant(QString("0.00")) << FieldType::BCD;
    // Sixteen bytes of two digits each give 32 digits, shared by the whole part and the decimal
    // places.
    QTest::newRow("bcd largest") << "BCD" << 4 << QVariant(QString("9999999999999999999999999999.9999"))
                                 << FieldType::BCD;
    QTest::newRow("bcd no places") << "BCD" << 0 << QVariant(QString("-123456789012345678901234567890"))
                                   << FieldType::BCD;
    // Zero bytes in the middle and at the end are data here; cutting at a zero, as for Alpha,
    // would shorten the value.
    QTest::newRow("bytes") << "Bytes" << 6 << QVariant(QByteArray("\x01\x00\xff\x7f\x80\x00", 6)) << FieldType::Bytes;
    // The text is 20 bytes long and fits the 40 leading bytes, so nothing goes to the blob file.
    // Line ends must come back as CR LF.
    QTest::newRow("memo in leader") << "Memo" << 40 << QVariant(QString("short memo\r\nline 2\r\n")) << FieldType::Memo;
    // 700 bytes are more than the 10 leading bytes and less than 2048, so the value goes to a
    // block shared with others; the 20000 bytes of the next row get a block of their own.
    QTest::newRow("memo sub-allocated") << "Memo" << 10 << QVariant(QString(longText(700))) << FieldType::Memo;
    QTest::newRow("memo own block") << "Memo" << 1 << QVariant(QString(longText(20000))) << FieldType::Memo;
    QTest::newRow("formatted memo") << "Formatted Memo" << 1 << QVariant(QString(longText(300))) << FieldType::Memo;
    QByteArray binary;
    // 7 and 256 have no common factor, so the bytes run through all 256 values before they repeat,
    // zero included.
    for (int i = 0; i < 5000; ++i)
        binary.append(static_cast<char>(i * 7));
    QTest::newRow("binary") << "Binary" << 0 << QVariant(binary) << FieldType::Blob;
    // One byte more than a 16-byte unit: the value takes two units, the second holding a single
    // byte.
    QTest::newRow("binary small") << "Binary" << 0 << QVariant(binary.left(17)) << FieldType::Blob;
    // 2048 bytes is the smallest value with a block of its own; the 2047 of the graphic row is the
    // largest that still shares one.
    QTest::newRow("ole") << "OLE" << 0 << QVariant(binary.left(2048)) << FieldType::Blob;
    QTest::newRow("graphic") << "Graphic" << 0 << QVariant(binary.left(2047)) << FieldType::Graphic;
}

// Writes the value, a blank and the value again, reads the table back and checks both the records
// and the type the header gives for the field.
void TestParadoxTable::valuesRoundTrip()
{
    QFETCH(QString, nativeType);
    QFETCH(int, size);
    QFETCH(QVariant, value);
    QFETCH(engine::FieldType, type);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "VALUES");
    ParadoxLayout layout;
    // For BCD the size column also serves as the number of decimal places; other types get 0
    // there.
    layout.fields = {field("Id", "Long"), field("Value", nativeType, size, nativeType == "BCD" ? size : 0)};
    // A blank between two values: blanks must not take a neighbour's value.
    writeParadoxTable(out, layout, {{qint64(1), value}, {qint64(2), QVariant()}, {qint64(3), value}});

    const QList<Record> records = readAll(out.db);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0][1], value);
    // A blank is read as an invalid QVariant, not as zero, false or an empty text.
    QVERIFY(!records[1][1].isValid());
    QCOMPARE(records[2][1], value);
    const QList<FieldInfo> fields = readParadoxHeader(out.db).layout.fields;
    // Several native types share one engine type, as Long and Autoincrement do, so the native name
    // is checked as well.
    QCOMPARE(fields[1].type, type);
    QCOMPARE(fields[1].nativeType, nativeType);
}

// Expected bytes for single fields. Numbers, dates and times are stored with the high byte first
// and changed so that comparing bytes gives the order of the values, with the all-zero blank
// before everything else.
void TestParadoxTable::storedBytes_data()
{
    QTest::addColumn<QString>("nativeType");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");

    // The sign bit is flipped: 0x0001 becomes 0x8001.
    QTest::newRow("short 1") << "Short" << 0 << QVariant(1) << QByteArray::fromHex("8001");
    QTest::newRow("short 256") << "Short" << 0 << QVariant(256) << QByteArray::fromHex("8100");
    // -2 is 0xFFFE and becomes 0x7FFE, which sorts below the 0x8000 of zero.
    QTest::newRow("short -2") << "Short" << 0 << QVariant(-2) << QByteArray::fromHex("7ffe");
    QTest::newRow("short blank") << "Short" << 0 << QVariant() << QByteArray::fromHex("0000");
    QTest::newRow("long -1") << "Long" << 0 << QVariant(-1) << QByteArray::fromHex("7fffffff");
    // A positive double only has its sign bit set: 0x4059200000000000 becomes 0xC059200000000000.
    QTest::newRow("number 100.5") << "Number" << 0 << QVariant(100.5) << QByteArray::fromHex("c059200000000000");
    // A negative double has all its bits inverted: 0xC059200000000000 becomes 0x3FA6DFFFFFFFFFFF.
    // Flipping the sign alone would sort negative numbers backwards.
    QTest::newRow("number -100.5") << "Number" << 0 << QVariant(-100.5) << QByteArray::fromHex("3fa6dfffffffffff");
    // Day 728783 is 0x0B1ECF, with the top bit set as for a Long.
    QTest::newRow("date 1996-05-04") << "Date" << 0 << QVariant(QDate(1996, 5, 4)) << QByteArray::fromHex("800b1ecf");
    // 99 years of 365 days and 24 leap days come to 36159 days, so the first day of year 100 is
    // number 36160, or 0x8D40.
    QTest::newRow("date 100-01-01") << "Date" << 0 << QVariant(QDate(100, 1, 1)) << QByteArray::fromHex("80008d40");
    // Times count milliseconds since midnight: one second is 1000, or 0x3E8.
    QTest::newRow("time 00:00:01") << "Time" << 0 << QVariant(QTime(0, 0, 1)) << QByteArray::fromHex("800003e8");
    QTest::newRow("logical true") << "Logical" << 0 << QVariant(true) << QByteArray::fromHex("81");
    QTest::newRow("logical false") << "Logical" << 0 << QVariant(false) << QByteArray::fromHex("80");
    // True and false both have the top bit set, which leaves the zero byte free for the blank.
    QTest::newRow("logical blank") << "Logical" << 0 << QVariant() << QByteArray::fromHex("00");
    // The first byte is 0x80 plus the two decimal places; the digits 1250 stand at the right end
    // of the other sixteen bytes, without a decimal point.
    QTest::newRow("bcd 12.50") << "BCD" << 2 << QVariant(QString("12.50"))
                               << QByteArray::fromHex("8200000000000000000000000000001250");
    // For a negative number the first byte is 0x40 plus the places, and the digits are inverted
    // along with their leading zeros: 1250 becomes EDAF.
    QTest::newRow("bcd -12.50") << "BCD" << 2 << QVariant(QString("-12.50"))
                                << QByteArray::fromHex("42ffffffffffffffffffffffffffffedaf");
    QTest::newRow("bcd blank") << "BCD" << 2 << QVariant() << QByteArray(17, '\0');
    QTest::newRow("alpha padded") << "Alpha" << 4 << QVariant(QString("ab")) << QByteArray("ab\0\0", 4);
    // Four leading bytes, then ten more: a pointer of 0 since nothing lies in the blob file, the
    // length 3, and a word holding 1. Unlike the values of numeric fields, these numbers have
    // their low byte first.
    QTest::newRow("memo in leader") << "Memo" << 4 << QVariant(QString("abc"))
                                    << QByteArray::fromHex(
                                           "61626300"
                                           "00000000"
                                           "03000000"
                                           "0100");
    QTest::newRow("memo blank") << "Memo" << 4 << QVariant() << QByteArray(14, '\0');
}

// Writes one record with one field, so the field's bytes start exactly at the first record, and
// compares them before reading the value back through the reader.
void TestParadoxTable::storedBytes()
{
    QFETCH(QString, nativeType);
    QFETCH(int, size);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "BYTES");
    ParadoxLayout layout;
    layout.fields = {field("Value", nativeType, size, nativeType == "BCD" ? size : 0)};
    writeParadoxTable(out, layout, {{value}});
    const QByteArray db = readFile(out.db);
    // Compared as hex so that a failure prints readable bytes.
    QCOMPARE(db.mid(firstRecordOffset(db), bytes.size()).toHex(), bytes.toHex());
    // value(0) gives an empty default when a record or field is absent, so a short result fails
    // the comparison instead of stopping the program. QVariant compares integers by value, so int
    // and qint64 agree.
    QCOMPARE(readAll(out.db).value(0).value(0), value);
}

// Lengths on both sides of the two limits: the field keeps 10 leading bytes, so 11 is the first
// length to need the blob file, and 2048 the first to get a block of its own.
void TestParadoxTable::blobPlacement_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("blockType"); // 0: none, kept in the record
    QTest::newRow("in leader") << 10 << 0;
    QTest::newRow("small") << 11 << 3;
    QTest::newRow("just under threshold") << 2047 << 3;
    QTest::newRow("threshold") << 2048 << 2;
    QTest::newRow("several chunks") << 9000 << 2;
}

// Follows the pointer from the record into the blob file by hand, so writer and reader cannot
// agree on a wrong layout unnoticed.
void TestParadoxTable::blobPlacement()
{
    QFETCH(int, length);
    QFETCH(int, blockType);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "BLOBS");
    ParadoxLayout layout;
    layout.fields = {field("Data", "Binary", 10)};
    const QByteArray value = longText(length);
    // The second value differs from the first in its last byte only, so reading one blob in place
    // of the other is noticed.
    writeParadoxTable(out, layout, {{value}, {value.left(length - 1) + 'x'}});
    const QByteArray db = readFile(out.db);
    const int record = firstRecordOffset(db);
    // The leading bytes stay in the record wherever the rest is; the blob file holds the whole
    // value again, not just what follows them.
    QCOMPARE(db.mid(record, 10), value.left(10));
    // The pointer is 32 bits wide, low word first, and comes right after the 10 leading bytes; the
    // length follows it.
    const quint32 pointer = static_cast<quint32>(le16(db, record + 10)) | (quint32(le16(db, record + 12)) << 16);
    QCOMPARE(le16(db, record + 14), length);
    // The blob file is there with its header block even when the value stayed in the record.
    const QByteArray mb = readFile(out.mb);
    QCOMPARE(int(mb.at(0)), 0); // the header block
    if (blockType == 0) {
        QCOMPARE(pointer, 0u);
    } else {
        // The upper 24 bits of the pointer are the block's offset in the file, and the low byte is
        // the entry within that block.
        const int block = static_cast<int>(pointer & 0xFFFFFF00u);
        const int index = static_cast<int>(pointer & 0xFF);
        QCOMPARE(int(mb.at(block)), blockType);
        if (blockType == 2) {
            // 0xFF stands for no entry: the block belongs to this value alone.
            QCOMPARE(index, 0xFF);
            QCOMPARE(le16(mb, block + 3), length);
            // The data of a single block starts after its 9 header bytes.
            QCOMPARE(mb.mid(block + 9, length), value);
            // The block's size counts chunks of 4096 bytes, rounded up with the header included:
            // 9000 bytes need (9 + 9000 + 4095) / 4096 = 3.
            QCOMPARE(le16(mb, block + 1), (9 + length + 4095) / 4096);
        } else {
            QCOMPARE(index, 0x3F); // the last entry is used first
            // The entries are five bytes each and begin 12 bytes into the block; number 63 lies at
            // 12 + 315 = 327.
            const int entry = block + 12 + 5 * index;
            // Places within a shared block are counted in units of 16 bytes, which lets one byte
            // reach all of the 4096.
            const int start = static_cast<uchar>(mb.at(entry)) * 16;
            const int units = static_cast<uchar>(mb.at(entry + 1));
            const int last = static_cast<uchar>(mb.at(entry + 4));
            // The 64 entries end at 12 + 320 = 332, and the next multiple of 16 is 336, or 0x150,
            // where the first value goes.
            QCOMPARE(start, 0x150);
            // Full units plus the bytes used in the last one: 2047 bytes take 128 units, 127 * 16
            // + 15.
            QCOMPARE((units - 1) * 16 + last, length);
            QCOMPARE(mb.mid(block + start, length), value);
        }
    }
    const QList<Record> records = readAll(out.db);
    QCOMPARE(records[0][0].toByteArray(), value);
    QCOMPARE(records[1][0].toByteArray(), value.left(length - 1) + 'x');
}

// Texts with letters that the code page holds above 0x7F. The same letter has different bytes in
// different pages: é is 0x82 in 437 and 0xE9 in 1252.
void TestParadoxTable::codePages_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("437") << 437 << QString::fromUtf8("caf\u00e9 \u00c7") << QByteArray("caf\x82 \x80");
    QTest::newRow("850") << 850 << QString::fromUtf8("\u00e9\u00d8") << QByteArray("\x82\x9d");
    QTest::newRow("852") << 852 << QString::fromUtf8("\u0142\u0105") << QByteArray("\x88\xa5");
    QTest::newRow("862") << 862 << QString::fromUtf8("\u05d0\u05ea") << QByteArray("\x80\x9a");
    QTest::newRow("866") << 866 << QString::fromUtf8("\u0410\u044f") << QByteArray("\x80\xef");
    QTest::newRow("1250") << 1250 << QString::fromUtf8("\u0142\u0160") << QByteArray("\xb3\x8a");
    QTest::newRow("1251") << 1251 << QString::fromUtf8("\u0410\u044f") << QByteArray("\xc0\xff");
    QTest::newRow("1252") << 1252 << QString::fromUtf8("\u00e9\u20ac") << QByteArray("\xe9\x80");
    QTest::newRow("1255") << 1255 << QString::fromUtf8("\u05d0\u05ea") << QByteArray("\xe0\xfa");
}

void TestParadoxTable::codePages()
{
    QFETCH(int, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "TEXT");
    ParadoxLayout layout;
    layout.codePage = codePage;
    // The field name ends up in the header and the memo, with one leading byte, in the blob file,
    // so the code page is tried in all three places where text is stored.
    layout.fields = {field(text.right(1) + "name", "Alpha", 20), field("Note", "Memo", 1)};
    writeParadoxTable(out, layout, {{text, text + text}});
    const QByteArray db = readFile(out.db);
    QVERIFY(db.mid(firstRecordOffset(db), 20).startsWith(bytes));
    const ParadoxHeader header = readParadoxHeader(out.db);
    QCOMPARE(header.layout.codePage, codePage);
    QCOMPARE(header.layout.fields[0].name, text.right(1) + "name");
    const QList<Record> records = readAll(out.db);
    QCOMPARE(records[0][0].toString(), text);
    QCOMPARE(records[0][1].toString(), text + text);
}

// Versions are given as ten times their number, so 35 is version 3.5.
void TestParadoxTable::blockSizesAndVersions_data()
{
    QTest::addColumn<int>("blockSizeKB");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("keyFields");
    for (int kb : {1, 2, 3, 4, 8, 16, 32})
        QTest::addRow("%d KB, version 7, keyed", kb) << kb << 70 << 1;
    for (int version : {30, 35, 40, 50, 70})
        QTest::addRow("2 KB, version %d, unkeyed", version) << 2 << version << 0;
    QTest::newRow("1 KB, version 3, keyed on two fields") << 1 << 30 << 2;
}

void TestParadoxTable::blockSizesAndVersions()
{
    QFETCH(int, blockSizeKB);
    QFETCH(int, version);
    QFETCH(int, keyFields);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "BLOCKS");
    ParadoxLayout layout;
    layout.blockSizeKB = blockSizeKB;
    layout.fileVersion = version;
    layout.keyFieldCount = keyFields;
    // A record takes 4 + 2 + 30 + 8 = 44 bytes. A 1 KB block holds 1018 / 44 = 23 of them and a 32
    // KB block 744, so the 3000 records span several blocks at every size.
    layout.fields = {field("Id", "Long"), field("Group", "Short"), field("Name", "Alpha", 30),
                     field("Amount", "Money")};
    QList<Record> records;
    const int count = 3000;
    for (int i = 0; i < count; ++i) {
        // 7919 has no common factor with 3000, so every id from 0 to 2999 comes exactly once: 0,
        // 1919, 838 and so on.
        const int id = (i * 7919) % count; // not in key order
        records.append({qint64(id), qint64(id % 3), QString("name %1").arg(id), id * 0.25});
    }
    writeParadoxTable(out, layout, records);

    const ParadoxHeader header = readParadoxHeader(out.db);
    QCOMPARE(header.layout.blockSizeKB, blockSizeKB);
    QCOMPARE(header.layout.fileVersion, version);
    QCOMPARE(header.layout.keyFieldCount, keyFields);
    QCOMPARE(header.recordCount, qint64(count));
    const QList<Record> back = readAll(out.db);
    QCOMPARE(back.size(), count);
    // Without a key the records keep the order in which they were written.
    if (keyFields == 0) {
        QCOMPARE(back, records);
        return;
    }
    QList<Record> sorted = records;
    // Compares the key fields from the first onwards and lets the first difference decide; equal
    // keys give false, as std::sort requires.
    std::sort(sorted.begin(), sorted.end(), [keyFields](const Record& a, const Record& b) {
        for (int k = 0; k < keyFields; ++k)
            if (a[k].toLongLong() != b[k].toLongLong())
                return a[k].toLongLong() < b[k].toLongLong();
        return false;
    });
    QCOMPARE(back, sorted);
    QVERIFY(QFile::exists(out.px));
}

void TestParadoxTable::manyBlobsShareAndFillBlocks()
{
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "MANY");
    ParadoxLayout layout;
    layout.fields = {field("Id", "Short"), field("Text", "Memo", 8), field("Data", "Binary", 0)};
    QList<Record> records;
    // Lengths that fill shared blocks by their 64 entries and by their space,
    // mixed with values of blocks of their own.
    for (int i = 0; i < 400; ++i) {
        // Lengths from 1 to 2600 in scattered order: some texts fit the 8 leading bytes, most
        // share blocks, and those from 2048 up get their own.
        const int length = (i * 37) % 2600 + 1;
        records.append(
            {i, QString(longText(length)), i % 5 == 0 ? QVariant() : QVariant(longText(length + i % 7).toUpper())});
    }
    writeParadoxTable(out, layout, records);
    QCOMPARE(readAll(out.db), records);
}

// A file of version 3.5 is written in code page 437 whatever the layout asks for, and the header
// read back says so.
void TestParadoxTable::oldVersionsWriteCodePage437()
{
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "OLD");
    ParadoxLayout layout;
    layout.fileVersion = 35;
    layout.codePage = 1252;
    layout.fields = {field("Name", "Alpha", 10)};
    const QString text = QString::fromUtf8("\u00e9t\u00e9");
    writeParadoxTable(out, layout, {{text}});
    const QByteArray db = readFile(out.db);
    // é is stored as 0x82, its byte in 437; the requested 1252 would give 0xE9.
    QCOMPARE(db.mid(firstRecordOffset(db), 3), QByteArray("\x82t\x82"));
    QCOMPARE(readParadoxHeader(out.db).layout.codePage, 437);
    QCOMPARE(readAll(out.db).value(0).value(0).toString(), text);
}

void TestParadoxTable::keyedTableIsInKeyOrderWithIndex()
{
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "KEYED");
    ParadoxLayout layout;
    layout.blockSizeKB = 1;
    layout.keyFieldCount = 1;
    layout.fields = {field("Name", "Alpha", 40), field("Value", "Number")};
    QList<Record> records;
    QStringList names;
    // Enough records for two index levels: 1 KB blocks hold 21 index entries.
    for (int i = 0; i < 12000; ++i) {
        // 104729 has no common factor with 12000, so the names are all different. Six digits with
        // leading zeros make text order equal to number order. The product stays within int only
        // up to i = 20505, which limits a larger count.
        const QString name = QString("k%1").arg((i * 104729) % 12000, 6, 10, QChar('0'));
        records.append({name, double(i)});
        names.append(name);
    }
    writeParadoxTable(out, layout, records);
    // The names are sorted apart from the table, which gives the key order to expect.
    names.sort();
    const QList<Record> back = readAll(out.db);
    QCOMPARE(back.size(), names.size());
    for (int i = 0; i < back.size(); ++i)
        QCOMPARE(back[i][0].toString(), names[i]);

    // The index: one entry a data block on its lowest level, pointing at the
    // block whose first key it holds; the root above.
    const QByteArray px = readFile(out.px);
    const QByteArray db = readFile(out.db);
    QCOMPARE(int(px.at(4)), 1);
    // An index record is the 40-byte key followed by three words of two bytes.
    QCOMPARE(le16(px, 0), 40 + 6);
    const int levels = static_cast<uchar>(px.at(0x20));
    QVERIFY(levels >= 2);
    const int pxHeader = le16(px, 2);
    const int entry = pxHeader + 6; // first entry of PX block 1
    // The key is copied with its padding, so all 40 bytes must equal the first data record's.
    QCOMPARE(px.mid(entry, 40), db.mid(firstRecordOffset(db), 40));
    QCOMPARE(px.mid(entry + 40, 2).toHex(), QByteArray("8001")); // data block 1
    // Records of 48 bytes, a 40-byte name and an 8-byte number, fit 21 times into the 1018 bytes
    // after the block header.
    const int perDataBlock = (1024 - 6) / (40 + 8);
    // The count is stored like a Short, with its sign bit flipped: 21 becomes 0x8015.
    QCOMPARE(px.mid(entry + 42, 2).toHex(), QByteArray::number(0x8000 + perDataBlock, 16)); // its record count
    const int dataBlocks = le16(db, 0x0C);
    QCOMPARE(le16(px, 0x1E), le16(px, 0x0C)); // the root is the last block
    QVERIFY(le16(px, 0x0C) > (dataBlocks + 20) / 21);
}

void TestParadoxTable::duplicateKeyIsRefused()
{
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "DUP");
    ParadoxLayout layout;
    layout.keyFieldCount = 1;
    layout.fields = {field("Id", "Long"), field("Name", "Alpha", 10)};
    // The two records with key 1 are not neighbours as written, so comparing a record only with
    // the one appended before it would miss them.
    QVERIFY_THROWS_EXCEPTION(EngineError, writeParadoxTable(out, layout, {{1, "a"}, {2, "b"}, {1, "c"}}));
    // The refused write must leave neither the table nor its index behind.
    QVERIFY(!QFile::exists(out.db));
    QVERIFY(!QFile::exists(out.px));
}

// The writer goes out of scope without having been finished, and its destructor has to remove what
// it has written so far.
void TestParadoxTable::unfinishedWriterLeavesNoFiles()
{
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "HALF");
    ParadoxLayout layout;
    layout.blockSizeKB = 1;
    layout.fields = {field("Id", "Long"), field("Text", "Memo", 1)};
    {
        ParadoxWriter writer(out, layout);
        // At 4 + 11 = 15 bytes a record, 67 fit a 1 KB block, so the 500 records fill seven blocks
        // and start an eighth.
        for (int i = 0; i < 500; ++i) // many blocks already on disk
            writer.append({i, QString(longText(100))});
        // Shows that the table file did exist, so that its absence below is the destructor's work.
        QVERIFY(QFile::exists(out.db));
    }
    QVERIFY(!QFile::exists(out.db));
    QVERIFY(!QFile::exists(out.mb));
}

void TestParadoxTable::valueThatDoesNotFitNamesField_data()
{
    QTest::addColumn<QString>("nativeType");
    QTest::addColumn<int>("size");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("alpha too long") << "Alpha" << 3 << QVariant(QString("abcd"));
    // The character is in no single-byte code page; it must be refused, not replaced by another
    // one.
    QTest::newRow("alpha outside code page") << "Alpha" << 10 << QVariant(QString::fromUtf8("\u4e2d"));
    QTest::newRow("short too large") << "Short" << 0 << QVariant(32768);
    // Fits sixteen bits, but would be stored as 0x0000 and read back as a blank.
    QTest::newRow("short blank value") << "Short" << 0 << QVariant(-32768);
    QTest::newRow("long not a number") << "Long" << 0 << QVariant(QString("x1"));
    QTest::newRow("number infinite") << "Number" << 0 << QVariant(qInf());
    // A third decimal place is refused rather than rounded away.
    QTest::newRow("bcd too many places") << "BCD" << 2 << QVariant(QString("1.234"));
    // 31 digits and the two decimal places of the field make 33, one more than the 32 that can be
    // stored.
    QTest::newRow("bcd too many digits") << "BCD" << 2 << QVariant(QString("1234567890123456789012345678901"));
    QTest::newRow("bytes too long") << "Bytes" << 2 << QVariant(QByteArray("abc"));
    QTest::newRow("date not a date") << "Date" << 0 << QVariant(QString("tomorrow"));
}

void TestParadoxTable::valueThatDoesNotFitNamesField()
{
    QFETCH(QString, nativeType);
    QFETCH(int, size);
    QFETCH(QVariant, value);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "FIT");
    ParadoxLayout layout;
    layout.fields = {field("Target", nativeType, size, nativeType == "BCD" ? size : 0)};
    try {
        writeParadoxTable(out, layout, {{value}});
        // Reached only when no exception came; QFAIL marks the test as failed and returns.
        QFAIL("the value was written");
    } catch (const EngineError& error) {
        // The message has to name the field, so that the user can tell which column of a wide
        // table is meant.
        QVERIFY2(error.message().contains("Target"), qPrintable(error.message()));
    }
    QVERIFY(!QFile::exists(out.db));
}

void TestParadoxTable::headerAloneGivesFieldsAndKey()
{
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "SAVLOD");
    ParadoxLayout layout;
    layout.keyFieldCount = 1;
    layout.fields = {field("SqlName", "Alpha", 50), field("TblNames", "Memo", 40), field("Alias", "Alpha", 30),
                     field("SortIndx", "Short"), field("Price", "BCD", 3, 3)};
    // Without records the table is little more than its header, so everything checked below comes
    // from there.
    writeParadoxTable(out, layout, {});
    const ParadoxHeader header = readParadoxHeader(out.db);
    QCOMPARE(header.recordCount, 0);
    QCOMPARE(header.layout.keyFieldCount, 1);
    QCOMPARE(header.layout.fileVersion, 70);
    // The layout was given no table name; the one in the header comes from the file's name.
    QCOMPARE(header.layout.tableName, QString("SAVLOD"));
    const QStringList expected{"SqlName", "TblNames", "Alias", "SortIndx", "Price"};
    QStringList names;
    for (const FieldInfo& f : header.layout.fields)
        names.append(f.name);
    QCOMPARE(names, expected);
    QCOMPARE(header.layout.fields[0].size, 50);
    // The size of a memo field is its leading bytes only, without the ten bytes of pointer, length
    // and counter.
    QCOMPARE(header.layout.fields[1].size, 40);
    QCOMPARE(header.layout.fields[1].type, FieldType::Memo);
    QCOMPARE(header.layout.fields[3].type, FieldType::SmallInt);
    QCOMPARE(header.layout.fields[4].decimals, 3);
    // The memo takes 40 + 10 bytes and the BCD field 17 whatever its places, which makes 149 in
    // all.
    QCOMPARE(header.recordSize, 50 + 50 + 30 + 2 + 17);
    QVERIFY(readAll(out.db).isEmpty());
}

void TestParadoxTable::tableRewrittenWithItsOwnLayout()
{
    QTemporaryDir dir;
    const ParadoxOutputPaths first = pathsIn(dir.path(), "FIRST");
    ParadoxLayout layout;
    layout.fileVersion = 50;
    layout.blockSizeKB = 2;
    layout.codePage = 862;
    layout.keyFieldCount = 2;
    layout.fields = {field("Group", "Short"),    field("Name", "Alpha", 12),
                     field("Cost", "BCD", 3, 3), field("Note", "Formatted Memo", 5),
                     field("Pic", "Graphic", 0), field("Serial", "Autoincrement")};
    // Given against key order, group 1 before group 0, with blanks in both blob fields of the
    // second record.
    const QList<Record> records{
        {1, QString::fromUtf8("\u05d0"), QString("1.500"), QString("note"), QByteArray("GIF89a"), 7},
        {0, QString("b"), QString("-0.001"), QVariant(), QVariant(), 8}};
    writeParadoxTable(first, layout, records);

    const ParadoxLayout read = readParadoxLayout(first.db);
    const ParadoxOutputPaths second = pathsIn(dir.path(), "SECOND");
    // The layout read from the first table goes back to the writer unchanged, so anything the
    // reader leaves out of it is missing from the second table.
    writeParadoxTable(second, read, readAll(first.db));
    const ParadoxLayout again = readParadoxLayout(second.db);
    // Compared with the numbers set above, not with the layout read, so a loss in the first pass
    // is noticed too.
    QCOMPARE(again.fileVersion, 50);
    QCOMPARE(again.blockSizeKB, 2);
    QCOMPARE(again.codePage, 862);
    QCOMPARE(again.keyFieldCount, 2);
    QCOMPARE(again.fields.size(), read.fields.size());
    for (qsizetype i = 0; i < read.fields.size(); ++i) {
        QCOMPARE(again.fields[i].nativeType, read.fields[i].nativeType);
        QCOMPARE(again.fields[i].size, read.fields[i].size);
        QCOMPARE(again.fields[i].decimals, read.fields[i].decimals);
    }
    QCOMPARE(readAll(second.db), readAll(first.db));
    QCOMPARE(readAll(second.db).value(0).value(0).toLongLong(), 0); // key order
    // One more than the largest serial number. In key order the 8 comes first and the 7 last, so
    // counting on from the last record would give 8.
    QCOMPARE(readParadoxHeader(second.db).layout.nextAutoIncrement, 9);
}

// The table and its blob file differ in the case of their names, which matters on file systems
// that tell the two apart.
void TestParadoxTable::blobFileIsFoundWithoutRegardToCase()
{
    QTemporaryDir dir;
    const QString db = dir.filePath("Notes.DB");
    ParadoxLayout layout;
    layout.fields = {field("Text", "Memo", 1)};
    // The third path, for the index, is empty because the table has no key. With one leading byte
    // the memo cannot be read without its blob file.
    writeParadoxTable({db, dir.filePath("notes.mb"), QString()}, layout, {{QString(longText(100))}});
    QCOMPARE(findBlobFile(db), dir.filePath("notes.mb"));
    QCOMPARE(readAll(db).value(0).value(0).toString(), QString(longText(100)));
}

void TestParadoxTable::readingLeavesFilesUnchanged()
{
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "SAME");
    ParadoxLayout layout;
    layout.keyFieldCount = 1;
    layout.fields = {field("Id", "Long"), field("Text", "Memo", 1)};
    // One text with a block of its own and one in a shared block, so both ways of reading a blob
    // are tried.
    writeParadoxTable(out, layout, {{1, QString(longText(3000))}, {2, QString(longText(30))}});
    const QByteArray before = readFile(out.db) + readFile(out.mb) + readFile(out.px);
    const QDateTime modified = QFileInfo(out.db).lastModified();
    QCOMPARE(readAll(out.db).size(), 2);
    readParadoxHeader(out.db);
    QCOMPARE(readFile(out.db) + readFile(out.mb) + readFile(out.px), before);
    // The time would also give away a file written again with the same bytes.
    QCOMPARE(QFileInfo(out.db).lastModified(), modified);
}

void TestParadoxTable::protectedTableAsksForPassword()
{
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "SECRET");
    ParadoxLayout layout;
    layout.fields = {field("Id", "Long")};
    writeParadoxTable(out, layout, {{1}});
    QByteArray db = readFile(out.db);
    // Any value but zero here marks the table as protected. Only the header word changes; the
    // record stays as it was written.
    putLe32(db, 0x5C, 0x12345678u); // the password checksum of a protected table
    writeFile(out.db, db);
    QVERIFY(readParadoxHeader(out.db).layout.encrypted);

    PasswordAnswer answer;
    // The session keeps a pointer to the local object, so the source has to outlive the attempt to
    // open the table.
    session().setPasswordSource(&answer);
    try {
        openParadoxReader(out.db);
        QFAIL("a protected table opened");
    } catch (const EngineError& error) {
        QVERIFY2(error.message().contains(out.db), qPrintable(error.message()));
        QVERIFY2(error.message().contains("password"), qPrintable(error.message()));
    }
    session().setPasswordSource(nullptr);
    // Asked exactly once, and with the table's own path; an empty answer must not lead to another
    // question.
    QCOMPARE(answer.asked, QStringList{out.db});
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestParadoxTable)
#include "test_paradoxtable.moc"
