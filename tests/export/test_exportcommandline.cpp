// brindor-query's output options beside the export of the windows' code:
// for one statement on one alias, the file the export writes holds exactly
// what brindor-query prints (CSV, TSV, JSON byte for byte; the workbook's
// cells, read back by openpyxl, the texts of brindor-query's CSV), and a
// full disk under --output leaves nothing under the chosen name.
#include "exportfixtures.h"

#include "export/resultexport.h"

#include "engine/paradox/paradoxtable.h"
#include "engine/sql/localsql.h"
#include "engine/tables/fieldvalues.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"
#include "support/toolrun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using resultexport::Format;

// The macro specialises a template of Qt's, so it stands outside every namespace and ahead of the
// first column of this type.
Q_DECLARE_METATYPE(resultexport::Format)

namespace {

// The order is fixed because separate runs of this statement are compared byte for byte.
const QString statement = QStringLiteral("SELECT * FROM ITEMS ORDER BY ID");

testsupport::ToolRun runQuery(const QStringList& arguments)
{
    return testsupport::runTool(QStringLiteral(BRINDOR_QUERY_PATH), arguments);
}

// The rows of RFC 4180 text, each a list of its fields.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // True between an opening quote and its closing one; commas and line ends met meanwhile belong
    // to the field.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote stands for one, so it is looked for before the closing quote. In
            // "say ""q""" the last three quotes are one such pair, which adds a quote, and then
            // the one that closes the field.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            // Only CR LF ends a row. A lone line feed or carriage return outside quotes is kept as
            // a character of the field.
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A row is added at its CR LF, so a text that ends with one gives no empty row after the last.
    return rows;
}

// A workbook's row (one JSON array of readworkbook.py) in the command line's texts.
QStringList workbookTexts(const QString& line)
{
    QStringList texts;
    // The cells are turned into the texts the CSV has for the same values: 120 goes through
    // numberText, a null gives the empty string, as an empty CSV field does. A line that is no
    // JSON array gives an empty list.
    for (const QJsonValue& value : QJsonDocument::fromJson(line.toUtf8()).array()) {
        if (value.isBool())
            texts << (value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else if (value.isDouble())
            texts << engine::fieldvalues::numberText(value.toDouble());
        else
            texts << value.toString();
    }
    return texts;
}

// The folder of real tables beside the repository (../shared/corpus), or nothing.
QString corpusDirectory()
{
    // The search climbs from the source root. From /a/b/c it tries /a/b/shared/corpus, then
    // /a/shared/corpus, then /shared/corpus, and the nearest one found is taken.
    QDir dir(QStringLiteral(EXPORT_TEST_SOURCE_ROOT));
    for (int level = 0; level < 4; ++level) {
        const QString candidate = dir.absoluteFilePath(QStringLiteral("../shared/corpus"));
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
        // cdUp() fails at the root of the file system, which ends the climb before its four levels
        // are used.
        if (!dir.cdUp())
            break;
    }
    return {};
}

} // namespace

// initTestCase runs before the other slots and makes the alias SHOP with its tables ITEMS and
// MANY, which the slots then only read. corpusTables alone sets up an environment of its own. The
// expected output comes from calling the export code in this process, and the tool is run as a
// separate process to be compared with it.
class TestExportCommandLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs the slots by name: one ending in _data fills the rows, and its namesake runs
    // once for each.
    void textExportIsWhatTheToolPrints_data();
    void textExportIsWhatTheToolPrints();
    void workbookHoldsWhatTheToolPrints();
    void outputOptionsRefused_data();
    void outputOptionsRefused();
    void corpusTables_data();
    void corpusTables();
    void fullDiskLeavesNothing_data();
    void fullDiskLeavesNothing();

private:
    // Made in initTestCase and kept as long as the test object, since the alias's folder is needed
    // by the later slots.
    std::unique_ptr<testsupport::TestEnvironment> environment_;
    QString folder_;
};

void TestExportCommandLine::initTestCase()
{
    // The environment comes first, as the alias folder is made within it.
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    folder_ = testsupport::makeAliasFolder(*environment_, QStringLiteral("SHOP"), QStringLiteral("shop"));
    // A Paradox table of the Hebrew code page, for the Hebrew name.
    engine::paradox::ParadoxLayout items;
    items.fields = exporttest::itemsFields();
    items.codePage = 1255;
    // The second path is for the memo texts, which the NOTE field needs. The records have to
    // follow the order of items.fields.
    engine::paradox::writeParadoxTable(
        {folder_ + QStringLiteral("/ITEMS.DB"), folder_ + QStringLiteral("/ITEMS.MB"), {}}, items,
        exporttest::itemsRecords());
    // Rows that fill a small disk, also zipped: no two texts alike.
    QList<engine::Record> many;
    // The modulus is prime and larger than n, so different n give different remainders. The
    // product is worked out in 64 bits and does not overflow. A remainder has at most 7 digits in
    // base 36, so six repeats make at most 42 characters, which fit the field of 60; all the rows
    // together come to over 200000 characters, well past a disk of 64 KiB.
    for (int n = 1; n <= 6000; ++n)
        many.append(engine::Record{qint64(n), QString::number(qint64(n) * 2654435761u % 4294967291u, 36).repeated(6)});
    testsupport::writeTableFile(folder_,
                                {QStringLiteral("MANY"),
                                 true,
                                 {testsupport::field(QStringLiteral("N"), engine::FieldType::Integer),
                                  testsupport::field(QStringLiteral("T"), engine::FieldType::String, 60)},
                                 many});
}

// Each row says the same choice twice, as the tool's options and as the values for ExportOptions.
// The two have to agree, or the comparison is of different exports.
void TestExportCommandLine::textExportIsWhatTheToolPrints_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("heading");
    QTest::addColumn<int>("codePage");

    // With no options given, this row holds the tool to its defaults: CSV, commas, a heading and
    // UTF-8 (code page 65001).
    QTest::newRow("csv") << Format::Csv << QStringList() << QChar(u',') << true << 65001;
    QTest::newRow("csv by semicolons, no heading, code page 1255")
        << Format::Csv << QStringList{"--format", "csv", "--separator", ";", "--no-heading", "--code-page", "1255"}
        << QChar(u';') << false << 1255;
    // The comma stays in the separator column, yet the fields are parted by tabs: the format
    // decides, as the exact bytes in test_resultexport.cpp show.
    QTest::newRow("tsv") << Format::Tsv << QStringList{"--format", "tsv"} << QChar(u',') << true << 65001;
    // The capitals are deliberate: the format's name is taken in upper case too.
    QTest::newRow("json") << Format::Json << QStringList{"--format", "JSON"} << QChar(u',') << true << 65001;
}

// The window's export (exportResult on the alias's result) beside the tool,
// printing and writing a file.
void TestExportCommandLine::textExportIsWhatTheToolPrints()
{
    QFETCH(Format, format);
    QFETCH(QStringList, options);
    QFETCH(QChar, separator);
    QFETCH(bool, heading);
    QFETCH(int, codePage);
    QTemporaryDir folder;
    const QString exported = folder.filePath(QStringLiteral("window.out"));
    const QString written = folder.filePath(QStringLiteral("tool.out"));
    engine::sql::LocalSql sql;
    resultexport::ExportOptions chosen;
    chosen.format = format;
    chosen.separator = separator;
    chosen.headingRow = heading;
    chosen.codePage = codePage;
    // The count returned is of records, without the heading: the four of itemsRecords.
    QCOMPARE(resultexport::exportResult(*sql.runOnAlias(statement, QStringLiteral("SHOP")), exported, chosen),
             qint64(4));
    // The expected bytes are whatever the export wrote. This test shows only that both ways agree;
    // test_resultexport.cpp holds the bytes themselves.
    const QByteArray expected = testsupport::readFile(exported);

    // The row's options go between the alias and the statement, which comes last as the one
    // argument without an option's name.
    const testsupport::ToolRun printed = runQuery(QStringList{"--alias", "SHOP"} + options + QStringList{statement});
    QCOMPARE(printed.exitCode, 0);
    QCOMPARE(printed.out, expected);
    const testsupport::ToolRun toFile =
        runQuery(QStringList{"--alias", "SHOP", "--output", written} + options + QStringList{statement});
    QCOMPARE(toFile.exitCode, 0);
    // With --output the rows go to the file alone; standard output stays empty.
    QVERIFY(toFile.out.isEmpty());
    QCOMPARE(testsupport::readFile(written), expected);
}

// The two workbooks are compared by the cells read back and not by their bytes. The window's
// workbook is then compared with the tool's CSV, which ties all three outputs to one another.
void TestExportCommandLine::workbookHoldsWhatTheToolPrints()
{
    QTemporaryDir folder;
    const QString exported = folder.filePath(QStringLiteral("window.xlsx"));
    const QString written = folder.filePath(QStringLiteral("tool.xlsx"));
    engine::sql::LocalSql sql;
    resultexport::ExportOptions chosen;
    chosen.format = Format::Xlsx;
    resultexport::exportResult(*sql.runOnAlias(statement, QStringLiteral("SHOP")), exported, chosen);
    const testsupport::ToolRun toFile =
        runQuery({"--alias", "SHOP", "--format", "xlsx", "--output", written, statement});
    QCOMPARE(toFile.exitCode, 0);
    const QStringList windowSheet = exporttest::readWorkbook(exported);
    QCOMPARE(exporttest::readWorkbook(written), windowSheet);

    const testsupport::ToolRun printed = runQuery({"--alias", "SHOP", statement});
    QCOMPARE(printed.exitCode, 0);
    const QList<QStringList> csvRows = parseCsv(QString::fromUtf8(printed.out));
    // The extra line is the worksheet's title. Four records and a heading make 5 CSV rows and 6
    // lines of the sheet. A reader that failed gives one line and is caught here, before the loop
    // takes row + 1 as an index.
    QCOMPARE(windowSheet.size(), csvRows.size() + 1);
    for (qsizetype row = 0; row < csvRows.size(); ++row)
        QCOMPARE(workbookTexts(windowSheet[row + 1]), csvRows[row]);
}

// The errors are the exact text of standard error up to and including the line feed.
void TestExportCommandLine::outputOptionsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("error");

    QTest::newRow("unknown format") << QStringList{"--format", "xls"}
                                    << QByteArray("brindor-query: --format takes csv, tsv, json or xlsx\n");
    QTest::newRow("a workbook on standard output")
        << QStringList{"--format", "xlsx"} << QByteArray("brindor-query: --format xlsx needs --output FILE\n");
    // No format is named, so this is CSV, where a separator is allowed; its length is what is
    // refused.
    QTest::newRow("separator of two characters")
        << QStringList{"--separator", ";;"} << QByteArray("brindor-query: --separator takes one character, for csv\n");
    // The separator is a single character here, so the refusal comes from the format.
    QTest::newRow("separator for json")
        << QStringList{"--format", "json", "--separator", ";"}
        << QByteArray("brindor-query: --separator, --no-heading and --code-page are for csv and tsv\n");
    QTest::newRow("unknown code page") << QStringList{"--code-page", "99999"}
                                       << QByteArray(
                                              "brindor-query: --code-page takes the number of a code page, "
                                              "such as 1255 or 65001\n");
}

void TestExportCommandLine::outputOptionsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, error);
    const testsupport::ToolRun run = runQuery(QStringList{"--alias", "SHOP"} + arguments + QStringList{statement});
    // Status 2 is for arguments that are refused; a write that fails gives 1, as
    // fullDiskLeavesNothing expects.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    // Only the start is compared, so more text may follow the message; a failure shows all of it.
    QVERIFY2(run.err.startsWith(error), run.err.constData());
}

void TestExportCommandLine::corpusTables_data()
{
    // This becomes the alias's path below the corpus, while the table's name goes into the
    // statement.
    QTest::addColumn<QString>("folder"); // of the corpus
    QTest::addColumn<QString>("table");
    for (const char* table : {"cp1251", "dbase_03", "dbase_30", "dbase_83", "dbase_8b", "dbase_f5"})
        QTest::newRow(table) << QStringLiteral("dbase") << QString::fromLatin1(table);
    for (const char* table : {"AREACODE", "STATES", "ZIPCODES"})
        QTest::newRow(table) << QStringLiteral("paradox/areas") << QString::fromLatin1(table);
}

// Tables other programs wrote: the CSV export is what brindor-query prints,
// and the workbook's cells read back are the texts of that CSV.
void TestExportCommandLine::corpusTables()
{
    QFETCH(QString, folder);
    QFETCH(QString, table);
    // A missing corpus fails the test instead of skipping it, so its absence does not go
    // unnoticed.
    const QString corpus = corpusDirectory();
    if (corpus.isEmpty())
        QFAIL("the corpus of real tables (../shared/corpus beside the repository) is not here");
    testsupport::TestEnvironment environment;
    // Both values go into one arg() call, so a percent sign in the corpus's path is not taken for
    // a place to fill.
    environment.writeAliasFile(QStringLiteral("[CORPUS]\nPATH=%1/%2\n").arg(corpus, folder));
    const QString query = QStringLiteral("SELECT * FROM \"%1\"").arg(table);
    engine::sql::LocalSql sql;
    const auto result = sql.runOnAlias(query, QStringLiteral("CORPUS"));
    const QString csv = environment.root() + QStringLiteral("/rows.csv");
    const QString workbook = environment.root() + QStringLiteral("/rows.xlsx");
    resultexport::ExportOptions chosen;
    // The options are left at their defaults because the tool is run below without any. One result
    // serves both exports, so the second has to start again from the first row.
    resultexport::exportResult(*result, csv, chosen);
    chosen.format = Format::Xlsx;
    resultexport::exportResult(*result, workbook, chosen);

    const testsupport::ToolRun printed = runQuery({"--alias", "CORPUS", query});
    QCOMPARE(printed.exitCode, 0);
    QCOMPARE(testsupport::readFile(csv), printed.out);
    const QList<QStringList> csvRows = parseCsv(QString::fromUtf8(printed.out));
    const QStringList sheet = exporttest::readWorkbook(workbook);
    QCOMPARE(sheet.size(), csvRows.size() + 1);
    for (qsizetype row = 0; row < csvRows.size(); ++row) {
        // The rows are compared by hand so that a failure shows both sides whole. Row 0 in the
        // message is the heading.
        const QStringList cells = workbookTexts(sheet[row + 1]);
        if (cells != csvRows[row])
            QFAIL(qPrintable(QStringLiteral("row %1: %2 in the workbook, %3 in the CSV")
                                 .arg(row)
                                 .arg(cells.join(QLatin1Char('|')), csvRows[row].join(QLatin1Char('|')))));
    }
}

void TestExportCommandLine::fullDiskLeavesNothing_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << QStringLiteral("csv");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
}

// A disk of 64 KiB, mounted in a mount namespace of the run's own so that it
// goes with it; needs the right to mount (root).
void TestExportCommandLine::fullDiskLeavesNothing()
{
    QFETCH(QString, format);
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (::geteuid() != 0 || unshare.isEmpty())
        QSKIP("a small disk needs root and unshare; the write path's full disk is tested on /dev/full");
    QTemporaryDir mountPoint;
    // In the script $1 is the mount point, $2 the tool and $3 the format. The tool's status is
    // saved before ls runs, since ls would replace it. Whatever file is left is listed after
    // "mounted", so it shows in the output.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99\n"
        "echo mounted\n"
        "\"$2\" --alias SHOP --format \"$3\" --output \"$1/rows.out\" 'SELECT * FROM MANY'\n"
        "status=$?\nls -A \"$1\"\nexit $status\n");
    // Private propagation keeps the mount from showing outside the run's namespace. The "sh" after
    // the script is its $0, which makes the mount point $1.
    const testsupport::ToolRun run =
        testsupport::runTool(unshare,
                             {"--mount", "--propagation", "private", "sh", "-c", script, "sh", mountPoint.path(),
                              QStringLiteral(BRINDOR_QUERY_PATH), format});
    // unshare or mount refused (a container without the right): nothing ran.
    if (!run.out.startsWith("mounted\n"))
        QSKIP("this machine lets no tmpfs be mounted; the write path's full disk is tested on /dev/full");
    // The marker was printed, so the mount worked and this status is the tool's own, passed on by
    // the script.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("No space left on device"), run.err.constData());
    // Nothing in the folder after the failure: neither the chosen name nor an aside file.
    QCOMPARE(run.out, QByteArray("mounted\n"));
}

// The main function makes a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestExportCommandLine)
#include "test_exportcommandline.moc"
