// brindor-query --saved and --list-saved: a query saved by the designer runs
// from the command line on its own alias, built by the same builder with the
// joins of the current link file, and every failure is a message on
// standard error with a non-zero exit.
#include "designerfixtures.h"

#include "engine/tables/table.h"
#include "query/conditiontable.h"
#include "query/querydesign.h"
#include "saved/savedquery.h"
#include "saved/savedquerytable.h"
#include "saved/textquerytable.h"

#include <QProcess>
#include <QTest>

using designerfixtures::DesignerAlias;

namespace {

// Runs the command-line tool as a separate process against queries saved in the working directory.
// A test builds a DesignerAlias, stores queries with saveQuery, starts the tool with runTool and
// compares the exit code and both output streams. The child process inherits the working directory
// of the test, which is how it comes to the same SAVLOD.DB, so the saving has to be done before
// the run.
struct ToolRun {
    // Keeps -1 when the tool does not start or finish, a value that the checks for 0 reject.
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(BRINDOR_QUERY_PATH), arguments);
    // Ends the tool's standard input at once, so a read from it meets end of file instead of
    // waiting for the timeout.
    process.closeWriteChannel();
    ToolRun run;
    // Waits up to 60 seconds. On failure both texts stay empty, and the QProcess destructor kills
    // a tool that is still running.
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Saves a query as the designer does: the query and condition rows (as
// condition lines) in SAVLOD.DB of the working directory.
void saveQuery(const QString& name, const query::QueryDesign& design, const QList<QVariantList>& rows)
{
    engine::Table conditions;
    query::openConditionTable(conditions, QDir::currentPath());
    conditions.emptyTable();
    for (const QVariantList& row : rows)
        conditions.appendRecord(row);
    saved::ensureSavedQueryTable(QDir::currentPath());
    engine::Table queries;
    queries.setDatabaseName(QDir::currentPath());
    queries.setTableName(QStringLiteral("SAVLOD.DB"));
    queries.open();
    saved::SavedQuery record = saved::savedQueryOf(name, design, query::readConditionRows(conditions));
    // The joins a record holds are stale: they are taken from the link file instead.
    record.joins = {QStringLiteral("stale, taken from the link file instead")};
    saved::writeSavedQuery(queries, record);
}

query::QueryDesign customersWithOrders()
{
    query::QueryDesign design;
    design.setAlias(designerfixtures::alias);
    design.setTables({QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS")});
    design.addViewField({QStringLiteral("CUSTOMER"), QStringLiteral("Name")});
    design.addViewField({QStringLiteral("ORDERS"), QStringLiteral("Amount")});
    design.addSortField({QStringLiteral("ORDERS"), QStringLiteral("Amount")});
    design.setSortDirection(query::SortDirection::Descending);
    return design;
}

} // namespace

class TestSavedCommandLine : public QObject {
    Q_OBJECT

private slots:
    void savedQueryRunsAndListsByName()
    {
        DesignerAlias alias;
        saveQuery(QStringLiteral("big, orders"), customersWithOrders(),
                  {{1, "ORDERS.\"Amount\"", 1, "100", QVariant(), QVariant(), "1", QVariant(), "AND"}});
        saveQuery(QStringLiteral("all"), customersWithOrders(), {});

        const ToolRun list = runTool({QStringLiteral("--list-saved")});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out, QStringLiteral("all\r\n\"big, orders\"\r\n"));

        const ToolRun run = runTool({QStringLiteral("--saved"), QStringLiteral("big, orders")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out, QStringLiteral("Name,Amount\r\nAnn,250\r\nAnn,100\r\n"));
        // The joins it was saved with are not those the link file gives now: said, with both.
        QVERIFY2(run.err.contains(QStringLiteral("have changed since the query big, orders was saved")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("stale, taken from the link file instead")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("CUSTOMER.\"CustNo\"=ORDERS.\"CustNo\"")), qPrintable(run.err));
    }

    // Statements saved as text run by name on their own alias and are listed
    // after the designed queries; a designed query of the same name (saved
    // by the designer after the text) is the one that runs.
    void textQueriesRunAndListByName()
    {
        DesignerAlias alias;
        saveQuery(QStringLiteral("all"), customersWithOrders(), {});
        saved::writeTextQuery(QDir::currentPath(),
                              saved::TextQuery{QStringLiteral("cities"), designerfixtures::alias,
                                               QStringLiteral("SELECT DISTINCT \"City\"\nFROM CUSTOMER\nORDER BY 1")});
        saved::writeTextQuery(QDir::currentPath(),
                              saved::TextQuery{QStringLiteral("later designed"), designerfixtures::alias,
                                               QStringLiteral("SELECT \"Code\" FROM LONELY")});
        saveQuery(QStringLiteral("later designed"), customersWithOrders(), {});

        const ToolRun list = runTool({QStringLiteral("--list-saved")});
        QCOMPARE(list.exitCode, 0);
        QCOMPARE(list.out, QStringLiteral("all\r\nlater designed\r\ncities\r\n"));

        const ToolRun text = runTool({QStringLiteral("--saved"), QStringLiteral("cities")});
        QVERIFY2(text.exitCode == 0, qPrintable(text.err));
        QCOMPARE(text.out, QStringLiteral("City\r\nEilat\r\nHaifa\r\n"));
        const ToolRun designed = runTool({QStringLiteral("--saved"), QStringLiteral("later designed")});
        QVERIFY2(designed.exitCode == 0, qPrintable(designed.err));
        QVERIFY2(designed.out.startsWith(QStringLiteral("Name,Amount\r\n")), qPrintable(designed.out));

        // A statement the engine refuses is reported as any other run's.
        saved::writeTextQuery(QDir::currentPath(),
                              saved::TextQuery{QStringLiteral("broken"), designerfixtures::alias,
                                               QStringLiteral("SELECT \"Nope\" FROM CUSTOMER")});
        const ToolRun broken = runTool({QStringLiteral("--saved"), QStringLiteral("broken")});
        QVERIFY(broken.exitCode != 0);
        QVERIFY2(broken.err.contains(QStringLiteral("at line 1, column 8")), qPrintable(broken.err));
        QCOMPARE(broken.out, QString());
    }

    void aQueryJoinedByOrRunsAsSaved()
    {
        DesignerAlias alias;
        query::QueryDesign design;
        design.setAlias(designerfixtures::alias);
        design.setTables({QStringLiteral("CUSTOMER")});
        design.addViewField({QStringLiteral("CUSTOMER"), QStringLiteral("Name")});
        design.addSortField({QStringLiteral("CUSTOMER"), QStringLiteral("Name")});
        design.enterAdvancedMode();
        // City "Equal  to..." Eilat, OR to the next field, Name "Equal  to..." Ann.
        saveQuery(QStringLiteral("orq"), design,
                  {{1, "CUSTOMER.\"City\"", 1, QVariant(), QVariant(), "Eilat", "2", QVariant(), "OR"},
                   {2, "CUSTOMER.\"Name\"", 1, QVariant(), QVariant(), "Ann", "2", QVariant(), QVariant()}});
        const ToolRun run = runTool({QStringLiteral("--saved"), QStringLiteral("orq")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out, QStringLiteral("Name\r\nAnn\r\nBen\r\n"));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("breakLinks");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such query") << QStringList{"--saved", "missing"} << false << "no saved query named missing";
        QTest::newRow("tables no longer connected") << QStringList{"--saved", "q"} << true << "no longer all connected";
        QTest::newRow("saved with an alias") << QStringList{"--saved", "q", "--alias", "X"} << false << "take no alias";
    }
    void failuresAreReported()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, breakLinks);
        QFETCH(QString, message);
        DesignerAlias alias;
        saveQuery(QStringLiteral("q"), customersWithOrders(), {});
        // The links go after the save, so the query is stored whole and the refusal has to come
        // when it is run.
        if (breakLinks)
            alias.saveLinks({});
        const ToolRun run = runTool(arguments);
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A failed run writes nothing to standard output, so a redirected result file never holds
        // part of an answer.
        QCOMPARE(run.out, QString());
    }

    // A stored path that does not join the query's tables is refused naming
    // its key, where it ran a cross product; a NUL in a table name is shown
    // escaped and reaches no file name.
    void damagedLinkPathIsRefused_data()
    {
        QTest::addColumn<QString>("path"); // the value of [CUSTOMER] ORDERS.1; "<NUL>" stands for a NUL
        QTest::addColumn<QString>("why");
        QTest::newRow("a link of two other tables") << R"(ITEMS."OrderNo"@ORDERS."OrderNo")"
                                                    << "does not go on from table CUSTOMER";
        QTest::newRow("a NUL in a table name")
            << R"(CUSTOMER."CustNo"@X<NUL>Y."CustNo"#X<NUL>Y."CustNo"@ORDERS."CustNo")"
            << R"("X\x00Y")";
    }
    void damagedLinkPathIsRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, why);
        DesignerAlias alias(false);
        alias.writeLinkFile(
            QStringLiteral("[CUSTOMER]\nORDERS.1=%1\n[ORDERS]\nCUSTOMER.1=CUSTOMER.\"CustNo\"@ORDERS.\"CustNo\"\n")
                .arg(path.replace(QStringLiteral("<NUL>"), QChar(0))));
        saveQuery(QStringLiteral("q"), customersWithOrders(), {});
        const ToolRun run = runTool({QStringLiteral("--saved"), QStringLiteral("q")});
        QCOMPARE(run.out, QString());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            run.err.startsWith(QLatin1String("brindor-query: The link file of alias ALIAS is damaged at [CUSTOMER] "
                                             "ORDERS.1: ")),
            qPrintable(run.err));
        QVERIFY2(run.err.contains(why), qPrintable(run.err));
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    }
};

QTEST_GUILESS_MAIN(TestSavedCommandLine)
#include "test_savedcommandline.moc"
