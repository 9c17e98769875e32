// The Paradox reader over tables as other programs wrote them: a last block
// cut short after its last record, a code page named only by the sort
// order's language driver (HP Roman-8 among them), BCD digits left unwritten
// after the 18th, and graphic values with the format's 8 bytes before the
// picture.
#include "paradoxfixture.h"

#include "engine/engineerror.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace engine;
using namespace engine::paradox;
using namespace paradoxfixture;

namespace {

// A table of `count` records in 1 KB blocks, its last block partly filled.
ParadoxOutputPaths writeNumbered(const QString& dir, int count)
{
    const ParadoxOutputPaths out = pathsIn(dir, "CUT");
    ParadoxLayout layout;
    layout.blockSizeKB = 1;
    layout.fields = {field("Id", "Long"), field("Name", "Alpha", 20)};
    QList<Record> records;
    for (int i = 0; i < count; ++i)
        records.append({qint64(i), QStringLiteral("name %1").arg(i)});
    writeParadoxTable(out, layout, records);
    return out;
}

// Where the last record of the table's last block ends.
int endOfLastRecord(const QByteArray& db)
{
    const int headerSize = le16(db, 2);
    const int recordSize = le16(db, 0);
    const int lastBlock = le16(db, 0x10);
    const int offset = headerSize + (lastBlock - 1) * 1024;
    const int lastRecord = static_cast<qint16>(le16(db, offset + 4));
    return offset + 6 + lastRecord + recordSize;
}

} // namespace

class TestParadoxForeign : public QObject {
    Q_OBJECT

private slots:
    void lastBlockCutAfterItsRecords();
    void lastBlockCutInsideARecord_data();
    void lastBlockCutInsideARecord();
    void codePageOfTheSortOrder_data();
    void codePageOfTheSortOrder();
    void bcdWithUnwrittenDigits_data();
    void bcdWithUnwrittenDigits();
    void graphicIsThePicture_data();
    void graphicIsThePicture();
    void graphicStoredWithoutPrefix();
};

void TestParadoxForeign::lastBlockCutAfterItsRecords()
{
    QTemporaryDir dir;
    const ParadoxOutputPaths out = writeNumbered(dir.path(), 100);
    QByteArray db = readFile(out.db);
    const int end = endOfLastRecord(db);
    QVERIFY(end < db.size()); // the writer pads the last block
    writeFile(out.db, db.left(end));
    const QList<Record> records = readAll(out.db);
    QCOMPARE(records.size(), 100);
    QCOMPARE(records.last()[0].toLongLong(), 99);
    QCOMPARE(records.last()[1].toString(), QStringLiteral("name 99"));
}

void TestParadoxForeign::lastBlockCutInsideARecord_data()
{
    QTest::addColumn<int>("cutBefore"); // bytes cut before the end of the last record
    QTest::addColumn<int>("headerCount"); // the record count the header is given
    QTest::addColumn<QString>("fault");
    QTest::newRow("inside the last record") << 3 << 100 << "more than the file's";
    QTest::newRow("block counts a record past the end") << 3 << 99 << "the file ends after";
    QTest::newRow("block counts records past the end") << 3 * 24 + 1 << 96 << "the file ends after";
}

void TestParadoxForeign::lastBlockCutInsideARecord()
{
    QFETCH(int, cutBefore);
    QFETCH(int, headerCount);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = writeNumbered(dir.path(), 100);
    QByteArray db = readFile(out.db);
    putLe32(db, 6, quint32(headerCount));
    writeFile(out.db, db.left(endOfLastRecord(db) - cutBefore));
    try {
        readAll(out.db);
        QFAIL("a table cut inside its records was read");
    } catch (const EngineError& error) {
        QVERIFY2(error.message().startsWith(out.db + QStringLiteral(": ")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(fault), qPrintable(error.message()));
    }
}

void TestParadoxForeign::codePageOfTheSortOrder_data()
{
    QTest::addColumn<QByteArray>("sortOrder");
    QTest::addColumn<int>("writtenIn"); // the page the texts are written in
    QTest::addColumn<int>("codePage"); // the page they are read in
    QTest::addColumn<QString>("text");

    QTest::newRow("HP Roman-8") << QByteArray("BLROM800") << 1051 << 1051 << QStringLiteral("Año éñß");
    QTest::newRow("Paradox intl850") << QByteArray("intl850") << 850 << 850 << QStringLiteral("Ðíaz");
    QTest::newRow("Paradox Cyrillic") << QByteArray("cyrr") << 866 << 866 << QStringLiteral("Иван");
    QTest::newRow("a DOS driver by its number") << QByteArray("DB852PO0") << 852 << 852 << QStringLiteral("Łódź");
    QTest::newRow("Paradox ANSI") << QByteArray("ANSIINTL") << 1252 << 1252 << QStringLiteral("Zoë €");
    QTest::newRow("ascii") << QByteArray("ascii") << 437 << 437 << QStringLiteral("Müller");
    QTest::newRow("unknown driver") << QByteArray("ZZZZ") << 437 << 437 << QStringLiteral("Müller");
}

void TestParadoxForeign::codePageOfTheSortOrder()
{
    QFETCH(QByteArray, sortOrder);
    QFETCH(int, writtenIn);
    QFETCH(int, codePage);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "DRIVER");
    ParadoxLayout layout;
    layout.codePage = writtenIn;
    layout.fields = {field(text.left(3), "Alpha", 20)};
    writeParadoxTable(out, layout, {{text}});
    QByteArray db = readFile(out.db);
    putLe16(db, 0x6A, 0); // no code page: the sort order names the driver
    const int at = db.indexOf(QByteArray("ascii\0", 6));
    QVERIFY(at > 0);
    db.replace(at, sortOrder.size() + 1, sortOrder + '\0');
    writeFile(out.db, db);

    QCOMPARE(readParadoxHeader(out.db).layout.codePage, codePage);
    auto reader = openParadoxReader(out.db);
    QCOMPARE(reader->fields()[0].name, text.left(3));
    Record record;
    QVERIFY(reader->next(record));
    QCOMPARE(record[0].toString(), text);
}

void TestParadoxForeign::bcdWithUnwrittenDigits_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("firstUnwritten"); // digit from which the nibbles are 0xF; 32: none
    QTest::addColumn<QString>("read"); // empty: damage

    const QString value = QStringLiteral("123.45");
    QTest::newRow("every digit written") << value << 32 << QStringLiteral("123.45000000000000");
    QTest::newRow("19 digits written") << value << 19 << QStringLiteral("123.40000000000000");
    QTest::newRow("18 digits written") << value << 18 << QStringLiteral("123.00000000000000");
    QTest::newRow("negative, 20 digits written")
        << QStringLiteral("-123.45") << 20 << QStringLiteral("-123.45000000000000");
    QTest::newRow("a leading digit not written") << value << 10 << QString();
    QTest::newRow("the first digit not written") << value << 0 << QString();
}

void TestParadoxForeign::bcdWithUnwrittenDigits()
{
    QFETCH(QString, value);
    QFETCH(int, firstUnwritten);
    QFETCH(QString, read);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "BCD");
    ParadoxLayout layout;
    // 14 places: the 18 integer digits come first, the point after digit 18.
    layout.fields = {field("Amount", "BCD", 14, 14)};
    writeParadoxTable(out, layout, {{value}});
    QByteArray db = readFile(out.db);
    const int record = le16(db, 2) + 6;
    // Nibbles a negative value stores inverted read 0xF as 0; 0xA reads as no digit either way.
    const uchar garbage = value.startsWith(QLatin1Char('-')) ? 0x5 : 0xA;
    for (int digit = firstUnwritten; digit < 32; ++digit) {
        char& byte = db[record + 1 + digit / 2];
        byte = char(digit % 2 ? (uchar(byte) & 0xF0) | garbage : (uchar(byte) & 0x0F) | (garbage << 4));
    }
    writeFile(out.db, db);
    try {
        const QList<Record> records = readAll(out.db);
        QVERIFY2(!read.isEmpty(), "damage read as a number");
        QCOMPARE(records[0][0].toString(), read);
    } catch (const EngineError& error) {
        QVERIFY2(read.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("no BCD number")), qPrintable(error.message()));
    }
}

void TestParadoxForeign::graphicIsThePicture_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("in the leading bytes") << 30;
    QTest::newRow("sub-allocated") << 500;
    QTest::newRow("a block of its own") << 5000;
    QTest::newRow("length that spells BM") << 0x4D42;
}

void TestParadoxForeign::graphicIsThePicture()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "PICTURE");
    QByteArray picture = QByteArray("BM") + QByteArray(size - 2, 'p');
    ParadoxLayout layout;
    layout.fields = {field("Id", "Long"), field("Picture", "Graphic", 60)};
    writeParadoxTable(out, layout, {{qint64(1), picture}, {qint64(2), QByteArray("GIF89a")}});
    const QList<Record> records = readAll(out.db);
    QCOMPARE(records[0][1].toByteArray(), picture);
    QCOMPARE(records[1][1].toByteArray(), QByteArray("GIF89a"));

    // The files keep the format's 8 bytes before the picture.
    QByteArray prefix(4, '\0');
    prefix += char(size & 0xFF);
    prefix += char((size >> 8) & 0xFF);
    prefix += QByteArray(2, '\0');
    QVERIFY(readFile(out.db).contains(prefix + "BM") || readFile(out.mb).contains(prefix + "BM"));
}

void TestParadoxForeign::graphicStoredWithoutPrefix()
{
    // Some writers keep the picture itself: a value that starts with "BM" is taken whole.
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "BARE");
    ParadoxLayout layout;
    layout.fields = {field("Picture", "Graphic", 30)};
    writeParadoxTable(out, layout, {{QByteArray("xyz")}});
    QByteArray db = readFile(out.db);
    const int record = le16(db, 2) + 6;
    db.replace(record, 5, "BMxyz");
    putLe32(db, record + 30 + 4, 5); // the value's length, after its 30 leading bytes and the pointer
    writeFile(out.db, db);
    QCOMPARE(readAll(out.db)[0][0].toByteArray(), QByteArray("BMxyz"));
}

QTEST_GUILESS_MAIN(TestParadoxForeign)
#include "test_paradoxforeign.moc"
