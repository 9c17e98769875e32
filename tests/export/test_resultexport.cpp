// The result writers: the exact bytes of CSV, TSV and JSON for every kind
// of value, the workbook as openpyxl reads it back, the refusals of what a
// format cannot hold, and what is left on the disk when an export fails
// (nothing under the chosen name; an older file of that name unchanged).
#include "exportfixtures.h"

#include "export/resultexport.h"

#include "engine/engineerror.h"
#include "engine/sql/localsql.h"
#include "engine/sql/tablesource.h"
#include "support/tablebuilders.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using resultexport::ExportOptions;
using resultexport::Format;

Q_DECLARE_METATYPE(resultexport::Format)

namespace {

// While it lives, the process acts as the user nobody when it runs as root,
// so that a folder's permissions bind it as they bind a person.
class ActingAsNobody {
public:
    // Only the effective user changes. The real user stays root, which is what lets the destructor
    // go back.
    ActingAsNobody()
    {
        // The member is set only when the change succeeded, so the destructor undoes nothing that
        // was not done here.
        if (::geteuid() == 0)
            acting_ = ::seteuid(65534) == 0;
    }
    // False for root that could not become nobody: permissions would not bind it.
    bool bound() const { return acting_ || ::geteuid() != 0; }
    ~ActingAsNobody()
    {
        // The odd (void)! drops the result without the warning that compilers give for an unused
        // one.
        if (acting_)
            (void)!::seteuid(0);
    }
    // A copy would turn the process back to root at its own end, while the first object is still
    // meant to hold.
    ActingAsNobody(const ActingAsNobody&) = delete;
    ActingAsNobody& operator=(const ActingAsNobody&) = delete;

private:
    bool acting_ = false;
};

// Hidden entries are listed as well, so an aside file whose name starts with a dot is seen.
// Sorting by name makes the list comparable as a whole.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The defaults are comma, heading and UTF-8, so a test names only what it changes.
ExportOptions options(Format format, QChar separator = QLatin1Char(','), bool heading = true,
                      int codePage = engine::codepages::utf8)
{
    ExportOptions chosen;
    chosen.format = format;
    chosen.separator = separator;
    chosen.headingRow = heading;
    chosen.codePage = codePage;
    return chosen;
}

} // namespace

class TestResultExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void textFormats_data();
    void textFormats();
    void workbookReadsBackTheValues();
    void refusals_data();
    void refusals();
    void failedExportKeepsTheOlderFile_data();
    void failedExportKeepsTheOlderFile();
    void newFileTakesTheUsersMode();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void fullDiskOnTheWritePath();
    void rowsAreReadInPieces();

private:
    // The three are filled once in initTestCase and shared by the slots. Members are destroyed in
    // reverse order, so the result goes before the engine and the source it came from.
    engine::sql::MemoryTableSource source_;
    engine::sql::LocalSql sql_;
    std::shared_ptr<engine::sql::QueryResult> items_;
};

void TestResultExport::initTestCase()
{
    // The table has to be in the source before the statement runs against it.
    source_.setTable(QStringLiteral("ITEMS"), exporttest::itemsFields(), exporttest::itemsRecords());
    items_ = sql_.run(QStringLiteral("SELECT * FROM ITEMS ORDER BY ID"), source_);
}

void TestResultExport::textFormats_data()
{
    QTest::addColumn<ExportOptions>("chosen");
    QTest::addColumn<QByteArray>("expected");

    // Only the rows parted by commas share this heading; the TSV row spells out its own with tabs.
    const QByteArray heading = "ID,NAME,PRICE,ADDED,ACTIVE,NOTE,AT,STAMP\r\n";
    // A field is quoted when it holds the separator, a quote or a line break. So "x, y" is quoted,
    // while a;b and the text with a tab stay bare. Nulls are empty: row 2 ends in two commas for
    // AT and STAMP. The price 120.0 is written 120.
    QTest::newRow("csv") << options(Format::Csv)
                         << heading +
            "1,Plain,0.75,1996-01-15,true,a;b,08:30:00,1996-01-15T08:30:05\r\n"
            "2,\"Comma, quote \"\"q\"\"\",12.5,,false,\"line\nbreak\",,\r\n"
            "3,\"x, y\",120,2000-02-29,,tab\there,23:59:59,\r\n"
            "4,\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D,-7,1899-12-31,true,,,\r\n";
    // The separator changes which fields are quoted: now a;b is and "x, y" is not. The name in row
    // 2 keeps its quotes because it holds quotes itself.
    QTest::newRow("csv by semicolons, no heading")
        << options(Format::Csv, QLatin1Char(';'), false)
        << QByteArray(
               "1;Plain;0.75;1996-01-15;true;\"a;b\";08:30:00;1996-01-15T08:30:05\r\n"
               "2;\"Comma, quote \"\"q\"\"\";12.5;;false;\"line\nbreak\";;\r\n"
               "3;x, y;120;2000-02-29;;tab\there;23:59:59;\r\n"
               "4;\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D;-7;1899-12-31;true;;;\r\n");
    // Only the Hebrew name differs from the first row's bytes: four letters take one byte each
    // here and two each in UTF-8.
    QTest::newRow("csv in code page 1255") << options(Format::Csv, QLatin1Char(','), true, 1255)
                                           << heading +
            "1,Plain,0.75,1996-01-15,true,a;b,08:30:00,1996-01-15T08:30:05\r\n"
            "2,\"Comma, quote \"\"q\"\"\",12.5,,false,\"line\nbreak\",,\r\n"
            "3,\"x, y\",120,2000-02-29,,tab\there,23:59:59,\r\n"
            "4,\xF9\xEC\xE5\xED,-7,1899-12-31,true,,,\r\n";
    // The tab parts the fields though options() hands over a comma. The note with a tab inside is
    // therefore quoted, and the names with commas are bare, save the one that holds quotes.
    QTest::newRow("tsv") << options(Format::Tsv)
                         << QByteArray(
                                "ID\tNAME\tPRICE\tADDED\tACTIVE\tNOTE\tAT\tSTAMP\r\n"
                                "1\tPlain\t0.75\t1996-01-15\ttrue\ta;b\t08:30:00\t1996-01-15T08:30:05\r\n"
                                "2\t\"Comma, quote \"\"q\"\"\"\t12.5\t\tfalse\t\"line\nbreak\"\t\t\r\n"
                                "3\tx, y\t120\t2000-02-29\t\t\"tab\there\"\t23:59:59\t\r\n"
                                "4\t\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\t-7\t1899-12-31\ttrue\t\t\t\r\n");
    // Nulls are written as null, numbers and logicals without quotes, dates and times as strings.
    // Each record has a line of its own, with a comma after all but the last, and the lines end in
    // a line feed alone.
    QTest::newRow("json")
        << options(Format::Json)
        << QByteArray(
               "[\n"
               "{\"ID\":1,\"NAME\":\"Plain\",\"PRICE\":0.75,\"ADDED\":\"1996-01-15\",\"ACTIVE\":true,"
               "\"NOTE\":\"a;b\",\"AT\":\"08:30:00\",\"STAMP\":\"1996-01-15T08:30:05\"},\n"
               "{\"ID\":2,\"NAME\":\"Comma, quote \\\"q\\\"\",\"PRICE\":12.5,\"ADDED\":null,\"ACTIVE\":false,"
               "\"NOTE\":\"line\\nbreak\",\"AT\":null,\"STAMP\":null},\n"
               "{\"ID\":3,\"NAME\":\"x, y\",\"PRICE\":120,\"ADDED\":\"2000-02-29\",\"ACTIVE\":null,"
               "\"NOTE\":\"tab\\there\",\"AT\":\"23:59:59\",\"STAMP\":null},\n"
               "{\"ID\":4,\"NAME\":\"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\",\"PRICE\":-7,\"ADDED\":\"1899-12-31\","
               "\"ACTIVE\":true,\"NOTE\":null,\"AT\":null,\"STAMP\":null}\n"
               "]\n");
}

// The same bytes to a file and to a device; the file's folder holds nothing else.
void TestResultExport::textFormats()
{
    QFETCH(ExportOptions, chosen);
    QFETCH(QByteArray, expected);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rows.out"));
    QCOMPARE(resultexport::exportResult(*items_, path, chosen), qint64(4));
    QCOMPARE(testsupport::readFile(path), expected);
    // The listing shows that no aside file outlives an export that succeeded.
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("rows.out")});

    // writeResult takes an open device; the name beside it is for messages, as
    // fullDiskOnTheWritePath shows.
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    resultexport::writeResult(*items_, device, QStringLiteral("the buffer"), chosen);
    QCOMPARE(device.data(), expected);
    // This checks the expected text itself: a slip in the literal that broke the JSON would give a
    // document that is no array.
    if (chosen.format == Format::Json)
        QVERIFY(QJsonDocument::fromJson(expected).isArray());
}

void TestResultExport::workbookReadsBackTheValues()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rows.xlsx"));
    QCOMPARE(resultexport::exportResult(*items_, path, options(Format::Xlsx)), qint64(4));
    // The first line is the worksheet's title. The raw strings keep \n and \" as the two
    // characters that JSON writes, so each record stays on one line.
    const QStringList expected{
        QStringLiteral("Rows"),
        QStringLiteral(R"(["ID", "NAME", "PRICE", "ADDED", "ACTIVE", "NOTE", "AT", "STAMP"])"),
        QStringLiteral(R"([1, "Plain", 0.75, "1996-01-15", true, "a;b", "08:30:00", "1996-01-15T08:30:05"])"),
        QStringLiteral(R"([2, "Comma, quote \"q\"", 12.5, null, false, "line\nbreak", null, null])"),
        QStringLiteral(R"([3, "x, y", 120, "2000-02-29", null, "tab\there", "23:59:59", null])"),
        // A day the workbook's calendar cannot count stays a text.
        QString::fromUtf8(R"([4, "שלום", -7, "1899-12-31", true, null, null, null])"),
    };
    QCOMPARE(exporttest::readWorkbook(path), expected);
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("rows.xlsx")});
}

void TestResultExport::refusals_data()
{
    QTest::addColumn<ExportOptions>("chosen");
    // The textLength column counts only when this is above 0, as only the generated rows have a
    // text of a chosen length.
    QTest::addColumn<qint64>("generatedRows"); // 0: the ITEMS rows
    QTest::addColumn<int>("textLength");
    QTest::addColumn<QString>("error");

    // Code page 1252 has no Hebrew letters, and row 4 is the first record with any. The message
    // counts records from 1, without the heading.
    QTest::newRow("a character the code page lacks")
        << options(Format::Csv, QLatin1Char(','), true, 1252) << qint64(0) << 0
        << QStringLiteral("The text of \"NAME\" of row 4 has a character code page 1252 cannot hold");
    QTest::newRow("a quote as separator") << options(Format::Csv, QLatin1Char('"')) << qint64(0) << 0
                                          << QStringLiteral("A quote or a line break cannot separate the fields");
    // A worksheet has 1048576 rows, and one goes to the heading. The generated rows are made only
    // when read, so two million of them cost no memory here.
    QTest::newRow("more rows than a worksheet") << options(Format::Xlsx) << qint64(2000000) << 1
                                                << QStringLiteral(
                                                       "A worksheet holds at most 1048575 rows besides its "
                                                       "heading; the result has 2000000");
    // The three texts are all too long; the message names the first.
    QTest::newRow("a text longer than a cell")
        << options(Format::Xlsx) << qint64(3) << 40000
        << QStringLiteral("The value of \"TEXT\" in row 1 has 40000 characters; a workbook's cell holds at most 32767");
}

void TestResultExport::refusals()
{
    QFETCH(ExportOptions, chosen);
    QFETCH(qint64, generatedRows);
    QFETCH(int, textLength);
    QFETCH(QString, error);
    const exporttest::GeneratedResult generated(generatedRows, QString(textLength, QLatin1Char('x')));
    // The cast gives both sides of the choice one type, so the reference binds to either object
    // without a copy.
    const engine::sql::QueryResult& result =
        generatedRows > 0 ? static_cast<const engine::sql::QueryResult&>(generated) : *items_;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rows.out"));
    try {
        resultexport::exportResult(result, path, chosen);
        QFAIL("the export was not refused");
    } catch (const engine::EngineError& refusal) {
        QCOMPARE(refusal.message(), error);
    }
    // A refusal leaves the folder empty, with neither the chosen file nor an aside file.
    QCOMPARE(folderEntries(folder.path()), QStringList());
}

void TestResultExport::failedExportKeepsTheOlderFile_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("csv") << Format::Csv;
    QTest::newRow("xlsx") << Format::Xlsx;
}

// Cancelled after the first pieces: the file of that name is the older one, and no aside file stays.
void TestResultExport::failedExportKeepsTheOlderFile()
{
    QFETCH(Format, format);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rows.out"));
    testsupport::writeFile(path, "older rows\r\n");
    // The result has to be longer than two pieces, or the export would be finished by the time it
    // is cancelled.
    const exporttest::GeneratedResult result(10000, QStringLiteral("text"));
    QList<qint64> told;
    // Returning false cancels the export. The count is noted first, so the call that cancels is in
    // the list too: the first piece returns true, the second false.
    const auto progress = [&](qint64 written) {
        told << written;
        return written < 2 * resultexport::rowsPerPiece;
    };
    QVERIFY_THROWS_EXCEPTION(engine::CancelledError,
                             resultexport::exportResult(result, path, options(format), progress));
    // Progress is told once after each piece with the rows written so far, and not again once it
    // has been cancelled.
    QCOMPARE(told, (QList<qint64>{resultexport::rowsPerPiece, 2 * resultexport::rowsPerPiece}));
    QCOMPARE(testsupport::readFile(path), QByteArray("older rows\r\n"));
    QCOMPARE(folderEntries(folder.path()), QStringList{QStringLiteral("rows.out")});
}

// A new file gets the mode any new file of the user gets (0666 less the
// umask); a replaced one keeps its own.
void TestResultExport::newFileTakesTheUsersMode()
{
    QTemporaryDir root;
    const QString fresh = root.filePath(QStringLiteral("fresh.csv"));
    const QString replaced = root.filePath(QStringLiteral("replaced.csv"));
    testsupport::writeFile(replaced, "older rows\r\n");
    // With the umask set below, a new file could not come out as 0604, so finding that mode
    // afterwards shows it was kept from the older file.
    QVERIFY(::chmod(QFile::encodeName(replaced).constData(), 0604) == 0);
    const exporttest::GeneratedResult result(3, QStringLiteral("text"));
    // The umask belongs to the whole process, so the former one is put back after the exports.
    // With 027 a new file's 0666 becomes 0640: the group loses writing and the others lose
    // everything.
    const mode_t before = ::umask(027);
    resultexport::exportResult(result, fresh, options(Format::Csv));
    resultexport::exportResult(result, replaced, options(Format::Csv));
    ::umask(before);
    struct stat made { };
    QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &made), 0);
    // The mask drops the bits for the file's type, which stat() puts in the same field.
    QCOMPARE(made.st_mode & 0777, mode_t(0640));
    QCOMPARE(::stat(QFile::encodeName(replaced).constData(), &made), 0);
    QCOMPARE(made.st_mode & 0777, mode_t(0604));
}

void TestResultExport::readOnlyFolder_data()
{
    // The rows are the same two formats, so both tests stay in step when one is added.
    failedExportKeepsTheOlderFile_data();
}

void TestResultExport::readOnlyFolder()
{
    QFETCH(Format, format);
    QTemporaryDir root;
    // Open to the user nobody, so the test binds root as it binds a person.
    QVERIFY(QFile::setPermissions(
        root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    // The folder is filled while it can still be written; its permissions are taken away only
    // afterwards.
    const QString folder = root.filePath(QStringLiteral("shelf"));
    QVERIFY(QDir().mkdir(folder));
    testsupport::writeFile(folder + QStringLiteral("/rows.out"), "older rows\r\n");
    // Without the write permission no name can be made or replaced in the folder. The file's own
    // permissions can still be changed next, since that takes its owner and not a writable folder.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(folder + QStringLiteral("/rows.out"), QFile::ReadOwner | QFile::ReadOther));
    const exporttest::GeneratedResult result(10, QStringLiteral("text"));
    QString message;
    {
        // The inner block gives the user back before the checks below, which read the file and
        // change the folder's permissions.
        ActingAsNobody nobody;
        if (!nobody.bound())
            QSKIP("root that cannot act as another user is not bound by a folder's permissions");
        // An export that wrongly succeeded would leave the message empty, and the comparison below
        // would fail.
        try {
            resultexport::exportResult(result, folder + QStringLiteral("/rows.out"), options(format));
        } catch (const engine::EngineError& error) {
            message = error.message();
        }
    }
    // The system's own text for the error is used, so the test does not depend on its wording.
    QCOMPARE(message,
             QStringLiteral("Nothing can be written in the folder %1: %2")
                 .arg(folder, QString::fromLocal8Bit(std::strerror(EACCES))));
    QCOMPARE(testsupport::readFile(folder + QStringLiteral("/rows.out")), QByteArray("older rows\r\n"));
    QCOMPARE(folderEntries(folder), QStringList{QStringLiteral("rows.out")});
    // The folder is made writable again so that QTemporaryDir can remove what is in it.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The writes themselves failing, as on a full disk: /dev/full takes no byte.
void TestResultExport::fullDiskOnTheWritePath()
{
    // Opening /dev/full succeeds and only the writes fail, so the error comes from the writing and
    // not from the opening.
    QFile full(QStringLiteral("/dev/full"));
    QVERIFY(full.open(QIODevice::WriteOnly));
    // There are enough rows to go far past any small buffer, so the device's refusal is met while
    // rows are still being written.
    const exporttest::GeneratedResult result(100000, QStringLiteral("text"));
    for (Format format : {Format::Csv, Format::Json}) {
        try {
            resultexport::writeResult(result, full, QStringLiteral("/dev/full"), options(format));
            QFAIL("the full device took every row");
        } catch (const engine::EngineError& error) {
            // The name in the message is the one passed to writeResult, and the reason is the
            // system's text for ENOSPC.
            QCOMPARE(error.message(),
                     QStringLiteral("The rows cannot be written to /dev/full: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
        }
    }
}

// A large result is never read whole: pieces of rowsPerPiece, every row once.
void TestResultExport::rowsAreReadInPieces()
{
    QTemporaryDir folder;
    const exporttest::GeneratedResult result(5000, QStringLiteral("text"));
    const QString path = folder.filePath(QStringLiteral("rows.csv"));
    QCOMPARE(resultexport::exportResult(result, path, options(Format::Csv)), qint64(5000));
    // Equality says two things: no request was larger than a piece, and at least one asked for a
    // full piece. Reading everything at once would give 5000.
    QCOMPARE(result.largestPiece(), resultexport::rowsPerPiece);
    const QByteArray bytes = testsupport::readFile(path);
    // The text has no line break, so each CR LF ends a line: 5000 rows and the heading.
    QCOMPARE(bytes.count("\r\n"), 5001);
    // The N of a row is its place counted from 1, so the last row read carries 5000; together with
    // the count this shows a piece was neither lost nor repeated at the end.
    QVERIFY(bytes.endsWith("5000,text\r\n"));
}

QTEST_GUILESS_MAIN(TestResultExport)
#include "test_resultexport.moc"
