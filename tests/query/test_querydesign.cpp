// The query as a value: its field references and link texts read and
// written, and the rules its operations keep for tables, joins, fields to
// view, sort fields and advanced mode.
#include "query/fieldreference.h"
#include "query/linktext.h"
#include "query/querydesign.h"

#include <QtTest>

using query::FieldReference;
using query::LinkText;
using query::QueryDesign;

namespace {

// Both names are taken as they are, without any parsing, so expected values do not depend on the
// code under test.
FieldReference ref(const char* table, const char* field)
{
    return FieldReference{QString::fromUtf8(table), QString::fromUtf8(field)};
}

} // namespace

// The parsing tests go through text and back for single references and for pairs. The others run
// short sequences of operations on a new QueryDesign and look at its lists after them, since what
// one operation may do depends on what earlier ones added: a sort field needs its view field, and
// a join brings in its tables.
class TestQueryDesign : public QObject {
    Q_OBJECT

private slots:
    void fieldReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "CUSTOMER.\"NAME\"" << true << "CUSTOMER"
                               << "NAME";
        QTest::newRow("a point in the field") << "T.\"A.B\"" << true << "T"
                                              << "A.B";
        // The field runs from the opening quote to the last character of the text, so a quote in
        // between belongs to the name: A\"B here.
        QTest::newRow("a quote in the field") << "T.\"A\"B\"" << true << "T"
                                              << "A\"B";
        QTest::newRow("a hash in the field") << "ORDERS.\"ITEM#\"" << true << "ORDERS"
                                             << "ITEM#";
        QTest::newRow("Hebrew table") << QStringLiteral("\u05E1\u05E4\u05E7.\"ID\"") << true
                                      << QStringLiteral("\u05E1\u05E4\u05E7") << "ID";
        QTest::newRow("no point") << "NAME" << false << ""
                                  << "";
        QTest::newRow("no quotes") << "T.NAME" << false << ""
                                   << "";
        QTest::newRow("no closing quote") << "T.\"NAME" << false << ""
                                          << "";
        // The text must end with the closing quote; anything behind it makes the whole reference
        // invalid instead of being cut off.
        QTest::newRow("text after the quote") << "T.\"NAME\" ," << false << ""
                                              << "";
        // One quote cannot serve as both the opening and the closing one.
        QTest::newRow("a lone quote") << "T.\"" << false << ""
                                      << "";
    }
    void fieldReferences()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<FieldReference> parsed = FieldReference::parse(text);
        QCOMPARE(parsed.has_value(), valid);
        // An empty optional must not be dereferenced, so the rows that expect a failure end here.
        if (!valid)
            return;
        QTEST(parsed->table, "table");
        QTEST(parsed->field, "field");
        // What was read is written back exactly, so saved lists come back as they were.
        QCOMPARE(parsed->text(), text);
    }

    void linkTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<bool>("valid");
        QTest::newRow("link") << "CUSTOMER.\"CUSTNO\"@ORDERS.\"CUSTNO\"" << QChar(u'@') << true;
        QTest::newRow("join") << "CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"" << QChar(u'=') << true;
        // The caller chooses the separator and the parser does not guess it: the text accepted in
        // the row above fails when read with '@'.
        QTest::newRow("join read as a link") << "CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"" << QChar(u'@') << false;
        QTest::newRow("no second end") << "CUSTOMER.\"CUSTNO\"@" << QChar(u'@') << false;
        QTest::newRow("a field holding the separator") << "A.\"X@Y\"@B.\"Z\"" << QChar(u'@') << false;
        // Links are stricter than single references: FieldReference::parse accepts a hash in a
        // field, as in ITEM# above, but a link end holding one is refused.
        QTest::newRow("a field holding a hash") << "A.\"X#\"@B.\"Z\"" << QChar(u'@') << false;
        QTest::newRow("an empty field") << "A.\"\"@B.\"Z\"" << QChar(u'@') << false;
        QTest::newRow("a table with a blank at its end") << "A .\"X\"@B.\"Z\"" << QChar(u'@') << false;
        QTest::newRow("a table in brackets") << "[A.\"X\"@B.\"Z\"" << QChar(u'@') << false;
    }
    void linkTexts()
    {
        QFETCH(QString, text);
        QFETCH(QChar, separator);
        QFETCH(bool, valid);
        const std::optional<LinkText> link = LinkText::parse(text, separator);
        QCOMPARE(link.has_value(), valid);
        if (!valid)
            return;
        // Each separator has its own writer, and the text must come back unchanged. The two ends
        // are fixed values, so a new valid row needs these same tables and fields or columns of
        // its own.
        QCOMPARE(separator == u'@' ? link->linkForm() : link->joinForm(), text);
        QCOMPARE(link->first, ref("CUSTOMER", "CUSTNO"));
        QCOMPARE(link->second, ref("ORDERS", "CUSTNO"));
    }

    void tablesAndJoinsOnceEach()
    {
        QueryDesign design;
        design.setTables({QStringLiteral("CUSTOMER")});
        // "customer" counts as CUSTOMER, and the refusal is reported by the return value, with the
        // list left as it was.
        QVERIFY(!design.addTable(QStringLiteral("customer")));
        // Only a..z fold: another letter in another case is another table.
        QVERIFY(design.addTable(QStringLiteral("\u00C9TAT")));
        QVERIFY(design.addTable(QStringLiteral("\u00E9tat")));
        const LinkText join = *LinkText::parseJoin(u"CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"");
        QVERIFY(design.addJoin(join));
        // A join is the same one when its names differ only in the case of a..z, so the list stays
        // at one entry.
        QVERIFY(!design.addJoin(*LinkText::parseJoin(u"Customer.\"CustNo\"=orders.\"custno\"")));
        QCOMPARE(design.joins().size(), 1);
        // The join brought in its second table, after those chosen.
        QCOMPARE(design.tables(),
                 (QStringList{"CUSTOMER", QStringLiteral("\u00C9TAT"), QStringLiteral("\u00E9tat"), "ORDERS"}));
    }

    void sortFieldsAreFieldsToView()
    {
        QueryDesign design;
        // A design can run once it has a field to view; tables or sort fields alone are not
        // enough.
        QVERIFY(!design.canRun());
        QVERIFY(design.addViewField(ref("T", "A")));
        QVERIFY(!design.addViewField(ref("T", "A")));
        QVERIFY(design.canRun());
        // A field that is not viewed is refused and nothing is added; the caller learns why from
        // the result and can then use addViewedSortField, which adds to both lists.
        QCOMPARE(design.addSortField(ref("T", "B")), QueryDesign::SortAdding::NotViewed);
        QVERIFY(!design.hasSortFields());
        QCOMPARE(design.addSortField(ref("T", "A")), QueryDesign::SortAdding::Added);
        QCOMPARE(design.addSortField(ref("T", "A")), QueryDesign::SortAdding::AlreadySorted);
        design.addViewedSortField(ref("T", "B"));
        QCOMPARE(design.viewFields(), (QList<FieldReference>{ref("T", "A"), ref("T", "B")}));
        QCOMPARE(design.sortFields(), (QList<FieldReference>{ref("T", "A"), ref("T", "B")}));
        // Field names compare exactly.
        QVERIFY(design.addViewField(ref("T", "a")));
    }

    void removingViewFields_data()
    {
        QTest::addColumn<QList<int>>("removed");
        QTest::addColumn<QStringList>("view");
        QTest::addColumn<QStringList>("sort");
        // Positions refer to the view list A, B, C, D. The sort list starts as D, B, so taking out
        // B leaves D.
        QTest::newRow("one that is sorted") << QList<int>{1} << QStringList{"A", "C", "D"} << QStringList{"D"};
        QTest::newRow("one that is not") << QList<int>{0} << QStringList{"B", "C", "D"} << QStringList{"D", "B"};
        // All positions mean the list as it was before the call. Removing 3, 0 and 1 one after
        // another would shift the fields and leave B; the right answer is C.
        QTest::newRow("several, in any order") << QList<int>{3, 0, 1} << QStringList{"C"} << QStringList{};
        // A repeated position counts once, so D does not fall into the gap left by C, and 9 is
        // ignored.
        QTest::newRow("one twice and one past the end")
            << QList<int>{2, 2, 9} << QStringList{"A", "B", "D"} << QStringList{"D", "B"};
    }
    void removingViewFields()
    {
        QFETCH(QList<int>, removed);
        QFETCH(QStringList, view);
        QFETCH(QStringList, sort);
        QueryDesign design;
        for (const char* field : {"A", "B", "C", "D"})
            design.addViewField(ref("T", field));
        // Sorted in another order than viewed, so the test notices if removal rebuilds the sort
        // list in view order.
        design.addSortField(ref("T", "D"));
        design.addSortField(ref("T", "B"));
        design.removeViewFields(removed);
        const auto names = [](const QList<FieldReference>& fields) {
            QStringList result;
            for (const FieldReference& field : fields)
                result << field.field;
            return result;
        };
        QCOMPARE(names(design.viewFields()), view);
        QCOMPARE(names(design.sortFields()), sort);
    }

    void cleanAllKeepsSortFields()
    {
        QueryDesign design;
        design.addViewedSortField(ref("T", "A"));
        // This empties the view list but leaves the sort list, so sort fields can exist for a
        // while without being viewed. clearViewFields below empties both.
        design.forgetViewFields();
        QVERIFY(!design.canRun());
        QVERIFY(design.hasSortFields());
        design.addViewedSortField(ref("T", "B"));
        design.clearViewFields();
        QVERIFY(!design.hasSortFields());
    }

    void optionsAndDirection()
    {
        QueryDesign design;
        QCOMPARE(design.sortDirection(), query::SortDirection::Ascending);
        QVERIFY(!design.showsDuplicates());
        QVERIFY(!design.advancedMode());
        design.enterAdvancedMode();
        QVERIFY(design.advancedMode());
        // A saved query's odd direction number is kept as it was.
        design.setSortDirection(query::SortDirection(5));
        // The number is compared and not an enumerator, because 5 has no name in the enumeration
        // and must survive unchanged.
        QCOMPARE(int(design.sortDirection()), 5);
    }
};

QTEST_GUILESS_MAIN(TestQueryDesign)
#include "test_querydesign.moc"
