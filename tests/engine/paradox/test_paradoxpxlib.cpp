// Our tables against pxlib's: tables we write are read by pxlib, tables
// pxlib writes are read by us, and every value is compared. Only the types
// and values pxlib 0.6.8 handles correctly take part (no blobs, BCD, or
// blank long, date and time values).
#include "paradoxfixture.h"

#include "engine/engineerror.h"
#include "engine/session.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace engine;
using namespace engine::paradox;
using namespace paradoxfixture;

namespace {

// One field as both sides know it: nativeType is the engine's name for the type, pxlibType the
// number the peer program reads and prints.
struct Column {
    QString name;
    QString nativeType;
    int pxlibType;
    int size;
};

// The order is shared with sampleRows, whose values are matched to columns by position. Tests also
// rely on it by index: column 0 is the key, column 9 the autoincrement.
const QList<Column> columns{
    {"Name", "Alpha", 0x01, 24},  {"Small", "Short", 0x03, 2},
    {"Whole", "Long", 0x04, 4},   {"Price", "Money", 0x05, 8},
    {"Ratio", "Number", 0x06, 8}, {"Born", "Date", 0x02, 4},
    {"At", "Time", 0x14, 4},      {"Stamp", "Timestamp", 0x15, 8},
    {"Flag", "Logical", 0x09, 1}, {"Serial", "Autoincrement", 0x16, 4},
    {"Raw", "Bytes", 0x18, 4},
};

// Rows covering negative numbers, the largest and smallest values, dates
// before 1900 and blanks of the types pxlib reads blanks of.
QList<Record> sampleRows()
{
    // Built in UTC, so the time zone of the machine cannot shift the stored milliseconds.
    const auto stamp = [](int y, int m, int d, int h, int min, int s, int ms) {
        return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::UTC);
    };
    // The smallest integers are -32767 and -2147483647, one above the lowest the C++ types hold,
    // because Paradox keeps that lowest pattern for a blank. The row of blanks still has numbers,
    // dates and times in the columns whose blanks pxlib does not handle.
    return {
        {QString("Alpha"), 1, 1, 12.5, 0.1, QDate(2001, 9, 9), QTime(12, 0), stamp(2001, 9, 9, 1, 46, 40, 0), true, 1,
         QByteArray("\x01\x02\x03\x04", 4)},
        {QString("negative"), -1, -1, -0.01, -1e-300, QDate(1899, 12, 31), QTime(0, 0, 0, 1),
         stamp(1850, 6, 1, 23, 59, 59, 999), false, 2, QByteArray("\xff\xff\xff\xff", 4)},
        {QString("largest"), 32767, 2147483647, 1.7976931348623157e308, 4.9406564584124654e-324, QDate(9999, 12, 31),
         QTime(23, 59, 59, 999), stamp(9999, 12, 31, 23, 59, 59, 0), true, 2147483647,
         QByteArray("\x7f\x00\x00\x01", 4)},
        {QString("smallest"), -32767, -2147483647, -1.7976931348623157e308, -4.9406564584124654e-324, QDate(100, 1, 1),
         QTime(0, 0), stamp(100, 1, 1, 0, 0, 0, 0), false, 3, QByteArray("\x80\x00\x00\x00", 4)},
        {QVariant(), QVariant(), 0, QVariant(), QVariant(), QDate(1, 1, 1), QTime(6, 30), stamp(1, 1, 1, 0, 0, 1, 0),
         QVariant(), 4, QByteArray("abcd", 4)},
        {QString("zero"), 0, 0, 0.0, 0.0, QDate(1970, 1, 1), QTime(1, 0), stamp(1970, 1, 1, 0, 0, 0, 0), true, 5,
         QByteArray("\x00\x00\x00\x01", 4)},
    };
}

// The value as the peer writes it in its text.
QString peerText(const QVariant& value, const QString& nativeType)
{
    // A blank has its own mark, so it differs from an empty text and from 0.
    if (!value.isValid())
        return "\\N";
    if (nativeType == "Alpha")
        return value.toString();
    if (nativeType == "Short" || nativeType == "Long" || nativeType == "Autoincrement")
        return QString::number(value.toLongLong());
    // 17 significant digits are enough to tell any two doubles apart, so equal texts mean equal
    // values: 0.1 becomes 0.10000000000000001.
    if (nativeType == "Money" || nativeType == "Number")
        return QString::asprintf("%.17g", value.toDouble());
    // Paradox counts days from 1 January of year 1 as day 1, whose Julian day is 1721426. 1
    // January 1970 becomes 719163.
    if (nativeType == "Date")
        return QString::number(value.toDate().toJulianDay() - 1721425);
    if (nativeType == "Time")
        return QString::number(value.toTime().msecsSinceStartOfDay());
    if (nativeType == "Timestamp") {
        // Brought to UTC first, so that date and time are taken from the same clock the sample
        // rows use.
        const QDateTime stamp = value.toDateTime().toUTC();
        // Milliseconds on the same day count as dates: one second into day 1 is 86400000 + 1000 =
        // 86401000.
        const qint64 ms =
            (stamp.date().toJulianDay() - 1721425) * qint64(86400000) + stamp.time().msecsSinceStartOfDay();
        return QString::number(ms);
    }
    if (nativeType == "Logical")
        return value.toBool() ? "1" : "0";
    if (nativeType == "Bytes")
        return QString::fromLatin1(value.toByteArray().toHex());
    // A new column type needs a branch above. Where both sides of a comparison go through this
    // function, two question marks would compare equal whatever the values are.
    return "?";
}

// Gives the text form of a table that the peer takes as input and prints as output: a line of
// column descriptions, then a line for each row, with tabs between the parts.
QStringList peerLines(const QList<Record>& rows)
{
    QStringList lines;
    QStringList head;
    // The type goes out in decimal: "Name:1:24" for the first column, "At:20:4" for the time.
    for (const Column& c : columns)
        head.append(QString("%1:%2:%3").arg(c.name).arg(c.pxlibType).arg(c.size));
    lines.append(head.join('\t'));
    for (const Record& row : rows) {
        QStringList values;
        // Runs over the columns, not the row, so a row must hold a value for every column.
        for (qsizetype i = 0; i < columns.size(); ++i)
            values.append(peerText(row[i], columns[i].nativeType));
        lines.append(values.join('\t'));
    }
    return lines;
}

// Runs the peer once and returns its output as lines. A failure comes back as a line of text too,
// so it shows up in the caller's comparison or message.
QStringList runPeer(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess peer;
    // The path of the peer program is a macro set by the build. It runs as a process of its own,
    // so a crash in pxlib does not take the test down.
    peer.start(QStringLiteral(PXLIB_PEER), arguments);
    if (!peer.waitForStarted())
        return {"peer did not start"};
    peer.write(input);
    // Closing the channel gives the peer the end of its input; one that reads to the end would
    // otherwise keep waiting.
    peer.closeWriteChannel();
    peer.waitForFinished(60000);
    if (peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0)
        return {"peer failed: " + QString::fromLocal8Bit(peer.readAllStandardError())};
    // Empty parts are dropped, so a final line break adds no line and a command that prints
    // nothing gives an empty list, which the write and protect callers take as success.
    return QString::fromUtf8(peer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestParadoxPxlib : public QObject {
    Q_OBJECT

private slots:
    void pxlibReadsOurTables_data();
    void pxlibReadsOurTables();
    void weReadPxlibTables_data();
    void weReadPxlibTables();
    void pxlibReadsOurBcd();
    void pxlibReadsOurIndex();
    void protectedPxlibTableNamesItself();
    void weReadProtectedPxlibTables_data();
    void weReadProtectedPxlibTables();
    void protectedTableRefusals_data();
    void protectedTableRefusals();
    void staleRememberedPasswordIsReplaced();
    void weReadTablesPxlibScrambles_data();
    void weReadTablesPxlibScrambles();
    void toolPrintsProtectedTable();
};

void TestParadoxPxlib::pxlibReadsOurTables_data()
{
    // Versions are given times ten: 35 is 3.5.
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("blockSizeKB");
    QTest::addColumn<int>("keyFields");
    QTest::addColumn<int>("repeat"); // copies of the sample rows, for tables of several blocks
    QTest::newRow("version 7, 4 KB") << 70 << 4 << 0 << 1;
    QTest::newRow("version 7, 32 KB, many rows") << 70 << 32 << 0 << 800;
    // The one keyed row: it makes the writer put the rows in key order, which the test has to
    // follow.
    QTest::newRow("version 5, 2 KB, keyed") << 50 << 2 << 1 << 300;
    QTest::newRow("version 4, 1 KB") << 40 << 1 << 0 << 50;
    QTest::newRow("version 3.5, 3 KB") << 35 << 3 << 0 << 50;
    QTest::newRow("version 3, 1 KB") << 30 << 1 << 0 << 50;
}

void TestParadoxPxlib::pxlibReadsOurTables()
{
    QFETCH(int, version);
    QFETCH(int, blockSizeKB);
    QFETCH(int, keyFields);
    QFETCH(int, repeat);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "OURS");
    ParadoxLayout layout;
    layout.fileVersion = version;
    layout.blockSizeKB = blockSizeKB;
    layout.keyFieldCount = keyFields;
    for (const Column& c : columns)
        layout.fields.append(field(c.name, c.nativeType, c.size));
    QList<Record> rows;
    const QList<Record> sample = sampleRows();
    for (int r = 0; r < repeat; ++r)
        for (Record row : sample) {
            // Copy 3 of "Alpha" becomes "00003 Alpha". The zeros keep text order and number order
            // the same, and the blank name turns into "00003 ", no longer a blank.
            if (repeat > 1)
                row[0] = QString("%1 %2").arg(r, 5, 10, QChar('0')).arg(row[0].toString()); // unique, sorted keys
            rows.append(row);
        }
    writeParadoxTable(out, layout, rows);
    // The table holds its rows in key order, so the expected rows are sorted too. They compare by
    // Latin-1 bytes, which puts "Alpha" before "largest" because capitals come first.
    if (keyFields > 0)
        std::sort(rows.begin(), rows.end(), [](const Record& a, const Record& b) {
            return a[0].toString().toLatin1() < b[0].toString().toLatin1();
        });
    const QStringList expected = peerLines(rows);
    const QStringList seen = runPeer({"read", out.db});
    // Compared before the loop, which indexes both lists; a peer failure, being a single line,
    // already ends the test here.
    QCOMPARE(seen.size(), expected.size());
    for (qsizetype i = 0; i < seen.size(); ++i)
        QCOMPARE(seen[i], expected[i]);
}

void TestParadoxPxlib::weReadPxlibTables_data()
{
    QTest::addColumn<int>("repeat"); // copies of the sample rows
    QTest::newRow("one block") << 1;
    QTest::newRow("many blocks") << 700;
}

void TestParadoxPxlib::weReadPxlibTables()
{
    QFETCH(int, repeat);
    QTemporaryDir dir;
    const QString db = dir.filePath("PEER.DB");
    // pxlib writes no blank long values that it reads back, so the blank
    // row keeps a number there.
    QList<Record> rows;
    for (int r = 0; r < repeat; ++r)
        for (Record row : sampleRows()) {
            // Counts 1, 2, 3 across all copies and replaces the sample's own serials, among them
            // the largest possible value.
            row[9] = qint64(rows.size() + 1); // the autoincrement counts on
            rows.append(row);
        }
    const QStringList lines = peerLines(rows);
    // The joined lines lack a final line break, so one is added to end the last row.
    const QStringList done = runPeer({"write", db}, lines.join('\n').toUtf8() + '\n');
    // The peer prints nothing when it has written the table, so any line is its error.
    QVERIFY2(done.isEmpty(), qPrintable(done.join('\n')));

    // The header is checked first: a wrong name or type there would make the value comparison
    // below hard to interpret.
    const ParadoxHeader header = readParadoxHeader(db);
    QCOMPARE(header.layout.fields.size(), columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        QCOMPARE(header.layout.fields[i].name, columns[i].name);
        QCOMPARE(header.layout.fields[i].nativeType, columns[i].nativeType);
    }
    // Values are compared through peerText because the sample's plain int and an integer type of
    // another width from the reader must count as equal.
    const QList<Record> read = readAll(db);
    QCOMPARE(read.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype i = 0; i < columns.size(); ++i)
            QCOMPARE(peerText(read[r][i], columns[i].nativeType), peerText(rows[r][i], columns[i].nativeType));
}

void TestParadoxPxlib::pxlibReadsOurBcd()
{
    // pxlib writes BCD wrongly but reads it right: only this direction.
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "DECIMAL");
    ParadoxLayout layout;
    layout.fields = {field("Amount", "BCD", 2, 2)};
    // The cases take in both signs, a negative value whose whole part is zero, long rows of nines
    // in both signs, and a blank.
    const QStringList values{
        "12.50", "-12.50", "0.00", "-0.01", "999999999999999999999999999999.99", "-999999999999999999999999999999.99",
        "\\N"};
    QList<Record> rows;
    // Values go in as text; a double could not carry all the digits of the long ones.
    for (const QString& value : values)
        rows.append({value == "\\N" ? QVariant() : QVariant(value)});
    writeParadoxTable(out, layout, rows);
    const QStringList seen = runPeer({"read", out.db});
    // value(0) gives an empty string for an empty list, so a silent peer fails the comparison
    // instead of reading outside the list. The 2 in the size place is the number of decimals.
    QCOMPARE(seen.value(0), QString("Amount:23:2"));
    QCOMPARE(seen.mid(1), values);
}

void TestParadoxPxlib::pxlibReadsOurIndex()
{
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "INDEXED");
    ParadoxLayout layout;
    layout.blockSizeKB = 1;
    layout.keyFieldCount = 1;
    layout.fields = {field("Code", "Alpha", 10), field("Value", "Long")};
    QList<Record> rows;
    // 7 and 600 share no factor, so each code from c0000 to c0599 occurs once but out of order:
    // c0000, c0007, c0014. The writer has to sort them before it can index them.
    for (int i = 0; i < 600; ++i)
        rows.append({QString("c%1").arg((i * 7) % 600, 4, 10, QChar('0')), i});
    writeParadoxTable(out, layout, rows);
    // One index entry a data block, holding the first key of the block.
    const int perBlock = (1024 - 6) / 14;
    // The column line of the index: an empty name, type 1 and the key's size of 10.
    QStringList expected{":1:10"}; // an index keeps no field names
    // A record is 10 + 4 = 14 bytes, so 1018 / 14 gives 72 to a full block. The first keys are
    // c0000, c0072 and so on to c0576, nine entries in all.
    for (int first = 0; first < 600; first += perBlock)
        expected.append(QString("c%1").arg(first, 4, 10, QChar('0')));
    QCOMPARE(runPeer({"read", out.px}), expected);
}

namespace {

// Answers each question with the next answer (nothing: the user gave up).
class PasswordAnswer : public PasswordSource {
public:
    // Used from the front, one for each question.
    QList<std::optional<QString>> answers;
    // The table path of every question, in order; tests use it to check how often the engine asked
    // and about which file.
    QStringList asked;
    std::optional<QString> password(const QString& tablePath) override
    {
        // Noted before the answer is looked up, so a question that gets no answer counts as well.
        asked.append(tablePath);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};

// Installs a password source (or none) and starts from a session that
// knows no passwords; both are undone when the test ends, failed or not.
class SessionScope {
public:
    // The source is not owned. Tests declare it before the scope, so the scope is destroyed first
    // and the session lets go of the pointer while the source still exists.
    explicit SessionScope(PasswordSource* source)
    {
        session().forgetPasswords();
        session().setPasswordSource(source);
    }
    // A failed check returns from the test function, which still runs this; the session is shared
    // by the whole process, and a password left in it would spoil later tests.
    ~SessionScope()
    {
        session().setPasswordSource(nullptr);
        session().forgetPasswords();
    }
    // A copy would reset the session a second time, at a moment when another scope may be active.
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;
};

// The rows pxlib can write and read back (no blank long values).
QList<Record> peerRows(int repeat)
{
    // The same rows as in weReadPxlibTables, with serials that count on from 1.
    QList<Record> rows;
    for (int r = 0; r < repeat; ++r)
        for (Record row : sampleRows()) {
            row[9] = qint64(rows.size() + 1); // the autoincrement counts on
            rows.append(row);
        }
    return rows;
}

// Returns the table's path, or the peer's message when writing failed. Callers check that the
// result is an existing file and otherwise print it, so the message reaches the test log.
QString writeProtectedByPxlib(const QTemporaryDir& dir, const QList<Record>& rows, const QString& password)
{
    const QString db = dir.filePath("LOCKED.DB");
    const QStringList done = runPeer({"write", db, password}, peerLines(rows).join('\n').toUtf8() + '\n');
    return done.isEmpty() ? db : done.join('\n');
}

// The error of reading the table, or an empty string when it was read.
QString readError(const QString& db)
{
    // A table that was read gives an empty string, which fails the callers' check for a leading
    // path; a password accepted by mistake is therefore noticed.
    try {
        readAll(db);
    } catch (const EngineError& error) {
        return error.message();
    }
    return {};
}

} // namespace

void TestParadoxPxlib::protectedPxlibTableNamesItself()
{
    QTemporaryDir dir;
    const QString db = writeProtectedByPxlib(dir, sampleRows(), "secret");
    QVERIFY2(QFileInfo::exists(db), qPrintable(db));
    // The header is not encrypted: the fields are known without the password.
    const ParadoxHeader header = readParadoxHeader(db);
    // Read with no password source installed, which shows that the header alone needs no password.
    QVERIFY(header.layout.encrypted);
    QCOMPARE(header.layout.fields.size(), columns.size());
    QCOMPARE(header.layout.fields[0].name, columns[0].name);

    PasswordAnswer answer;
    // One wrong answer: reading must fail after a single question, with an error that names the
    // table.
    answer.answers = {QString("not it")};
    SessionScope scope(&answer);
    const QString error = readError(db);
    QVERIFY2(error.startsWith(db + ": "), qPrintable(error));
    QVERIFY2(error.contains("password-protected"), qPrintable(error));
    QCOMPARE(answer.asked, QStringList{db});
}

void TestParadoxPxlib::weReadProtectedPxlibTables_data()
{
    QTest::addColumn<int>("repeat"); // copies of the sample rows
    QTest::addColumn<QString>("password");
    QTest::newRow("one block") << 1 << "secret";
    QTest::newRow("many blocks") << 700 << "secret";
    QTest::newRow("long password with blanks") << 40 << "A much longer pass phrase, 2 parts";
}

void TestParadoxPxlib::weReadProtectedPxlibTables()
{
    QFETCH(int, repeat);
    QFETCH(QString, password);
    QTemporaryDir dir;
    // Kept for the comparison, as the same rows are sent to the peer as text.
    const QList<Record> rows = peerRows(repeat);
    const QString db = writeProtectedByPxlib(dir, rows, password);
    QVERIFY2(QFileInfo::exists(db), qPrintable(db));

    PasswordAnswer answer;
    // Just one answer is supplied, so a second question would get none and would also appear in
    // asked.
    answer.answers = {password};
    SessionScope scope(&answer);
    const QList<Record> read = readAll(db);
    QCOMPARE(read.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype i = 0; i < columns.size(); ++i)
            QCOMPARE(peerText(read[r][i], columns[i].nativeType), peerText(rows[r][i], columns[i].nativeType));
    QCOMPARE(answer.asked, QStringList{db});
    // A password that opened the table is remembered under the table's path.
    QCOMPARE(session().knownPassword(db), std::optional<QString>(password));

    // Opened again, the remembered password is used without asking.
    QCOMPARE(readAll(db).size(), rows.size());
    // Still the one question from the first reading.
    QCOMPARE(answer.asked, QStringList{db});
}

void TestParadoxPxlib::protectedTableRefusals_data()
{
    QTest::addColumn<bool>("haveSource");
    QTest::addColumn<QString>("remembered"); // a stale password remembered before; empty: none
    QTest::addColumn<QStringList>("answers"); // "<cancel>": the user gives up
    QTest::addColumn<QString>("saying");
    QTest::newRow("no password source") << false << QString() << QStringList{} << "no way to ask";
    // A remembered password that fails leads to the same error as none at all when nobody can be
    // asked.
    QTest::newRow("stale password, no source") << false << "stale" << QStringList{} << "no way to ask";
    QTest::newRow("cancelled") << true << QString() << QStringList{"<cancel>"} << "no password was given";
    QTest::newRow("wrong") << true << QString() << QStringList{"secrets"} << "not its password";
    // Upper and lower case matter.
    QTest::newRow("wrong case") << true << QString() << QStringList{"Secret"} << "not its password";
    // Blanks at the end are part of a password and must not be trimmed away.
    QTest::newRow("trailing blank") << true << QString() << QStringList{"secret "} << "not its password";
    // An empty text is an answer and gets the wrong-password error, unlike giving up.
    QTest::newRow("empty") << true << QString() << QStringList{""} << "not its password";
    // The right password waits in second place. An engine that asked again would open the table,
    // so the expected error shows that it asks once.
    QTest::newRow("stale, then wrong") << true << "stale" << QStringList{"wrong", "secret"} << "not its password";
    // The Hebrew letter has no place in the table's code page, so the text cannot be the password;
    // it has to be refused like any other wrong one.
    QTest::newRow("outside the code page")
        << true << QString() << QStringList{QString::fromUtf8("s\u05d0cret")} << "not its password";
}

void TestParadoxPxlib::protectedTableRefusals()
{
    QFETCH(bool, haveSource);
    QFETCH(QString, remembered);
    QFETCH(QStringList, answers);
    QFETCH(QString, saying);
    QTemporaryDir dir;
    const QString db = writeProtectedByPxlib(dir, sampleRows(), "secret");
    QVERIFY2(QFileInfo::exists(db), qPrintable(db));

    PasswordAnswer answer;
    // Giving up becomes an empty optional, which keeps it apart from the empty password.
    for (const QString& text : answers)
        answer.answers.append(text == "<cancel>" ? std::nullopt : std::optional<QString>(text));
    SessionScope scope(haveSource ? &answer : nullptr);
    // This has to come after the scope, whose constructor forgets all passwords.
    if (!remembered.isEmpty())
        session().rememberPassword(db, remembered);
    const QString error = readError(db);
    QVERIFY2(error.startsWith(db + ": "), qPrintable(error));
    QVERIFY2(error.contains("password-protected"), qPrintable(error));
    QVERIFY2(error.contains(saying), qPrintable(error));
    // Asked once at most, and no password that failed is kept.
    QCOMPARE(answer.asked, haveSource ? QStringList{db} : QStringList{});
    // Covers the stale password as well as the answer: neither may stay behind after a failure.
    QCOMPARE(session().knownPassword(db), std::nullopt);
}

void TestParadoxPxlib::staleRememberedPasswordIsReplaced()
{
    QTemporaryDir dir;
    const QString db = writeProtectedByPxlib(dir, sampleRows(), "secret");
    QVERIFY2(QFileInfo::exists(db), qPrintable(db));
    PasswordAnswer answer;
    answer.answers = {QString("secret")};
    SessionScope scope(&answer);
    // Set after the scope has cleared the session. The stale password is tried first and fails,
    // which leads to the question.
    session().rememberPassword(db, "stale");
    QCOMPARE(readAll(db).size(), sampleRows().size());
    QCOMPARE(answer.asked, QStringList{db});
    // The answer has taken the place of the stale entry, so a later opening would not ask.
    QCOMPARE(session().knownPassword(db), std::optional<QString>("secret"));
}

void TestParadoxPxlib::weReadTablesPxlibScrambles_data()
{
    // Tables of ours, with blobs in the .MB file, scrambled afterwards by
    // pxlib's own routines: the versions that keep the checksum in either
    // place, and blobs in blocks of their own, shared and in the record.
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("blockSizeKB");
    QTest::newRow("version 3.0") << 30 << 1;
    QTest::newRow("version 3.5") << 35 << 2;
    QTest::newRow("version 4") << 40 << 1;
    QTest::newRow("version 5") << 50 << 3;
    QTest::newRow("version 7, 16 KB") << 70 << 16;
}

void TestParadoxPxlib::weReadTablesPxlibScrambles()
{
    QFETCH(int, version);
    QFETCH(int, blockSizeKB);
    QTemporaryDir dir;
    const ParadoxOutputPaths out = pathsIn(dir.path(), "SCRAMBLED");
    ParadoxLayout layout;
    layout.fileVersion = version;
    layout.blockSizeKB = blockSizeKB;
    layout.fields = {field("Name", "Alpha", 12), field("Count", "Long"), field("Notes", "Memo", 12),
                     field("Picture", "Binary", 10)};
    QList<Record> rows;
    // The picture length cycles through 0, 700 and so on to 4200 bytes; length 0 becomes a blank.
    // The byte pattern depends on the row, so mixed-up blobs would be noticed.
    for (int r = 0; r < 240; ++r) {
        QByteArray picture;
        for (int b = 0; b < (r % 7) * 700; ++b) // up to 4200 bytes: shared and own blocks
            picture.append(static_cast<char>((r * 31 + b * 7) & 0xFF));
        // "short" fits the 12 leading bytes and stays in the record. The other notes grow with the
        // row: row 239 repeats its 9 characters 240 times, 2160 in all.
        const QString notes = r % 5 == 0 ? QString("short") : QString("note %1 ").arg(r).repeated(1 + r % 400);
        rows.append({QString("row %1").arg(r), qint64(r * 1000 - 77777), notes,
                     picture.isEmpty() ? QVariant() : QVariant(picture)});
    }
    writeParadoxTable(out, layout, rows);
    // Taken before the peer changes the files in place, to compare against below.
    const QByteArray plainDb = readFile(out.db);
    const QByteArray plainMb = readFile(out.mb);
    // More than the header block, so there are blob blocks to scramble.
    QVERIFY(plainMb.size() > 4096);
    const QStringList done = runPeer({"protect", out.db, "Open Sesame", out.mb});
    QVERIFY2(done.isEmpty(), qPrintable(done.join('\n')));
    // The peer changed every part the reader must unscramble.
    const int headerSize = le16(plainDb, 2);
    // These checks make sure that the peer did its work: with unchanged files the reading below
    // would prove nothing. The data blocks are compared without the header, then the blob file's
    // first 4096 bytes and the rest of it separately.
    QVERIFY(readFile(out.db).mid(headerSize) != plainDb.mid(headerSize));
    QVERIFY(readFile(out.mb).left(4096) != plainMb.left(4096));
    QVERIFY(readFile(out.mb).mid(4096) != plainMb.mid(4096));
    QVERIFY(readParadoxHeader(out.db).layout.encrypted);

    PasswordAnswer answer;
    answer.answers = {QString("Open Sesame")};
    SessionScope scope(&answer);
    // Values are compared directly here, without peerText, because the rows were built with the
    // types the reader returns.
    const QList<Record> read = readAll(out.db);
    QCOMPARE(read.size(), rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype i = 0; i < layout.fields.size(); ++i)
            QCOMPARE(read[r][i], rows[r][i]);
    // One question serves both files; the blob file does not ask for a password of its own.
    QCOMPARE(answer.asked, QStringList{out.db});
}

void TestParadoxPxlib::toolPrintsProtectedTable()
{
#ifndef BRINDOR_TABLE_TOOL
    QSKIP("brindor-table is not built");
#else
    QTemporaryDir dir;
    const QString db = dir.filePath("TOOL.DB");
    // Written by hand in the peer's text form: a column line with name, type and size, then two
    // rows. The second name contains a comma, so the tool has to quote it.
    const QStringList done =
        runPeer({"write", db, "pw 1"}, QByteArray("Name:1:16\tCount:4:4\nfirst\t5\nsecond, third\t-7\n"));
    QVERIFY2(done.isEmpty(), qPrintable(done.join('\n')));

    struct Run {
        QStringList arguments;
        // Compared as zero or not zero, so the exact failure code is free to change.
        int status;
        QByteArray out;
        QString error; // a part of standard error
    };
    // Both spellings of the option must print the same table; a wrong password and a missing one
    // must each fail with an error that names the file.
    const QList<Run> runs{
        {{"--password", "pw 1", db}, 0, "Name,Count\r\nfirst,5\r\n\"second, third\",-7\r\n", {}},
        {{"--password=pw 1", db}, 0, "Name,Count\r\nfirst,5\r\n\"second, third\",-7\r\n", {}},
        {{"--password", "pw", db},
         1,
         {},
         db + ": the table is password-protected, and the password given is not its password"},
        {{db}, 1, {}, db + ": the table is password-protected"},
    };
    for (const Run& run : runs) {
        QProcess tool;
        tool.start(QStringLiteral(BRINDOR_TABLE_TOOL), run.arguments);
        QVERIFY(tool.waitForFinished(60000));
        const QByteArray out = tool.readAllStandardOutput();
        const QString error = QString::fromUtf8(tool.readAllStandardError());
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit, qPrintable(run.arguments.join(' ')));
        QCOMPARE(tool.exitCode() != 0, run.status != 0);
        if (run.status == 0) {
            // Carriage returns are removed on both sides, so the line endings of the platform do
            // not matter.
            QCOMPARE(QString::fromUtf8(out).remove('\r'), QString::fromUtf8(run.out).remove('\r'));
        } else {
            // A refused table prints nothing on standard output, so a caller that redirects it
            // gets no partial table.
            QVERIFY(out.isEmpty());
            QVERIFY2(error.contains(run.error), qPrintable(error));
        }
    }
#endif
}

// Supplies a main function without a graphical application, so the test runs on a machine with no
// display.
QTEST_GUILESS_MAIN(TestParadoxPxlib)
#include "test_paradoxpxlib.moc"
