// engine::codepages over every code page the table formats name: the
// control bytes kept as they are both ways, our own DOS tables, the
// multi-byte pages, and the UTF-8 check.
#include "engine/codepages.h"
#include "engine/engineerror.h"

#include <QTest>

#include <vector>

using engine::codepages::CodePage;

namespace {

// Every page a dBASE, FoxPro or Paradox header can name here.
const int allPages[] = {437,  620,  737,  850,  852,  857,  860,  861,  862,  863,  865,   866,   874,   895,
                        1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 1051, 10000, 10006, 10007, 10029};
// Kept apart from allPages because the tests over that list decode one byte at a time and expect
// one character for it, which does not hold where a character may take several bytes.
const int multiBytePages[] = {932, 936, 949, 950, 65001};

} // namespace

// Checks CodePage by sending bytes through decode and text through encode, and comparing each with
// the other or with known letters. The _data functions supply page numbers or pairs of bytes and
// text, and the test of the same name builds the page from its row. Single-byte pages are tried
// byte by byte, then in whole texts so that reading in blocks is held to the same answers;
// multi-byte pages get their own control-byte test. The last tests need no page and examine raw
// bytes for UTF-8 validity and high bytes.
class TestCodePages : public QObject {
    Q_OBJECT

private slots:
    void asciiHalfIsAsciiBothWays_data();
    void asciiHalfIsAsciiBothWays();
    void everyCharacterRoundTrips_data();
    void everyCharacterRoundTrips();
    void letters_data();
    void letters();
    void textsReadAsTheirBytesOneByOne_data();
    void textsReadAsTheirBytesOneByOne();
    void controlBytesInMultiBytePages_data();
    void controlBytesInMultiBytePages();
    void missingCharacters();
    void unknownPageIsAnError();
    void utf8Check_data();
    void utf8Check();
    void nonAsciiAnywhere();
};

void TestCodePages::asciiHalfIsAsciiBothWays_data()
{
    QTest::addColumn<int>("number");
    for (int number : allPages)
        QTest::newRow(qPrintable(QString::number(number))) << number;
}

// The platform's DOS tables rotate 0x1A, 0x1C and 0x7F; no page may alter a byte below 0x80.
void TestCodePages::asciiHalfIsAsciiBothWays()
{
    QFETCH(int, number);
    const CodePage page(number);
    QVERIFY(page.isSingleByte());
    QByteArray bytes;
    QString text;
    // The loop stops at 0x7F, and each byte is paired with the UTF-16 unit of equal value, so a
    // single moved control byte breaks the comparison in one direction or both.
    for (int byte = 0; byte < 0x80; ++byte) {
        bytes += char(byte);
        text += QChar(char16_t(byte));
    }
    QCOMPARE(page.decode(bytes), text);
    QCOMPARE(page.encode(text), std::optional<QByteArray>(bytes));
}

void TestCodePages::everyCharacterRoundTrips_data()
{
    // Uses the same rows, one for each entry of allPages.
    asciiHalfIsAsciiBothWays_data();
}

void TestCodePages::everyCharacterRoundTrips()
{
    QFETCH(int, number);
    const CodePage page(number);
    int defined = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const QByteArray one(1, char(byte));
        const QString text = page.decode(one);
        QCOMPARE(text.size(), 1);
        // U+FFFD marks a byte the page leaves undefined. Such a byte has nothing to encode back
        // and is not counted.
        if (text.at(0) == QChar(0xFFFD))
            continue;
        ++defined;
        // A page may give two bytes one character (Roman-8's two pound signs); it is written as the first.
        const std::optional<QByteArray> written = page.encode(text);
        QVERIFY(written && written->size() == 1);
        // Characters are compared rather than bytes, because two bytes may share a character and
        // just one of them can be written.
        QCOMPARE(page.decode(*written), text);
        // The byte written must be the lowest one with that character: if 0x90 and 0xB0 shared
        // one, both would have to be written as 0x90. The cast to uchar matters where char is
        // signed, since 0x90 would otherwise compare as a negative number.
        QVERIFY(uchar(written->at(0)) <= byte);
    }
    // Keeps a page that decodes nearly everything to U+FFFD from passing by skipping. ASCII gives
    // 128 characters, so at least 72 of the upper bytes must be defined as well.
    QVERIFY2(defined >= 200, qPrintable(QStringLiteral("only %1 bytes have a character").arg(defined)));
}

void TestCodePages::letters_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("437") << 437 << QByteArray("\x82\x9c\xb0") << QStringLiteral("é£░");
    QTest::newRow("Mazovia") << 620 << QByteArray("Za\xa7\xa2\x92\x8d g\x91\x9el\x86 ja\xa6\xa4")
                             << QStringLiteral("Zażółć gęślą jaźń");
    // These bytes tell the DOS pages apart: 0x9c is £ in the 437 row, Ł here and Ľ in the
    // Kamenicky capitals, so a page that fell back to the wrong table would be noticed.
    QTest::newRow("Mazovia capitals") << 620 << QByteArray("\x8f\x95\x90\x9c\xa5\xa3\x98\xa0\xa1")
                                      << QStringLiteral("ĄĆĘŁŃÓŚŹŻ");
    QTest::newRow("Mazovia keeps 437 elsewhere") << 620 << QByteArray("\x81\xe1\xdb") << QStringLiteral("üß█");
    QTest::newRow("Kamenicky") << 895 << QByteArray("P\xa9\xa1li\xa8 \x91lu\x9fou\x87k\x98 k\x96\xa4")
                               << QStringLiteral("Příliš žluťoučký kůň");
    QTest::newRow("Kamenicky capitals") << 895 << QByteArray("\x80\x85\x89\x9b\x92\x9e\xa6\x86\x8a\x9c")
                                        << QStringLiteral("ČĎĚŠŽŘŮŤĹĽ");
    QTest::newRow("Kamenicky keeps 437 above 0xB0") << 895 << QByteArray("\xb0\xe1\xfe") << QStringLiteral("░ß■");
    // Hebrew is stored in reading order: the first byte, 0xf9, is the first letter of the word,
    // whichever way the line is displayed.
    QTest::newRow("1255") << 1255 << QByteArray("\xf9\xec\xe5\xed \xa4") << QStringLiteral("שלום ₪");
    QTest::newRow("862") << 862 << QByteArray("\x80\x9a") << QStringLiteral("את");
    QTest::newRow("Roman-8") << 1051 << QByteArray("\xc5\xb7\xde") << QStringLiteral("éñß");
    // Four bytes make two characters. The last byte, 0x7b, is an ASCII value on its own, so the
    // decoder has to take it together with the 0x96 before it.
    QTest::newRow("Shift-JIS") << 932 << QByteArray("\x93\xfa\x96\x7b") << QStringLiteral("日本");
    QTest::newRow("UTF-8") << 65001 << QByteArray("\xd7\xa9\xc3\xa9") << QStringLiteral("שé");
}

void TestCodePages::letters()
{
    QFETCH(int, number);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const CodePage page(number);
    QCOMPARE(page.decode(bytes), text);
    QCOMPARE(page.encode(text), std::optional<QByteArray>(bytes));
}

void TestCodePages::textsReadAsTheirBytesOneByOne_data()
{
    QTest::addColumn<int>("number");
    for (int number : {437, 620, 1252, 1255, 10000})
        QTest::newRow(qPrintable(QString::number(number))) << number;
}

// Texts of every length up to three words, plain ASCII and with one byte
// above 0x7F at each place: read whole, they are their bytes read one by one.
void TestCodePages::textsReadAsTheirBytesOneByOne()
{
    QFETCH(int, number);
    const CodePage page(number);
    // 24 bytes are three words of eight, so texts that end inside a word, exactly at its end and
    // just past it are all tried. An upper of -1 leaves the text plain ASCII.
    for (int length = 0; length <= 24; ++length) {
        for (int upper = -1; upper < length; ++upper) {
            QByteArray bytes;
            // The high byte changes with its place but stays within 0x80 to 0xFF: at place 3 it is
            // 0x80 + 21 = 0x95, and at place 19 the remainder of 133 by 128 gives 0x85.
            for (int i = 0; i < length; ++i)
                bytes += i == upper ? char(0x80 + (i * 7) % 0x80) : char('A' + i % 26);
            QString expected;
            for (char byte : bytes)
                expected += page.decode(QByteArray(1, byte));
            // Longer than 24 characters, so anything decodeInto left behind from the old content
            // would show in the comparison.
            QString reused = QStringLiteral("a longer text than any of these, to be reused");
            page.decodeInto(reused, bytes);
            QCOMPARE(reused, expected);
            // One unit more than the text needs, to act as a guard. It also gives the empty text a
            // real buffer to point at.
            std::vector<char16_t> units(size_t(length) + 1, u'#');
            page.decodeSingleBytes(bytes, units.data());
            QCOMPARE(QStringView(units.data(), length), expected);
            QCOMPARE(units[size_t(length)], u'#'); // nothing written past the text
        }
    }
}

void TestCodePages::controlBytesInMultiBytePages_data()
{
    QTest::addColumn<int>("number");
    for (int number : multiBytePages)
        QTest::newRow(qPrintable(QString::number(number))) << number;
}

void TestCodePages::controlBytesInMultiBytePages()
{
    QFETCH(int, number);
    const CodePage page(number);
    QVERIFY(!page.isSingleByte());
    // The literal is split because a hex escape takes in every hex digit that follows: "\x1Ab"
    // would be read as one escape, not as 0x1A and the letter b. The six bytes are three letters,
    // each followed by a control byte.
    const QByteArray bytes(
        "a\x1A"
        "b\x1C"
        "c\x7F",
        6);
    const QString text = QStringLiteral(
        "a\x1A"
        "b\x1C"
        "c\x7F");
    QCOMPARE(page.decode(bytes), text);
    QCOMPARE(page.encode(text), std::optional<QByteArray>(bytes));
}

void TestCodePages::missingCharacters()
{
    const CodePage page(1255);
    // One character without a byte makes the whole encode fail; the letter before it, which 1255
    // does have, is not returned.
    QCOMPARE(page.encode(QStringLiteral("שЖ")), std::nullopt);
    QVERIFY(!page.canEncode(QStringLiteral("Ж")));
    QByteArray out("x");
    // encodeInto appends to what is already in the array and carries on past a missing character,
    // writing a question mark for it and returning false. That is why the x survives and the
    // output is x, 0xf9, question mark.
    QVERIFY(!page.encodeInto(QStringLiteral("שЖ"), out));
    QCOMPARE(out, QByteArray("x\xf9?"));
    // Nothing is missing this time, so the substitute '_' is not used and the result is true.
    QVERIFY(page.encodeInto(QStringLiteral("ש"), out, '_'));
    QCOMPARE(out, QByteArray("x\xf9?\xf9"));
    // A Shift-JIS byte that starts no character reads as the replacement character, not as a control.
    QCOMPARE(CodePage(932).decode(QByteArray("\x80")), QStringLiteral("\uFFFD"));
    QByteArray wide;
    QVERIFY(!CodePage(932).encodeInto(QStringLiteral("日ש"), wide));
    // The substitute takes one byte even in a multi-byte page: 日 gives 0x93 0xfa, and the Hebrew
    // letter a single question mark.
    QCOMPARE(wide, QByteArray("\x93\xfa?"));
}

void TestCodePages::unknownPageIsAnError()
{
    // isKnown answers without throwing, whereas constructing a page with an unknown number throws.
    QVERIFY(!CodePage::isKnown(0));
    QVERIFY(!CodePage::isKnown(4242));
    QVERIFY_THROWS_EXCEPTION(engine::EngineError, CodePage(4242));
}

void TestCodePages::utf8Check_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("nonAscii");

    QTest::newRow("ASCII") << QByteArray("plain") << true << false;
    QTest::newRow("empty") << QByteArray() << true << false;
    QTest::newRow("Hebrew") << QByteArray("\xd7\xa9\xd7\x9c") << true << true;
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << true << true;
    // These two bytes would give 0x2F, the slash, which UTF-8 must write as one byte; a longer
    // form is invalid.
    QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false << true;
    // The bits add up to U+D800, a surrogate, which may not appear in UTF-8.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false << true;
    // The bits add up to 0x110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false << true;
    // 0xe2 announces three bytes, but the text ends after two.
    QTest::newRow("cut off") << QByteArray("ok\xe2\x82") << false << true;
    QTest::newRow("code page 1255") << QByteArray("\xf9\xec\xe5\xed") << false << true;
}

void TestCodePages::utf8Check()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(bool, nonAscii);
    QCOMPARE(engine::codepages::isValidUtf8(bytes), valid);
    QCOMPARE(engine::codepages::hasNonAscii(bytes), nonAscii);
}

// hasNonAscii steps over 32 bytes at a time: one high byte anywhere in a
// run of ASCII, in any word of a step or in the tail, is found.
void TestCodePages::nonAsciiAnywhere()
{
    // 70 is two steps of 32 and a tail of 6, so the loop below puts the high byte in both full
    // steps and in the tail.
    const QByteArray ascii(70, 'a');
    QVERIFY(!engine::codepages::hasNonAscii(ascii));
    for (qsizetype at = 0; at < ascii.size(); ++at) {
        QByteArray bytes = ascii;
        // 0x80 has the top bit set and no other, so finding it depends on that bit alone.
        bytes[at] = char(0x80);
        if (!engine::codepages::hasNonAscii(bytes))
            QFAIL(qPrintable(QStringLiteral("high byte at %1 not found").arg(at)));
    }
}

QTEST_GUILESS_MAIN(TestCodePages)
#include "test_codepages.moc"
