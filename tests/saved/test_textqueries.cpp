// Text queries in SAVTXT.DB beside SAVLOD.DB: a statement comes back as it
// was saved, by its name; a name is replaced in place; the names of designed
// queries are refused; and SAVLOD.DB is left byte for byte as it was.
#include "engine/engineerror.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "saved/savedquery.h"
#include "saved/savedquerytable.h"
#include "saved/textquerytable.h"

#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QTest>

using saved::TextQuery;

namespace {

// A designed query in SAVLOD.DB, as the designer writes it.
void saveDesignedQuery(const QString& name)
{
    // Runs before open, which names a table in the same folder. One test calls this helper twice,
    // so the line also has to accept a SAVLOD.DB that is already there.
    saved::ensureSavedQueryTable(QDir::currentPath());
    engine::Table queries;
    queries.setDatabaseName(QDir::currentPath());
    queries.setTableName(QStringLiteral("SAVLOD.DB"));
    queries.open();
    saved::SavedQuery query;
    query.name = name;
    query.alias = QStringLiteral("SHOP");
    query.tables = {QStringLiteral("CUSTOMER")};
    query.viewFields = {QStringLiteral("CUSTOMER.\"Name\"")};
    saved::writeSavedQuery(queries, query);
}

QString hebrew(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace

class TestTextQueries : public QObject {
    Q_OBJECT

private slots:
    // The statement is expected back unchanged in every row; only the name has a separate expected
    // value, because saving may shorten it.
    void statementComesBackAsSaved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("one line") << "big orders"
                                  << "SELECT * FROM ORDERS WHERE \"Amount\" > 100"
                                  << "big orders";
        // The blank line, the doubled quote, the -- remark, the indent and the trailing spaces
        // would each expose a trim or a tidying of the text on its way through the table.
        QTest::newRow("lines, a blank one among them, and quotes")
            << "by city"
            << "SELECT C.\"Name\", 'O''Neil'\n\nFROM CUSTOMER C -- the \"customers\"\n  ORDER BY 1   "
            << "by city";
        QTest::newRow("Hebrew name and text")
            << hebrew(u"\u05DC\u05E7\u05D5\u05D7\u05D5\u05EA")
            << hebrew(
                   u"SELECT \u05D0.\"\u05E9\u05DD\" FROM \u05DC\u05E7\u05D5\u05D7 \u05D0 WHERE "
                   u"\u05D0.\"\u05E2\u05D9\u05E8\" = \"\u05D7\u05D9\u05E4\u05D4\"")
            << hebrew(u"\u05DC\u05E7\u05D5\u05D7\u05D5\u05EA");
        // 60 characters go in and 50 are expected in the list. The test looks the query up by the
        // full 60, so findTextQuery has to accept the uncut name as well.
        QTest::newRow("a long name keeps its first 50 characters")
            << QString(60, QLatin1Char('n')) << "SELECT 1 FROM T" << QString(50, QLatin1Char('n'));
    }

    // Runs once per row with an environment of its own. The check for exactly one name relies on
    // the folder holding no text query beforehand.
    void statementComesBackAsSaved()
    {
        QFETCH(QString, name);
        QFETCH(QString, statement);
        QFETCH(QString, storedName);
        testsupport::TestEnvironment environment;
        saved::writeTextQuery(QDir::currentPath(), TextQuery{name, QStringLiteral("SHOP"), statement});
        const std::optional<TextQuery> found = saved::findTextQuery(QDir::currentPath(), name);
        // QVERIFY returns from the test when it fails, so the dereference in the next line is not
        // reached with an empty optional.
        QVERIFY(found);
        // The parentheses keep the commas inside the braces from being read as separators of macro
        // arguments.
        QCOMPARE(*found, (TextQuery{storedName, QStringLiteral("SHOP"), statement}));
        QCOMPARE(saved::textQueryNames(QDir::currentPath()), QStringList{storedName});
        // The companion has its own fixed layout, checked when it is opened again.
        QVERIFY(engine::layoutDifference(saved::textQueryTableLayout(),
                                         engine::readTableFields(QDir::currentPath() + QStringLiteral("/SAVTXT.DB")), 1)
                    .isEmpty());
    }

    void aNameIsReplacedInPlace()
    {
        testsupport::TestEnvironment environment;
        const QString here = QDir::currentPath();
        // Saved in the order b, a and expected back as a, b: the list is ordered by name, not by
        // time of saving.
        saved::writeTextQuery(here, TextQuery{"b", "SHOP", "SELECT 1 FROM T"});
        saved::writeTextQuery(here, TextQuery{"a", "SHOP", "SELECT 2 FROM T"});
        // The alias was saved as SHOP and is asked for as shop, so the filter must ignore case.
        QCOMPARE(saved::textQueryNamesOn(here, "shop"), (QStringList{"a", "b"}));
        // The name alone is the key. Saving b under OTHER moves it away from SHOP instead of
        // adding a second b, so the full list still has two names.
        saved::writeTextQuery(here, TextQuery{"b", "OTHER", "SELECT 3 FROM T"});
        QCOMPARE(saved::textQueryNames(here), (QStringList{"a", "b"}));
        QCOMPARE(saved::textQueryNamesOn(here, "SHOP"), QStringList{"a"});
        QCOMPARE(saved::textQueryNamesOn(here, "other"), QStringList{"b"});
        QCOMPARE(saved::findTextQuery(here, "b"), std::optional<TextQuery>(TextQuery{"b", "OTHER", "SELECT 3 FROM T"}));
        // The result tells whether there was something to delete: true the first time, false once
        // the name is gone.
        QVERIFY(saved::deleteTextQuery(here, "a"));
        QVERIFY(!saved::deleteTextQuery(here, "a"));
        QCOMPARE(saved::textQueryNames(here), QStringList{"b"});
        QVERIFY(!saved::findTextQuery(here, "a"));
    }

    void noCompanionMeansNoTextQueries()
    {
        testsupport::TestEnvironment environment;
        QVERIFY(saved::textQueryNames(QDir::currentPath()).isEmpty());
        QVERIFY(!saved::findTextQuery(QDir::currentPath(), "x"));
        QVERIFY(!saved::deleteTextQuery(QDir::currentPath(), "x"));
        // Checked last, so that it covers the three calls above: neither reading nor deleting may
        // create the table.
        QVERIFY(!QFile::exists(QDir::currentPath() + QStringLiteral("/SAVTXT.DB")));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("message");
        QTest::newRow("a designed query's name")
            << "designed"
            << "SHOP"
            << "A designed query is saved as designed; give the statement another name.";
        // Two spaces, not an empty string: a name of blanks alone counts as no name.
        QTest::newRow("no name") << "  "
                                 << "SHOP"
                                 << "The query cannot be saved without a name.";
        // 31 characters is one past the limit of 30. Unlike a long name, which is cut, a long
        // alias is refused.
        QTest::newRow("a long alias") << "x" << QString(31, QLatin1Char('A'))
                                      << "The query cannot be saved: its alias " + QString(31, QLatin1Char('A')) +
                " is longer than the 30 characters a saved query keeps of an alias.";
    }

    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, alias);
        QFETCH(QString, message);
        testsupport::TestEnvironment environment;
        // Saved for every row, though only the first row's name collides with it.
        saveDesignedQuery(QStringLiteral("designed"));
        try {
            saved::writeTextQuery(QDir::currentPath(), TextQuery{name, alias, "SELECT 1 FROM T"});
            // Reached only when the write did not throw; without it a statement wrongly accepted
            // would skip the message check.
            QFAIL("saved");
        } catch (const engine::EngineError& error) {
            QCOMPARE(error.message(), message);
        }
        QVERIFY(saved::textQueryNames(QDir::currentPath()).isEmpty());
    }

    // Readers of SAVLOD.DB find it as they always have: its bytes do not
    // change when statements are saved beside it.
    void designedQueriesStayByteForByte()
    {
        testsupport::TestEnvironment environment;
        saveDesignedQuery(QStringLiteral("first"));
        saveDesignedQuery(QStringLiteral("second"));
        // The pattern takes in any file that shares the table's base name, not just the .DB
        // itself.
        const QStringList files = QDir::current().entryList({QStringLiteral("SAVLOD.*")}, QDir::Files);
        // Guards the loops below, which would pass without comparing anything if the list were
        // empty.
        QVERIFY(files.contains(QStringLiteral("SAVLOD.DB")));
        QHash<QString, QByteArray> before;
        for (const QString& file : files)
            before.insert(file, testsupport::readFile(file));

        // Adding, replacing and deleting are all exercised before the comparison, since each of
        // them writes.
        saved::writeTextQuery(QDir::currentPath(), TextQuery{"text", "SHOP", "SELECT * FROM CUSTOMER"});
        saved::writeTextQuery(QDir::currentPath(), TextQuery{"text", "SHOP", "SELECT * FROM ORDERS"});
        QVERIFY(saved::deleteTextQuery(QDir::currentPath(), "text"));

        // Comparing the names finds files that were added or removed; the loop then finds changed
        // bytes and reports the file concerned.
        QCOMPARE(QDir::current().entryList({QStringLiteral("SAVLOD.*")}, QDir::Files), files);
        for (const QString& file : files)
            QVERIFY2(testsupport::readFile(file) == before.value(file), qPrintable(file));
    }
};

QTEST_MAIN(TestTextQueries)
#include "test_textqueries.moc"
