// brindor-table --alias, run as a program: a server table's rows and fields
// as CSV, a folder alias's table the same way, and the errors on a server
// alias (no such table, no password to be had).
#include "engine/server/serveralias.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"
#include "support/testserver.h"
#include "support/toolrun.h"

#include <QDate>
#include <QFile>
#include <QTest>

using testsupport::TestServer;
using testsupport::ToolOptions;
using testsupport::ToolRun;

namespace {

// No terminal to type a password on: libpq's password file is the only source.
ToolRun brindorTable(const QStringList& arguments, const QString& passwordFile)
{
    // The tool runs as its own process, so the password file reaches it through the environment.
    // PGPASSFILE makes libpq read that file in place of the one in the user's home directory.
    ToolOptions options;
    options.environment.insert(QStringLiteral("PGPASSFILE"), passwordFile);
    options.withoutTerminal = true;
    return testsupport::runTool(QStringLiteral(BRINDOR_TABLE_TOOL), arguments, options);
}

} // namespace

// The schema is built once for the whole class and only read by the tests. The alias file and
// password file are made again before each data row, so a test may write its own alias file
// without disturbing the next.
class TestBrindorTableServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        BRINDOR_REQUIRE_TEST_SERVER();
        TestServer& server = TestServer::shared();
        server.recreateSchema(QStringLiteral("tool"));
        // The values exercise the CSV rules: row 1 holds a comma, row 2 holds double quotes,
        // letters outside ASCII and two nulls. The column types come back in the "fields" row
        // below, so a change here must be made there too.
        server.createTable(QStringLiteral("tool"), QStringLiteral("Stock Items"),
                           {{"id", "integer"},
                            {"name", "varchar(20)"},
                            {"price", "numeric(8,2)"},
                            {"added", "date"},
                            {"active", "boolean"}},
                           {{1, QStringLiteral("bolt, small"), QStringLiteral("0.25"), QDate(2024, 1, 31), true},
                            {2, QString::fromUtf8("בורג \"גדול\""), QVariant(), QVariant(), false}});
    }

    void init()
    {
        // The environment comes first, because the alias file, the links directory and the
        // password file all lie under it.
        environment_ = std::make_unique<testsupport::TestEnvironment>();
        TestServer& server = TestServer::shared();
        environment_->writeAliasFile(server.aliasSection(QStringLiteral("STORE"), QStringLiteral("tool"),
                                                         environment_->makeDirectory(QStringLiteral("links"))));
        passwordFile_ = environment_->root() + QStringLiteral("/pgpass");
        QFile file(passwordFile_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The line has libpq's form host:port:database:user:password. The stars match any host and
        // any database, so just the port and the user must agree with the alias.
        file.write(QStringLiteral("*:%1:*:%2:%3\n").arg(server.port()).arg(server.user(), server.password()).toUtf8());
        file.close();
        // On Unix, libpq ignores a password file that group or others can read. Without this call
        // the tool would find no password.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    void cleanup() { environment_.reset(); }

    void printsAServerTable_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("csv");
        // The alias is typed in lower case though the file has STORE, so its name must be found
        // whatever the case. A value with a comma or a quote is quoted and its inner quotes
        // doubled, and a null is an empty field: the two nulls of row 2 give ",,,false".
        QTest::newRow("rows")
            << QStringList{"--alias", "store", "Stock Items"}
            << QByteArray(
                   "id,name,price,added,active\r\n"
                   "1,\"bolt, small\",0.25,2024-01-31,true\r\n"
                   "2,\"\xd7\x91\xd7\x95\xd7\xa8\xd7\x92 \"\"\xd7\x92\xd7\x93\xd7\x95\xd7\x9c\"\"\",,,"
                   "false\r\n");
        // Each line is name, type and size. varchar(20) gives 20, numeric(8,2) gives its precision
        // 8 and the other types give 0.
        QTest::newRow("fields") << QStringList{"--schema", "--alias", "STORE", "Stock Items"}
                                << QByteArray(
                                       "id,integer,0\r\nname,string,20\r\nprice,BCD,8\r\n"
                                       "added,date,0\r\nactive,logical,0\r\n");
    }
    void printsAServerTable()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, csv);
        const ToolRun run = brindorTable(arguments, passwordFile_);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out, csv);
    }

    void printsAFolderAliasesTableTheSameWay()
    {
        const QString folder = environment_->makeDirectory(QStringLiteral("files"));
        environment_->writeAliasFile(QStringLiteral("[FILES]\nPATH=%1\n").arg(folder));
        // The file is parts.db and the argument is PARTS, so the table must be found without its
        // extension and in either case.
        testsupport::makeTable(folder, QStringLiteral("parts.db"),
                               {testsupport::field(QStringLiteral("NAME"), engine::FieldType::String, 10)}, 0,
                               {{QStringLiteral("nut")}});
        const ToolRun run = brindorTable({"--alias", "FILES", "PARTS"}, passwordFile_);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out, QByteArray("NAME\r\nnut\r\n"));
    }

    void failuresNameTheAlias_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("withPassword");
        QTest::addColumn<QString>("said");
        QTest::newRow("no such table") << "missing" << true << "missing";
        // The password file named for this row is a path ending in "none", so the expected
        // "pgpass" has to come from the wording of the message and not from the path.
        QTest::newRow("no password") << "Stock Items" << false << "pgpass";
    }
    void failuresNameTheAlias()
    {
        QFETCH(QString, table);
        QFETCH(bool, withPassword);
        QFETCH(QString, said);
        const ToolRun run =
            brindorTable({"--alias", "STORE", table}, withPassword ? passwordFile_ : environment_->root() + "/none");
        QCOMPARE(run.exitCode, 1);
        // A failed run leaves standard output empty, so a caller that reads the CSV gets no
        // partial table.
        QVERIFY(run.out.isEmpty());
        const QString error = QString::fromUtf8(run.err);
        QVERIFY2(error.contains(QStringLiteral("STORE")) && error.contains(said), qPrintable(error));
        // The message may tell where a password was looked for, but must not print the password
        // itself.
        QVERIFY(!error.contains(TestServer::shared().password()));
    }

private:
    std::unique_ptr<testsupport::TestEnvironment> environment_;
    QString passwordFile_;
};

QTEST_MAIN(TestBrindorTableServer)
#include "test_brindortableserver.moc"
