// The brindor-query tool as a script uses it: the statement from an
// argument, a file or standard input, CSV on standard output, errors on
// standard error with a non-zero exit status.
#include "support/testenvironment.h"
#include "support/toolrun.h"

#include "engine/dbase/dbasewriter.h"
#include "engine/paradox/paradoxtable.h"

#include <QDate>
#include <QFile>
#include <QtTest>

// Runs the built brindor-query program as a separate process and compares its exit status,
// standard output and standard error. initTestCase writes the shared tables, the SHOP alias and a
// statement file once, and the tests only read them. runs() takes its cases from the rows of
// runs_data(), while the full disk and the password option have tests of their own. Status 1 is
// expected when the work fails and 2 when the command line is wrong.
class TestBrindorQuery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void runs_data();
    void runs();
    void failedWriteOfTheOutputIsReported();
    void passwordOptionAnswersThePrompt();

private:
    // Made in initTestCase and kept as a member, so the folders and the alias file stay in place
    // for the later tool runs.
    std::unique_ptr<testsupport::TestEnvironment> environment_;
    QString statementFile_;
};

void TestBrindorQuery::initTestCase()
{
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    const QString directory = environment_->makeDirectory(QStringLiteral("shop"));
    auto field = [](const char* name, engine::FieldType type, int size, int decimals = 0) {
        engine::FieldInfo info;
        info.name = QString::fromLatin1(name);
        info.type = type;
        info.size = size;
        info.decimals = decimals;
        return info;
    };
    // The values are chosen for the CSV: a comma and quotes inside texts, a number without a
    // fraction, and invalid QVariants for empty fields.
    engine::dbase::writeDbaseTable(
        directory + QStringLiteral("/PARTS.DBF"),
        {field("PARTNO", engine::FieldType::Integer, 6), field("DESCR", engine::FieldType::String, 12),
         field("PRICE", engine::FieldType::Float, 10, 2), field("ADDED", engine::FieldType::Date, 8),
         field("INSTOCK", engine::FieldType::Logical, 1)},
        {engine::Record{qint64(100), QStringLiteral("Bolt, small"), 0.75, QDate(1996, 1, 15), true},
         engine::Record{qint64(200), QStringLiteral("Nut \"M4\""), 12.5, QVariant(), false},
         engine::Record{qint64(300), QVariant(), 120.0, QDate(2000, 2, 29), QVariant()}});
    // A table whose memo file is gone: read with a warning.
    engine::dbase::writeDbaseTable(
        directory + QStringLiteral("/NOTES.DBF"),
        {field("NAME", engine::FieldType::String, 8), field("NOTE", engine::FieldType::Memo, 10)},
        {engine::Record{QStringLiteral("first"), QStringLiteral("a memo")}});
    // Verifying the removal also shows that the writer made a memo file; without one the warning
    // would not be tested.
    QVERIFY(QFile::remove(directory + QStringLiteral("/NOTES.DBT")));
    engine::paradox::ParadoxLayout secret;
    secret.fields = {field("Id", engine::FieldType::Integer, 4)};
    const QString secretPath = directory + QStringLiteral("/SECRET.DB");
    // The table is written in full first and its header changed afterwards, as the layout given
    // here sets no password.
    engine::paradox::writeParadoxTable({secretPath, {}, {}}, secret, {{1}});
    {
        // The password checksum of a protected table (header offset 0x5C).
        QFile file(secretPath);
        // ReadWrite keeps the table's contents; WriteOnly alone would empty the file. The block
        // closes it, so the bytes are written out before any tool run.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(0x5C));
        file.write("\x78\x56\x34\x12", 4);
    }
    environment_->writeAliasFile(QStringLiteral("[SHOP]\nPATH=%1\n").arg(directory));
    statementFile_ = environment_->root() + QStringLiteral("/query.sql");
    QFile file(statementFile_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The statement has line ends of two characters, doubled brackets, a final semicolon, and the
    // table's own name used beside its alias A. Prices 12.5 and 120 pass the condition, so 300 and
    // 200 come out in descending order.
    file.write(
        "SELECT      \r\nPARTS.\"PARTNO\"\r\nFROM\r\nPARTS A\r\nWHERE\r\n(\r\n(PARTS.\"PRICE\" >= 10)\r\n)\r\nORDER "
        "BY\r\nA.\"PARTNO\"\r\nDESC ;\r\n");
}

void TestBrindorQuery::runs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("error"); // the start of standard error

    // Empty fields give nothing between the commas, 120.0 is written as 120, and the quotes in Nut
    // "M4" are doubled inside a quoted value.
    QTest::newRow("statement as argument, every value form")
        << QStringList{"--alias", "SHOP", "SELECT * FROM PARTS ORDER BY PARTNO"} << QByteArray() << 0
        << QByteArray(
               "PARTNO,DESCR,PRICE,ADDED,INSTOCK\r\n100,\"Bolt, small\",0.75,1996-01-15,true\r\n"
               "200,\"Nut \"\"M4\"\"\",12.5,,false\r\n300,,120,2000-02-29,\r\n")
        << QByteArray();
    QTest::newRow("statement from a file") << QStringList{"--alias", "SHOP", "--file", "@FILE"} << QByteArray() << 0
                                           << QByteArray("PARTNO\r\n300\r\n200\r\n") << QByteArray();
    // Only part 100 is in stock: 200 is false and 300 has no value, which does not equal true. The
    // row also covers the --alias=SHOP form.
    QTest::newRow("statement from standard input")
        << QStringList{"--alias=SHOP"} << QByteArray("select count(*) as n from parts where instock = true") << 0
        << QByteArray("n\r\n1\r\n") << QByteArray();
    // The three bytes of the mark must be dropped, or they would become part of the first word.
    // The escape ends at the S because that is no hexadecimal digit.
    QTest::newRow("standard input with a byte order mark")
        << QStringList{"--alias", "SHOP"} << QByteArray("\xEF\xBB\xBFSELECT PARTNO FROM PARTS WHERE PARTNO = 200") << 0
        << QByteArray("PARTNO\r\n200\r\n") << QByteArray();
    QTest::newRow("no row still has its header")
        << QStringList{"--alias", "SHOP", "SELECT DESCR FROM PARTS WHERE PARTNO = 1"} << QByteArray() << 0
        << QByteArray("DESCR\r\n") << QByteArray();
    // "SELECT " takes seven characters, so the unknown field begins at column 8.
    QTest::newRow("an error of the statement")
        << QStringList{"--alias", "SHOP", "SELECT NAMEX FROM PARTS"} << QByteArray() << 1 << QByteArray()
        << QByteArray("brindor-query: Unknown field \"NAMEX\" at line 1, column 8\n");
    QTest::newRow("no changes through SQL")
        << QStringList{"--alias", "SHOP", "DELETE FROM PARTS"} << QByteArray() << 1 << QByteArray()
        << QByteArray("brindor-query: Only SELECT statements can be run, not DELETE at line 1, column 1\n");
    QTest::newRow("unknown alias") << QStringList{"--alias", "NOSUCH", "SELECT * FROM PARTS"} << QByteArray() << 1
                                   << QByteArray() << QByteArray("brindor-query: ");
    // A missing alias is a mistake in the command line and gives 2, while an alias that is not
    // known fails only when used and gives 1.
    QTest::newRow("no alias") << QStringList{"SELECT * FROM PARTS"} << QByteArray() << 2 << QByteArray()
                              << QByteArray("brindor-query: --alias is required\n");
    // After -- the words are joined into one statement, and -1 is not taken for an option. One
    // part has the number 100, so one row comes out.
    QTest::newRow("statement words after --") << QStringList{"--alias", "SHOP",  "--",    "SELECT", "-1", "AS", "m",
                                                             "FROM",    "PARTS", "WHERE", "PARTNO", "=",  "100"}
                                              << QByteArray() << 0 << QByteArray("m\r\n-1\r\n") << QByteArray();
    // A warning does not make the run fail: the status stays 0, the memo is left empty, and the
    // warning goes to standard error, apart from the CSV.
    QTest::newRow("a warning of the engine, named as the tool's")
        << QStringList{"--alias", "SHOP", "SELECT NAME, NOTE FROM NOTES"} << QByteArray() << 0
        << QByteArray("NAME,NOTE\r\nfirst,\r\n") << QByteArray("brindor-query: warning: ");
    QTest::newRow("unknown option") << QStringList{"--alias", "SHOP", "--all", "SELECT * FROM PARTS"} << QByteArray()
                                    << 2 << QByteArray() << QByteArray("brindor-query: Unknown option 'all'.\n");
    QTest::newRow("missing file") << QStringList{"--alias", "SHOP", "--file", "/nonexistent/q.sql"} << QByteArray() << 1
                                  << QByteArray() << QByteArray("brindor-query: /nonexistent/q.sql: ");
}

void TestBrindorQuery::runs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, error);
    // Puts the real path in place of the @FILE mark used in the rows.
    arguments.replaceInStrings(QStringLiteral("@FILE"), statementFile_);

    testsupport::ToolOptions options;
    options.input = input;
    const testsupport::ToolRun run = testsupport::runTool(QStringLiteral(BRINDOR_QUERY_PATH), arguments, options);
    QCOMPARE(run.exitCode, status);
    // The output is compared as a whole, so line ends and a missing last row count too.
    QCOMPARE(run.out, output);
    // A row with no expected error demands an empty standard error, so an unexpected warning fails
    // it. Otherwise only the start is compared.
    QVERIFY2(error.isEmpty() ? run.err.isEmpty() : run.err.startsWith(error), run.err.constData());
}

// A full disk: the rows cannot be written, and the tool says so.
void TestBrindorQuery::failedWriteOfTheOutputIsReported()
{
    testsupport::ToolOptions options;
    // On Linux, writing to /dev/full fails as if the disk had no space left, so the error can be
    // caused without filling one.
    options.outputFile = QStringLiteral("/dev/full");
    const testsupport::ToolRun run =
        testsupport::runTool(QStringLiteral(BRINDOR_QUERY_PATH), {"--alias", "SHOP", "SELECT * FROM PARTS"}, options);
    QCOMPARE(run.exitCode, 1);
    // Compared in full, so the failure must be reported once and with the system's reason.
    QCOMPARE(run.err,
             QByteArray("brindor-query: The rows cannot be written to the standard output: No space left on "
                        "device\n"));
}

// Without --password nobody is asked; with it the engine checks the answer.
void TestBrindorQuery::passwordOptionAnswersThePrompt()
{
    const auto run = [](const QStringList& arguments) {
        return testsupport::runTool(QStringLiteral(BRINDOR_QUERY_PATH), arguments);
    };
    const testsupport::ToolRun without = run({"--alias", "SHOP", "SELECT * FROM SECRET"});
    // Both runs end with status 1, so only the messages tell whether a password reached the
    // engine.
    QCOMPARE(without.exitCode, 1);
    QVERIFY2(without.err.contains("no password was given"), without.err.constData());
    const testsupport::ToolRun with = run({"--alias", "SHOP", "--password", "secret", "SELECT * FROM SECRET"});
    QCOMPARE(with.exitCode, 1);
    QVERIFY2(with.err.contains("password-protected"), with.err.constData());
    // The refusal must come from checking the given password, not from having had none.
    QVERIFY2(!with.err.contains("no password was given"), with.err.constData());
}

// Starts a QCoreApplication only, so the test needs no display.
QTEST_GUILESS_MAIN(TestBrindorQuery)
#include "test_brindorquery.moc"
