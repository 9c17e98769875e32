// Our dBASE reader and writer against python3-dbf and python3-dbfread:
// tables that python3-dbf writes (dBASE III, FoxPro, Visual FoxPro) are
// read by us and by both Python readers; tables that we write (dBASE III
// and IV) are read by the Python readers; every value is compared.
#include "engine/dbase/dbasereader.h"
#include "engine/dbase/dbasewriter.h"
#include "engine/engineerror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using engine::FieldInfo;
using engine::FieldType;
using engine::Record;
using engine::dbase::DbaseFormat;

namespace {

// The same comparable form that crosscheck.py gives the Python readers' values.
QJsonValue plain(const QVariant& value)
{
    // Nulls are settled before the switch, so the cases below need not expect them.
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    // JSON has one kind of number. With integers and doubles both made double, 5 from one reader
    // equals 5.0 from another.
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QDate:
        // The object around it keeps a date apart from a text with the same characters.
        return QJsonObject{{QStringLiteral("date"), value.toDate().toString(Qt::ISODate)}};
    case QMetaType::QDateTime:
        return QJsonObject{{QStringLiteral("datetime"),
                            value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))}};
    // Gives the bytes as bare hex digits; plainHexAware() adds the wrapping that marks them as
    // bytes. No bytes at all count as null.
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return bytes.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromLatin1(bytes.toHex()));
    }
    default:
        break;
    }
    // Character fields are padded with blanks at the end, and readers differ in whether they keep
    // them, so they are cut off here. Leading blanks stay: "  lead" keeps its two. A text of
    // blanks only becomes null.
    QString text = value.toString();
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// The form used for whole records. Without the "hex" object the bytes AB CD would look just like
// the text "abcd". A null stays a plain null.
QJsonValue plainHexAware(const QVariant& value)
{
    const QJsonValue v = plain(value);
    if (value.typeId() == QMetaType::QByteArray && !v.isNull())
        return QJsonObject{{QStringLiteral("hex"), v.toString()}};
    return v;
}

// Gives an array of rows in reading order, the same shape that runScript() returns, so the two can
// be compared directly. An EngineError from the reader is not caught here.
QJsonArray ourRecords(const QString& path)
{
    auto reader = engine::dbase::openDbaseReader(path);
    QJsonArray records;
    Record record;
    while (reader->next(record)) {
        QJsonArray row;
        for (const QVariant& value : record)
            row.append(plainHexAware(value));
        records.append(row);
    }
    return records;
}

// Empty when neither /usr/bin nor PATH has python3, which makes initTestCase() skip.
QString pythonExecutable()
{
    // Debian's interpreter has the packages; a private one first in PATH may not.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("python3")) : system;
}

} // namespace

// initTestCase() has to succeed first: it finds the interpreter, checks the packages and lets the
// script write the tables that tablesOfPythonDbf() opens. ourTables() writes its own tables and
// uses the script only to read them.
class TestDbaseCrossCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tablesOfPythonDbf_data();
    void tablesOfPythonDbf();
    void ourTables_data();
    void ourTables();

private:
    QJsonArray runScript(const QStringList& arguments);

    QString python_;
    QString script_;
    // Shared by all tests of the class and removed with it, so the tables written in
    // initTestCase() are still there for the later rows.
    QTemporaryDir dir_;
};

// Runs the script with the given arguments and parses its output as a JSON array. A timeout, crash
// or non-zero exit code gives a warning and an empty array; it does not fail the test by itself.
// The callers compare with a list that is not empty, and fail there.
QJsonArray TestDbaseCrossCheck::runScript(const QStringList& arguments)
{
    QProcess process;
    process.start(python_, QStringList{script_} + arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("python3 %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return {};
    }
    QJsonParseError error;
    // Output that is not JSON gives a null document, whose array() is empty, the same result as
    // for a failed run.
    const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput(), &error);
    return document.array();
}

void TestDbaseCrossCheck::initTestCase()
{
    python_ = pythonExecutable();
    if (python_.isEmpty())
        QSKIP("python3 is not installed");
    script_ = QStringLiteral(DBASE_CROSSCHECK_SCRIPT);
    QProcess check;
    check.start(python_, {script_, QStringLiteral("check")});
    // A missing package only skips the tests. Once this check has passed, a failure to write the
    // tables below is a real failure.
    if (!check.waitForFinished(60000) || check.exitCode() != 0)
        QSKIP("python3-dbf or python3-dbfread is not installed (Debian packages python3-dbf, python3-dbfread)");
    QProcess write;
    write.start(python_, {script_, QStringLiteral("write"), dir_.path()});
    QVERIFY(write.waitForFinished(120000));
    QVERIFY2(write.exitCode() == 0, write.readAllStandardError().constData());
}

void TestDbaseCrossCheck::tablesOfPythonDbf_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("memoSuffix");
    QTest::newRow("dBASE III") << "py_db3.dbf"
                               << "dbt";
    QTest::newRow("FoxPro") << "py_fp.dbf"
                            << "fpt";
    QTest::newRow("Visual FoxPro") << "py_vfp.dbf"
                                   << "fpt";
}

void TestDbaseCrossCheck::tablesOfPythonDbf()
{
    QFETCH(QString, table);
    QFETCH(QString, memoSuffix);
    const QString path = dir_.filePath(table);
    // The memo file is looked up by the table's path, and its suffix tells the formats apart: dbt
    // for dBASE III, fpt for both FoxPro kinds.
    QCOMPARE(QFileInfo(engine::dbase::findMemoFile(path)).suffix(), memoSuffix);

    const QJsonArray ours = ourRecords(path);
    const QJsonArray byDbf = runScript({QStringLiteral("dbf"), path});
    const QJsonArray byDbfread = runScript({QStringLiteral("dbfread"), path, QStringLiteral("cp1252")});
    // These three checks come before the loops. With no records the loops would compare nothing
    // and pass, and with unequal counts they would index past the end of a shorter list.
    QVERIFY(!ours.isEmpty());
    QCOMPARE(byDbf.size(), ours.size());
    QCOMPARE(byDbfread.size(), ours.size());
    for (int r = 0; r < ours.size(); ++r) {
        const QJsonArray row = ours[r].toArray();
        for (int f = 0; f < row.size(); ++f) {
            // Counted from 1 in the message, while r and f count from 0.
            const QByteArray where = QStringLiteral("record %1 field %2").arg(r + 1).arg(f + 1).toUtf8();
            // QJsonDocument takes only an array or an object, so a single value is put into an
            // array of one to be printed.
            QVERIFY2(row[f] == byDbf[r].toArray()[f],
                     where + " ours " + QJsonDocument(QJsonArray{row[f]}).toJson(QJsonDocument::Compact) +
                         " python3-dbf " +
                         QJsonDocument(QJsonArray{byDbf[r].toArray()[f]}).toJson(QJsonDocument::Compact));
            QVERIFY2(row[f] == byDbfread[r].toArray()[f],
                     where + " ours " + QJsonDocument(QJsonArray{row[f]}).toJson(QJsonDocument::Compact) + " dbfread " +
                         QJsonDocument(QJsonArray{byDbfread[r].toArray()[f]}).toJson(QJsonDocument::Compact));
        }
    }
}

void TestDbaseCrossCheck::ourTables_data()
{
    QTest::addColumn<DbaseFormat>("format");
    QTest::addColumn<int>("codePage");
    QTest::addColumn<bool>("readByDbf"); // python3-dbf does not open dBASE IV tables with memos
    QTest::newRow("dBASE III, 1252") << DbaseFormat::DBase3 << 1252 << true;
    QTest::newRow("dBASE III, 1255") << DbaseFormat::DBase3 << 1255 << true;
    QTest::newRow("dBASE IV, 1252") << DbaseFormat::DBase4 << 1252 << false;
    QTest::newRow("dBASE IV, 866") << DbaseFormat::DBase4 << 866 << false;
}

void TestDbaseCrossCheck::ourTables()
{
    QFETCH(DbaseFormat, format);
    QFETCH(int, codePage);
    QFETCH(bool, readByDbf);

    // Each text has letters beyond ASCII that its own code page can hold: Hebrew for 1255,
    // Cyrillic for 866, umlauts and the euro sign for 1252.
    const QString text = codePage == 1255 ? QStringLiteral("שלום עולם")
        : codePage == 866                 ? QStringLiteral("Привет")
                                          : QStringLiteral("Grüße €");
    // QTY is 11 wide because -2147483648 takes 11 characters with its sign and 99999999999 takes
    // 11 digits, so both values below fill the field exactly. RATIO needs all of its six decimals
    // for 0.000001.
    const QList<FieldInfo> fields{
        {QStringLiteral("NAME"), FieldType::String, 20, 0, {}},
        {QStringLiteral("QTY"), FieldType::Integer, 11, 0, {}},
        {QStringLiteral("PRICE"), FieldType::Currency, 14, 2, {}},
        {QStringLiteral("RATIO"), FieldType::Float, 20, 6, QStringLiteral("F")},
        {QStringLiteral("BORN"), FieldType::Date, 0, 0, {}},
        {QStringLiteral("ACTIVE"), FieldType::Logical, 0, 0, {}},
        {QStringLiteral("NOTES"), FieldType::Memo, 0, 0, {}},
    };
    // The first record has a date before 1970 and a memo of over 900 characters, too long for one
    // 512-byte dBASE III memo block. The second is null in all seven fields. The third has an
    // integer beyond 32 bits, leading blanks, and a zero and a false that must not come back as
    // null.
    const QList<Record> records{
        {text, qint64(-2147483648LL), -1234.5, 0.000001, QDate(1850, 7, 4), true,
         text + QStringLiteral("\r\n") + QString(900, QLatin1Char('m'))},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QStringLiteral("  lead"), qint64(99999999999LL), 0.0, -98765.4321, QDate(2099, 12, 31), false,
         QStringLiteral("short")},
    };
    // Format and code page are both in the name, since 1252 is used with both formats and the rows
    // share one directory.
    const QString path = dir_.filePath(QStringLiteral("ours_%1_%2.dbf").arg(int(format)).arg(codePage));
    engine::dbase::DbaseWriteOptions options;
    options.format = format;
    options.codePage = codePage;
    engine::dbase::writeDbaseTable(path, fields, records, options);

    // Built from the values handed to the writer, not from what was read back, so that it does not
    // depend on either reader.
    QJsonArray expected;
    for (const Record& record : records) {
        QJsonArray row;
        for (const QVariant& value : record)
            row.append(plainHexAware(value));
        expected.append(row);
    }
    // An error that our writer and reader share could cancel out here; the Python readers in the
    // next checks would still show it.
    QCOMPARE(ourRecords(path), expected);
    QCOMPARE(runScript({QStringLiteral("dbfread"), path, QStringLiteral("cp%1").arg(codePage)}), expected);
    if (readByDbf)
        QCOMPARE(runScript({QStringLiteral("dbf"), path}), expected);
}

QTEST_GUILESS_MAIN(TestDbaseCrossCheck)
#include "test_dbasecrosscheck.moc"
