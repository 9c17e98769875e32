// The export tests' table, generated result and workbook reader.
#include "exportfixtures.h"

#include "support/tablebuilders.h"

#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTime>

namespace exporttest {

using engine::FieldType;

// The order here is the order of the values in itemsRecords and of the headings the tests spell
// out, so a field added or moved has to change in all of them.
QList<engine::FieldInfo> itemsFields()
{
    using testsupport::field;
    return {field(QStringLiteral("ID"), FieldType::Integer),     field(QStringLiteral("NAME"), FieldType::String, 20),
            field(QStringLiteral("PRICE"), FieldType::Float),    field(QStringLiteral("ADDED"), FieldType::Date),
            field(QStringLiteral("ACTIVE"), FieldType::Logical), field(QStringLiteral("NOTE"), FieldType::Memo, 10),
            field(QStringLiteral("AT"), FieldType::Time),        field(QStringLiteral("STAMP"), FieldType::DateTime)};
}

QList<engine::Record> itemsRecords()
{
    // Eight values a record, in the order of itemsFields; QVariant() is a null. Commas, quotes, a
    // line break, a tab and Hebrew letters make the writers quote, escape and encode.
    return {
        {qint64(1), QStringLiteral("Plain"), 0.75, QDate(1996, 1, 15), true, QStringLiteral("a;b"), QTime(8, 30),
         QDateTime(QDate(1996, 1, 15), QTime(8, 30, 5))},
        {qint64(2), QStringLiteral("Comma, quote \"q\""), 12.5, QVariant(), false, QStringLiteral("line\nbreak"),
         QVariant(), QVariant()},
        {qint64(3), QStringLiteral("x, y"), 120.0, QDate(2000, 2, 29), QVariant(), QStringLiteral("tab\there"),
         QTime(23, 59, 59), QVariant()},
        {qint64(4), QString::fromUtf8("שלום"), -7.0, QDate(1899, 12, 31), true, QVariant(), QVariant(), QVariant()},
    };
}

GeneratedResult::GeneratedResult(qint64 rows, QString text)
    : columns_{{QStringLiteral("N"), FieldType::Integer}, {QStringLiteral("TEXT"), FieldType::String}},
      rows_(rows),
      text_(std::move(text))
{
}

QList<engine::Record> GeneratedResult::readRows(qint64 first, int count) const
{
    // This notes the count asked for, not the rows returned, so a short last piece still counts in
    // full.
    largestPiece_ = qMax(largestPiece_, count);
    QList<engine::Record> records;
    // Of 10 rows, first 8 and count 5 give two records, numbered 9 and 10; a first at or past the
    // end gives none.
    for (qint64 row = first; row < rows_ && row < first + count; ++row)
        records.append(engine::Record{row + 1, text_});
    return records;
}

QStringList readWorkbook(const QString& path)
{
    // Debian's interpreter, where python3-openpyxl is installed.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess process;
    process.start(python, {QStringLiteral(READ_WORKBOOK_SCRIPT), path});
    // An interpreter that does not start also ends here: standard error is then empty and
    // errorString() tells why.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {QStringLiteral("ERROR: ") + QString::fromUtf8(process.readAllStandardError()) + process.errorString()};
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The output's closing line feed makes split() add an empty last string; without it the size
    // is the number of lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace exporttest
