// The one-pass reading of N and F fields against Qt's general number parse:
// the same answer, to the bit, for plain decimals and for every unusual form
// it hands on (blanks, stars, commas, exponents ...), and the values dBASE
// means by them.
#include "engine/dbase/fieldnumber.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <random>

using namespace engine::dbase;

namespace {

// Compares doubles by their stored bits. Plain == takes -0.0 for 0.0 and QCOMPARE on doubles
// allows a small relative difference, so neither can show that two parses agree to the bit.
quint64 bitsOf(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

class TestDbaseNumber : public QObject {
    Q_OBJECT

private slots:
    void sameAsGeneralParse_data();
    void sameAsGeneralParse();
    // Qt Test finds a test's rows by the slot name plus _data, so this forwards to the shared rows
    // and both tests run over the same fields.
    void nextFieldIsNotTaken_data() { sameAsGeneralParse_data(); }
    void nextFieldIsNotTaken();
    void randomPlainDecimals();
};

void TestDbaseNumber::sameAsGeneralParse_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("expected");

    // The default of 0 fills the column for rows that are no number; both tests skip the value
    // there.
    const auto row = [](const char* name, const QByteArray& field, bool isNumber, double expected = 0) {
        QTest::newRow(name) << field << isNumber << expected;
    };
    row("blanks", "          ", false);
    row("NULs", QByteArray(8, '\0'), false);
    row("empty", "", false);
    row("minus alone", "         -", false);
    row("point alone", "    .", false);
    row("minus point", "   -.", false);
    row("overflow stars", "**********", false);
    row("stars after digits", "  12**", false);
    row("whole, right-aligned", "       123", true, 123);
    row("whole, left-aligned", "123       ", true, 123);
    // The explicit length keeps the three NULs; a plain literal would end at the first one and
    // test "42" without padding.
    row("NUL padded", QByteArray("42\0\0\0", 5), true, 42);
    row("leading zeros", "0000000123", true, 123);
    row("negative", "   -12.50", true, -12.5);
    // Passes only if the sign survives: -0.0 and 0.0 are equal as numbers but differ in the top
    // bit.
    row("negative zero", "    -0.00", true, -0.0);
    row("zero", "      0", true, 0);
    row("point first", "  .5", true, 0.5);
    row("minus point first", " -.25", true, -0.25);
    row("point last", "  17.", true, 17);
    row("two points", " 1.2.3", false);
    row("minus inside", "  12-3", false);
    row("two minus signs", " --5", false);
    row("plus sign", "  +7.5", true, 7.5);
    row("blank inside", " 1 000", false);
    row("comma for the point", "   12,75", true, 12.75);
    row("negative with a comma", "  -0,5", true, -0.5);
    row("exponent", "   1.5E3", true, 1500);
    row("small exponent", "  2e-3", true, 0.002);
    row("exponent beyond a double", " 1e999", false);
    row("tab", "\t5", true, 5);
    row("letters", "  abc", false);
    row("fifteen digits", "123456789012345", true, 123456789012345.0);
    row("fifteen digits with decimals", "1234567.89012345", true, 1234567.89012345);
    // Without the point the digits are 9007199254740993, which is 2^53 + 1 and has no exact
    // double. Rounding them first and then dividing by 10^9 would round twice.
    row("sixteen digits with decimals", "9007199.254740993", true, 9007199.254740993);
    row("mantissa past 2^53", "9007199254.740993", true, 9007199254.740993);
    // Above the signed 64-bit limit of 9223372036854775807, yet below 2^64; the twenty nines in
    // the next row no longer fit in 64 bits at all.
    row("nineteen digits", "9999999999999999999", true, 9999999999999999999.0);
    row("largest N field", "99999999999999999999", true, 1e20);
    row("largest negative N field", "-9999999999999999999", true, -9999999999999999999.0);
    row("twenty digits with decimals", "1234567890.123456789", true, 1234567890.123456789);
    row("many decimals", "0.1234567890123456789", true, 0.1234567890123456789);
    // 10^22 is the largest power of ten a double holds exactly; the next row needs 10^23, which is
    // already rounded.
    row("tiny", "0.0000000000000000000001", true, 1e-22);
    row("beyond 10^-22", "0.00000000000000000000001", true, 1e-23);
    row("a rounding case", "0.3", true, 0.3);
    // Halfway between the doubles 9007199254740992 and 9007199254740994; the tie goes to the even
    // mantissa, so the lower one is expected.
    row("a halfway case", "9007199254740993", true, 9007199254740992.0);
}

void TestDbaseNumber::sameAsGeneralParse()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, isNumber);
    QFETCH(double, expected);

    double general = -1;
    const bool generalOk = numberByGeneralParse(field, &general);
    double fast = -1;
    const bool fastOk = numberOfField(field, &fast);
    QCOMPARE(fastOk, isNumber);
    QCOMPARE(generalOk, isNumber);
    if (!isNumber)
        return;
    // Agreement between the two parses is not enough, since both could be wrong alike; the next
    // line ties them to the literal in the row.
    QCOMPARE(bitsOf(fast), bitsOf(general));
    QCOMPARE(bitsOf(fast), bitsOf(expected));
}

// In a record the next field follows at once, and the scan's reading looks
// past the end of a field: whatever stands there is not taken.
void TestDbaseNumber::nextFieldIsNotTaken()
{
    QFETCH(QByteArray, field);
    QFETCH(bool, isNumber);
    QFETCH(double, expected);

    // Bytes that could continue a number: "123" followed by "12345678" would become 12312345678 if
    // the reading ran on. The others offer points, a minus sign, NULs and blanks.
    for (const QByteArray& next : {QByteArray("12345678"), QByteArray(".5.5.5.5"), QByteArray("-       "),
                                   QByteArray(fieldReadSlack, '\0'), QByteArray("  99.99 ")}) {
        const QByteArray record = field + next;
        double value = -1;
        // The view ends with the field, but the bytes behind it still belong to record, so looking
        // ahead stays inside the array.
        const bool ok = numberOfPaddedField(QByteArrayView(record).first(field.size()), &value);
        QCOMPARE(ok, isNumber);
        if (isNumber)
            QCOMPARE(bitsOf(value), bitsOf(expected));
    }
}

// Plain decimals of every width an N field has, with and without a sign
// and padding, read the same as the general parse reads them.
void TestDbaseNumber::randomPlainDecimals()
{
    // A fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937_64 random(1409);
    for (int round = 0; round < 200000; ++round) {
        const int width = 1 + int(random() % 20);
        QByteArray digits;
        for (int i = 0; i < width; ++i)
            digits += char('0' + random() % 10);
        // For width 5 this gives -1 to 5: 0 puts the point before the first digit, 5 after the
        // last.
        const int point = int(random() % (width + 2)) - 1; // -1: none
        if (point >= 0)
            digits.insert(point, '.');
        // Done after the point is inserted, so the minus sign comes first even when the point
        // leads, as in "-.25".
        if (random() % 3 == 0)
            digits.prepend('-');
        const QByteArray field = QByteArray(int(random() % 4), ' ') + digits + QByteArray(int(random() % 2), ' ');
        double general = -1;
        double fast = -1;
        const bool generalOk = numberByGeneralParse(field, &general);
        const bool fastOk = numberOfField(field, &fast);
        // The neighbour is eight digits with no blank before it: 42 becomes "77777742", which
        // would change the value if any of it were taken.
        const QByteArray record = field + QByteArray::number(quint64(random() % 100000000)).rightJustified(8, '7');
        double inRecord = -1;
        const bool inRecordOk = numberOfPaddedField(QByteArrayView(record).first(field.size()), &inRecord);
        // Values are compared only where the parse succeeded. The message prints 17 significant
        // digits, enough to tell any two doubles apart.
        if (fastOk != generalOk || (fastOk && bitsOf(fast) != bitsOf(general)) || inRecordOk != generalOk ||
            (inRecordOk && bitsOf(inRecord) != bitsOf(general)))
            QFAIL(qPrintable(QStringLiteral("\"%1\": %2 against %3")
                                 .arg(QString::fromLatin1(field))
                                 .arg(fast, 0, 'g', 17)
                                 .arg(general, 0, 'g', 17)));
    }
}

QTEST_APPLESS_MAIN(TestDbaseNumber)
#include "test_dbasenumber.moc"
