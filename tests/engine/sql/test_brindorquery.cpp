// The brindor-query tool as a script uses it: the statement from an
// argument, a file or standard input, CSV on standard output, errors on
// standard error with a non-zero exit status.
#include "support/testenvironment.h"

#include "engine/dbase/dbasewriter.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QtTest>

class TestBrindorQuery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void runs_data();
    void runs();

private:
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
    engine::dbase::writeDbaseTable(
        directory + QStringLiteral("/PARTS.DBF"),
        {field("PARTNO", engine::FieldType::Integer, 6), field("DESCR", engine::FieldType::String, 12),
         field("PRICE", engine::FieldType::Float, 10, 2), field("ADDED", engine::FieldType::Date, 8),
         field("INSTOCK", engine::FieldType::Logical, 1)},
        {engine::Record{qint64(100), QStringLiteral("Bolt, small"), 0.75, QDate(1996, 1, 15), true},
         engine::Record{qint64(200), QStringLiteral("Nut \"M4\""), 12.5, QVariant(), false},
         engine::Record{qint64(300), QVariant(), 120.0, QDate(2000, 2, 29), QVariant()}});
    environment_->writeAliasFile(QStringLiteral("[SHOP]\nPATH=%1\n").arg(directory));
    statementFile_ = environment_->root() + QStringLiteral("/query.sql");
    QFile file(statementFile_);
    QVERIFY(file.open(QIODevice::WriteOnly));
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

    QTest::newRow("statement as argument, every value form")
        << QStringList{"--alias", "SHOP", "SELECT * FROM PARTS ORDER BY PARTNO"} << QByteArray() << 0
        << QByteArray(
               "PARTNO,DESCR,PRICE,ADDED,INSTOCK\r\n100,\"Bolt, small\",0.75,1996-01-15,true\r\n"
               "200,\"Nut \"\"M4\"\"\",12.5,,false\r\n300,,120,2000-02-29,\r\n")
        << QByteArray();
    QTest::newRow("statement from a file") << QStringList{"--alias", "SHOP", "--file", "@FILE"} << QByteArray() << 0
                                           << QByteArray("PARTNO\r\n300\r\n200\r\n") << QByteArray();
    QTest::newRow("statement from standard input")
        << QStringList{"--alias=SHOP"} << QByteArray("select count(*) as n from parts where instock = true") << 0
        << QByteArray("n\r\n1\r\n") << QByteArray();
    QTest::newRow("standard input with a byte order mark")
        << QStringList{"--alias", "SHOP"} << QByteArray("\xEF\xBB\xBFSELECT PARTNO FROM PARTS WHERE PARTNO = 200") << 0
        << QByteArray("PARTNO\r\n200\r\n") << QByteArray();
    QTest::newRow("no row still has its header")
        << QStringList{"--alias", "SHOP", "SELECT DESCR FROM PARTS WHERE PARTNO = 1"} << QByteArray() << 0
        << QByteArray("DESCR\r\n") << QByteArray();
    QTest::newRow("an error of the statement")
        << QStringList{"--alias", "SHOP", "SELECT NAMEX FROM PARTS"} << QByteArray() << 1 << QByteArray()
        << QByteArray("brindor-query: Unknown field \"NAMEX\" at line 1, column 8\n");
    QTest::newRow("no changes through SQL")
        << QStringList{"--alias", "SHOP", "DELETE FROM PARTS"} << QByteArray() << 1 << QByteArray()
        << QByteArray("brindor-query: Only SELECT statements can be run, not DELETE at line 1, column 1\n");
    QTest::newRow("unknown alias") << QStringList{"--alias", "NOSUCH", "SELECT * FROM PARTS"} << QByteArray() << 1
                                   << QByteArray() << QByteArray("brindor-query: ");
    QTest::newRow("no alias") << QStringList{"SELECT * FROM PARTS"} << QByteArray() << 2 << QByteArray()
                              << QByteArray("brindor-query: --alias is required\n");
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
    arguments.replaceInStrings(QStringLiteral("@FILE"), statementFile_);

    QProcess process;
    process.start(QStringLiteral(BRINDOR_QUERY_PATH), arguments);
    QVERIFY(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    const QByteArray standardError = process.readAllStandardError();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QCOMPARE(process.readAllStandardOutput(), output);
    QVERIFY2(error.isEmpty() ? standardError.isEmpty() : standardError.startsWith(error), standardError.constData());
}

QTEST_GUILESS_MAIN(TestBrindorQuery)
#include "test_brindorquery.moc"
