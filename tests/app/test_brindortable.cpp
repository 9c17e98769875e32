// brindor-table, run as a program on tables made by the test: the CSV of
// every field type in both formats, the schema lines, and its errors.
#include "engine/fieldtype.h"
#include "engine/paradox/paradoxtable.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "support/corpus.h"
#include "support/tablebuilders.h"
#include "support/toolrun.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

using engine::FieldInfo;
using engine::FieldType;
using testsupport::field;
using testsupport::makeTable;
using testsupport::ToolOptions;
using testsupport::ToolRun;

// QTest keeps a data column's values by meta type, so the list types used as columns have to be
// declared, at global scope and ahead of the addColumn and QFETCH calls that name them.
Q_DECLARE_METATYPE(QList<engine::FieldInfo>)
Q_DECLARE_METATYPE(QList<QVariantList>)

namespace {

// Runs the tool with default options. QStringLiteral takes only a literal, so BRINDOR_TABLE_TOOL
// has to expand to a quoted string.
ToolRun brindorTable(const QStringList& arguments)
{
    return testsupport::runTool(QStringLiteral(BRINDOR_TABLE_TOOL), arguments);
}

} // namespace

// Runs the table tool as a separate process and checks its exit code, standard output and standard
// error. Tables are written into a temporary directory that goes away with the test, except in
// schemaShowsValidityFile, which reads the corpus. printsTable compares whole outputs byte for
// byte, so a change to quoting, number format or line ends shows up there first.
class TestBrindorTable : public QObject {
    Q_OBJECT

private slots:
    // The values streamed into a row must follow the addColumn order and types. The csv and schema
    // columns are full expected outputs with CRLF line ends, built as UTF-8 bytes.
    void printsTable_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QList<FieldInfo>>("fields");
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArray>("schema");

        // Auto is given no value, yet 1, 2 and 3 are expected: the empty row prints 14 commas,
        // then 2, then two more commas. BCD is padded to its decimals (-12.5 gives -12.50), while
        // 1e300 is written out as 1 and 300 zeros, without an exponent. Fractions of a second
        // appear only when there are some: 13:45:30.250 but 00:00:00. Binary fields come out as
        // hex, "ole" as 6f6c65. Byte arrays holding a zero byte need their explicit length, or
        // they would end at it. The schema shows the Autoincrement field as a plain integer.
        QTest::newRow("paradox, every type")
            << "every.db"
            << QList<FieldInfo>{field("Name", FieldType::String, 12),
                                field("Short", FieldType::SmallInt),
                                field("Long", FieldType::Integer),
                                field("Money", FieldType::Currency),
                                field("Number", FieldType::Float),
                                field("Flag", FieldType::Logical),
                                field("Day", FieldType::Date),
                                field("Clock", FieldType::Time),
                                field("Stamp", FieldType::DateTime),
                                field("Notes", FieldType::Memo, 10),
                                field("Styled", FieldType::Memo, 10, 0, "Formatted Memo"),
                                field("Bin", FieldType::Blob, 10),
                                field("Ole", FieldType::Blob, 10, 0, "OLE"),
                                field("Pic", FieldType::Graphic, 10),
                                field("Auto", FieldType::Integer, 0, 0, "Autoincrement"),
                                field("Exact", FieldType::BCD, 2, 2),
                                field("Raw", FieldType::Bytes, 4)}
            << 0
            << QList<QVariantList>{{QStringLiteral("Zoë, \"x\""), -32767, -2147483647, 1234.5, 0.1, true,
                                    QDate(1899, 12, 31), QTime(13, 45, 30, 250),
                                    QDateTime(QDate(2024, 2, 29), QTime(0, 0, 1), Qt::UTC),
                                    QStringLiteral("line1\r\nline2 is longer than the record keeps\r\n"),
                                    QStringLiteral("styled"), QByteArray("\x00\x01\xff", 3), QByteArray("ole"),
                                    QByteArray("\x89PNG"), QVariant(), QStringLiteral("-12.5"),
                                    QByteArray("\x01\x02\x03\x04")},
                                   {},
                                   {QStringLiteral("max"), 32767, 2147483647, -0.01, 1e300, false, QDate(9999, 12, 31),
                                    QTime(0, 0), QDateTime(QDate(1600, 1, 1), QTime(23, 59, 59, 999), Qt::UTC),
                                    QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                    QStringLiteral("123456789012.34"), QByteArray("\x00\xff\x00\x7f", 4)}}
            << QByteArray(
                   "Name,Short,Long,Money,Number,Flag,Day,Clock,Stamp,Notes,Styled,Bin,Ole,Pic,Auto,Exact,Raw\r\n") +
                QStringLiteral("\"Zoë, \"\"x\"\"\"").toUtf8() +
                QByteArray(
                    ",-32767,-2147483647,1234.5,0.1,true,1899-12-31,13:45:30.250,2024-02-29T00:00:01,"
                    "\"line1\r\nline2 is longer than the record "
                    "keeps\r\n\",styled,0001ff,6f6c65,89504e47,1,-12.50,01020304\r\n"
                    ",,,,,,,,,,,,,,2,,\r\n"
                    "max,32767,2147483647,-0.01,") +
                QByteArray("1") + QByteArray(300, '0') +
                QByteArray(
                    ",false,9999-12-31,00:00:00,1600-01-01T23:59:59.999,,,,,,3,"
                    "123456789012.34,00ff007f\r\n")
            << QByteArray(
                   "Name,string,12\r\nShort,small integer,2\r\nLong,integer,4\r\nMoney,currency,8\r\n"
                   "Number,floating-point,8\r\nFlag,logical,1\r\nDay,date,4\r\nClock,time,4\r\n"
                   "Stamp,date-time,8\r\nNotes,memo,10\r\nStyled,memo,10\r\nBin,blob,10\r\nOle,blob,10\r\n"
                   "Pic,graphic,10\r\nAuto,integer,4\r\nExact,BCD,2\r\nRaw,bytes,4\r\n");

        // PRICE is declared with 2 decimals, but as a floating-point field it prints without
        // padding: -12.5 and 0.1. The schema gives this format's own sizes, so a date is 8 here
        // and 4 in the Paradox row, and the memo, declared without a size, shows 10. The empty row
        // becomes four commas for five fields.
        QTest::newRow("dbase")
            << "every.dbf"
            << QList<FieldInfo>{field("NAME", FieldType::String, 12), field("PRICE", FieldType::Float, 10, 2),
                                field("BORN", FieldType::Date), field("ACTIVE", FieldType::Logical),
                                field("NOTES", FieldType::Memo)}
            << 0
            << QList<QVariantList>{{QStringLiteral("Ann, \"A\""), -12.5, QDate(1899, 12, 31), true,
                                    QStringLiteral("one\r\ntwo\r\n")},
                                   {},
                                   {QStringLiteral("Zoë"), 0.1, QDate(2024, 2, 29), false, QVariant()}}
            << QByteArray(
                   "NAME,PRICE,BORN,ACTIVE,NOTES\r\n"
                   "\"Ann, \"\"A\"\"\",-12.5,1899-12-31,true,\"one\r\ntwo\r\n\"\r\n"
                   ",,,,\r\n") +
                QStringLiteral("Zoë").toUtf8() + QByteArray(",0.1,2024-02-29,false,\r\n")
            << QByteArray(
                   "NAME,string,12\r\nPRICE,floating-point,10\r\nBORN,date,8\r\nACTIVE,logical,1\r\nNOTES,memo,10\r\n");
    }
    // Runs the tool twice on the same table, first for its rows and then for its schema, so both
    // expectations of a data row describe one file.
    void printsTable()
    {
        QFETCH(QString, fileName);
        QFETCH(QList<FieldInfo>, fields);
        QFETCH(int, key);
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QByteArray, csv);
        QFETCH(QByteArray, schema);
        QTemporaryDir directory;
        const QString path = makeTable(directory.path(), fileName, fields, key, rows);

        const ToolRun table = brindorTable({path});
        // QCOMPARE leaves the test at the first mismatch, so comparing standard error first puts
        // the tool's own message in the failure report.
        QCOMPARE(table.err, QByteArray());
        QCOMPARE(table.exitCode, 0);
        QCOMPARE(table.out, csv);

        const ToolRun fieldsRun = brindorTable({QStringLiteral("--schema"), path});
        QCOMPARE(fieldsRun.exitCode, 0);
        QCOMPARE(fieldsRun.out, schema);
    }

    // Covers text in the table's code page coming out as UTF-8, and a path with Hebrew letters
    // passed on the command line.
    void hebrewTableOfCodePage1255()
    {
        QTemporaryDir directory;
        engine::paradox::ParadoxLayout layout;
        layout.fields = {field("Name", FieldType::String, 10), field("Id", FieldType::Integer)};
        layout.keyFieldCount = 1;
        layout.codePage = 1255;
        const QString path = directory.filePath(QStringLiteral("לקוחות.db"));
        // The rows are given out of key order, שלום before אבג, and the expected output has them
        // sorted by the key field Name. The comma inside the first name also forces quotes around
        // it.
        engine::paradox::writeParadoxTable({path, {}, directory.filePath(QStringLiteral("לקוחות.px"))}, layout,
                                           {{QStringLiteral("שלום"), 2}, {QStringLiteral("אבג, דה"), 1}});
        const ToolRun run = brindorTable({path});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Name,Id\r\n\"אבג, דה\",1\r\nשלום,2\r\n").toUtf8());
    }

    // A table whose memo file is gone still prints: the other fields keep their values, the memo
    // is left empty and the exit code stays 0.
    void missingMemoFileIsAWarning()
    {
        QTemporaryDir directory;
        const QString path = makeTable(directory.path(), QStringLiteral("notes.dbf"),
                                       {field("NAME", FieldType::String, 8), field("NOTE", FieldType::Memo)}, 0,
                                       {{QStringLiteral("first"), QStringLiteral("a memo")}});
        const QString memo = directory.filePath(QStringLiteral("notes.dbt"));
        // Proves that the table really had a memo file under this name; otherwise the run below
        // would not be testing a lost one.
        QVERIFY(QFile::exists(memo));
        QVERIFY(QFile::remove(memo));
        const ToolRun run = brindorTable({path});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("NAME,NOTE\r\nfirst,\r\n"));
        // One line end means one line in all, so the warning must be the only thing on standard
        // error.
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.startsWith("brindor-table: warning: "), run.err.constData());
        QVERIFY2(run.err.contains(memo.toUtf8()), run.err.constData());
    }

    // Only the header's checksum is altered, so both runs are expected to fail. What tells them
    // apart is the message: without the option the tool says no password was given, and with it
    // that complaint must be gone.
    void passwordOptionAnswersThePrompt()
    {
        QTemporaryDir directory;
        engine::paradox::ParadoxLayout layout;
        layout.fields = {field("Id", FieldType::Integer)};
        const QString path = directory.filePath(QStringLiteral("SECRET.DB"));
        engine::paradox::writeParadoxTable({path, {}, {}}, layout, {{1}});
        {
            // The password checksum of a protected table (header offset 0x5C).
            QFile file(path);
            // ReadWrite keeps the existing contents. WriteOnly alone would truncate the file and
            // leave no table to patch.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(0x5C));
            // Read as a little-endian number, these four bytes are 0x12345678.
            file.write("\x78\x56\x34\x12", 4);
        }
        // The QFile closed at the end of the block above, so the patched bytes are written out
        // before the tool opens the table.
        const ToolRun without = brindorTable({path});
        QVERIFY(without.exitCode != 0);
        QVERIFY2(without.err.contains("no password was given"), without.err.constData());
        const ToolRun with = brindorTable({QStringLiteral("--password"), QStringLiteral("secret"), path});
        QVERIFY(with.exitCode != 0);
        QVERIFY2(with.err.contains("password-protected"), with.err.constData());
        QVERIFY2(!with.err.contains("no password was given"), with.err.constData());
        QCOMPARE(with.out, QByteArray());
    }

    // A full disk: the rows cannot be written, and the tool says so.
    void failedWriteOfTheOutputIsReported()
    {
        QTemporaryDir directory;
        const QString path =
            makeTable(directory.path(), QStringLiteral("T.DB"), {field("Id", FieldType::Integer)}, 0, {{1}, {2}});
        ToolOptions options;
        // On Linux, writes to this device fail with "no space left". Two short rows can sit in an
        // output buffer until the end, so the tool also has to notice a failure that comes only
        // when the buffer is flushed.
        options.outputFile = QStringLiteral("/dev/full");
        const ToolRun run = testsupport::runTool(QStringLiteral(BRINDOR_TABLE_TOOL), {path}, options);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QByteArray("brindor-table: cannot write the output\n"));
    }

    // The message column is a fragment that standard error must contain: the path for a bad table,
    // "usage" for a bad command line. NOTES and BROKEN.DB are placeholders that the test turns
    // into real paths.
    void errorsGoToStandardError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("missing table") << QStringList{"/nonexistent/x.db"} << QByteArray("/nonexistent/x.db");
        QTest::newRow("not a table") << QStringList{"NOTES"} << QByteArray("NOTES");
        QTest::newRow("damaged table") << QStringList{"BROKEN.DB"} << QByteArray("BROKEN.DB");
        QTest::newRow("no path") << QStringList{"--schema"} << QByteArray("usage");
        QTest::newRow("unknown option") << QStringList{"--all", "x.db"} << QByteArray("usage");
        QTest::newRow("password without its value") << QStringList{"x.db", "--password"} << QByteArray("usage");
        QTest::newRow("two paths") << QStringList{"a.db", "b.db"} << QByteArray("usage");
    }
    void errorsGoToStandardError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        QTemporaryDir directory;
        // Both files hold the same 18 bytes of text, so they differ only in name: one has no
        // extension, the other has that of a table. Each is closed at the end of its pass, before
        // the tool runs.
        for (const QString& name : {QStringLiteral("NOTES"), QStringLiteral("BROKEN.DB")}) {
            QFile file(directory.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a table at all");
        }
        // Changes the fetched copy in place. The message still matches afterwards, since the full
        // path ends in the same name; other arguments, such as /nonexistent/x.db, are passed as
        // they stand.
        for (QString& argument : arguments) {
            if (argument == QLatin1String("NOTES") || argument == QLatin1String("BROKEN.DB"))
                argument = directory.filePath(argument);
        }
        const ToolRun run = brindorTable(arguments);
        QVERIFY(run.exitCode != 0);
        // Nothing may reach standard output on an error, so a caller that redirects it does not
        // take a message for table data.
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains(message), run.err.constData());
    }

    // What real tables' .VAL files declare, after their fields.
    void schemaShowsValidityFile_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("schema");
        // Picture lines follow the field lines, one for a field that has a picture; City has none
        // and gets no line.
        QTest::newRow("pictures") << "areas/ZIPCODES.DB"
                                  << QByteArray(
                                         "Zip,string,5\r\nState,string,2\r\nCity,string,25\r\n"
                                         "picture,Zip,#####\r\npicture,State,&&\r\n");
        // Fields on the two sides of a reference are joined with semicolons and pair up by
        // position: FK1 with ID1, FK with ID2.
        QTest::newRow("a rule the table makes")
            << "joins/fk4.db"
            << QByteArray(
                   "ID,integer,4\r\nFK1,integer,4\r\nB1,string,3\r\nFK,integer,4\r\n"
                   "rule,reference,fk4,FK1;FK,two,ID1;ID2,cascade\r\n");
        // The same reference seen from the other table, where ID1 and ID2 are its own fields. The
        // last value is empty here, so the line ends in a comma.
        QTest::newRow("a rule made on the table") << "joins/two.db"
                                                  << QByteArray(
                                                         "ID1,integer,4\r\nID2,integer,4\r\nName,string,3\r\n"
                                                         "rule,reference,fk4,FK1;FK,two,ID1;ID2,\r\n");
    }
    void schemaShowsValidityFile()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, schema);
        const QString corpus = testsupport::corpusDirectory(QStringLiteral("paradox"));
        // A missing corpus fails the test instead of skipping it, so these cases cannot drop out
        // unnoticed.
        if (corpus.isEmpty())
            QFAIL("the real Paradox tables (../shared/corpus/paradox beside the repository) are not here");
        const ToolRun run = brindorTable({QStringLiteral("--schema"), QDir(corpus).filePath(table)});
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, schema);
    }
};

QTEST_GUILESS_MAIN(TestBrindorTable)
#include "test_brindortable.moc"
