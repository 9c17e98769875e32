// HebToEng, AliasPath, FindInList and upperAscii.
#include "engine/hebrewnames.h"
#include "engine/namehelpers.h"

#include "engine/aliasregistry.h"
#include "engine/engineerror.h"
#include "support/testenvironment.h"

#include <QTest>

using namespace engine;

namespace {

// The Hebrew letter of a code page 1255 byte (224..250).
QString hebrew(std::initializer_list<int> bytes)
{
    QString s;
    // The bytes 224..250 and the letters U+05D0..U+05EA run in the same order, so an offset is
    // enough: 236 gives U+05D0 + 12 = U+05DC. There is no range check, so callers keep to those
    // bytes.
    for (int b : bytes)
        s.append(QChar(char16_t(0x05D0 + (b - 224))));
    return s;
}

} // namespace

// Checks the name helpers on plain strings and, for AliasPath, against alias files in a
// TestEnvironment. The string tests are driven by rows: a _data slot fills the table and the slot
// of the same name runs once for each row. The AliasPath tests tie the helper to
// engine::aliasDirectory, so that both lead to the same folder, the helper adding the separator at
// the end.
class TestNameHelpers : public QObject {
    Q_OBJECT

private slots:
    void hebToEng_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("latin unchanged") << "CUSTOMER_2"
                                         << "CUSTOMER_2";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("224 is a") << hebrew({224}) << "a";
        QTest::newRow("243 is t") << hebrew({243}) << "t";
        // There are 27 Hebrew bytes for 26 Latin letters, so 243 and 244 share t and later bytes
        // sit one lower: 243 - 224 = 19 is t, while 245 - 224 = 21 less one is 20, u.
        QTest::newRow("244 is t too") << hebrew({244}) << "t";
        QTest::newRow("245 is u") << hebrew({245}) << "u";
        QTest::newRow("250 is z") << hebrew({250}) << "z";
        QTest::newRow("space is underscore") << "MY TABLE"
                                             << "MY_TABLE";
        QTest::newRow("mixed") << hebrew({236, 234, 229, 231}) + " 2"
                               << "mkfh_2";
        QTest::newRow("other letters kept") << QString::fromUtf8("Café-1") << QString::fromUtf8("Café-1");
        QTest::newRow("all 27 letters") << hebrew({224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237,
                                                   238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250})
                                        << "abcdefghijklmnopqrsttuvwxyz";
    }
    void hebToEng()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString result = HebToEng(name);
        QCOMPARE(result, expected);
        QCOMPARE(result.size(), name.size());
    }

    void findInList_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("index");
        // An empty list sets the index to -1, whatever it held, whereas a list without a match
        // leaves it alone, as the row with 42 shows; callers have to go by the returned flag.
        QTest::newRow("empty list") << QStringList{} << "A" << 7 << false << -1;
        QTest::newRow("capitals find small") << QStringList{"x", "customer"} << "CUSTOMER" << 0 << true << 1;
        QTest::newRow("first of two by case") << QStringList{"Orders", "ORDERS"} << "orders" << 5 << true << 0;
        QTest::newRow("no match keeps index") << QStringList{"a", "b"} << "c" << 42 << false << 42;
        QTest::newRow("length must match") << QStringList{"ab"} << "a" << 3 << false << 3;
        QTest::newRow("hebrew byte for byte")
            << QStringList{hebrew({224, 225})} << hebrew({224, 225}) << 0 << true << 0;
        QTest::newRow("hebrew different letter") << QStringList{hebrew({224})} << hebrew({225}) << 9 << false << 9;
        // Only a..z are folded: accented letters differ by case.
        QTest::newRow("non-ascii not folded")
            << QStringList{QString::fromUtf8("é")} << QString::fromUtf8("É") << 2 << false << 2;
    }
    void findInList()
    {
        QFETCH(QStringList, list);
        QFETCH(QString, item);
        QFETCH(int, startIndex);
        QFETCH(bool, found);
        QFETCH(int, index);
        // The index is passed by reference and changed in place, so a copy of the row's value is
        // used; the returned flag and the index are checked apart.
        int i = startIndex;
        QCOMPARE(FindInList(list, item, i), found);
        QCOMPARE(i, index);
    }

    // One case rule for every comparison of names: a..z to capitals, no other
    // letter, whatever the locale's case mapping would make of it.
    void upperAscii_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a to z") << "abcxyz"
                                << "ABCXYZ";
        QTest::newRow("capitals, digits and signs kept") << "Cust_9.db\"\""
                                                         << "CUST_9.DB\"\"";
        // The four signs are the direct neighbours of a..z and A..Z, where a range test that is
        // off by one would change them.
        QTest::newRow("next to the range") << "`{@["
                                           << "`{@[";
        QTest::newRow("accented letters kept") << QString::fromUtf8("éà") << QString::fromUtf8("éà");
        // Full Unicode upper case would turn this letter into SS and make the text longer; the
        // length has to stay, as the slot compares unit by unit.
        QTest::newRow("sharp s kept, one unit") << QString::fromUtf8("straße") << QString::fromUtf8("STRAßE");
        QTest::newRow("dotless and dotted i kept") << QString::fromUtf8("ıi") << QString::fromUtf8("ıI");
        QTest::newRow("hebrew kept") << hebrew({224, 250}) << hebrew({224, 250});
        QTest::newRow("empty") << ""
                               << "";
    }
    void upperAscii()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(engine::upperAscii(text), expected);
        // The overload for a single character must follow the same rule; expected.at(i) relies on
        // both texts having the same length.
        for (qsizetype i = 0; i < text.size(); ++i)
            QCOMPARE(engine::upperAscii(text.at(i)), expected.at(i));
    }

    void aliasPathEndsInTheSeparator_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("separator appended") << "";
        QTest::newRow("separator kept") << "/";
    }
    void aliasPathEndsInTheSeparator()
    {
        QFETCH(QString, suffix);
        testsupport::TestEnvironment environment;
        const QString directory = environment.makeDirectory(QStringLiteral("sales"));
        environment.writeAliasFile(QStringLiteral("[SALES]\nDRIVER=STANDARD\nPATH=%1%2\n").arg(directory, suffix));
        // Both rows expect one separator: it is added when PATH has none and not doubled when PATH
        // ends in one.
        QCOMPARE(AliasPath(QStringLiteral("SALES")), directory + QLatin1Char('/'));
    }

    // The shell asks the engine: both name the same folder for a Hebrew alias
    // with a PATH of its own and a companion alias.
    void aliasPathIsTheEnginesFolder()
    {
        testsupport::TestEnvironment environment;
        const QString hebrewName = hebrew({236, 234, 229, 231}); // "mkfh"
        const QString own = environment.makeDirectory(QStringLiteral("own"));
        const QString companion = environment.makeDirectory(QStringLiteral("companion"));
        // mkfh_ is the Latin form of the Hebrew name plus an underscore. Both aliases have
        // existing folders, so the result shows that the companion wins.
        environment.writeAliasFile(QStringLiteral("[%1]\nPATH=%2\n[mkfh_]\nPATH=%3\n").arg(hebrewName, own, companion));
        QCOMPARE(AliasPath(hebrewName), companion + QLatin1Char('/'));
        QCOMPARE(engine::aliasDirectory(hebrewName), companion);
    }

    void aliasPathOfUnknownAliasNamesIt()
    {
        testsupport::TestEnvironment environment;
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, AliasPath(QStringLiteral("NOSUCH")));
    }
};

QTEST_GUILESS_MAIN(TestNameHelpers)
#include "test_namehelpers.moc"
