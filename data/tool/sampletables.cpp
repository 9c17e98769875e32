// Reading the CSV sources, making the sales history and writing each
// table through the engine's own dBASE and Paradox writers.
#include "sampletables.h"

#include "engine/dbase/dbasewriter.h"
#include "engine/engineerror.h"
#include "engine/paradox/paradoxtable.h"
#include "query/linkfile.h"
#include "query/linktext.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace samples {

namespace {

using engine::EngineError;
using engine::FieldInfo;
using engine::FieldType;
using engine::Record;

// Every parsing fault ends here, so a caller may go on as if the check had passed: the function
// throws and does not return.
[[noreturn]] void fail(const QString& path, int line, const QString& fault)
{
    throw EngineError(QStringLiteral("%1, line %2: %3").arg(path).arg(line).arg(fault));
}

// One row before any typing: the values are unquoted but not trimmed, and `line` serves the
// messages of later faults.
struct CsvRow {
    int line = 0; // where the row starts
    QStringList values;
};

// RFC 4180: commas between values, quoted values may hold commas, quotes
// (doubled) and line breaks.
QList<CsvRow> parseCsv(const QString& path, const QString& text)
{
    // One pass, a character at a time. A value is closed by a comma, a row by a line feed or the
    // end of the text, and `quoted` switches off the meaning of both.
    QList<CsvRow> rows;
    CsvRow row;
    QString value;
    bool quoted = false;
    // Tells a blank line, which makes no row, from a row whose last value is empty. "a," sets it
    // at the comma, so the line end still adds the second, empty value; a lone "" also counts as a
    // row of one empty value.
    bool rowStarted = false;
    int line = 1;
    row.line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // The second quote of a pair is skipped here; otherwise it would be read as the
                // closing one. The quoted text "a""b" becomes a"b.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    value += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                value += c;
            }
            continue;
        }
        // A quote opens a quoted value only at the value's beginning; later in an unquoted value,
        // as in 5"x, it is an ordinary character.
        if (c == QLatin1Char('"') && value.isEmpty()) {
            quoted = true;
            rowStarted = true;
        } else if (c == QLatin1Char(',')) {
            row.values.append(value);
            value.clear();
            // Carriage returns are dropped only outside quotes, so CRLF and LF files give the same
            // rows, but a CRLF within a quoted value stays whole.
            rowStarted = true;
        } else if (c == QLatin1Char('\r')) {
            continue;
        } else if (c == QLatin1Char('\n')) {
            if (rowStarted || !value.isEmpty()) {
                row.values.append(value);
                rows.append(row);
            }
            row = CsvRow();
            value.clear();
            rowStarted = false;
            row.line = ++line;
        } else {
            value += c;
            rowStarted = true;
        }
    }
    // Reported at the row's start, since by now `line` has run on to the end of the text.
    if (quoted)
        fail(path, row.line, QStringLiteral("a quoted value is not closed"));
    // The last row may lack a line end, so it is added here under the same test as in the loop.
    if (rowStarted || !value.isEmpty()) {
        row.values.append(value);
        rows.append(row);
    }
    return rows;
}

// Parses one header cell; `key` is always written, so it must not be null. "*CustNo:integer" gives
// a key field CustNo of size 0, and "Price:float:10:2" gives size 10 with 2 decimals.
FieldInfo fieldOf(const QString& path, const QString& fieldText, bool* key)
{
    QString text = fieldText.trimmed();
    *key = text.startsWith(QLatin1Char('*'));
    if (*key)
        text.remove(0, 1);
    const QStringList parts = text.split(QLatin1Char(':'));
    FieldInfo field;
    // value() gives an empty string for a part that is not there, and toInt() makes that 0, so
    // size and decimals can be left out without a check of the count.
    field.name = parts.value(0);
    const QString type = parts.value(1);
    field.size = parts.value(2).toInt();
    field.decimals = parts.value(3).toInt();
    if (type == QLatin1String("string"))
        field.type = FieldType::String;
    else if (type == QLatin1String("integer"))
        field.type = FieldType::Integer;
    else if (type == QLatin1String("float"))
        field.type = FieldType::Float;
    else if (type == QLatin1String("money"))
        field.type = FieldType::Currency;
    else if (type == QLatin1String("date"))
        field.type = FieldType::Date;
    else if (type == QLatin1String("logical"))
        field.type = FieldType::Logical;
    else if (type == QLatin1String("memo"))
        field.type = FieldType::Memo;
    else
        fail(path, 1, QStringLiteral("field \"%1\" has no known type").arg(fieldText));
    if (field.name.isEmpty() || (field.type == FieldType::String && field.size <= 0))
        fail(path, 1, QStringLiteral("field \"%1\" needs a name and, for a string, a size").arg(fieldText));
    return field;
}

// Turns a cell's text into the variant its field type calls for. An empty text returns an invalid
// QVariant whatever the type, so a string field cannot hold an empty string apart from a blank.
QVariant valueOf(const QString& path, int line, const FieldInfo& field, const QString& text)
{
    if (text.isEmpty())
        return {};
    bool ok = true;
    QVariant value;
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
        value = text;
        break;
    case FieldType::Integer:
        value = text.toLongLong(&ok);
        break;
    case FieldType::Float:
    case FieldType::Currency:
        value = text.toDouble(&ok);
        break;
    case FieldType::Date: {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        ok = date.isValid();
        value = date;
        break;
    }
    case FieldType::Logical:
        // Only the exact capitals T and F are taken; "t" or "true" is a fault, not a silent false.
        ok = text == QLatin1String("T") || text == QLatin1String("F");
        value = text == QLatin1String("T");
        break;
    default:
        ok = false;
        break;
    }
    if (!ok)
        fail(path, line, QStringLiteral("\"%1\" is no value for field %2").arg(text, field.name));
    return value;
}

// A small linear congruential generator: the same numbers on every machine.
class SampleRandom {
public:
    explicit SampleRandom(quint32 seed) : state_(seed) { }
    quint32 below(quint32 limit)
    {
        // Unsigned arithmetic wraps at 32 bits by definition, which is what makes the sequence the
        // same everywhere.
        state_ = state_ * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly (the lowest just alternates), so eight
        // are dropped. The result is 0 to limit - 1; limit must not be 0, and above 16777216 the
        // upper numbers would not be reached.
        return (state_ >> 8) % limit;
    }

private:
    quint32 state_;
};

// The name must match exactly, case included. A missing field throws, so callers can index records
// with the result unchecked.
int fieldIndex(const SampleTable& table, const QString& name)
{
    for (int i = 0; i < table.fields.size(); ++i) {
        if (table.fields[i].name == name)
            return i;
    }
    throw EngineError(QStringLiteral("the sample table %1 has no field %2").arg(table.name, name));
}

// A file that is not there is no error; one that is there and cannot be removed stops the run.
void removeIfThere(const QString& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw EngineError(QStringLiteral("%1: cannot be replaced").arg(path));
}

} // namespace

// The first row makes the fields and each later row one record, so every fault in the source is
// found before the table is returned.
SampleTable readCsvTable(const QString& csvPath)
{
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly))
        throw EngineError(QStringLiteral("%1: cannot be read: %2").arg(csvPath, file.errorString()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works only when its result is converted to a QString, so that type must stay
    // spelled out here for hasError() below to see the faults.
    const QString text = utf8.decode(file.readAll());
    if (utf8.hasError())
        throw EngineError(QStringLiteral("%1: is not UTF-8 text").arg(csvPath));
    const QList<CsvRow> rows = parseCsv(csvPath, text);
    if (rows.isEmpty())
        fail(csvPath, 1, QStringLiteral("there is no header row"));

    SampleTable table;
    table.name = QFileInfo(csvPath).completeBaseName();
    bool keysEnded = false;
    for (const QString& fieldText : rows[0].values) {
        bool key = false;
        table.fields.append(fieldOf(csvPath, fieldText, &key));
        // Only the number of key fields is kept, which can describe a key only if it is the
        // leading fields. A header "*A,B,*C" is refused at C.
        if (key && keysEnded)
            fail(csvPath, 1, QStringLiteral("the key fields must come first"));
        if (key)
            ++table.keyFieldCount;
        else
            keysEnded = true;
    }
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        // This also keeps row.values[f] below within range.
        if (row.values.size() != table.fields.size())
            fail(csvPath, row.line,
                 QStringLiteral("%1 values for %2 fields").arg(row.values.size()).arg(table.fields.size()));
        Record record;
        for (int f = 0; f < table.fields.size(); ++f)
            record.append(valueOf(csvPath, row.line, table.fields[f], row.values[f]));
        table.records.append(record);
    }
    return table;
}

SampleTable makeSalesHistory(const SampleTable& customers, const SampleTable& parts, const SampleTable& employees,
                             int rows)
{
    SampleTable table;
    table.name = QStringLiteral("SALESHIS");
    table.keyFieldCount = 1;
    table.fields = {
        {QStringLiteral("SaleNo"), FieldType::Integer, 0, 0, {}},
        {QStringLiteral("CustNo"), FieldType::Integer, 0, 0, {}},
        {QStringLiteral("PartNo"), FieldType::Integer, 0, 0, {}},
        {QStringLiteral("EmpNo"), FieldType::Integer, 0, 0, {}},
        {QStringLiteral("SaleDate"), FieldType::Date, 0, 0, {}},
        {QStringLiteral("Qty"), FieldType::Integer, 0, 0, {}},
        {QStringLiteral("Amount"), FieldType::Currency, 0, 0, {}},
        {QStringLiteral("Returned"), FieldType::Logical, 0, 0, {}},
    };
    const int custNo = fieldIndex(customers, QStringLiteral("CustNo"));
    const int partNo = fieldIndex(parts, QStringLiteral("PartNo"));
    const int listPrice = fieldIndex(parts, QStringLiteral("ListPrice"));
    const int empNo = fieldIndex(employees, QStringLiteral("EmpNo"));
    // Besides giving a clear message, this keeps a limit of 0, and so a remainder by zero, from
    // random.below().
    if (customers.records.isEmpty() || parts.records.isEmpty() || employees.records.isEmpty())
        throw EngineError(QStringLiteral("the sales history needs customers, parts and employees"));
    // The seed is fixed and the draws are made in a fixed order. Adding, removing or moving a call
    // of below() changes the records that follow.
    SampleRandom random(19940117u);
    const QDate first(1990, 1, 1);
    table.records.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const Record& customer = customers.records[random.below(quint32(customers.records.size()))];
        const Record& part = parts.records[random.below(quint32(parts.records.size()))];
        const Record& employee = employees.records[random.below(quint32(employees.records.size()))];
        const qint64 quantity = 1 + random.below(24);
        const double price = part[listPrice].toDouble();
        // Rounds to whole cents: 4 at 0.333 make 1.332, then 133.2, 133 and 1.33. A part with a
        // blank price gives an amount of 0.
        const double amount = qRound64(price * double(quantity) * 100.0) / 100.0;
        // Sale numbers rise from 100001 without a gap, so the key is unique and in order. Values
        // in braces are evaluated left to right, so the date is drawn before the return flag.
        // Dates run from 1990-01-01 to 1999-12-29, and about one sale in 50 is returned. EmpNo is
        // converted because its source field need not be an integer, as the field here is.
        table.records.append(Record{qint64(100001 + i), customer[custNo], part[partNo],
                                    qint64(employee[empNo].toLongLong()), first.addDays(random.below(3650)), quantity,
                                    amount, random.below(50) == 0});
    }
    return table;
}

// The first character from U+0590 to U+05FF settles it for the whole table. Only record values are
// looked at, memos included; a Hebrew table name over Latin records still gives 1252.
int codePageFor(const SampleTable& table)
{
    for (const Record& record : table.records) {
        for (const QVariant& value : record) {
            if (value.typeId() != QMetaType::QString)
                continue;
            for (QChar c : value.toString()) {
                if (c.unicode() >= 0x0590 && c.unicode() <= 0x05FF)
                    return 1255;
            }
        }
    }
    return 1252;
}

void writeDbase(const SampleTable& table, const QString& directory)
{
    // A copy, since the widths below are for dBASE only and the caller's table keeps its own.
    QList<FieldInfo> fields = table.fields;
    for (FieldInfo& field : fields) {
        if (field.type == FieldType::Currency) {
            field.size = 14;
            field.decimals = 2;
        } else if (field.type == FieldType::Integer) {
            // Eleven places hold a sign and ten digits, as in -2147483648. This replaces any size
            // given in the header.
            field.size = 11;
        }
    }
    const QDir dir(directory);
    const QString path = dir.filePath(table.name + QStringLiteral(".DBF"));
    // A memo file of an earlier run must not be left beside the new table.
    removeIfThere(dir.filePath(table.name + QStringLiteral(".DBT")));
    engine::dbase::DbaseWriteOptions options;
    options.format = engine::dbase::DbaseFormat::DBase4;
    options.codePage = codePageFor(table);
    options.lastUpdate = QDate(1996, 4, 1); // the sample data's own date, so every build makes the same bytes
    engine::dbase::writeDbaseTable(path, fields, table.records, options);
}

void writeParadox(const SampleTable& table, const QString& directory)
{
    engine::paradox::ParadoxLayout layout;
    layout.fields = table.fields;
    // Only strings keep the header's size; a field "float:10:2" goes on with size 0 and no
    // decimals.
    for (FieldInfo& field : layout.fields) {
        if (field.type == FieldType::Memo)
            field.size = 10; // the leading bytes kept in the record
        else if (field.type != FieldType::String)
            field.size = 0;
        field.decimals = 0;
    }
    // This counts leading fields, which holds because readCsvTable refuses a key field after
    // another field.
    layout.keyFieldCount = table.keyFieldCount;
    layout.codePage = codePageFor(table);
    const QDir dir(directory);
    engine::paradox::ParadoxOutputPaths out;
    out.db = dir.filePath(table.name + QStringLiteral(".DB"));
    out.mb = dir.filePath(table.name + QStringLiteral(".MB"));
    out.px = dir.filePath(table.name + QStringLiteral(".PX"));
    removeIfThere(out.mb);
    removeIfThere(out.px);
    engine::paradox::writeParadoxTable(out, layout, table.records);
}

SampleFormat formatOf(const QString& tableName)
{
    // The links ORDERS-EMPLOYEE and PARTS-VENDORS join a Paradox table to a
    // dBASE one; their fields are numbers (not integers) in both sources, so
    // both ends have one type and the link editor can work on them.
    static const QStringList dbaseTables{QStringLiteral("VENDORS"), QStringLiteral("EMPLOYEE"),
                                         QStringLiteral("סניפים")};
    // A name not listed, such as SALESHIS or a newly added source, becomes Paradox. File names,
    // links and the clearing of old files all follow this one choice.
    return dbaseTables.contains(tableName) ? SampleFormat::Dbase : SampleFormat::Paradox;
}

QString sampleFileName(const QString& tableName)
{
    return tableName + (formatOf(tableName) == SampleFormat::Dbase ? QStringLiteral(".DBF") : QStringLiteral(".DB"));
}

QStringList naturalLinks()
{
    const struct {
        const char* first;
        const char* second;
        const char* field;
    } pairs[] = {
        {"ORDERS", "CUSTOMER", "CustNo"},   {"ORDERS", "EMPLOYEE", "EmpNo"},  {"ITEMS", "ORDERS", "OrderNo"},
        {"ITEMS", "PARTS", "PartNo"},       {"PARTS", "VENDORS", "VendorNo"}, {"סניפים", "EMPLOYEE", "EmpNo"},
        {"SALESHIS", "CUSTOMER", "CustNo"}, {"SALESHIS", "PARTS", "PartNo"},
    };
    QStringList links;
    for (const auto& pair : pairs) {
        const QString field = QString::fromUtf8(pair.field);
        // File names come from sampleFileName, so a table moved to the other format keeps its
        // links right. One field name serves both ends.
        links << query::linkTextOf(sampleFileName(QString::fromUtf8(pair.first)), field,
                                   sampleFileName(QString::fromUtf8(pair.second)), field);
    }
    return links;
}

QStringList makeSampleTables(const QString& sourceDirectory, const QString& outputDirectory)
{
    if (!QDir().mkpath(outputDirectory))
        throw EngineError(QStringLiteral("%1: cannot be made").arg(outputDirectory));
    const QDir sources(sourceDirectory);
    const QStringList files = sources.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        throw EngineError(QStringLiteral("%1: holds no sample sources (*.csv)").arg(sourceDirectory));
    // All sources are read before any table is written, so a faulty one leaves the earlier tables
    // untouched.
    QList<SampleTable> tables;
    for (const QString& file : files)
        tables.append(readCsvTable(sources.filePath(file)));
    // Returns a reference into `tables`, valid only until the list changes. The use below is sound
    // because makeSalesHistory has returned before append runs.
    auto byName = [&](const QString& name) -> const SampleTable& {
        for (const SampleTable& table : tables) {
            if (table.name == name)
                return table;
        }
        throw EngineError(QStringLiteral("%1: the source %2.csv is missing").arg(sourceDirectory, name));
    };
    tables.append(makeSalesHistory(byName(QStringLiteral("CUSTOMER")), byName(QStringLiteral("PARTS")),
                                   byName(QStringLiteral("EMPLOYEE")), salesHistoryRows));
    QStringList names;
    for (const SampleTable& table : tables) {
        // A table of an earlier build in the other format would be listed twice.
        const QDir out(outputDirectory);
        if (formatOf(table.name) == SampleFormat::Dbase) {
            for (const char* extension : {".DB", ".MB", ".PX"})
                removeIfThere(out.filePath(table.name + QLatin1String(extension)));
            writeDbase(table, outputDirectory);
        } else {
            for (const char* extension : {".DBF", ".DBT"})
                removeIfThere(out.filePath(table.name + QLatin1String(extension)));
            writeParadox(table, outputDirectory);
        }
        names.append(table.name);
    }
    QStringList links = naturalLinks();
    // Written last, once every table is in place. The local list `links` does not hide the
    // namespace, as a name before :: is looked up only among namespaces and types.
    links::SaveLinksToFile(QDir(outputDirectory).filePath(QStringLiteral("DEMO.INI")), names, links);
    return names;
}

} // namespace samples
