// The dBASE reader over tables as other programs wrote them over the years:
// dBASE II, memo files that went missing, Visual FoxPro field flags without
// _NullFlags, the DOS language drivers, unmarked UTF-8, and names in the
// table's own code page.
#include "support/dbfbuilder.h"
#include "support/recordingwarnings.h"
#include "support/testenvironment.h"

#include "engine/codepages.h"
#include "engine/dbase/dbasereader.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "engine/tables/tableservices.h"

#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;
using engine::EngineError;
using engine::FieldType;
using engine::Record;

namespace {

using RecordingSink = testsupport::RecordingWarnings;

// Reads a table to its end and holds the reader to its own count, so each test that calls this
// checks recordCount as well. An EngineError from opening or reading passes through to the caller,
// which dbase2Damage depends on. A wrong count stops the whole test program, because qFatal
// aborts.
QList<Record> readAll(const QString& path)
{
    auto reader = engine::dbase::openDbaseReader(path);
    QList<Record> records;
    Record record;
    while (reader->next(record))
        records.append(record);
    if (records.size() != reader->recordCount())
        qFatal("the reader counted %lld records and gave %lld", reader->recordCount(), qint64(records.size()));
    return records;
}

} // namespace

class TestDbaseForeign : public QObject {
    Q_OBJECT

private slots:
    void dbase2_data();
    void dbase2();
    void dbase2Damage_data();
    void dbase2Damage();
    void missingMemoFile_data();
    void missingMemoFile();
    void foxProFlagsWithoutNullFlags();
    void languageDrivers_data();
    void languageDrivers();
    void unknownLanguageDriver_data();
    void unknownLanguageDriver();
    void unknownLanguageDriverOverUtf8_data();
    void unknownLanguageDriverOverUtf8();
    void unmarkedTables_data();
    void unmarkedTables();
    void aliasCodePage_data();
    void aliasCodePage();

private:
    // Shared by most tests here. The rows of one test reuse the same file name, so each row has to
    // write its table before it reads.
    QTemporaryDir dir_;
};

// The two layouts differ in where the records begin: at a fixed offset, or directly behind the
// mark that ends the field descriptors. The same expectations hold for both.
void TestDbaseForeign::dbase2_data()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("records at 521") << false;
    QTest::newRow("records after the end mark") << true;
}

void TestDbaseForeign::dbase2()
{
    QFETCH(bool, compact);
    const QString path = dir_.filePath(QStringLiteral("old.dbf"));
    // A record is 17 bytes: one deletion flag, then 8, 7 and 1 for the fields. The rows passed to
    // dbase2Table below therefore start with a blank, or with an asterisk for the deleted one.
    const QList<FieldSpec> fields = {{"NAME", 'C', 8}, {"AMOUNT", 'N', 7, 2}, {"PAID", 'L', 1}};
    writeFile(
        path,
        dbase2Table(fields,
                    {QByteArray(" Smith     12.50T"), QByteArray("*Gone      99.00F"), QByteArray(" Jones     -3.25?")},
                    compact));
    const engine::dbase::DbaseHeader header = engine::dbase::readDbaseHeader(path);
    QCOMPARE(header.versionName, QStringLiteral("dBASE II"));
    // The stored count includes the deleted record, while the reader further down gives only two.
    QCOMPARE(header.storedRecordCount, 3);
    QCOMPARE(header.lastUpdate, QDate(1984, 11, 30));
    QCOMPARE(header.fields.size(), 3);
    QCOMPARE(header.fields[0].name, QStringLiteral("NAME"));
    QCOMPARE(header.fields[1].type, FieldType::Float);
    QCOMPARE(header.fields[1].decimals, 2);
    QCOMPARE(header.fields[2].type, FieldType::Logical);

    const QList<Record> records = readAll(path);
    QCOMPARE(records.size(), 2); // the deleted one left out
    QCOMPARE(records[0][0].toString(), QStringLiteral("Smith"));
    QCOMPARE(records[0][1].toDouble(), 12.5);
    QCOMPARE(records[0][2].toBool(), true);
    QCOMPARE(records[1][0].toString(), QStringLiteral("Jones"));
    QCOMPARE(records[1][1].toDouble(), -3.25);
    // A question mark in a logical field means not filled in, and must read as null rather than
    // false.
    QVERIFY(!records[1][2].isValid());
}

// Each row damages one place in a good table and names a piece of the message expected for it. The
// offsets follow the layout: an 8-byte header, then 16 bytes for the one field, then the end mark
// at 24.
void TestDbaseForeign::dbase2Damage_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("fault");

    const QList<FieldSpec> fields = {{"NAME", 'C', 4}};
    const QByteArray good = dbase2Table(fields, {" abcd", " efgh"});
    // A record is 5 bytes here, the flag and four letters, so cutting four bytes leaves the second
    // one incomplete.
    QTest::newRow("records cut off") << good.left(good.size() - 4) << "holds only 1";
    {
        QByteArray b = good;
        // The record count is a little-endian 16-bit number at offset 1; it now claims 500 where
        // two records follow.
        qToLittleEndian<quint16>(500, b.data() + 1);
        QTest::newRow("count lies") << b << "counts 500 records";
    }
    {
        QByteArray b = good;
        // The type byte comes after the 11 bytes of the field name, at offset 19. The letter M is
        // the 0x4d of the message.
        b[8 + 11] = 'M';
        QTest::newRow("memo type") << b << "type byte 0x4d";
    }
    {
        QByteArray b = good;
        b[8 + 16] = 'X'; // the end mark
        // With the mark overwritten, byte 24 looks like the start of a second descriptor. That one
        // would reach to byte 40, but only 36 bytes are kept.
        QTest::newRow("no end mark") << b.left(36) << "past the end";
    }
    {
        QByteArray b = good;
        // The record size is stored at offset 6. Three bytes cannot hold the flag and the
        // four-byte field, which need five.
        qToLittleEndian<quint16>(3, b.data() + 6);
        QTest::newRow("field past the record") << b << "past the record size";
    }
}

void TestDbaseForeign::dbase2Damage()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, fault);
    const QString path = dir_.filePath(QStringLiteral("damaged2.dbf"));
    writeFile(path, table);
    try {
        // Some damage can show at opening and some only while records are read; readAll does both,
        // so the test need not know which.
        readAll(path);
        QFAIL("no error for a damaged table");
    } catch (const EngineError& error) {
        // The message must lead with the path, so that a user can tell which table is at fault.
        QVERIFY2(error.message().startsWith(path + QStringLiteral(": ")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(fault), qPrintable(error.message()));
    }
}

// The name of the memo file follows the table's: .dbt for the dBASE versions, .fpt for FoxPro, and
// capitals where the table's own suffix has them.
void TestDbaseForeign::missingMemoFile_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<QString>("memoName");
    QTest::newRow("dBASE III") << 0x83 << "memos.dbf"
                               << "memos.dbt";
    QTest::newRow("dBASE IV, capitals") << 0x8B << "MEMOS.DBF"
                                        << "MEMOS.DBT";
    QTest::newRow("FoxPro") << 0xF5 << "memos.dbf"
                            << "memos.fpt";
}

void TestDbaseForeign::missingMemoFile()
{
    QFETCH(int, version);
    QFETCH(QString, tableName);
    QFETCH(QString, memoName);
    // A folder of its own gives each row a path not used before. Two rows share the name
    // memos.dbf, and a warning given once per table could otherwise be missing for the second.
    QTemporaryDir dir;
    const QString path = dir.filePath(tableName);
    // Both records point to a memo block, 1 and 2, so the nulls expected below come from the
    // missing file and not from blank pointers. Unlike the rows of dbase2Table, these start
    // directly with the first field, without a deletion flag.
    writeFile(path,
              DbfBuilder(quint8(version))
                  .field("NAME", 'C', 5)
                  .field("NOTE", 'M', 10)
                  .record("first         1")
                  .record("other         2")
                  .bytes());
    RecordingSink sink;
    // The second pass opens the same table again, which is what puts the single warning to the
    // test.
    for (int pass = 0; pass < 2; ++pass) {
        const QList<Record> records = readAll(path);
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0][0].toString(), QStringLiteral("first"));
        QCOMPARE(records[1][0].toString(), QStringLiteral("other"));
        QVERIFY(!records[0][1].isValid());
        QVERIFY(!records[1][1].isValid());
    }
    // Once for the table, however often it is opened.
    QCOMPARE(sink.texts.size(), 1);
    QVERIFY2(sink.texts[0].contains(dir.filePath(memoName)), qPrintable(sink.texts[0]));
}

void TestDbaseForeign::foxProFlagsWithoutNullFlags()
{
    // Nullable, binary and autoincrement flags, but no _NullFlags field to hold null bits.
    const QString path = dir_.filePath(QStringLiteral("flags.dbf"));
    // Flag 0x02 marks a nullable field, 0x04 a binary one, and 0x0C an autoincrement one, which
    // includes the binary bit. A record is 14 bytes: 4, 4, 2 and 4.
    writeFile(path,
              DbfBuilder(0x30)
                  .field("ID", 'I', 4, 0, 0x0C)
                  .field("NAME", 'C', 4, 0, 0x02)
                  .field("CODE", 'C', 2, 0, 0x04)
                  .field("QTY", 'I', 4, 0, 0x02)
                  .record(le32(7) + "abcdXY" + le32(0))
                  .record(le32(8) + "    \x01\x02" + le32(5))
                  .bytes());
    const QList<Record> records = readAll(path);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0][0].toLongLong(), 7);
    QCOMPARE(records[0][1].toString(), QStringLiteral("abcd"));
    QCOMPARE(records[0][2].toString(), QStringLiteral("XY"));
    QCOMPARE(records[0][3].toLongLong(), 0); // a zero, not a null
    QCOMPARE(records[1][0].toLongLong(), 8);
    // NAME holds four blanks here and reads as null because of its content alone, with no null bit
    // to say so.
    QVERIFY(!records[1][1].isValid());
    QCOMPARE(records[1][3].toLongLong(), 5);
}

// The bytes are chosen so that a wrong page shows: nearly all lie above 0x7F, where the pages
// differ. The last row is about low bytes instead; 0x1A also serves as the end-of-file mark of
// dBASE files, yet inside a field it has to stay text.
void TestDbaseForeign::languageDrivers_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("languageDriver");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("text");

    QTest::newRow("Mazovia") << 0x03 << 0x69 << 620 << QByteArray("\x8f\xa7\x92\x98") << QStringLiteral("ĄżłŚ");
    QTest::newRow("Kamenicky") << 0x03 << 0x68 << 895 << QByteArray("\x80\xa9\x96\x9f") << QStringLiteral("Čřůť");
    QTest::newRow("Greek DOS") << 0x03 << 0x6A << 737 << QByteArray("\x80\x98") << QStringLiteral("Αα");
    QTest::newRow("Icelandic DOS") << 0x03 << 0x67 << 861 << QByteArray("\x8b\x8c") << QStringLiteral("Ðð");
    QTest::newRow("Turkish DOS") << 0x03 << 0x6B << 857 << QByteArray("\x98\x9e") << QStringLiteral("İŞ");
    QTest::newRow("Baltic Windows") << 0x30 << 0xCC << 1257 << QByteArray("\xc0\xe0") << QStringLiteral("Ąą");
    QTest::newRow("Greek Mac") << 0x03 << 0x98 << 10006 << QByteArray("\xa1\xe1") << QStringLiteral("Γα");
    // DOS pages keep the control bytes a text may hold.
    QTest::newRow("437 control bytes") << 0x03 << 0x01 << 437 << QByteArray("a\x1a\x1c\x7f")
                                       << QStringLiteral("a\x1a\x1c\x7f");
}

void TestDbaseForeign::languageDrivers()
{
    QFETCH(int, version);
    QFETCH(int, languageDriver);
    QFETCH(int, codePage);
    QFETCH(QByteArray, raw);
    QFETCH(QString, text);
    const QString path = dir_.filePath(QStringLiteral("driver.dbf"));
    // The field is six bytes wide and the raw text is filled up with blanks, which the reader must
    // take off again for the comparison to hold.
    writeFile(path,
              DbfBuilder(quint8(version), quint8(languageDriver))
                  .field("T", 'C', 6)
                  .record(raw.leftJustified(6, ' '))
                  .bytes());
    RecordingSink sink;
    QCOMPARE(engine::dbase::readDbaseHeader(path).codePage, codePage);
    const QList<Record> records = readAll(path);
    QCOMPARE(records[0][0].toString(), text);
    // A mark that is known must not cause a warning, neither from the header nor from the reader.
    QCOMPARE(sink.texts, QStringList());
}

// The fallback page depends on the version byte: 437 for 0x03, 1252 for 0x30. One byte tells them
// apart, as 0x82 is é in page 437 and a low quotation mark in page 1252.
void TestDbaseForeign::unknownLanguageDriver_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("text");
    QTest::newRow("dBASE") << 0x03 << 437 << QStringLiteral("é");
    QTest::newRow("Visual FoxPro") << 0x30 << 1252 << QStringLiteral("‚");
}

// A mark that names no known page over names and texts that are all valid
// UTF-8: they are read as UTF-8, with nothing to warn of.
void TestDbaseForeign::unknownLanguageDriverOverUtf8_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("languageDriver");
    QTest::newRow("dBASE, mark 0xEE") << 0x03 << 0xEE;
    QTest::newRow("Visual FoxPro, mark 0xF0") << 0x30 << 0xF0;
}

void TestDbaseForeign::unknownLanguageDriverOverUtf8()
{
    QFETCH(int, version);
    QFETCH(int, languageDriver);
    const QString path = dir_.filePath(QStringLiteral("cyrillic.dbf"));
    // Each Cyrillic letter takes two bytes in UTF-8, so the name is 10 bytes long and still fits
    // the 11 bytes a descriptor has for it. The text takes 12 of its 20.
    const QByteArray name = QStringLiteral("ГОРОД").toUtf8();
    const QByteArray text = QStringLiteral("Москва").toUtf8();
    writeFile(path,
              DbfBuilder(quint8(version), quint8(languageDriver))
                  .field(name, 'C', 20)
                  .record(text.leftJustified(20, ' '))
                  .record(QByteArray(20, ' '))
                  .bytes());
    RecordingSink sink;
    const engine::dbase::DbaseHeader header = engine::dbase::readDbaseHeader(path);
    // 65001 is the Windows number for UTF-8.
    QCOMPARE(header.codePage, 65001);
    QCOMPARE(header.fields[0].name, QStringLiteral("ГОРОД"));
    const QList<Record> records = readAll(path);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0][0].toString(), QStringLiteral("Москва"));
    QCOMPARE(sink.texts, QStringList());
}

void TestDbaseForeign::unknownLanguageDriver()
{
    QFETCH(int, version);
    QFETCH(int, codePage);
    QFETCH(QString, text);
    const QString path = dir_.filePath(QStringLiteral("unknown.dbf"));
    // A lone 0x82 is a continuation byte with no lead byte, so the text is not valid UTF-8. That
    // rules out the reading as UTF-8 and leaves the fallback by version.
    writeFile(path, DbfBuilder(quint8(version), 0xEE).field("T", 'C', 2).record("\x82 ").bytes());
    RecordingSink sink;
    QCOMPARE(engine::dbase::readDbaseHeader(path).codePage, codePage);
    QCOMPARE(readAll(path)[0][0].toString(), text);
    // The table has been opened twice by now, once for the header and once for the records, and
    // still only one warning is due. It must name the file and the mark in hex.
    QCOMPARE(sink.texts.size(), 1);
    QVERIFY2(sink.texts[0].startsWith(path + QStringLiteral(": ")), qPrintable(sink.texts[0]));
    QVERIFY2(sink.texts[0].contains(QStringLiteral("0xee")), qPrintable(sink.texts[0]));
}

// With no mark to go by, names and texts together decide. UTF-8 is chosen when all of them are
// valid and at least one holds something beyond ASCII; otherwise page 437 applies.
void TestDbaseForeign::unmarkedTables_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("text");

    // "שנה": its second letter is D7 A0, which is no blank in UTF-8.
    QTest::newRow("UTF-8 names and texts") << QByteArray("\xd7\xa9\xd7\xa0\xd7\x94") << QByteArray("\xc3\xa9t\xc3\xa9")
                                           << 65001 << QStringLiteral("שנה") << QStringLiteral("été");
    QTest::newRow("UTF-8 text, ASCII name") << QByteArray("NAME") << QByteArray("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")
                                            << 65001 << QStringLiteral("NAME") << QStringLiteral("שלום");
    QTest::newRow("DOS bytes are no UTF-8")
        << QByteArray("NAME") << QByteArray("\x82t\x82") << 437 << QStringLiteral("NAME") << QStringLiteral("été");
    // The text C3 A9 alone would pass as é in UTF-8, but the 0x90 in the name is not valid there.
    // One such name settles the page for the whole table, so the text reads as two characters of
    // page 437.
    QTest::newRow("a DOS name in a UTF-8-looking table")
        << QByteArray("CAF\x90") << QByteArray("\xc3\xa9") << 437 << QStringLiteral("CAFÉ") << QStringLiteral("├⌐");
    // Plain ASCII is valid UTF-8 as well, but it proves nothing, so the table stays with 437.
    QTest::newRow("ASCII only") << QByteArray("NAME") << QByteArray("plain") << 437 << QStringLiteral("NAME")
                                << QStringLiteral("plain");
    QTest::newRow("blanks around a name")
        << QByteArray(" NAME ") << QByteArray("x") << 437 << QStringLiteral("NAME") << QStringLiteral("x");
}

void TestDbaseForeign::unmarkedTables()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, raw);
    QFETCH(int, codePage);
    QFETCH(QString, fieldName);
    QFETCH(QString, text);
    const QString path = dir_.filePath(QStringLiteral("unmarked.dbf"));
    writeFile(
        path,
        DbfBuilder(0x03, 0x00).field(name, 'C', 10).record(raw.leftJustified(10, ' ')).record("          ").bytes());
    RecordingSink sink;
    const engine::dbase::DbaseHeader header = engine::dbase::readDbaseHeader(path);
    QCOMPARE(header.codePage, codePage);
    QCOMPARE(header.fields[0].name, fieldName);
    // The field name is checked through the header and again through the reader, since both must
    // settle on the same page.
    auto reader = engine::dbase::openDbaseReader(path);
    QCOMPARE(reader->fields()[0].name, fieldName);
    Record record;
    QVERIFY(reader->next(record));
    QCOMPARE(record[0].toString(), text);
    QCOMPARE(sink.texts, QStringList()); // no mark is no fault
}

// An alias may name the code page of its folder's tables (CODEPAGE=), for
// tables whose marks are wrong: this one is marked DOS 437 but holds 1251.
void TestDbaseForeign::aliasCodePage_data()
{
    QTest::addColumn<QString>("codePageLine");
    QTest::addColumn<bool>("sameFolder");
    QTest::addColumn<int>("readAs");
    QTest::addColumn<int>("warnings");
    // The alias's page applies only if its PATH is the folder that holds the table. In the other
    // rows the table's own mark decides, which gives 437.
    QTest::newRow("the alias's page wins") << "CODEPAGE=1251" << true << 1251 << 0;
    QTest::newRow("another folder's alias") << "CODEPAGE=1251" << false << 437 << 0;
    // A page number the engine does not know is passed over in favour of the mark, but not
    // silently: one warning is expected.
    QTest::newRow("a page not known here") << "CODEPAGE=9999" << true << 437 << 1;
    QTest::newRow("no page named") << "" << true << 437 << 0;
}

void TestDbaseForeign::aliasCodePage()
{
    QFETCH(QString, codePageLine);
    QFETCH(bool, sameFolder);
    QFETCH(int, readAs);
    QFETCH(int, warnings);
    TestEnvironment environment;
    const QString folder = environment.makeDirectory(QStringLiteral("ru"));
    const QString other = environment.makeDirectory(QStringLiteral("other"));
    // The alias file has to be in place before the table is first opened below. A row without a
    // code page just leaves an empty line at the end of the section.
    environment.writeAliasFile(
        QStringLiteral("[RU]\nDRIVER=STANDARD\nPATH=%1\n%2\n").arg(sameFolder ? folder : other, codePageLine));
    const QString path = folder + QStringLiteral("/city.dbf");
    const engine::codepages::CodePage cp1251(1251);
    const QByteArray name = *cp1251.encode(QStringLiteral("ГОРОД"));
    const QByteArray text = *cp1251.encode(QStringLiteral("Москва"));
    writeFile(path, DbfBuilder(0x03, 0x01).field(name, 'C', 10).record(text.leftJustified(10, ' ')).bytes());
    // The expected texts are made by decoding the same raw bytes with the page the row names. In
    // the 437 rows that gives the garbled text a wrong mark really produces, without spelling it
    // out here.
    const engine::codepages::CodePage expected(readAs);
    RecordingSink sink;
    // This test goes through the engine's general table functions instead of the dBASE ones used
    // above. Listing the fields and opening a reader are separate ways in, and both have to honour
    // the alias.
    const QList<engine::FieldInfo> fields = engine::readTableFields(path);
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields[0].name, expected.decode(name));
    auto reader = engine::openTableReader(path);
    QCOMPARE(reader->fields()[0].name, expected.decode(name));
    Record record;
    QVERIFY(reader->next(record));
    QCOMPARE(record[0].toString(), expected.decode(text));
    // Counted after both calls, so the unknown page may be reported only once for the two of them.
    QCOMPARE(sink.texts.size(), warnings);
    if (warnings > 0)
        QVERIFY2(sink.texts[0].contains(QStringLiteral("RU")) && sink.texts[0].contains(QStringLiteral("9999")),
                 qPrintable(sink.texts[0]));
}

QTEST_GUILESS_MAIN(TestDbaseForeign)
#include "test_dbaseforeign.moc"
