// Link suggestions: each source on tables described in the test (rules,
// foreign keys, keys matched by name, contained values), their order and
// reasons, the pairs that must not be suggested; then the real Paradox
// tables' rule and a folder alias whose values decide.
#include "engine/links/linksuggestions.h"
#include "engine/tables/tableservices.h"
#include "support/corpus.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QTest>

using namespace engine::links;
using engine::FieldType;
using testsupport::field;

// Drives the suggestion functions with tables built in memory and compares the reason text of each
// suggestion, so one string checks the pair, its direction and its source at once. The in-memory
// cases hand declared relations and sampled values straight to suggestLinks, while the last two
// cases go through suggestAliasLinks and read files from disk. Expected lists are compared in
// order, since the order of suggestions is part of the result. The metatype is declared because a
// test data column below carries a QList<int>.
Q_DECLARE_METATYPE(QList<int>)

namespace {

SuggestionTable table(const QString& name, const QList<engine::FieldInfo>& fields, const QStringList& key = {})
{
    return {name, fields, key};
}

// The shop the tests describe: customers, employees, orders, their items.
QList<SuggestionTable> shop()
{
    // Field types are chosen to make and break matches: EmpNo is a small integer in EMPLOYEE and
    // ORDERS but an integer in ITEMS, and OrderNo is the whole key of ORDERS and ARCHIVE but half
    // of the key of ITEMS. Changing a type, a key or the order of the tables changes the lists
    // expected below.
    return {table("CUSTOMER", {field("CustNo", FieldType::Integer), field("Name", FieldType::String, 30)}, {"CustNo"}),
            table("EMPLOYEE", {field("EmpNo", FieldType::SmallInt), field("Name", FieldType::String, 30)}, {"EmpNo"}),
            table("ORDERS",
                  {field("OrderNo", FieldType::Integer), field("CustNo", FieldType::Integer),
                   field("EmpNo", FieldType::SmallInt), field("Notes", FieldType::Memo, 10)},
                  {"OrderNo"}),
            table("ITEMS",
                  {field("OrderNo", FieldType::Integer), field("ItemNo", FieldType::Integer),
                   field("EmpNo", FieldType::Integer), field("Notes", FieldType::Memo, 10)},
                  {"OrderNo", "ItemNo"}),
            table("ARCHIVE", {field("OrderNo", FieldType::Integer), field("Closed", FieldType::Date)}, {"OrderNo"})};
}

QStringList texts(const QList<LinkSuggestion>& suggestions)
{
    QStringList result;
    for (const LinkSuggestion& s : suggestions)
        result.append(s.reason);
    return result;
}

// A sampler over values the test gives, table -> field -> values.
ValueSampler samplerOf(const QHash<QString, QHash<QString, QStringList>>& values)
{
    // The values are captured by copy, so the sampler stays usable after the caller's table of
    // values is gone. Lookups are case-sensitive: a field must be asked for in the spelling the
    // test gave it.
    return [values](const QString& table, const QStringList& fields, int records) {
        // A table the test gave no values for yields no result at all, which differs from a table
        // whose fields are empty.
        if (!values.contains(table))
            return std::optional<SampledValues>();
        SampledValues result;
        for (const QString& field : fields) {
            QList<quint64> hashes;
            // The limit counts records from the start and keeps duplicates, so a repeated value
            // gives the same hash twice. A field without values adds an empty list, which keeps
            // the result parallel to the fields asked for.
            for (const QString& value : values.value(table).value(field).mid(0, records))
                hashes.append(valueHash(value));
            result.append(hashes);
        }
        return std::optional<SampledValues>(result);
    };
}

QStringList numbers(int from, int to)
{
    QStringList result;
    for (int i = from; i <= to; ++i)
        result.append(QString::number(i));
    return result;
}

} // namespace

class TestLinkSuggestions : public QObject {
    Q_OBJECT

private slots:
    // With no declared relations and no sampler, key names and types alone decide. ITEMS.OrderNo
    // may refer to ORDERS and ARCHIVE because it is only part of a two-field key. The Name fields
    // of CUSTOMER and EMPLOYEE agree in name and type, but neither is a key, so they give nothing.
    void keysMatchedByNameAndType()
    {
        // ITEMS.EmpNo is an integer, EMPLOYEE's key a small integer: no link.
        // The memo fields of the same name are never linked, nor two keys of
        // one field each (ARCHIVE.OrderNo and ORDERS.OrderNo).
        QCOMPARE(texts(suggestLinks({shop(), {}, {}})),
                 (QStringList{"ORDERS.CustNo refers to CUSTOMER.CustNo: the key of CUSTOMER, matched by a field of "
                              "the same name and type",
                              "ORDERS.EmpNo refers to EMPLOYEE.EmpNo: the key of EMPLOYEE, matched by a field of the "
                              "same name and type",
                              "ITEMS.OrderNo refers to ORDERS.OrderNo: the key of ORDERS, matched by a field of the "
                              "same name and type",
                              "ITEMS.OrderNo refers to ARCHIVE.OrderNo: the key of ARCHIVE, matched by a field of the "
                              "same name and type"}));
    }

    // A declared relation comes before the key that names the same pair, and
    // takes its place; declared twice (from both tables' files) it comes once.
    void declaredRelationsFirst_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("referential rule") << int(SuggestionKind::ReferentialRule)
                                          << "ORDERS.CustNo refers to CUSTOMER.CustNo: a referential rule of ORDERS";
        QTest::newRow("foreign key")
            << int(SuggestionKind::ForeignKey)
            << "ORDERS.CustNo refers to CUSTOMER.CustNo: a foreign key of ORDERS (by_customer)";
    }
    void declaredRelationsFirst()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        // The undeclared shop gives four suggestions, as the test above shows. The declared
        // relation replaces the one for ORDERS.CustNo, so the count stays four instead of growing
        // to five.
        SuggestionInput input{shop(), {}, {}};
        const auto declared =
            DeclaredLink{SuggestionKind(kind), "orders", "custno", "Customer", "CUSTNO", "ORDERS", "by_customer"};
        // The relation is given twice and spelled in other letter case than the tables, so
        // matching must ignore case and duplicates must merge. The third relation names a table
        // that is not in the list and must vanish without a suggestion.
        input.declared = {declared, declared, {SuggestionKind(kind), "ORDERS", "CustNo", "NOWHERE", "CustNo", "X", ""}};
        const QList<LinkSuggestion> got = suggestLinks(input);
        QCOMPARE(got.size(), 4);
        QCOMPARE(int(got[0].kind), kind);
        QCOMPARE(got[0].reason, reason);
        // The names are the tables' own, not as the relation spelled them.
        QCOMPARE((QStringList{got[0].table, got[0].field, got[0].referredTable, got[0].referredField}),
                 (QStringList{"ORDERS", "CustNo", "CUSTOMER", "CustNo"}));
        // The rest keep their order behind the declared one: ORDERS.EmpNo, next in the shop's
        // list, follows as a key match.
        QCOMPARE(got[1].kind, SuggestionKind::PrimaryKey);
        QCOMPARE(got[1].field, QStringLiteral("EmpNo"));
    }

    void containedValues_data()
    {
        QTest::addColumn<QStringList>("aValues");
        QTest::addColumn<QStringList>("bValues");
        QTest::addColumn<QString>("expected"); // empty: no suggestion

        QTest::newRow("A in B") << numbers(1, 10) << numbers(1, 50)
                                << "A.Code refers to B.Code: the same name and type, and all 10 values read of A.Code "
                                   "are in B.Code";
        // The direction turns round: 1 to 50 do not fit in 5 to 9, but 5 to 9 all lie in 1 to 50,
        // so B becomes the referring side.
        QTest::newRow("B in A") << numbers(1, 50) << numbers(5, 9)
                                << "B.Code refers to A.Code: the same name and type, and all 5 values read of B.Code "
                                   "are in A.Code";
        // All of 1 to 5 occur in B, but 3 stands there twice, so B.Code cannot identify a record.
        // The other direction fails as well, because 6 to 10 are not in A.
        QTest::newRow("referred field repeats a value") << numbers(1, 5) << numbers(1, 10) + QStringList{"3"} << "";
        QTest::newRow("one value missing") << numbers(1, 10) << numbers(2, 50) << "";
        // Three records hold two different values, 1 and 2. Both are found in B, yet that is too
        // little evidence; three different values are enough, as the folder test below shows.
        QTest::newRow("too few values") << QStringList{"1", "2", "1"} << numbers(1, 50) << "";
        // Containment holds both ways here, but one suggestion comes out, with the earlier table
        // as the referring one.
        QTest::newRow("the same values")
            << numbers(1, 10) << numbers(1, 10)
            << "A.Code refers to B.Code: the same name and type, and all 10 values read of A.Code are in B.Code";
        // Values past the sampled records are not checked; past the searched ones not found.
        QTest::newRow("only the first records sampled")
            << numbers(1, sampledRecords) + QStringList{"-1"} << numbers(1, sampledRecords)
            << QStringLiteral(
                   "A.Code refers to B.Code: the same name and type, and all %1 values read of A.Code are "
                   "in B.Code")
                   .arg(sampledRecords);
        // A has three different values, so the minimum is met. Its last value exists in B only one
        // record past the searched ones, so it counts as missing.
        QTest::newRow("searched records only")
            << QStringList{"1", "2", QString::number(searchedRecords + 1)} << numbers(1, searchedRecords + 1) << "";
    }
    void containedValues()
    {
        QFETCH(QStringList, aValues);
        QFETCH(QStringList, bValues);
        QFETCH(QString, expected);
        SuggestionInput input;
        // No table has a key, so a suggestion can come from values alone. B.Other holds the same
        // values as B.CODE but under another name, and C.Code holds those of A under another type;
        // neither may be linked.
        input.tables = {table("A", {field("Code", FieldType::Integer)}),
                        table("B", {field("CODE", FieldType::Integer), field("Other", FieldType::Integer)}),
                        table("C", {field("Code", FieldType::String, 5)})};
        input.sample = samplerOf(
            {{"A", {{"Code", aValues}}}, {"B", {{"CODE", bValues}, {"Other", bValues}}}, {"C", {{"Code", aValues}}}});
        const QList<LinkSuggestion> got = suggestLinks(input);
        // An empty text stands for an empty list, which a list holding one empty string would not
        // equal.
        if (expected.isEmpty()) {
            QCOMPARE(texts(got), QStringList());
            return;
        }
        // The rows write B.Code for easy reading, while suggestions use the table's own spelling,
        // B.CODE.
        QCOMPARE(texts(got), QStringList{QString(expected).replace("B.Code", "B.CODE")});
    }

    void connectingTheChosenTables_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QList<int>>("expected"); // indexes into the suggestions
        // Suggestions, strongest first: A-B, B-C, C-D, A-C, D-E; made already: E-F.
        QTest::newRow("one is enough") << QStringList{"a", "B"} << QList<int>{0};
        // A-C with C-D would be shorter, but A-B and B-C rank higher and already join A to C, so
        // A-C at index 3 is left out.
        QTest::newRow("a chain") << QStringList{"A", "D"} << QList<int>{0, 1, 2};
        // C-D and D-E reach E, and the link already made covers E to F. That link is not part of
        // the result.
        QTest::newRow("through a link made already") << QStringList{"C", "F"} << QList<int>{2, 4};
        QTest::newRow("side branches left out") << QStringList{"B", "C"} << QList<int>{1};
        // G occurs in no pair, so nothing is returned, not even a partial path from A.
        QTest::newRow("cannot be connected") << QStringList{"A", "G"} << QList<int>{};
    }
    void connectingTheChosenTables()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QList<int>, expected);
        const QList<std::pair<QString, QString>> pairs{{"A", "B"}, {"B", "C"}, {"C", "D"}, {"A", "C"}, {"D", "E"}};
        QList<LinkSuggestion> suggestions;
        // The reason holds just the two table letters, such as "AB", and serves as an identity
        // when the results are compared.
        for (const auto& [a, b] : pairs)
            suggestions.append({SuggestionKind::PrimaryKey, a, "Id", b, "Id", a + b});
        QStringList got;
        // The existing link is spelled with a small "e", so table names must match here without
        // regard to case too.
        for (const LinkSuggestion& s : connectingSuggestions(suggestions, {{"e", "F"}}, chosen))
            got.append(s.reason);
        QStringList want;
        for (const int i : expected)
            want.append(suggestions[i].reason);
        QCOMPARE(got, want);
    }

    void realRuleOfParadoxTables()
    {
        const QString corpus = testsupport::corpusDirectory(QStringLiteral("paradox/joins"));
        // Absent corpus files fail the test instead of skipping it.
        if (corpus.isEmpty())
            QFAIL("the real Paradox tables (../shared/corpus/paradox beside the repository) are not here");
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(QStringLiteral("[JOINS]\nDRIVER=STANDARD\nPATH=%1\n").arg(corpus));
        const QList<LinkSuggestion> got =
            suggestAliasLinks(QStringLiteral("JOINS"), engine::listDistinctTables(QStringLiteral("JOINS")).names);
        // Guards the two indexed reads that follow. Further suggestions are allowed, but none of
        // them may be a referential rule.
        QVERIFY(got.size() >= 2);
        QCOMPARE(got[0].reason, QStringLiteral("fk4.FK1 refers to two.ID1: a referential rule of fk4"));
        QCOMPARE(got[1].reason, QStringLiteral("fk4.FK refers to two.ID2: a referential rule of fk4"));
        for (qsizetype i = 2; i < got.size(); ++i)
            QVERIFY(got[i].kind != SuggestionKind::ReferentialRule);
    }

    // A folder alias: values read through the tables' readers decide, and
    // an unreadable table is passed over.
    void folderAliasValues()
    {
        testsupport::TestEnvironment environment;
        const QString folder =
            testsupport::makeAliasFolder(environment, QStringLiteral("SHOP"), QStringLiteral("shop"));
        testsupport::makeTable(folder, "REGION.db", {field("Region", FieldType::String, 4)}, 0,
                               {{"N"}, {"S"}, {"E"}, {"W"}});
        // "N" occurs twice, so four records give the three different values named in the expected
        // reason. The repeat also rules out STORE.REGION as a referred field.
        testsupport::makeTable(folder, "STORE.dbf",
                               {field("STORE", FieldType::Integer), field("REGION", FieldType::String, 4)}, 0,
                               {{1, "N"}, {2, "S"}, {3, "E"}, {4, "N"}});
        // "X" is not among the regions, so this one value is enough to keep OFFICE.REGION from
        // being linked.
        testsupport::makeTable(folder, "OFFICE.dbf",
                               {field("OFFICE", FieldType::Integer), field("REGION", FieldType::String, 4)}, 0,
                               {{1, "N"}, {2, "X"}, {3, "E"}});
        testsupport::writeFile(folder + "/BROKEN.db", QByteArray("not a table"));
        const QList<LinkSuggestion> got =
            suggestAliasLinks(QStringLiteral("SHOP"), engine::listDistinctTables(QStringLiteral("SHOP")).names);
        QCOMPARE(texts(got),
                 (QStringList{"STORE.REGION refers to REGION.Region: the same name and type, and all 3 values read of "
                              "STORE.REGION are in REGION.Region"}));
    }
};

QTEST_GUILESS_MAIN(TestLinkSuggestions)
#include "test_linksuggestions.moc"
