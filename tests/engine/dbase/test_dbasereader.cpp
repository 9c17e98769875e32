// The dBASE reader over tables built byte by byte: every field type and its
// blank form, code pages, deleted records, the three memo layouts, and the
// damage a hostile file can carry.
#include "support/dbfbuilder.h"

#include "engine/dbase/dbasereader.h"
#include "engine/engineerror.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace testsupport;
using engine::EngineError;
using engine::FieldType;
using engine::Record;

// Lets the enum be a column type in the test tables, for addColumn and QFETCH.
Q_DECLARE_METATYPE(engine::FieldType)

namespace {

// Flips the sign bit and stores the high byte first, so that the bytes sort in number order: -5
// becomes 7F FF FF FB and 17 becomes 80 00 00 11.
QByteArray dbase7Int(qint32 v)
{
    return be32(quint32(v) ^ 0x80000000u);
}

QByteArray dbase7Double(double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    // A negative number has all its bits inverted, any other just its sign bit set, which again
    // makes the bytes sort in number order. -2.75 is C006000000000000 and is stored as
    // 3FF9FFFFFFFFFFFF; 0.0 is stored as 8000000000000000, so eight zero bytes are left free to
    // mean blank.
    bits = (bits & 0x8000000000000000ull) ? ~bits : (bits | 0x8000000000000000ull);
    QByteArray b(8, '\0');
    qToBigEndian(bits, b.data());
    return b;
}

QByteArray leDouble(double d)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &d, 8);
    return b; // this test runs on little-endian machines only, as dBASE does
}

// Two little-endian 32-bit numbers: the Julian day, then the milliseconds since midnight.
QByteArray vfpDateTime(const QDate& date, int msOfDay)
{
    return le32(quint32(date.toJulianDay())) + le32(quint32(msOfDay));
}

// Opens and reads to the end in one call and lets an EngineError through, so damagedFiles catches
// faults found on opening and faults found at a record in the same way.
QList<Record> readAll(const QString& path)
{
    auto reader = engine::dbase::openDbaseReader(path);
    QList<Record> records;
    Record record;
    while (reader->next(record))
        records.append(record);
    return records;
}

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestDbaseReader : public QObject {
    Q_OBJECT

private slots:
    void fieldValues_data();
    void fieldValues();
    void nullFlagsAndVariableLength();
    void codePages_data();
    void codePages();
    void deletedRecordsLeftOut();
    void memoLayouts_data();
    void memoLayouts();
    void memoFileFoundWithoutRegardToCase();
    void damagedFiles_data();
    void damagedFiles();
    void readingLeavesFilesUnchanged();
    void headerOnlyRead();
    void largeTableReadInOrder();
    void tableCutShortWhileRead();

private:
    // Shared by the tests that need no directory of their own. Each of them uses its own file
    // name, and the rows of one test overwrite the file of the row before.
    QTemporaryDir dir_;
};

void TestDbaseReader::fieldValues_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<QVariant>("expected");

    // An invalid QVariant is how a blank field is expected to come back; fieldValues compares
    // validity first and the value only when there is one.
    const QVariant blank;
    QTest::newRow("C trailing blanks removed")
        << 0x03 << "C" << 8 << 0 << QByteArray("  ab c  ") << FieldType::String << QVariant(QStringLiteral("  ab c"));
    QTest::newRow("C all blanks is blank") << 0x03 << "C" << 4 << 0 << QByteArray("    ") << FieldType::String << blank;
    QTest::newRow("C NUL padding removed")
        << 0x03 << "C" << 4 << 0 << QByteArray("ab\0\0", 4) << FieldType::String << QVariant(QStringLiteral("ab"));
    // 300 does not fit in one byte: a reader that took just the low byte would see a length of 44.
    // The final "y" shows that the last character is reached.
    QTest::newRow("C longer than 255 (FoxPro)") << 0xF5 << "C" << 300 << 0 << QByteArray(299, 'x') + "y"
                                                << FieldType::String << QVariant(QString(299, 'x') + "y");
    QTest::newRow("N negative with decimals")
        << 0x03 << "N" << 8 << 2 << QByteArray(" -123.45") << FieldType::Float << QVariant(-123.45);
    QTest::newRow("N whole") << 0x03 << "N" << 5 << 0 << QByteArray("   42") << FieldType::Float << QVariant(42.0);
    // Larger than a signed 64-bit integer can hold, so this value cannot pass through qint64 on
    // its way to a double.
    QTest::newRow("N largest of 19 digits") << 0x03 << "N" << 19 << 0 << QByteArray("9999999999999999999")
                                            << FieldType::Float << QVariant(9999999999999999999.0);
    QTest::newRow("N without a leading zero")
        << 0x03 << "N" << 5 << 2 << QByteArray("  -.5") << FieldType::Float << QVariant(-0.5);
    QTest::newRow("N 15 digits") << 0x03 << "N" << 17 << 7 << QByteArray("-12345678.1234567") << FieldType::Float
                                 << QVariant(-12345678.1234567);
    QTest::newRow("N 17 digits") << 0x03 << "N" << 18 << 16 << QByteArray("0.1234567890123457") << FieldType::Float
                                 << QVariant(0.1234567890123457);
    QTest::newRow("N plus sign") << 0x03 << "N" << 4 << 0 << QByteArray("  +7") << FieldType::Float << QVariant(7.0);
    QTest::newRow("N point alone") << 0x03 << "N" << 3 << 0 << QByteArray("  .") << FieldType::Float << QVariant();
    QTest::newRow("N blank") << 0x03 << "N" << 5 << 0 << QByteArray("     ") << FieldType::Float << blank;
    QTest::newRow("N overflow stars are blank")
        << 0x03 << "N" << 5 << 0 << QByteArray("*****") << FieldType::Float << blank;
    QTest::newRow("N decimal comma") << 0x03 << "N" << 6 << 2 << QByteArray("  1,50") << FieldType::Float
                                     << QVariant(1.5);
    QTest::newRow("F exponent") << 0x8B << "F" << 10 << 2 << QByteArray("  -1.5E+03") << FieldType::Float
                                << QVariant(-1500.0);
    QTest::newRow("D before 1900") << 0x03 << "D" << 8 << 0 << QByteArray("18650409") << FieldType::Date
                                   << QVariant(QDate(1865, 4, 9));
    QTest::newRow("D last day") << 0x03 << "D" << 8 << 0 << QByteArray("99991231") << FieldType::Date
                                << QVariant(QDate(9999, 12, 31));
    QTest::newRow("D blank") << 0x03 << "D" << 8 << 0 << QByteArray("        ") << FieldType::Date << blank;
    QTest::newRow("D zeros") << 0x03 << "D" << 8 << 0 << QByteArray("00000000") << FieldType::Date << blank;
    // A date that is no calendar day reads as blank and raises no error, like the zeros above.
    QTest::newRow("D impossible day") << 0x03 << "D" << 8 << 0 << QByteArray("20230230") << FieldType::Date << blank;
    QTest::newRow("L T") << 0x03 << "L" << 1 << 0 << QByteArray("T") << FieldType::Logical << QVariant(true);
    QTest::newRow("L y") << 0x03 << "L" << 1 << 0 << QByteArray("y") << FieldType::Logical << QVariant(true);
    QTest::newRow("L F") << 0x03 << "L" << 1 << 0 << QByteArray("F") << FieldType::Logical << QVariant(false);
    QTest::newRow("L n") << 0x03 << "L" << 1 << 0 << QByteArray("n") << FieldType::Logical << QVariant(false);
    QTest::newRow("L ?") << 0x03 << "L" << 1 << 0 << QByteArray("?") << FieldType::Logical << blank;
    QTest::newRow("L blank") << 0x03 << "L" << 1 << 0 << QByteArray(" ") << FieldType::Logical << blank;
    QTest::newRow("I VFP smallest") << 0x30 << "I" << 4 << 0 << le32(0x80000000u) << FieldType::Integer
                                    << QVariant(qint64(-2147483648LL));
    QTest::newRow("I VFP largest") << 0x30 << "I" << 4 << 0 << le32(0x7FFFFFFFu) << FieldType::Integer
                                   << QVariant(qint64(2147483647));
    QTest::newRow("I VFP -1") << 0x30 << "I" << 4 << 0 << le32(0xFFFFFFFFu) << FieldType::Integer
                              << QVariant(qint64(-1));
    QTest::newRow("I dBASE 7 negative") << 0x04 << "I" << 4 << 0 << dbase7Int(-5) << FieldType::Integer
                                        << QVariant(qint64(-5));
    QTest::newRow("I dBASE 7 largest") << 0x04 << "I" << 4 << 0 << dbase7Int(2147483647) << FieldType::Integer
                                       << QVariant(qint64(2147483647));
    QTest::newRow("+ dBASE 7") << 0x04 << "+" << 4 << 0 << dbase7Int(17) << FieldType::Integer << QVariant(qint64(17));
    QTest::newRow("O dBASE 7 negative") << 0x04 << "O" << 8 << 0 << dbase7Double(-2.75) << FieldType::Float
                                        << QVariant(-2.75);
    QTest::newRow("O dBASE 7 positive") << 0x04 << "O" << 8 << 0 << dbase7Double(1e300) << FieldType::Float
                                        << QVariant(1e300);
    // One double counts milliseconds: the Julian day times 86400000, plus the time of day.
    // 45296789 is 12:34:56.789. The sum is near 2.1e14, well below 2^53, so the milliseconds stay
    // exact.
    QTest::newRow("@ dBASE 7") << 0x04 << "@" << 8 << 0
                               << dbase7Double(double(QDate(1999, 12, 31).toJulianDay()) * 86400000.0 + 45296789.0)
                               << FieldType::DateTime
                               << QVariant(QDateTime(QDate(1999, 12, 31), QTime(12, 34, 56, 789), Qt::UTC));
    QTest::newRow("@ dBASE 7 blank") << 0x04 << "@" << 8 << 0 << QByteArray(8, '\0') << FieldType::DateTime << blank;
    // Currency is a 64-bit integer in ten-thousandths: -123456789 stands for -12345.6789.
    QTest::newRow("Y negative") << 0x30 << "Y" << 8 << 4 << le64(-123456789) << FieldType::Currency
                                << QVariant(-12345.6789);
    // 3723004 ms is 1 h (3600000), 2 min (120000), 3 s (3000) and 4 ms.
    QTest::newRow("T VFP") << 0x30 << "T" << 8 << 0 << vfpDateTime(QDate(1850, 1, 2), 3723004) << FieldType::DateTime
                           << QVariant(QDateTime(QDate(1850, 1, 2), QTime(1, 2, 3, 4), Qt::UTC));
    QTest::newRow("T VFP blank") << 0x30 << "T" << 8 << 0 << QByteArray(8, '\0') << FieldType::DateTime << blank;
    // Taken as numbers, eight spaces would give day 0x20202020, so this blank form needs
    // recognizing apart from the zeros.
    QTest::newRow("T VFP spaces") << 0x30 << "T" << 8 << 0 << QByteArray(8, ' ') << FieldType::DateTime << blank;
    // The two decimals declared here do not round the value: -0.125 comes back whole. Under
    // version 0x30 the letter B is a double; in headerOnlyRead, under 0x04, it is a Blob.
    QTest::newRow("B VFP double") << 0x30 << "B" << 8 << 2 << leDouble(-0.125) << FieldType::Float << QVariant(-0.125);
    QTest::newRow("unknown type kept as bytes")
        << 0x03 << "X" << 3 << 0 << QByteArray("a\0b", 3) << FieldType::Unknown << QVariant(QByteArray("a\0b", 3));
}

void TestDbaseReader::fieldValues()
{
    QFETCH(int, version);
    QFETCH(QString, letter);
    QFETCH(int, length);
    QFETCH(int, decimals);
    QFETCH(QByteArray, raw);
    QFETCH(FieldType, type);
    QFETCH(QVariant, expected);
    // A row whose bytes do not match its declared length would shift the field behind it and fail
    // for the wrong reason.
    QCOMPARE(raw.size(), length);

    const QString path = dir_.filePath(QStringLiteral("values.dbf"));
    // The second field guards the offsets: if VALUE were read with the wrong width, AFTER would
    // not come out as "ok".
    writeFile(path,
              DbfBuilder(quint8(version))
                  .field("VALUE", letter.at(0).toLatin1(), length, decimals)
                  .field("AFTER", 'C', 2)
                  .record(raw + "ok")
                  .bytes());
    auto reader = engine::dbase::openDbaseReader(path);
    QCOMPARE(reader->fields().size(), 2);
    QCOMPARE(reader->fields()[0].name, QStringLiteral("VALUE"));
    QCOMPARE(reader->fields()[0].type, type);
    QCOMPARE(reader->fields()[0].nativeType, letter);
    QCOMPARE(reader->fields()[0].size, length);
    Record record;
    QVERIFY(reader->next(record));
    QCOMPARE(record.size(), 2);
    QCOMPARE(record[0].isValid(), expected.isValid());
    if (expected.isValid()) {
        // Comparing two QVariants can convert between number types, so an integer 42 could pass
        // for the double 42.0. The type is therefore checked by itself first.
        QCOMPARE(record[0].metaType(), expected.metaType());
        if (expected.typeId() == QMetaType::Double) // exactly, not within QVariant's tolerance
            QVERIFY2(record[0].toDouble() == expected.toDouble(),
                     qPrintable(QString::number(record[0].toDouble(), 'g', 17)));
        QCOMPARE(record[0], expected);
    }
    QCOMPARE(record[1], QVariant(QStringLiteral("ok")));
    QVERIFY(!reader->next(record));
}

void TestDbaseReader::nullFlagsAndVariableLength()
{
    // A nullable integer, a nullable varchar and a plain varbinary; the
    // hidden _NullFlags field carries their bits in field order.
    const QString path = dir_.filePath(QStringLiteral("nulls.dbf"));
    DbfBuilder table(0x32);
    // Bits are handed out in field order, and a variable-length field takes its length bit before
    // its null bit. RAW is not nullable and takes a single bit; counting one too many or too few
    // for a field would shift the bits of those after it.
    table.field("NUM", 'I', 4, 0, 0x02)
        .field("TEXT", 'V', 6, 0, 0x02)
        .field("RAW", 'Q', 4)
        .field("_NullFlags", '0', 1, 0, 0x05);
    // bits: NUM null 0; TEXT length 1, null 2; RAW length 3
    table.record(le32(7) + QByteArray("ab\0\0\0\x02", 6) + QByteArray("\x01\x02\x03\x04", 4) +
                 QByteArray(1, char(0x02)));
    // The flags add up to 0x0D. NUM and TEXT are null although their bytes hold data, and RAW's
    // length bit makes its last byte a count: 1, so just the 0x09 belongs to the value.
    table.record(le32(0) + QByteArray("abcdef") + QByteArray("\x09\x00\x00\x01", 4) +
                 QByteArray(1, char(0x01 | 0x04 | 0x08)));
    writeFile(path, table.bytes());

    auto reader = engine::dbase::openDbaseReader(path);
    QCOMPARE(reader->fields().size(), 3); // _NullFlags hidden
    QCOMPARE(reader->fields()[1].type, FieldType::String);
    QCOMPARE(reader->fields()[2].type, FieldType::VarBytes);
    Record record;
    QVERIFY(reader->next(record));
    QCOMPARE(record[0], QVariant(qint64(7)));
    // The first record's flags are 0x02, TEXT's length bit, so the last of its six bytes, 2, says
    // how many are used.
    QCOMPARE(record[1], QVariant(QStringLiteral("ab")));
    // RAW's length bit is clear here, so the field is full and its last byte, 0x04, is data and
    // not a count.
    QCOMPARE(record[2], QVariant(QByteArray("\x01\x02\x03\x04", 4)));
    QVERIFY(reader->next(record));
    QVERIFY(!record[0].isValid());
    QVERIFY(!record[1].isValid());
    QCOMPARE(record[2], QVariant(QByteArray("\x09", 1)));
}

void TestDbaseReader::codePages_data()
{
    QTest::addColumn<int>("languageDriver");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("text");

    // Two things are checked in each row: that the language driver byte leads to the code page,
    // and that bytes above 0x7F decode through it. ASCII text would read the same in all these
    // pages and prove nothing.
    QTest::newRow("437") << 0x01 << 437 << QByteArray("\x82\x9c") << QStringLiteral("é£");
    QTest::newRow("850") << 0x02 << 850 << QByteArray("\x90\xd1") << QStringLiteral("ÉÐ");
    QTest::newRow("852") << 0x64 << 852 << QByteArray("\xa5\x9f") << QStringLiteral("ąč");
    QTest::newRow("862 Hebrew DOS") << 0x7F << 862 << QByteArray("\x80\x9a") << QStringLiteral("את");
    QTest::newRow("866") << 0x26 << 866 << QByteArray("\x80\xef") << QStringLiteral("Ая");
    QTest::newRow("1250") << 0xC8 << 1250 << QByteArray("\x8a\xb9") << QStringLiteral("Šą");
    QTest::newRow("1251") << 0xC9 << 1251 << QByteArray("\xc0\xff") << QStringLiteral("Ая");
    QTest::newRow("1252") << 0x03 << 1252 << QByteArray("\x80\xe9") << QStringLiteral("€é");
    QTest::newRow("1255 Hebrew Windows") << 0x7D << 1255 << QByteArray("\xf9\xec\xe5\xed") << QStringLiteral("שלום");
    // A driver byte of 0 names no code page; the reader falls back to 437, where 0x8E is Ä.
    QTest::newRow("no driver: 437") << 0x00 << 437 << QByteArray("\x8e") << QStringLiteral("Ä");
    // Each character takes two bytes here, so the text is half as long as the raw field.
    QTest::newRow("932 Shift-JIS") << 0x13 << 932 << QByteArray("\x93\xfa\x96\x7b") << QStringLiteral("日本");
}

void TestDbaseReader::codePages()
{
    QFETCH(int, languageDriver);
    QFETCH(int, codePage);
    QFETCH(QByteArray, raw);
    QFETCH(QString, text);

    const QString path = dir_.filePath(QStringLiteral("codepage.dbf"));
    // The same bytes go into a character field and into a memo, since both have to be decoded with
    // the table's code page. The pointer is right-aligned in ten characters and names block 1,
    // where the single memo starts.
    writeFile(path,
              DbfBuilder(0x03, quint8(languageDriver))
                  .field("NAME", 'C', 6)
                  .field("NOTE", 'M', 10)
                  .record(raw.leftJustified(6, ' ') + "         1")
                  .bytes());
    writeFile(dir_.filePath(QStringLiteral("codepage.dbt")), dbase4Memo({raw}, 512));
    QCOMPARE(engine::dbase::readDbaseHeader(path).codePage, codePage);
    const QList<Record> records = readAll(path);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0][0].toString(), text);
    QCOMPARE(records[0][1].toString(), text);
}

void TestDbaseReader::deletedRecordsLeftOut()
{
    const QString path = dir_.filePath(QStringLiteral("deleted.dbf"));
    DbfBuilder table(0x03);
    table.field("ID", 'N', 3);
    // The second argument marks the record as deleted: 3 and 6 are, which leaves five of the
    // seven.
    for (int i = 1; i <= 7; ++i)
        table.record(QByteArray::number(i).rightJustified(3, ' '), i % 3 == 0);
    writeFile(path, table.bytes());

    auto reader = engine::dbase::openDbaseReader(path);
    // Asked before anything is read, so the count of live records has to be known on opening. The
    // header still counts all seven, as a deleted record stays in the file until the table is
    // packed.
    QCOMPARE(reader->recordCount(), 5);
    QCOMPARE(engine::dbase::readDbaseHeader(path).storedRecordCount, 7);
    QList<double> ids;
    Record record;
    while (reader->next(record))
        ids.append(record[0].toDouble());
    QCOMPARE(ids, (QList<double>{1, 2, 4, 5, 7}));
    // Asked again at the end: the scan must not change the count, and it must equal the number of
    // records handed out.
    QCOMPARE(reader->recordCount(), ids.size());
}

void TestDbaseReader::memoLayouts_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("memoName");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("pointerLength");

    QTest::newRow("dBASE III .dbt") << 0x83 << "memos.dbt" << 512 << 10;
    // The minus sign is a mark for memoLayouts, not a length: version 0x83 normally gets the dBASE
    // III layout, and this row gives it dBASE IV blocks.
    QTest::newRow("dBASE III table, later memo blocks") << 0x83 << "memos.dbt" << 512 << -10;
    QTest::newRow("dBASE IV .dbt, 512") << 0x8B << "memos.dbt" << 512 << 10;
    QTest::newRow("dBASE IV .dbt, 1024") << 0x8B << "memos.dbt" << 1024 << 10;
    QTest::newRow("dBASE 7 .dbt, 64") << 0x8C << "memos.dbt" << 64 << 10;
    QTest::newRow("FoxPro .fpt, 64") << 0xF5 << "memos.fpt" << 64 << 10;
    // Here the pointer is a 4-byte binary number instead of ten digits.
    QTest::newRow("Visual FoxPro .fpt, 32") << 0x30 << "memos.fpt" << 32 << 4;
    QTest::newRow("Visual FoxPro .fpt, 512") << 0x30 << "memos.fpt" << 512 << 4;
}

void TestDbaseReader::memoLayouts()
{
    QFETCH(int, version);
    QFETCH(QString, memoName);
    QFETCH(int, blockSize);
    QFETCH(int, pointerLength);

    QTemporaryDir dir;
    // 19 bytes repeated 80 times make 1520, more than the largest block size used here, 1024. The
    // memo therefore runs over a block border in every layout, and "last" starts further on. Its
    // trailing blank is expected back, unlike that of a C field.
    const QByteArray longMemo = QByteArray("line one\r\nline two ").repeated(80); // several blocks
    const QList<QByteArray> memos{QByteArray("short"), longMemo, QByteArray("last")};
    // Filled by the memo builders with the block each memo starts in; the table's pointers are
    // made from it below, so the two files agree whatever the block size.
    QList<quint32> blocks;
    QByteArray memoFile;
    if (pointerLength < 0) { // a dBASE III table whose memo file another program wrote in the dBASE IV layout
        // Has to be made positive before the pointer lambda and the field definition use it as a
        // width.
        pointerLength = -pointerLength;
        memoFile = dbase4Memo(memos, blockSize, &blocks);
    } else if (version == 0x83)
        memoFile = dbase3Memo(memos, &blocks);
    else if (memoName.endsWith(QStringLiteral(".dbt")))
        memoFile = dbase4Memo(memos, blockSize, &blocks);
    else
        memoFile = foxProMemo(memos, blockSize, &blocks);
    writeFile(dir.filePath(memoName), memoFile);

    // Writes a block number in the form the table uses. Block 0 means no memo: four zero bytes in
    // the binary form, ten blanks in the text form.
    auto pointer = [&](quint32 block) {
        return pointerLength == 4 ? le32(block)
                                  : (block ? QByteArray::number(block).rightJustified(10, ' ') : QByteArray(10, ' '));
    };
    // With parentheses this line would declare a function taking a parameter called version; the
    // braces make it an object.
    DbfBuilder table{quint8(version)};
    table.field("ID", 'N', 2).field("NOTE", 'M', pointerLength);
    for (int i = 0; i < 3; ++i)
        table.record(QByteArray::number(i).rightJustified(2, ' ') + pointer(blocks[i]));
    table.record(" 9" + pointer(0));
    const QString path = dir.filePath(QStringLiteral("memos.dbf"));
    writeFile(path, table.bytes());

    const QList<Record> records = readAll(path);
    QCOMPARE(records.size(), 4);
    QCOMPARE(records[0][1].toString(), QStringLiteral("short"));
    QCOMPARE(records[1][1].toString(), QString::fromLatin1(longMemo));
    QCOMPARE(records[2][1].toString(), QStringLiteral("last"));
    // No memo gives an invalid value, not an empty string.
    QVERIFY(!records[3][1].isValid());
    QCOMPARE(engine::dbase::readDbaseFields(path)[1].type, FieldType::Memo);
}

void TestDbaseReader::memoFileFoundWithoutRegardToCase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Parts.dbf"));
    writeFile(path, DbfBuilder(0x83).field("NOTE", 'M', 10).record("         1").bytes());
    // The table's name is in mixed case and the memo's in capitals, so swapping the extension of
    // the path does not give this name. findMemoFile has to return the name as it stands on disk.
    writeFile(dir.filePath(QStringLiteral("PARTS.DBT")), dbase3Memo({"found"}));
    QCOMPARE(QFileInfo(engine::dbase::findMemoFile(path)).fileName(), QStringLiteral("PARTS.DBT"));
    // value(0) gives a default when the list is empty, so a memo that was not found fails the
    // comparison instead of reading past the end.
    QCOMPARE(readAll(path).value(0).value(0).toString(), QStringLiteral("found"));
}

// The last column says which file the message has to blame: the memo file for damage inside it or
// a block outside it, the table for its own header, records and malformed pointers.
void TestDbaseReader::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("memo"); // empty: no memo file
    QTest::addColumn<QString>("fault"); // part of the message
    QTest::addColumn<QString>("faultyFile");

    // The sound table most rows start from. Its two descriptors follow the 32 header bytes, so the
    // end mark is at byte 96, and a record is 8 bytes: the deletion mark, 4 for NAME and 3 for N.
    const QByteArray good =
        DbfBuilder(0x03).field("NAME", 'C', 4).field("N", 'N', 3).record("abcd  1").record("efgh  2").bytes();

    QTest::newRow("empty file") << QByteArray() << QByteArray() << "too short"
                                << "t.dbf";
    QTest::newRow("truncated header") << good.left(20) << QByteArray() << "too short"
                                      << "t.dbf";
    QTest::newRow("not a version byte") << QByteArray(1, '\x00') + good.mid(1) << QByteArray() << "no dBASE version"
                                        << "t.dbf";
    {
        QByteArray b = good;
        // Bytes 8 and 9 hold the header size, little-endian; bytes 4 to 7 the record count and
        // bytes 10 and 11 the record size, which the blocks below change in the same way.
        qToLittleEndian<quint16>(60000, b.data() + 8);
        QTest::newRow("header size past the end") << b << QByteArray() << "header size"
                                                  << "t.dbf";
    }
    {
        QByteArray b = good;
        qToLittleEndian<quint32>(1000000, b.data() + 4);
        QTest::newRow("record count lies") << b << QByteArray() << "holds only 2"
                                           << "t.dbf";
    }
    {
        QByteArray b = good;
        // As a signed 32-bit number this count would be -1, and times 8 bytes a record it exceeds
        // 32 bits, so the check against the file size needs wider arithmetic.
        qToLittleEndian<quint32>(0xFFFFFFFFu, b.data() + 4);
        QTest::newRow("record count huge") << b << QByteArray() << "holds only"
                                           << "t.dbf";
    }
    // The two records take 16 bytes; without the last four bytes only the first is whole.
    QTest::newRow("truncated record") << good.left(good.size() - 4) << QByteArray() << "holds only 1"
                                      << "t.dbf";
    {
        QByteArray b = good;
        // The deletion mark and NAME alone need 5 bytes.
        qToLittleEndian<quint16>(4, b.data() + 10);
        QTest::newRow("field past the record") << b << QByteArray() << "past the record size"
                                               << "t.dbf";
    }
    {
        QByteArray b = good;
        qToLittleEndian<quint16>(0, b.data() + 10);
        QTest::newRow("record size 0") << b << QByteArray() << "record size is 0"
                                       << "t.dbf";
    }
    {
        QByteArray b = good;
        // Without the mark, byte 96 looks like the start of a third descriptor, for which the
        // header has no 32 bytes left.
        b[32 + 2 * 32] = 'X'; // the end mark
        QTest::newRow("no end of descriptors") << b << QByteArray() << "descriptor 3 runs past the end of the header"
                                               << "t.dbf";
    }
    {
        QByteArray b = good;
        // Byte 16 of a descriptor is the field length, and the first descriptor starts at byte 32,
        // so this is NAME's length.
        b[32 + 16] = 0;
        QTest::newRow("field of length 0") << b << QByteArray() << "length 0"
                                           << "t.dbf";
    }
    QTest::newRow("no fields") << DbfBuilder(0x03).bytes() << QByteArray() << "no fields"
                               << "t.dbf";
    QTest::newRow("integer of wrong length")
        << DbfBuilder(0x30).field("I", 'I', 3).record("abc").bytes() << QByteArray() << "length 3, not 4"
        << "t.dbf";

    // The pointer names block 3. With a single memo the file ends before that block; with "a", "b"
    // and "c" of one block each, "c" starts there, and the rows below damage its header at byte 3
    // * 512.
    const QByteArray memoTable = DbfBuilder(0x8B).field("NOTE", 'M', 10).record("         3").bytes();
    QTest::newRow("memo block past the end") << memoTable << dbase4Memo({"a"}, 512) << "past the end of the memo file"
                                             << "t.dbt";
    {
        QByteArray memo = dbase4Memo({"a", "b", "c"}, 512);
        qToLittleEndian<quint32>(100000, memo.data() + 3 * 512 + 4);
        QTest::newRow("memo length past the end") << memoTable << memo << "runs past the end"
                                                  << "t.dbt";
    }
    {
        QByteArray memo = dbase4Memo({"a", "b", "c"}, 512);
        // The length in a dBASE IV block counts the block's own 8-byte header, so 2 is too small:
        // taking the header off would give a negative text length.
        qToLittleEndian<quint32>(2, memo.data() + 3 * 512 + 4);
        QTest::newRow("memo length below its header") << memoTable << memo << "less than its own header"
                                                      << "t.dbt";
    }
    {
        QByteArray memo = dbase4Memo({"a", "b", "c"}, 512);
        qToLittleEndian<quint16>(3, memo.data() + 20);
        QTest::newRow("dbt block size too small") << memoTable << memo << "wrong memo block size 3"
                                                  << "t.dbt";
    }
    // One byte and not none, because an empty memo column means that no memo file is written.
    QTest::newRow("dbt shorter than its header") << memoTable << QByteArray("\x01", 1) << "too short"
                                                 << "t.dbt";
    QTest::newRow("memo pointer not a number") << DbfBuilder(0x8B).field("NOTE", 'M', 10).record("   12x3456").bytes()
                                               << dbase4Memo({"a"}, 512) << "no memo block number"
                                               << "t.dbf";
    // Block 1 of 64 bytes starts at byte 64, inside the 512-byte header of the .fpt file. The
    // first usable block is 8, since 8 * 64 = 512, and the next two rows point there.
    QTest::newRow("memo pointer into the header") << DbfBuilder(0x30).field("NOTE", 'M', 4).record(le32(1)).bytes()
                                                  << foxProMemo({"a"}, 64) << "inside the memo file header"
                                                  << "t.fpt";
    {
        QByteArray memo = foxProMemo({"a"}, 64);
        qToBigEndian<quint16>(0, memo.data() + 6);
        QTest::newRow("fpt block size 0")
            << DbfBuilder(0x30).field("NOTE", 'M', 4).record(le32(8)).bytes() << memo << "wrong memo block size 0"
            << "t.fpt";
    }
    {
        QByteArray memo = foxProMemo({"a"}, 64);
        // Unlike the .dbt, the .fpt stores its numbers high byte first. The length follows a
        // 4-byte type at the start of the memo, byte 512. Added to that offset, 0x7FFFFFF0 goes
        // beyond a signed 32-bit integer, so a sum in int would wrap and could pass the check.
        qToBigEndian<quint32>(0x7FFFFFF0u, memo.data() + 512 + 4);
        QTest::newRow("fpt length past the end")
            << DbfBuilder(0x30).field("NOTE", 'M', 4).record(le32(8)).bytes() << memo << "runs past the end"
            << "t.fpt";
    }
    // Block 0xFFFFFFFF times 64 is byte 274877906880, which needs 64-bit arithmetic to be seen as
    // past the end.
    QTest::newRow("fpt pointer far past the end")
        << DbfBuilder(0x30).field("NOTE", 'M', 4).record(le32(0xFFFFFFFFu)).bytes() << foxProMemo({"a"}, 64)
        << "past the end of the memo file"
        << "t.fpt";
    {
        // The varchar says it uses more bytes than it has.
        DbfBuilder table(0x32);
        // TEXT is not nullable, so bit 0 is its length bit. The flags set it, and the last of the
        // field's three bytes then claims 9 used bytes.
        table.field("TEXT", 'V', 3)
            .field("_NullFlags", '0', 1, 0, 0x05)
            .record(QByteArray("ab\x09", 3) + QByteArray(1, '\x01'));
        QTest::newRow("varchar length too long") << table.bytes() << QByteArray() << "says it uses 9"
                                                 << "t.dbf";
    }
}

void TestDbaseReader::damagedFiles()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, memo);
    QFETCH(QString, fault);
    QFETCH(QString, faultyFile);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.dbf"));
    writeFile(path, table);
    if (!memo.isEmpty()) {
        // The reader looks for the memo under the extension that goes with the version byte, so
        // the file has to be written under that name. The emptiness test comes first because the
        // empty table has no first byte.
        const bool foxPro = !table.isEmpty() && (quint8(table[0]) == 0x30 || quint8(table[0]) == 0xF5);
        writeFile(dir.filePath(foxPro ? QStringLiteral("t.fpt") : QStringLiteral("t.dbt")), memo);
    }
    try {
        readAll(path);
        QFAIL("no error for a damaged table");
    } catch (const EngineError& error) {
        // Matching a part of the message leaves its wording free to change, while the check below
        // holds it to the full path of the faulty file at its start.
        QVERIFY2(error.message().contains(fault), qPrintable(error.message()));
        QVERIFY2(error.message().startsWith(dir.filePath(faultyFile) + QStringLiteral(": ")),
                 qPrintable(error.message()));
    }
}

void TestDbaseReader::readingLeavesFilesUnchanged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.dbf"));
    const QString memoPath = dir.filePath(QStringLiteral("keep.dbt"));
    writeFile(path, DbfBuilder(0x8B).field("NOTE", 'M', 10).record("         1").record("         1", true).bytes());
    writeFile(memoPath, dbase4Memo({"memo"}, 512));
    // With the write permission gone, a reader that asked for write access could not open the
    // files at all.
    QFile::setPermissions(path, QFile::ReadOwner);
    QFile::setPermissions(memoPath, QFile::ReadOwner);
    // Taken after the last write and before the reader exists, so any difference found later comes
    // from reading.
    const QByteArray before = fileDigest(path) + fileDigest(memoPath);
    const QDateTime modified = QFileInfo(path).lastModified();

    auto reader = engine::dbase::openDbaseReader(path); // read-only files open
    QCOMPARE(reader->recordCount(), 1);
    Record record;
    while (reader->next(record)) { }
    // Closes the reader before the second digest, so that anything done on closing would be
    // noticed too.
    reader.reset();
    QCOMPARE(fileDigest(path) + fileDigest(memoPath), before);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
}

void TestDbaseReader::headerOnlyRead()
{
    // The field list comes from the header even when the memo file is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fields.dbf"));
    // The first name has 21 characters, more than the 10 that fit in the descriptors of older
    // versions, so it comes out whole only if the dBASE 7 descriptor is used.
    writeFile(path,
              DbfBuilder(0x04, 0x7D)
                  .field("A_LONG_NAME_OF_DBASE7", 'I', 4)
                  .field("NOTE", 'B', 10)
                  .record(dbase7Int(1) + QByteArray(10, ' '))
                  .bytes());
    const engine::dbase::DbaseHeader header = engine::dbase::readDbaseHeader(path);
    QCOMPARE(header.codePage, 1255);
    QCOMPARE(header.storedRecordCount, 1);
    // Follows from the field list, not from the data: the one record has a blank pointer, yet the
    // table counts as needing a memo file.
    QVERIFY(header.needsMemoFile);
    QCOMPARE(header.lastUpdate, QDate(2024, 5, 17));
    QCOMPARE(header.fields.size(), 2);
    QCOMPARE(header.fields[0].name, QStringLiteral("A_LONG_NAME_OF_DBASE7"));
    QCOMPARE(header.fields[1].type, FieldType::Blob);
    // Without its memo file the table still opens; the memo reads as blank.
    const QList<Record> records = readAll(path);
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0][0].toLongLong(), 1);
    QVERIFY(!records[0][1].isValid());
}

namespace {

// A table of many buffers' worth of records (ID, NAME, AMOUNT), every
// seventh one deleted, so that the scan goes through the reading ahead and
// its chunk borders fall between and inside records.
QByteArray largeTable(int records)
{
    DbfBuilder table(0x03);
    table.field("ID", 'N', 7).field("NAME", 'C', 9).field("AMOUNT", 'N', 10, 2);
    for (int i = 0; i < records; ++i) {
        const QByteArray id = QByteArray::number(i).rightJustified(7, ' ');
        const QByteArray name = ("N" + QByteArray::number(i)).leftJustified(9, ' ');
        // Gives cents that vary with the record: number 1234 gets 234 + 0.34, written as "234.34".
        // largeTableReadInOrder works out the same sum again, so the two expressions have to stay
        // alike.
        const QByteArray amount = QByteArray::number(i % 1000 + (i % 100) / 100.0, 'f', 2).rightJustified(10, ' ');
        table.record(id + name + amount, i % 7 == 3);
    }
    return table.bytes();
}

constexpr int largeTableRecords = 60000; // 27 bytes a record: about six buffers

} // namespace

void TestDbaseReader::largeTableReadInOrder()
{
    const QString path = dir_.filePath(QStringLiteral("large.dbf"));
    writeFile(path, largeTable(largeTableRecords));

    auto reader = engine::dbase::openDbaseReader(path);
    engine::FieldValues values;
    int expected = 0;
    int read = 0;
    while (reader->nextValues(values)) {
        // A single step is enough, because numbers 3, 10, 17 and so on are never neighbours. A
        // record lost, repeated or out of place puts expected out of step with the ID that
        // follows.
        if (expected % 7 == 3)
            ++expected;
        QCOMPARE(values.size(), size_t(3));
        QCOMPARE(values[0].number, double(expected));
        QCOMPARE(values[1].text.toString(), QStringLiteral("N%1").arg(expected));
        QCOMPARE(values[2].number, expected % 1000 + (expected % 100) / 100.0);
        ++expected;
        ++read;
    }
    // Holds because the last record, 59999, is not a deleted one (59999 % 7 is 2). With a table
    // size whose last number leaves 3, the loop would end one short of the size.
    QCOMPARE(expected, largeTableRecords);
    QCOMPARE(qint64(read), reader->recordCount());

    // Let go of after a few records: the reading ahead ends with it.
    auto partly = engine::dbase::openDbaseReader(path);
    // At least one record is taken first, so the reader is let go of in the middle of its scan and
    // not before it began.
    QVERIFY(partly->nextValues(values));
    partly.reset();
}

// Another program shortens the file after the table was opened: the scan
// stops at the first record it no longer has and says which one.
void TestDbaseReader::tableCutShortWhileRead()
{
    const QString path = dir_.filePath(QStringLiteral("shortened.dbf"));
    const QByteArray bytes = largeTable(largeTableRecords);
    writeFile(path, bytes);
    // Read from the table's own header, so the cut below stays right if largeTable gets other
    // fields.
    const int headerSize = qFromLittleEndian<quint16>(bytes.constData() + 8);
    const int recordSize = qFromLittleEndian<quint16>(bytes.constData() + 10);
    // Half the table lets several buffers through before the cut; 40 records, 1080 bytes, put it
    // inside the first buffer; 0 leaves not even one whole record.
    for (int kept : {largeTableRecords / 2, 40, 0}) {
        writeFile(path, bytes);
        // Opened while the file is still whole: a table already short at this point is refused
        // with the "holds only" message that damagedFiles expects, and the scan would not be
        // tested.
        auto reader = engine::dbase::openDbaseReader(path);
        // The extra 13 bytes, half of 27, leave the next record begun but not complete, so a
        // partly read record must not be handed out.
        QVERIFY(QFile::resize(path, headerSize + qint64(kept) * recordSize + recordSize / 2));
        engine::FieldValues values;
        try {
            while (reader->nextValues(values)) { }
            QFAIL("no error for a table cut short");
        } catch (const EngineError& error) {
            // Records are numbered from 1 and deleted ones count: with 40 kept the message names
            // record 41, although six of those 40 are skipped by the scan.
            QCOMPARE(error.message(),
                     QStringLiteral("%1: record %2 is cut off by the end of the file").arg(path).arg(kept + 1));
        }
    }
}

QTEST_GUILESS_MAIN(TestDbaseReader)
#include "test_dbasereader.moc"
