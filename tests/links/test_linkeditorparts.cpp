// The link editor's small parts: box places, visible rows and row anchors,
// field-list names, and the texts of links.
#include "links/boxnames.h"
#include "links/linklayout.h"
#include "query/linkfile.h"
#include "query/linktext.h"

#include <QRegularExpression>
#include <QTest>

using namespace links;

// Checks the editor's geometry, naming and link-text functions one by one, with no window opened.
// Each method ending in _data fills a table of rows, and Qt Test runs its namesake once per row,
// fetching the columns by name. Rows share nothing, since a call starts from plain values or from
// a namer built for that row.
class TestLinkEditorParts : public QObject {
    Q_OBJECT

private slots:
    void boxPositions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("position");
        // Four boxes stand in a row, 140 pixels apart across and 127 down. Index 10 is row 2,
        // column 2 counted from zero: 55 + 2 * 140 = 335 and 10 + 2 * 127 = 264.
        QTest::newRow("first") << 0 << QPoint(55, 10);
        QTest::newRow("second") << 1 << QPoint(195, 10);
        QTest::newRow("fourth") << 3 << QPoint(475, 10);
        QTest::newRow("fifth opens row two") << 4 << QPoint(55, 137);
        QTest::newRow("row three, column three") << 10 << QPoint(335, 264);
    }
    void boxPositions()
    {
        QFETCH(int, index);
        QFETCH(QPoint, position);
        QCOMPARE(boxPanelPosition(index), position);
    }

    void visibleRowsRoundHalfToEven_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("rows");
        // Two pixels come off the height before dividing: (97 - 2) / 16 = 5.94, which rounds to 6.
        // A half goes to the even neighbour, so 40 / 16 = 2.5 gives 2 while 56 / 16 = 3.5 gives 4.
        QTest::newRow("field list, 5.94") << 97 << 16 << 6;
        QTest::newRow("2.5 to even 2") << 42 << 16 << 2;
        QTest::newRow("3.5 to even 4") << 58 << 16 << 4;
        QTest::newRow("below a half") << 41 << 16 << 2;
        QTest::newRow("above a half") << 43 << 16 << 3;
        QTest::newRow("exact") << 50 << 16 << 3;
    }
    void visibleRowsRoundHalfToEven()
    {
        QFETCH(int, height);
        QFETCH(int, rowHeight);
        QFETCH(int, rows);
        QCOMPARE(visibleRows(height, rowHeight), rows);
    }

    void rowAnchors_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("overflow");
        // A list of 97 pixels with rows of 16 shows 6 rows.
        QTest::newRow("first row") << 0 << QPoint(5, 8) << 0;
        // A shown row's anchor is its middle: 5 * 16 + 8 = 88.
        QTest::newRow("last shown row") << 5 << QPoint(5, 88) << 0;
        // Row 6 would have its middle at 104, below the list, so the point stops at 98, one pixel
        // past the height. The overflow counts from this row: 0 here, and 8 - 6 = 2 for row 8.
        QTest::newRow("first hidden row") << 6 << QPoint(5, 98) << 0;
        QTest::newRow("two beyond") << 8 << QPoint(5, 98) << 2;
    }
    void rowAnchors()
    {
        QFETCH(int, row);
        QFETCH(QPoint, point);
        QFETCH(int, overflow);
        const RowAnchor anchor = rowAnchor(row, 97, 16);
        QCOMPARE(anchor.point, point);
        QCOMPARE(anchor.overflow, overflow);
    }

    void fieldListNames_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("names");
        const QString pe = QString(QChar(0x05E4)); // transliterates to "t"
        const QString finalPe = QString(QChar(0x05E3)); // also "t"
        QTest::newRow("plain") << QStringList{"CUSTOMER", "ORDERS"} << QStringList{"CUSTOMERL", "ORDERSL"};
        QTest::newRow("leading digit") << QStringList{"1994"} << QStringList{"_1994L"};
        // The clash is found after transliteration, and the number goes behind the L.
        QTest::newRow("hebrew alike") << QStringList{pe + "A", finalPe + "A"} << QStringList{"tAL", "tAL_2"};
        QTest::newRow("case alike") << QStringList{"abc", "ABC", "Abc"} << QStringList{"abcL", "ABCL_2", "AbcL_3"};
        QTest::newRow("space and dash") << QStringList{"my table-1"} << QStringList{"my_table_1L"};
        // Adding L to XL_2 gives XL_2L, which differs from the xL_2 already handed out, so no
        // number is needed.
        QTest::newRow("suffix taken by a name") << QStringList{"X", "x", "XL_2"} << QStringList{"XL", "xL_2", "XL_2L"};
    }
    void fieldListNames()
    {
        QFETCH(QStringList, tables);
        QFETCH(QStringList, names);
        // One namer serves the whole row because it must remember the names given; the order of
        // the calls decides which table goes without a number.
        FieldListNamer namer;
        QStringList given;
        for (const QString& table : tables)
            given << namer.nameFor(table);
        QCOMPARE(given, names);
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        for (const QString& name : given)
            QVERIFY2(identifier.match(name).hasMatch(), qPrintable(name));
    }

    void linkTextOrder_data()
    {
        QTest::addColumn<QString>("firstFile");
        QTest::addColumn<QString>("secondFile");
        QTest::addColumn<QString>("text");
        QTest::newRow("first lower") << "CUSTOMER.db"
                                     << "ORDERS.db"
                                     << R"(CUSTOMER."F1"@ORDERS."F2")";
        QTest::newRow("first higher") << "ORDERS.db"
                                      << "CUSTOMER.db"
                                      << R"(CUSTOMER."F2"@ORDERS."F1")";
        // B is 66 and a is 97, so the second file leads although the alphabet puts it later.
        QTest::newRow("character codes, capitals first") << "a.dbf"
                                                         << "B.dbf"
                                                         << R"(B."F2"@a."F1")";
        // Both tables are AB; the file names differ in their extensions alone, and AB.db is the
        // start of AB.dbf and so the lower one.
        QTest::newRow("shorter first") << "AB.db"
                                       << "AB.dbf"
                                       << R"(AB."F1"@AB."F2")";
        // The first file leads only when its name is strictly lower.
        QTest::newRow("equal names: second first") << "T.db"
                                                   << "T.db"
                                                   << R"(T."F2"@T."F1")";
        QTest::newRow("bare name keeps the table") << "PLAIN"
                                                   << "Z.db"
                                                   << R"(PLAIN."F1"@Z."F2")";
    }
    void linkTextOrder()
    {
        QFETCH(QString, firstFile);
        QFETCH(QString, secondFile);
        QFETCH(QString, text);
        // The fixed fields F1 and F2 show that each field moves with its table.
        QCOMPARE(query::linkTextOf(firstFile, QStringLiteral("F1"), secondFile, QStringLiteral("F2")), text);
    }

    void joinAndLinkTexts_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("join");
        QTest::newRow("plain") << R"(A."X"@B."Y")"
                               << R"(A."X"=B."Y")";
        // An @ inside a field name must stay; only the one between the two sides turns into =.
        QTest::newRow("only the first") << R"(A."X"@B."Y@Z")"
                                        << R"(A."X"=B."Y@Z")";
    }
    void joinAndLinkTexts()
    {
        QFETCH(QString, link);
        QFETCH(QString, join);
        const StoredLink stored = storedLinkOf(link);
        QCOMPARE(stored.linkText, link);
        QCOMPARE(stored.joinText, join);
    }
};

QTEST_GUILESS_MAIN(TestLinkEditorParts)
#include "test_linkeditorparts.moc"
