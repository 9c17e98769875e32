// The dBASE reader over real tables written by other programs (the shared
// corpus beside the repository), checked against those tables' own
// descriptions: the summary of each table and the listed records.
#include "engine/dbase/dbasereader.h"
#include "engine/engineerror.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using engine::Record;

namespace {

// The environment variable wins and is taken as it stands, without a look at whether the directory
// exists. An empty return means that no corpus was found, which initTestCase turns into a failure.
QString corpusDirectory()
{
    const QByteArray fromEnvironment = qgetenv("BRINDOR_DBASE_CORPUS");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    // The corpus lies in ../shared/corpus/dbase relative to the repository
    // root; look upwards from the sources in case they sit deeper.
    QDir dir(QStringLiteral(DBASE_TEST_SOURCE_ROOT));
    // Tries the source root and up to three directories above it. With a root of /a/b/c the first
    // candidate is /a/b/shared/corpus/dbase and the second /a/shared/corpus/dbase; cdUp fails at
    // the file system root and ends the search early.
    for (int level = 0; level < 4; ++level) {
        const QString candidate = dir.absoluteFilePath(QStringLiteral("../shared/corpus/dbase"));
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
        if (!dir.cdUp())
            break;
    }
    return {};
}

// The type stays a one-character string so that it compares directly with FieldInfo::nativeType.
struct SummaryField {
    QString name;
    QString type;
    int length = 0;
    int decimals = 0;
};

// The -1 defaults stand for a line the summary did not have. Without a "Records:" line the count
// stays -1, which no count of delivered records can equal, so the gap shows as a failure.
struct Summary {
    int versionByte = -1;
    QString encoding;
    qint64 records = -1;
    QList<SummaryField> fields;
};

// Parses in two states: labelled lines up to the first line of dashes, field rows after it. Lines
// that fit neither form are skipped silently, so the caller has to check that fields came out at
// all.
Summary readSummary(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(path));
    Summary summary;
    bool inFields = false;
    // Name, one-character type, length and decimals: "PRICE N 8 2" gives length 8 and 2 decimals.
    // Column headings do not match, since the last two columns must be digits.
    static const QRegularExpression fieldLine(QStringLiteral("^(\\S+)\\s+(\\S)\\s+(\\d+)\\s+(\\d+)\\s*$"));
    static const QRegularExpression typeLine(QStringLiteral("^Type: \\(([0-9a-fA-F]{2})\\)"));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The switch to field rows is for good; a later line of dashes is skipped by the same
        // test.
        if (line.startsWith(QStringLiteral("---"))) {
            inFields = true;
            continue;
        }
        if (inFields) {
            const QRegularExpressionMatch m = fieldLine.match(line);
            if (m.hasMatch())
                summary.fields.append({m.captured(1), m.captured(2), m.captured(3).toInt(), m.captured(4).toInt()});
            continue;
        }
        // The type is two hex digits, so "Type: (83)" gives 131. The offsets 9 and 8 below are the
        // lengths of "Encoding:" and "Records:".
        if (const QRegularExpressionMatch m = typeLine.match(line); m.hasMatch())
            summary.versionByte = m.captured(1).toInt(nullptr, 16);
        else if (line.startsWith(QStringLiteral("Encoding:")))
            summary.encoding = line.mid(9).trimmed();
        else if (line.startsWith(QStringLiteral("Records:")))
            summary.records = line.mid(8).trimmed().toLongLong();
    }
    return summary;
}

// Expects the text without its outer quotes.
QString unquoteDouble(const QString& body)
{
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        // A backslash at the very end has nothing to escape and is kept as a character.
        if (c != QLatin1Char('\\') || i + 1 >= body.size()) {
            out += c;
            continue;
        }
        // Stepping over the escaped character here keeps it from being read again: two backslashes
        // and an n give one backslash and a plain n, not a line feed.
        const QChar e = body[++i];
        switch (e.unicode()) {
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        default:
            out += e;
            break; // \" \\ and the rest stand for themselves
        }
    }
    return out;
}

// The record files are YAML lists of scalars; long ones are folded over
// several lines, which YAML joins with single spaces.
QVariantList readRecordFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", qPrintable(path));
    QStringList items;
    static const QRegularExpression itemLine(QStringLiteral("^\\s*- (.*)$"));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        if (line.startsWith(QStringLiteral("---")))
            continue;
        // A line that starts no item continues the one before it, so the quotes of a folded item
        // can be judged only after all lines are joined, in the second loop.
        if (const QRegularExpressionMatch m = itemLine.match(line); m.hasMatch())
            items.append(m.captured(1));
        else if (!items.isEmpty())
            items.last() += QLatin1Char(' ') + line.trimmed();
    }
    QVariantList values;
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?([eE][-+]?\\d+)?$"));
    // Quotes are looked at before content, so "12" in quotes stays text while a bare 12 becomes a
    // double. Whole numbers become doubles too, which is how the test knows to compare by value. A
    // bare 1998-01-02 does not fit the number pattern and stays text.
    for (const QString& item : items) {
        if (item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"')))
            values.append(unquoteDouble(item.mid(1, item.size() - 2)));
        else if (item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\'')))
            values.append(item.mid(1, item.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
        else if (item == QLatin1String("true") || item == QLatin1String("false"))
            values.append(item == QLatin1String("true"));
        else if (item == QLatin1String("~") || item == QLatin1String("null") || item.isEmpty())
            values.append(QVariant());
        else if (number.match(item).hasMatch())
            values.append(item.toDouble());
        else
            values.append(item);
    }
    return values;
}

// "cp1252" gives 1252. Any other form gives 0, which the caller takes as no code page to check.
int codePageOfEncoding(const QString& encoding)
{
    static const QRegularExpression cp(QStringLiteral("^cp(\\d+)$"));
    const QRegularExpressionMatch m = cp.match(encoding);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

class TestDbaseCorpus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tablesMatchTheirSummaries_data();
    void tablesMatchTheirSummaries();
    void recordsMatchTheirDescriptions_data();
    void recordsMatchTheirDescriptions();

private:
    // Set once by initTestCase, which QTest runs before the data functions that list this
    // directory.
    QString corpus_;
};

// A failure here keeps QTest from running the other tests, so a missing corpus shows up as one
// clear failure instead of many.
void TestDbaseCorpus::initTestCase()
{
    corpus_ = corpusDirectory();
    if (corpus_.isEmpty())
        QFAIL("the corpus of real dBASE tables (../shared/corpus/dbase beside the repository) is not here");
}

void TestDbaseCorpus::tablesMatchTheirSummaries_data()
{
    QTest::addColumn<QString>("table");
    const QStringList tables = QDir(corpus_).entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name);
    QVERIFY(!tables.isEmpty());
    for (const QString& table : tables)
        QTest::newRow(qPrintable(table)) << table;
}

// Each table needs a summary beside it: sales.dbf goes with sales_summary.txt. The header is
// checked first, then the fields as the reader gives them, then a full read.
void TestDbaseCorpus::tablesMatchTheirSummaries()
{
    QFETCH(QString, table);
    const QString path = QDir(corpus_).filePath(table);
    const QString summaryPath = QDir(corpus_).filePath(table.chopped(4) + QStringLiteral("_summary.txt"));
    QVERIFY2(QFile::exists(summaryPath), qPrintable(summaryPath));
    const Summary summary = readSummary(summaryPath);
    QVERIFY(!summary.fields.isEmpty());

    const engine::dbase::DbaseHeader header = engine::dbase::readDbaseHeader(path);
    QCOMPARE(int(header.versionByte), summary.versionByte);
    if (const int codePage = codePageOfEncoding(summary.encoding))
        QCOMPARE(header.codePage, codePage);

    auto reader = engine::dbase::openDbaseReader(path);
    const QList<engine::FieldInfo>& fields = reader->fields();
    QCOMPARE(fields.size(), summary.fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        QCOMPARE(fields[i].name, summary.fields[i].name);
        QCOMPARE(fields[i].nativeType, summary.fields[i].type);
        QCOMPARE(fields[i].size, summary.fields[i].length);
        QCOMPARE(fields[i].decimals, summary.fields[i].decimals);
        // A native type letter can agree with the summary while the engine has no type for it;
        // this catches that case.
        QVERIFY2(fields[i].type != engine::FieldType::Unknown, qPrintable(fields[i].name));
    }

    // Every record and every memo reads; none of these tables has deleted records.
    QCOMPARE(reader->recordCount(), summary.records);
    // The count the reader reports and the records it really delivers are checked separately, and
    // each record must hold one value per field.
    qint64 delivered = 0;
    Record record;
    while (reader->next(record)) {
        QCOMPARE(record.size(), fields.size());
        ++delivered;
    }
    QCOMPARE(delivered, summary.records);
}

void TestDbaseCorpus::recordsMatchTheirDescriptions_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("description");
    const QStringList files = QDir(corpus_).entryList({QStringLiteral("*_record_*.yml")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    // The file name carries the table and the record: sales_record_2.yml means index 2 in
    // sales.dbf. A file that passes the looser wildcard but has no digits there fails the check
    // below.
    static const QRegularExpression name(QStringLiteral("^(.*)_record_(\\d+)\\.yml$"));
    for (const QString& file : files) {
        const QRegularExpressionMatch m = name.match(file);
        QVERIFY(m.hasMatch());
        QTest::newRow(qPrintable(file)) << m.captured(1) + QStringLiteral(".dbf") << m.captured(2).toInt() << file;
    }
}

void TestDbaseCorpus::recordsMatchTheirDescriptions()
{
    QFETCH(QString, table);
    QFETCH(int, index);
    QFETCH(QString, description);
    const QVariantList expected = readRecordFile(QDir(corpus_).filePath(description));

    auto reader = engine::dbase::openDbaseReader(QDir(corpus_).filePath(table));
    Record record;
    // Records are reached by reading forward, and the index counts from zero, so index 2 takes
    // three calls of next.
    for (int i = 0; i <= index; ++i)
        QVERIFY(reader->next(record));
    QCOMPARE(record.size(), expected.size());
    for (int i = 0; i < record.size(); ++i) {
        const QString field = reader->fields()[i].name;
        const QVariant& want = expected[i];
        const QVariant& got = record[i];
        // The type of the expected value picks the comparison. Logical values are compared as
        // variants, so a null does not pass for false. An expected null ends in the last branch,
        // where it equals an empty text.
        if (want.typeId() == QMetaType::Double) {
            QVERIFY2(got.isValid() || want.toDouble() == 0.0, qPrintable(field)); // a blank number is listed as 0
            QCOMPARE(got.toDouble(), want.toDouble());
        } else if (want.typeId() == QMetaType::Bool) {
            QCOMPARE(got, want);
        } else {
            QCOMPARE(got.toString(), want.toString());
        }
    }
}

QTEST_GUILESS_MAIN(TestDbaseCorpus)
#include "test_dbasecorpus.moc"
