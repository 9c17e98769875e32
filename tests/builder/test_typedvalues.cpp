// Dates as a person types them into a condition box: the ISO form in every
// locale, the locale's short form of numbers (the C library's for the C
// locale), the form the result grid shows, and two-digit years read as the
// nearest such year to today; and the forms named in hints and placeholders.
#include "builder/typedvalues.h"

#include <QtTest>

// Checks that typed dates are read, and that the result grid's own text reads back, by feeding
// tables of rows to the builder's date functions. A slot whose name ends in _data fills the
// columns, and Qt Test then runs the slot of the same name once per row, which takes its values
// back with QFETCH by column name. The day that counts as today is passed in and never taken from
// the clock, so the two-digit years give the same answer whenever the tests run. The rows share no
// state.
class TestTypedValues : public QObject {
    Q_OBJECT

private slots:
    void dates_data();
    void dates();
    void theGridsFormReadsBack_data();
    void theGridsFormReadsBack();
    void formsNamed_data();
    void formsNamed();
};

void TestTypedValues::dates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("date"); // invalid: refused
    const QDate now(2027, 1, 5);
    QTest::newRow("ISO in the C locale") << "1992-01-01"
                                         << "C" << now << QDate(1992, 1, 1);
    // The blank in front and the one-digit month are both taken: " 1992-1-30" is 30 January 1992.
    QTest::newRow("ISO in a day-month locale") << " 1992-1-30 "
                                               << "de_DE" << now << QDate(1992, 1, 30);
    QTest::newRow("C: month/day/two digits") << "12/31/93"
                                             << "C" << now << QDate(1993, 12, 31);
    QTest::newRow("C: leading zeros, four digits") << "01/01/1992"
                                                   << "C" << now << QDate(1992, 1, 1);
    QTest::newRow("C: no leading zeros") << "1/1/92"
                                         << "C" << now << QDate(1992, 1, 1);
    QTest::newRow("C: the month's name") << "1 Jan 1992"
                                         << "C" << now << QDate(1992, 1, 1);
    // 31 cannot be a month, and the two parts are not swapped to make the text fit.
    QTest::newRow("C: day first is refused") << "31/12/93"
                                             << "C" << now << QDate();
    QTest::newRow("two digits this century") << "1/1/24"
                                             << "en_US" << now << QDate(2024, 1, 1);
    QTest::newRow("two digits, the past century") << "1/1/96"
                                                  << "en_US" << now << QDate(1996, 1, 1);
    // Seen from 2027, 1977 and 2077 are both fifty years away, and the tie goes to the past.
    QTest::newRow("two digits fifty years on and back: back") << "1/1/77"
                                                              << "en_US" << now << QDate(1977, 1, 1);
    // 2076 is 49 years on and 1976 is 51 years back, so the later one is nearer.
    QTest::newRow("two digits forty-nine years on") << "1/1/76"
                                                    << "en_US" << now << QDate(2076, 1, 1);
    // Seen from 1950, 1996 is 46 years on and 1896 is 54 years back, so the century is not tied to
    // the present one.
    QTest::newRow("two digits in the 1950s") << "15.01.96"
                                             << "de_DE" << QDate(1950, 1, 1) << QDate(1996, 1, 15);
    QTest::newRow("two digits across 2000") << "15.01.03"
                                            << "de_DE" << QDate(1990, 1, 1) << QDate(2003, 1, 15);
    QTest::newRow("four digits stay") << "1/15/1920"
                                      << "en_US" << now << QDate(1920, 1, 15);
    QTest::newRow("day-month in a month-day locale") << "15/1/96"
                                                     << "en_US" << now << QDate();
    QTest::newRow("no such day") << "2027-02-29"
                                 << "en_US" << now << QDate();
    QTest::newRow("no such day in the locale's form") << "2/30/27"
                                                      << "en_US" << now << QDate();
    // A year of three digits is neither completed to a century nor taken as the year 992.
    QTest::newRow("three digits of a year") << "1/1/992"
                                            << "en_US" << now << QDate();
    QTest::newRow("not a date") << "soon"
                                << "C" << now << QDate();
}

void TestTypedValues::dates()
{
    QFETCH(QString, typed);
    QFETCH(QString, locale);
    QFETCH(QDate, today);
    QFETCH(QDate, date);
    const std::optional<QDate> read = builder::typedDate(typed, QLocale(locale), today);
    // A refusal comes back as an empty optional; value_or turns it into the invalid date that the
    // rows use for "refused".
    QCOMPARE(read.value_or(QDate()), date);
}

void TestTypedValues::theGridsFormReadsBack_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* locale : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "he_IL", "ja_JP"})
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

void TestTypedValues::theGridsFormReadsBack()
{
    // What the result grid shows of a date, or of a date and a time, is taken back as it.
    QFETCH(QString, locale);
    const QLocale shown(locale);
    const QDate today(2027, 1, 5);
    // The three years lie at most fifty years before today, so they survive a short form that
    // shows two digits: "77" comes back as 1977 by the tie rule.
    for (const QDate& date : {QDate(1992, 1, 30), QDate(1977, 12, 31), QDate(2026, 7, 4)}) {
        const QString text = shown.toString(date, QLocale::ShortFormat);
        QCOMPARE(builder::typedDate(text, shown, today).value_or(QDate()), date);
        // The time has no seconds, because a short form that leaves them out could not give them
        // back.
        const QDateTime stamp(date, QTime(14, 30), Qt::UTC);
        const QString stampText = shown.toString(stamp, QLocale::ShortFormat);
        QCOMPARE(builder::typedDateTime(stampText, shown, today).value_or(QDateTime()), stamp);
    }
}

void TestTypedValues::formsNamed_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("forms");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("C") << "C"
                       << "yyyy-mm-dd, mm/dd/yy or 31 Dec 2027"
                       << "mm/dd/yy";
    QTest::newRow("en_US") << "en_US"
                           << "yyyy-mm-dd or m/d/yy"
                           << "m/d/yy";
    QTest::newRow("en_GB") << "en_GB"
                           << "yyyy-mm-dd or dd/mm/yyyy"
                           << "dd/mm/yyyy";
    QTest::newRow("de_DE") << "de_DE"
                           << "yyyy-mm-dd or dd.mm.yy"
                           << "dd.mm.yy";
}

void TestTypedValues::formsNamed()
{
    QFETCH(QString, locale);
    QFETCH(QString, forms);
    QFETCH(QString, placeholder);
    // The forms text of the C row names the year 2027, which is the year of the day passed here.
    QCOMPARE(builder::dateFormsText(QLocale(locale), QDate(2027, 1, 5)), forms);
    QCOMPARE(builder::datePlaceholder(QLocale(locale)), placeholder);
}

QTEST_GUILESS_MAIN(TestTypedValues)
#include "test_typedvalues.moc"
