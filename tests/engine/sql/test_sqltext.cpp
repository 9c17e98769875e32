// The text rules the local SQL shares with its tools: LIKE matching, the
// decimal text of numbers, value and CSV text, and how a table name is
// written in a statement.
#include "engine/sql/likematcher.h"
#include "engine/sql/sqlparser.h"
#include "engine/tables/fieldvalues.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtTest>

#include <limits>

using namespace engine::sql;

// Qt Test pairs each test slot with the slot of the same name ending in _data: it runs the _data
// slot first, then calls the test once for each row added there. The column names in addColumn and
// in QFETCH must agree in spelling and type, or the fetch fails while the test runs.
class TestSqlText : public QObject {
    Q_OBJECT

private slots:
    void like_data();
    void like();
    void likeWithEscape_data();
    void likeWithEscape();
    void numberText_data();
    void numberText();
    void valueText_data();
    void valueText();
    void csvField_data();
    void csvField();
    void tableNameForStatement_data();
    void tableNameForStatement();
};

void TestSqlText::like_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("exact") << "Haifa"
                           << "Haifa" << true;
    // Matching is case sensitive, unlike SQLite's own LIKE, which by default ignores case for
    // ASCII letters.
    QTest::newRow("case counts") << "haifa"
                                 << "Haifa" << false;
    QTest::newRow("containing") << "%ai%"
                                << "Haifa" << true;
    QTest::newRow("begin with") << "Ha%"
                                << "Haifa" << true;
    // The match is anchored at both ends: "Ha" further inside the text does not count unless a
    // percent stands before it.
    QTest::newRow("begin with, not") << "Ha%"
                                     << "aHa" << false;
    QTest::newRow("end with") << "%fa"
                              << "Haifa" << true;
    QTest::newRow("end with, not") << "%fa"
                                   << "Haifat" << false;
    QTest::newRow("percent matches nothing") << "Haifa%"
                                             << "Haifa" << true;
    QTest::newRow("underscore is one character") << "H_ifa"
                                                 << "Haifa" << true;
    QTest::newRow("underscore is not none") << "Haif_a"
                                            << "Haifa" << false;
    QTest::newRow("empty pattern, empty text") << ""
                                               << "" << true;
    // An empty pattern matches only the empty text; it does not stand for "no condition".
    QTest::newRow("empty pattern") << ""
                                   << "a" << false;
    QTest::newRow("percent only") << "%"
                                  << "" << true;
    // The last percent must stretch over "XaXbY" to reach the c at the end. A matcher that stops
    // at the first letters it finds, without trying a longer stretch, fails here.
    QTest::newRow("backtracking") << "%a%b%c"
                                  << "aXbXaXbYc" << true;
    // The same search with no c to find: each possible stretch has to be tried and given up, and
    // the answer is still false.
    QTest::newRow("backtracking fails") << "%a%b%c"
                                        << "aXbXaXbYd" << false;
    // The percent takes the first letter and the underscore the third. These letters are two bytes
    // each in UTF-8, so the row also shows that an underscore stands for a character and not for a
    // byte.
    QTest::newRow("Hebrew letters") << QString::fromUtf8("%\u05D1_") << QString::fromUtf8("\u05D0\u05D1\u05D2") << true;
    // A pattern handed on as a regular expression without escaping the dot would match here.
    QTest::newRow("dot is no wildcard") << "1.5"
                                        << "125" << false;
}

void TestSqlText::like()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    QCOMPARE(likeMatches(pattern, text), matches);
}

// The C++ literals double each backslash: "%10\\%%" is the pattern %10\%%, that is any start, the
// plain text 10%, and any end.
void TestSqlText::likeWithEscape_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches");
    QTest::newRow("escaped percent inside") << "%10\\%%"
                                            << "a 10% rise" << true;
    QTest::newRow("escaped percent is no wildcard") << "%10\\%%"
                                                    << "a 100 rise" << false;
    QTest::newRow("escaped underscore") << "a\\_b"
                                        << "a_b" << true;
    QTest::newRow("escaped underscore is no wildcard") << "a\\_b"
                                                       << "axb" << false;
    // The pattern is c:\\% as the matcher sees it: the first backslash makes the second plain, so
    // the percent after the pair is a wildcard again and takes "dir".
    QTest::newRow("escaped escape") << "c:\\\\%"
                                    << "c:\\dir" << true;
    // A backslash at the end has nothing to escape and matches itself, so such a pattern is
    // neither refused nor read past its end.
    QTest::newRow("escape as the last character is plain") << "ab\\"
                                                           << "ab\\" << true;
    // The plain percent is first found after the a, but a b follows it where x is needed; the
    // leading wildcard must then grow to "a%b" so that the second percent is taken.
    QTest::newRow("backtracking over an escaped percent") << "%\\%x"
                                                          << "a%b%x" << true;
    QTest::newRow("backtracking over an escaped percent, no match") << "%\\%x"
                                                                    << "a%b%y" << false;
}

void TestSqlText::likeWithEscape()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, matches);
    // The escape character is a third argument; like() leaves it out and so covers matching
    // without one.
    QCOMPARE(likeMatches(pattern, text, U'\\'), matches);
}

void TestSqlText::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 120.0 << "120";
    QTest::newRow("negative whole") << -7.0 << "-7";
    // The sign of a negative zero is dropped. The value still reads back as equal, because -0.0 ==
    // 0.0.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("fraction") << 120.5 << "120.5";
    QTest::newRow("shortest round trip") << 0.1 << "0.1";
    // The sum is a different double from 0.3, and it takes 17 digits to read back as itself;
    // rounding it to "0.3" would lose the value.
    QTest::newRow("no binary noise") << 0.1 + 0.2 << "0.30000000000000004";
    // This is 2 to the power 53: up to here each whole number has a double of its own, beyond it
    // some are skipped.
    QTest::newRow("largest exact whole") << 9007199254740992.0 << "9007199254740992";
    QTest::newRow("beyond exact wholes") << 1e21 << "1000000000000000000000";
    // The 17 digits that identify the double are kept and the rest filled with zeros, instead of
    // writing out the double's exact value.
    QTest::newRow("beyond exact wholes, shortest digits") << 12345678901234567890.0 << "12345678901234567000";
    // No exponent is written however large the number is: a 1 and 300 zeros.
    QTest::newRow("huge") << 1e300 << QStringLiteral("1") + QString(300, QLatin1Char('0'));
    QTest::newRow("small") << 1e-7 << "0.0000001";
    QTest::newRow("ten thousandth") << 0.0001 << "0.0001";
    QTest::newRow("negative small") << -0.00012 << "-0.00012";
    // The smallest positive double: 323 zeros after the point and then the 5, again without an
    // exponent.
    QTest::newRow("tiny") << 5e-324 << QStringLiteral("0.") + QString(323, QLatin1Char('0')) + QStringLiteral("5");
}

void TestSqlText::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(engine::fieldvalues::numberText(value), text);
    // Infinity and NaN have no decimal text to read back, hence the condition; the rows above are
    // all finite. QCOMPARE allows doubles a small tolerance, so the exact digits are held by the
    // text comparison before it.
    if (std::isfinite(value))
        QCOMPARE(engine::fieldvalues::numberText(value).toDouble(), value);
}

void TestSqlText::valueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("blank") << QVariant() << "";
    QTest::newRow("whole") << QVariant(qint64(-42)) << "-42";
    QTest::newRow("float") << QVariant(2.5) << "2.5";
    QTest::newRow("true") << QVariant(true) << "true";
    QTest::newRow("false") << QVariant(false) << "false";
    QTest::newRow("date") << QVariant(QDate(1996, 1, 5)) << "1996-01-05";
    QTest::newRow("time") << QVariant(QTime(9, 5, 7)) << "09:05:07";
    // Milliseconds appear only when they are not zero, and then with three digits: 20 becomes
    // .020.
    QTest::newRow("time with milliseconds") << QVariant(QTime(9, 5, 7, 20)) << "09:05:07.020";
    // The text carries no zone mark, though the value is in UTC.
    QTest::newRow("timestamp") << QVariant(QDateTime(QDate(2000, 2, 29), QTime(23, 0), Qt::UTC))
                               << "2000-02-29T23:00:00";
    // The length is passed along, so the bytes are taken by count and not up to a zero byte; each
    // becomes two lower case hex digits.
    QTest::newRow("binary") << QVariant(QByteArray("\x01\xAB", 2)) << "01ab";
    QTest::newRow("text") << QVariant(QStringLiteral("a b")) << "a b";
}

void TestSqlText::valueText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(engine::fieldvalues::text(value), text);
}

void TestSqlText::csvField_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");
    QTest::newRow("plain") << "Haifa"
                           << "Haifa";
    QTest::newRow("comma") << "Tel Aviv, Yafo"
                           << "\"Tel Aviv, Yafo\"";
    // Each quote inside is doubled and the whole is then enclosed, so a "b" ends in three quotes:
    // two for the inner one and one that closes the field.
    QTest::newRow("quote") << "a \"b\""
                           << "\"a \"\"b\"\"\"";
    QTest::newRow("line break") << "a\nb"
                                << "\"a\nb\"";
    QTest::newRow("single quote stays") << "O'Brien"
                                        << "O'Brien";
}

void TestSqlText::csvField()
{
    QFETCH(QString, value);
    QFETCH(QString, field);
    QCOMPARE(engine::fieldvalues::csvField(value), field);
}

void TestSqlText::tableNameForStatement_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "CUSTOMER"
                           << "CUSTOMER";
    QTest::newRow("underscore and digits") << "_SALES_2019"
                                           << "_SALES_2019";
    QTest::newRow("Hebrew letters are letters") << QString::fromUtf8("\u05DE\u05DB\u05D9\u05E8\u05D5\u05EA")
                                                << QString::fromUtf8("\u05DE\u05DB\u05D9\u05E8\u05D5\u05EA");
    QTest::newRow("reserved word") << "ORDER"
                                   << "\"ORDER\"";
    // Reserved words are recognized in either case, while the quoted name keeps the case it was
    // given.
    QTest::newRow("reserved word in lower case") << "group"
                                                 << "\"group\"";
    QTest::newRow("leading digit") << "2019SALES"
                                   << "\"2019SALES\"";
    QTest::newRow("hyphen") << "A-B"
                            << "\"A-B\"";
    QTest::newRow("blank") << "MY SALES"
                           << "\"MY SALES\"";
    QTest::newRow("quote doubled") << "A\"B"
                                   << "\"A\"\"B\"";
}

void TestSqlText::tableNameForStatement()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QCOMPARE(engine::sql::tableNameForStatement(name), written);
    // What is written reads back as that one table name.
    const engine::sql::SelectStatement statement =
        engine::sql::parseStatement(QStringLiteral("SELECT * FROM %1 X").arg(written));
    // The parser must take the quotes off and undo the doubling: "A""B" in the statement has to
    // come back as A"B.
    QCOMPARE(statement.tables.at(0).name, name);
    // The X shows that the name ended where it should. Unquoted, MY SALES would put SALES in the
    // place of the correlation name.
    QCOMPARE(statement.tables.at(0).correlation, QStringLiteral("X"));
}

QTEST_GUILESS_MAIN(TestSqlText)
#include "test_sqltext.moc"
