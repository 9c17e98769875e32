// Server aliases in the alias registry: their parameters read and checked,
// their link file's folder.
#include "engine/aliasregistry.h"
#include "engine/engineerror.h"
#include "engine/server/serveralias.h"

#include "support/testenvironment.h"

#include <QDir>
#include <QTest>

using engine::AliasRegistry;
using engine::server::ServerAlias;

// Tests how alias files become ServerAlias values, which folder an alias gets for its links, and
// how names are quoted for SQL. Most tests first create a TestEnvironment and write an alias file
// into it, and only then ask the registry or the engine's free functions, which read what was
// written. The environment has to outlive those calls, so it is a local at the top of the test.
// Defaults and quoting need no file and are tested directly.
class TestServerAlias : public QObject {
    Q_OBJECT

private slots:
    void readsTheServersParameters()
    {
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(
            QStringLiteral("[SALES]\nDRIVER=postgresql\nHOST=db.example.org\nPORT=6432\nDATABASE=sales\n"
                           "USER=clerk\nSCHEMA=Q1 \"North\"\nTIMEOUT=30\nPATH=links/sales\n[FILES]\nPATH=/f\n"));
        // Read after the file is written, since the registry is built from what the environment
        // holds at this moment.
        const AliasRegistry registry = AliasRegistry::fromEnvironment();
        QVERIFY(registry.problems().isEmpty());
        QVERIFY(registry.isServerAlias(QStringLiteral("sales")));
        QVERIFY(!registry.isServerAlias(QStringLiteral("FILES")));
        QVERIFY(!registry.isServerAlias(QStringLiteral("NOWHERE")));
        const ServerAlias alias = registry.serverAlias(QStringLiteral("sales"));
        // The alias was asked for as "sales" but keeps the spelling of its section.
        QCOMPARE(alias.name, QStringLiteral("SALES"));
        QCOMPARE(alias.host, QStringLiteral("db.example.org"));
        // The port stays text, since a parameter may hold a list of ports and an absent one is
        // empty.
        QCOMPARE(alias.port, QStringLiteral("6432"));
        QCOMPARE(alias.database, QStringLiteral("sales"));
        QCOMPARE(alias.user, QStringLiteral("clerk"));
        QCOMPARE(alias.schema, QStringLiteral("Q1 \"North\""));
        QCOMPARE(alias.statementTimeoutSeconds, 30);
        // A relative PATH is taken from the brindor folder in the configuration home, not from the
        // working directory.
        QCOMPARE(alias.linkDirectory,
                 QDir::cleanPath(environment.configHome() + QStringLiteral("/brindor/links/sales")));
    }

    void leftOutParametersAreLeftToLibpq()
    {
        const ServerAlias alias =
            ServerAlias::fromParameters(QStringLiteral("S"), {QStringLiteral("DRIVER=POSTGRESQL")});
        QVERIFY(alias.host.isEmpty());
        QVERIFY(alias.port.isEmpty());
        QVERIFY(alias.database.isEmpty());
        QVERIFY(alias.user.isEmpty());
        // Schema and timeout are the exceptions: they get values of their own instead of staying
        // empty.
        QCOMPARE(alias.schema, QStringLiteral("public"));
        QCOMPARE(alias.statementTimeoutSeconds, 0);
    }

    void unusableValuesAreReportedAndTheAliasLeftOut_data()
    {
        // The parameter goes into the file and must also appear in the reported problem, so it has
        // to be the text as the problem quotes it.
        QTest::addColumn<QString>("parameter");
        QTest::newRow("port not a number") << "PORT=54x";
        QTest::newRow("port zero") << "PORT=0";
        QTest::newRow("port too high") << "PORT=65536";
        QTest::newRow("negative timeout") << "TIMEOUT=-1";
        // The list is checked port by port: 5432 is valid, but 65536 is above the highest port,
        // 65535, and rules out the alias.
        QTest::newRow("a list of ports with one too high") << "PORT=5432,65536";
    }
    void unusableValuesAreReportedAndTheAliasLeftOut()
    {
        QFETCH(QString, parameter);
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(
            QStringLiteral("[BAD]\nDRIVER=POSTGRESQL\n%1\n[GOOD]\nDRIVER=POSTGRESQL\n").arg(parameter));
        const AliasRegistry registry = AliasRegistry::fromEnvironment();
        // GOOD stands after BAD in the file, so one refused alias must not stop the reading. DEMO
        // is listed though this file does not define it.
        QCOMPARE(registry.aliasNames(), (QStringList{"GOOD", "DEMO"}));
        QCOMPARE(registry.problems().size(), 1);
        const QString problem = registry.problems().first().toString();
        QVERIFY2(problem.contains(QStringLiteral("BAD")) && problem.contains(parameter), qPrintable(problem));
    }

    void aServerAliasWithoutPathGetsAFolderForItsLinks()
    {
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(QStringLiteral("[Remote]\nDRIVER=POSTGRESQL\nHOST=127.0.0.1\n"));
        const QString directory = engine::aliasDirectory(QStringLiteral("remote"));
        QVERIFY2(directory.startsWith(environment.dataHome()), qPrintable(directory));
        // Asking for the directory is enough to have it exist; the test creates no folder itself.
        QVERIFY(QFileInfo(directory).isDir());
        // Another spelling of the name must give the same folder, or the links would be split
        // between two.
        QCOMPARE(engine::aliasDirectory(QStringLiteral("REMOTE")), directory);
    }

    void aServerAliasesPathIsItsLinkFolder()
    {
        testsupport::TestEnvironment environment;
        const QString links = environment.makeDirectory(QStringLiteral("links"));
        environment.writeAliasFile(QStringLiteral("[R]\nDRIVER=POSTGRESQL\nPATH=%1\n").arg(links));
        QCOMPARE(engine::aliasDirectory(QStringLiteral("R")), links);
    }

    void askingAFileAliasForServerParametersFails()
    {
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(QStringLiteral("[FILES]\nPATH=/f\n"));
        // A file alias and an unknown name both throw here, while isServerAlias answers false for
        // them.
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, engine::serverAlias(QStringLiteral("FILES")));
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, engine::serverAlias(QStringLiteral("NOWHERE")));
    }

    void identifiersAreQuoted_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "customer"
                               << "\"customer\"";
        QTest::newRow("mixed case and blank") << "Order Items"
                                              << "\"Order Items\"";
        // A quote inside the name is doubled and the whole is enclosed: a"b becomes "a""b".
        QTest::newRow("quote inside") << "a\"b"
                                      << "\"a\"\"b\"";
        // Doubling the quote keeps the rest of the text inside the identifier, so the semicolon
        // ends no statement.
        QTest::newRow("statement inside") << "x\"; DROP TABLE t; --"
                                          << "\"x\"\"; DROP TABLE t; --\"";
        QTest::newRow("hebrew") << QString::fromUtf8("לקוחות") << QString::fromUtf8("\"לקוחות\"");
    }
    void identifiersAreQuoted()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        QCOMPARE(engine::server::quotedIdentifier(name), quoted);
    }
};

QTEST_MAIN(TestServerAlias)
#include "test_serveralias.moc"
