// The sample tables: made from the sources in data/samples into a scratch
// folder, then read back and checked for what the DEMO alias promises:
// every table once, some as Paradox and some as dBASE tables, with the
// values of its source, the link file of the natural links, links that hold,
// the Hebrew table, the large table, and the same bytes every run.
#include "sampletables.h"

#include "engine/aliasregistry.h"
#include "engine/dbase/dbasereader.h"
#include "engine/engineerror.h"
#include "engine/paradox/paradoxtable.h"
#include "query/linkfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "support/testenvironment.h"

using engine::FieldType;
using engine::Record;

namespace {

// Builds the sample tables once into a scratch folder and checks them by reading them back with
// the engine's own readers. The first slot to run fills out_ and names_, and the later ones read
// them without changing the folder. A table is loaded whole into a ReadTable, which finds its
// columns by name, so the checks do not depend on the order of the fields. Expected values come
// from the CSV sources, read again here, or are written out in the rows. Two slots work on folders
// of their own: one for broken sources, one for a second run.
struct ReadTable {
    QList<engine::FieldInfo> fields;
    QList<Record> records;

    // Answers the index of a field by its exact name. A missing field ends the run, so the index
    // can be used on a record without a check.
    int column(const QString& name) const
    {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].name == name)
                return i;
        }
        qFatal("no field %s", qPrintable(name));
    }
    // Collects the different whole numbers of a column. Duplicates fall together, so a set as
    // large as the table proves that no number occurs twice; a null value would count as 0.
    QSet<qint64> values(const QString& name) const
    {
        QSet<qint64> set;
        const int c = column(name);
        for (const Record& r : records)
            set.insert(r[c].toLongLong());
        return set;
    }
};

// Takes over the reader and runs it to its end. The reader is destroyed on return, so none stays
// behind on the file.
ReadTable readWith(std::unique_ptr<engine::TableReader> reader)
{
    ReadTable table;
    table.fields = reader->fields();
    Record record;
    // The same Record is filled again in each round; append() stores a copy, so the earlier rows
    // keep their values.
    while (reader->next(record))
        table.records.append(record);
    return table;
}

QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Values compared across the formats: whole numbers, money and floats as doubles.
QVariant comparable(const QVariant& v)
{
    // A null stays an invalid value and so differs from 0, which a conversion to double would have
    // hidden.
    if (!v.isValid())
        return {};
    // A 5 kept as an integer on one side and as 5.0 on the other becomes the same double; texts,
    // dates and logical values are compared as they are.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double)
        return v.toDouble();
    return v;
}

} // namespace

class TestSampleTables : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots, and runs none of them if it fails, so they can
    // rely on the tables being there.
    void initTestCase();
    void bothFormatsHoldTheSources_data();
    void bothFormatsHoldTheSources();
    void bothFormatsMeet();
    void linkFileHoldsTheNaturalLinks();
    void linkFieldsHold_data();
    void linkFieldsHold();
    void hebrewTable();
    void salesHistory();
    void sameBytesEveryRun();
    void badSources_data();
    void badSources();
    void demoAliasGetsTheBuiltTables();

private:
    ReadTable dbase(const QString& name) const
    {
        return readWith(engine::dbase::openDbaseReader(QDir(out_.path()).filePath(name + QStringLiteral(".DBF"))));
    }
    ReadTable paradox(const QString& name) const
    {
        return readWith(engine::paradox::openParadoxReader(QDir(out_.path()).filePath(name + QStringLiteral(".DB"))));
    }
    // The table in the one format it is written in.
    ReadTable sample(const QString& name) const
    {
        return samples::formatOf(name) == samples::SampleFormat::Dbase ? dbase(name) : paradox(name);
    }

    // Removed with all its files when the test object goes, so it has to live as long as the slots
    // that read from it.
    QTemporaryDir out_;
    // The table names without extension, as makeSampleTables() answered them.
    QStringList names_;
};

void TestSampleTables::initTestCase()
{
    names_ = samples::makeSampleTables(QStringLiteral(SAMPLE_SOURCE_DIR), out_.path());
    QVERIFY(names_.contains(QStringLiteral("SALESHIS")));
}

void TestSampleTables::bothFormatsHoldTheSources_data()
{
    QTest::addColumn<QString>("name");
    // The rows come from the folder itself, so a source added there is checked without a change
    // here.
    const QStringList sources =
        QDir(QStringLiteral(SAMPLE_SOURCE_DIR)).entryList({QStringLiteral("*.csv")}, QDir::Files);
    // Guards against a wrong or empty folder, for which there would be no rows and nothing would
    // be compared.
    QVERIFY(sources.size() >= 7);
    // Drops the four characters of ".csv": "ORDERS.csv" gives the table name ORDERS.
    for (const QString& source : sources)
        QTest::newRow(qPrintable(source)) << source.chopped(4);
}

void TestSampleTables::bothFormatsHoldTheSources()
{
    QFETCH(QString, name);
    const samples::SampleTable source =
        samples::readCsvTable(QDir(QStringLiteral(SAMPLE_SOURCE_DIR)).filePath(name + QStringLiteral(".csv")));
    QVERIFY(!source.records.isEmpty());
    // Each table is there once, in its format.
    const bool asDbase = samples::formatOf(name) == samples::SampleFormat::Dbase;
    QVERIFY(QFile::exists(QDir(out_.path()).filePath(samples::sampleFileName(name))));
    QVERIFY(
        !QFile::exists(QDir(out_.path()).filePath(name + (asDbase ? QStringLiteral(".DB") : QStringLiteral(".DBF")))));
    const ReadTable written = sample(name);
    QCOMPARE(written.records.size(), source.records.size());
    QCOMPARE(written.fields.size(), source.fields.size());
    for (int f = 0; f < source.fields.size(); ++f) {
        QCOMPARE(written.fields[f].name, source.fields[f].name);
        // The exact type is asked of Paradox tables alone, and not for integer and currency
        // fields. For those left out, the values are still compared below.
        if (!asDbase && source.fields[f].type != FieldType::Integer && source.fields[f].type != FieldType::Currency)
            QCOMPARE(written.fields[f].type, source.fields[f].type);
    }
    // A keyed Paradox table is in key order; the sources are written in it.
    for (int r = 0; r < source.records.size(); ++r) {
        for (int f = 0; f < source.fields.size(); ++f) {
            // Names the place in a failure message, with records counted from 1.
            const QByteArray where =
                QStringLiteral("%1 record %2 field %3").arg(name).arg(r + 1).arg(source.fields[f].name).toUtf8();
            QVERIFY2(comparable(written.records[r][f]) == comparable(source.records[r][f]), where);
        }
    }
}

// The sample is of use for queries across formats just when it holds both: at least one dBASE
// table, and at least one that is not.
void TestSampleTables::bothFormatsMeet()
{
    int dbaseTables = 0;
    for (const QString& name : names_)
        dbaseTables += samples::formatOf(name) == samples::SampleFormat::Dbase ? 1 : 0;
    QVERIFY(dbaseTables > 0);
    QVERIFY(dbaseTables < names_.size());
}

void TestSampleTables::linkFileHoldsTheNaturalLinks()
{
    const links::LinkFileReader reader(QDir(out_.path()).filePath(QStringLiteral("DEMO.INI")));
    // ITEMS reaches CUSTOMER only through ORDERS.
    const QStringList paths = reader.paths(QStringLiteral("ITEMS"), QStringLiteral("CUSTOMER"));
    // Exactly one path, so a direct link between the two tables or a second way round would be
    // noticed.
    QCOMPARE(paths.size(), 1);
    QStringList joins = links::LinkFileReader::joinTexts(paths.first());
    // Sorted, because the check is about which joins there are and not about their order.
    joins.sort();
    QCOMPARE(joins, QStringList({R"(CUSTOMER."CustNo"=ORDERS."CustNo")", R"(ITEMS."OrderNo"=ORDERS."OrderNo")"}));
    // The Hebrew-named table takes part in a link.
    const QString branches = QStringLiteral("סניפים");
    QVERIFY(reader.hasKeys(branches));
    // value(0) gives an empty path when none is found, so the comparison fails instead of reading
    // past the end of the list.
    QCOMPARE(links::LinkFileReader::joinTexts(reader.paths(branches, QStringLiteral("EMPLOYEE")).value(0)),
             QStringList({QStringLiteral("EMPLOYEE.\"EmpNo\"=") + branches + QStringLiteral(".\"EmpNo\"")}));
    // Every table of the sample has links.
    for (const QString& name : names_)
        QVERIFY2(reader.hasKeys(name), qPrintable(name));
}

// The field has the same name in both tables of a row, so one column names both ends of the link.
void TestSampleTables::linkFieldsHold_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("target");
    QTest::newRow("orders to customers") << "ORDERS"
                                         << "CustNo"
                                         << "CUSTOMER";
    QTest::newRow("orders to employees") << "ORDERS"
                                         << "EmpNo"
                                         << "EMPLOYEE";
    QTest::newRow("items to orders") << "ITEMS"
                                     << "OrderNo"
                                     << "ORDERS";
    QTest::newRow("items to parts") << "ITEMS"
                                    << "PartNo"
                                    << "PARTS";
    QTest::newRow("parts to vendors") << "PARTS"
                                      << "VendorNo"
                                      << "VENDORS";
    QTest::newRow("branches to employees") << "סניפים"
                                           << "EmpNo"
                                           << "EMPLOYEE";
    QTest::newRow("sales to customers") << "SALESHIS"
                                        << "CustNo"
                                        << "CUSTOMER";
    QTest::newRow("sales to parts") << "SALESHIS"
                                    << "PartNo"
                                    << "PARTS";
}

void TestSampleTables::linkFieldsHold()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, target);
    const ReadTable from = sample(table);
    const ReadTable to = sample(target);
    const QSet<qint64> keys = to.values(field);
    const QSet<qint64> links = from.values(field);
    // An empty set is contained in any other, so without this check a table with no records would
    // pass the next one.
    QVERIFY(!links.isEmpty());
    // Asks whether all the linked numbers are among the keys: links 1 and 2 hold against keys 1, 2
    // and 3, while a link to 4 would fail.
    QVERIFY2(keys.contains(links), qPrintable(table + QStringLiteral(".") + field));
    QCOMPARE(to.fields[to.column(field)].type, from.fields[from.column(field)].type); // linkable: the same type
}

void TestSampleTables::hebrewTable()
{
    const QString name = QStringLiteral("סניפים");
    QCOMPARE(samples::formatOf(name), samples::SampleFormat::Dbase);
    QVERIFY(!QFile::exists(QDir(out_.path()).filePath(name + QStringLiteral(".DB"))));
    // 1255 is the Windows code page for Hebrew; the header has to name it for the text to be read
    // as Hebrew letters.
    QCOMPARE(engine::dbase::readDbaseHeader(QDir(out_.path()).filePath(name + QStringLiteral(".DBF"))).codePage, 1255);
    const ReadTable table = dbase(name);
    // A missing record or value gives an empty text here, so the comparison fails instead of the
    // program stopping.
    const QString city = table.records.value(0).value(table.column(QStringLiteral("City"))).toString();
    QCOMPARE(city, QStringLiteral("חיפה"));
}

void TestSampleTables::salesHistory()
{
    const ReadTable fromParadox = paradox(QStringLiteral("SALESHIS"));
    QCOMPARE(fromParadox.records.size(), samples::salesHistoryRows);
    // Keeps the table large: lowering the constant would still satisfy the comparison above, but
    // not this one.
    QVERIFY(samples::salesHistoryRows >= 100000);
    QCOMPARE(fromParadox.values(QStringLiteral("SaleNo")).size(), fromParadox.records.size()); // a key: no number twice
    // dates, money and logical values of the large table
    QVERIFY(fromParadox.fields[fromParadox.column(QStringLiteral("SaleDate"))].type == FieldType::Date);
    QVERIFY(fromParadox.fields[fromParadox.column(QStringLiteral("Amount"))].type == FieldType::Currency);
    QVERIFY(fromParadox.fields[fromParadox.column(QStringLiteral("Returned"))].type == FieldType::Logical);
}

void TestSampleTables::sameBytesEveryRun()
{
    QTemporaryDir again;
    samples::makeSampleTables(QStringLiteral(SAMPLE_SOURCE_DIR), again.path());
    const QStringList files = QDir(out_.path()).entryList(QDir::Files, QDir::Name);
    // The names are compared first, so the loop below finds each file in both folders.
    QCOMPARE(QDir(again.path()).entryList(QDir::Files, QDir::Name), files);
    for (const QString& file : files)
        QVERIFY2(digest(QDir(out_.path()).filePath(file)) == digest(QDir(again.path()).filePath(file)),
                 qPrintable(file));
}

void TestSampleTables::badSources_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("fault");
    QTest::newRow("quote not closed") << QByteArray("A:string:5\n\"abc\n") << "line 2: a quoted value is not closed";
    QTest::newRow("too few values") << QByteArray("A:integer,B:integer\n1,2\n3\n") << "line 3: 1 values for 2 fields";
    QTest::newRow("unknown type") << QByteArray("A:colour\n") << "line 1: field \"A:colour\" has no known type";
    QTest::newRow("string without size") << QByteArray("A:string\n") << "needs a name and, for a string, a size";
    QTest::newRow("not an integer") << QByteArray("A:integer\n12x\n") << "line 2: \"12x\" is no value for field A";
    // The text has the form of a date, but February has no 30th day.
    QTest::newRow("not a date") << QByteArray("A:date\n2023-02-30\n") << "is no value for field A";
    QTest::newRow("not a logical") << QByteArray("A:logical\nyes\n") << "is no value for field A";
    QTest::newRow("key after other fields") << QByteArray("A:integer,*B:integer\n") << "the key fields must come first";
    QTest::newRow("line counted across a quoted break")
        << QByteArray("A:string:9,B:integer\n\"x\ny\",1\nz,q\n") << "line 4: \"q\"";
}

void TestSampleTables::badSources()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BAD.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(csv);
    file.close();
    try {
        // Has to throw; the line after it is reached just when the source was accepted.
        samples::readCsvTable(path);
        QFAIL("a bad source was taken");
    } catch (const engine::EngineError& error) {
        // The message begins with the path of the file, so the user learns which source is at
        // fault.
        QVERIFY2(error.message().startsWith(path), qPrintable(error.message()));
        QVERIFY2(error.message().contains(fault), qPrintable(error.message()));
    }
}

void TestSampleTables::demoAliasGetsTheBuiltTables()
{
    // The build made the tables into its sample folder; the DEMO alias copies them on first use.
    testsupport::TestEnvironment environment;
    QString path;
    // The alias parameters are lines of the form KEY=value; mid(5) drops the five characters of
    // "PATH=".
    for (const QString& line : engine::aliasParameters(QStringLiteral("DEMO"))) {
        if (line.startsWith(QStringLiteral("PATH=")))
            path = line.mid(5);
    }
    QVERIFY(!path.isEmpty());
    // The folder lies within the test environment, so the tables read below are the alias's own
    // copy.
    QVERIFY2(path.startsWith(environment.root()), qPrintable(path));
    // The names are held against the tables this program made itself, so the build's folder must
    // have neither more nor fewer files.
    const QStringList built = QDir(out_.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(QDir(path).entryList(QDir::Files, QDir::Name), built);
    QCOMPARE(
        readWith(engine::paradox::openParadoxReader(QDir(path).filePath(QStringLiteral("SALESHIS.DB")))).records.size(),
        samples::salesHistoryRows);
    QVERIFY(QFile::exists(QDir(path).filePath(QStringLiteral("DEMO.INI"))));
}

// Tables and files need no windows, so the program runs without a display.
QTEST_GUILESS_MAIN(TestSampleTables)
#include "test_sampletables.moc"
