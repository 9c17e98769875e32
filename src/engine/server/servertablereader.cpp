// engine::server::ServerTableReader: a server table's rows as records.
#include "servertablereader.h"

#include "engine/engineerror.h"
#include "engine/session.h"
#include "servercatalog.h"
#include "serverconnections.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <limits>

namespace engine::server {
namespace {

// "2024-02-29", "0044-03-15 BC"; nothing for "infinity" and the like.
QDate dateOf(QStringView text)
{
    // The suffix comes off before parsing and returns as the sign of the year: "0044-03-15 BC" is
    // parsed as "0044-03-15" and becomes year -44.
    const bool beforeChrist = text.endsWith(QLatin1String(" BC"));
    if (beforeChrist)
        text.chop(3);
    // Text that is no ISO date, such as "infinity", gives an invalid QDate, which the callers turn
    // into an empty value.
    QDate date = QDate::fromString(text.toString(), Qt::ISODate);
    // QDate counts the years before Christ as negative, as the server counts them with "BC".
    if (date.isValid() && beforeChrist)
        date = QDate(-date.year(), date.month(), date.day());
    return date;
}

// "23:05:07" or "23:05:07.25", to the millisecond.
QTime timeOf(QStringView text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Only the part before the point goes through the format; the fraction is added by hand below.
    QTime time = QTime::fromString(text.left(point < 0 ? text.size() : point).toString(), QStringLiteral("HH:mm:ss"));
    if (time.isValid() && point >= 0) {
        // Padding and then cutting gives exactly three digits: "25" becomes "25000" and then
        // "250", which is 250 ms. Longer fractions are cut, not rounded: "123456" gives 123 ms.
        const QString fraction = (text.mid(point + 1).toString() + QStringLiteral("000")).left(3);
        time = time.addMSecs(fraction.toInt());
    }
    return time;
}

// Splits a text such as "2024-02-29 23:05:07.25+00" at its blank and leaves the halves to dateOf
// and timeOf; the result is null when either half fails.
QDateTime dateTimeOf(QStringView text)
{
    // "BC" ends the whole text, after the time, so it is taken off here and put back on the date
    // half for dateOf.
    const bool beforeChrist = text.endsWith(QLatin1String(" BC"));
    if (beforeChrist)
        text.chop(3);
    // A time with a zone ends in the zone's offset, "+00" in the connection's UTC.
    const qsizetype zone = qMax(text.lastIndexOf(QLatin1Char('+')), text.lastIndexOf(QLatin1Char('-')));
    // The date has minus signs of its own, so only a sign after the blank starts a zone. In
    // "2024-02-29 23:05:07" the last sign is at 7 and the blank at 10, so nothing is cut; with
    // "+00" the sign is at 19.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (zone > blank && blank > 0)
        text = text.left(zone);
    if (blank < 0)
        return {};
    const QDate date = dateOf(beforeChrist ? text.left(blank).toString() + QStringLiteral(" BC") : text.left(blank));
    const QTime time = timeOf(text.mid(blank + 1));
    if (!date.isValid() || !time.isValid())
        return {};
    // The offset was cut off, not applied, so this holds only while the connection's zone is UTC.
    return QDateTime(date, time, Qt::UTC);
}

double doubleOf(const QString& text)
{
    if (text == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    if (text == QLatin1String("Infinity"))
        return std::numeric_limits<double>::infinity();
    if (text == QLatin1String("-Infinity"))
        return -std::numeric_limits<double>::infinity();
    return text.toDouble();
}

// The select list: money as its number, types the engine does not know as their text.
QString selectedColumn(const FieldInfo& field)
{
    const QString name = quotedIdentifier(field.name);
    // The server writes money with a currency sign and separators, which doubleOf could not read.
    if (field.type == FieldType::Currency)
        return name + QStringLiteral("::numeric");
    if (field.type == FieldType::Unknown)
        return name + QStringLiteral("::text");
    return name;
}

} // namespace

QVariant variantOfServerText(FieldType type, const QString& text)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
        return text.toLongLong();
    case FieldType::Float:
    case FieldType::Currency:
        return doubleOf(text);
    case FieldType::Logical:
        // The server writes a logical as "t" or "f".
        return text == QLatin1String("t");
    case FieldType::Date: {
        const QDate date = dateOf(text);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case FieldType::Time: {
        const QTime time = timeOf(text);
        return time.isValid() ? QVariant(time) : QVariant();
    }
    case FieldType::DateTime: {
        const QDateTime dateTime = dateTimeOf(text);
        return dateTime.isValid() ? QVariant(dateTime) : QVariant();
    }
    // The first two characters are the "\x" mark: "\x4142" gives the two bytes 41 and 42.
    case FieldType::Blob:
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Graphic:
        // bytea in its hex form: "\x" and two digits a byte.
        return QByteArray::fromHex(text.mid(2).toLatin1());
    default:
        return text;
    }
}

ServerTableReader::ServerTableReader(const ServerAlias& alias, const QString& table)
{
    fields_ = serverTableFields(alias, table);
    connection_ = &session().serverConnections().connection(alias);
    const QString source = quotedIdentifier(alias.schema) + QLatin1Char('.') + quotedIdentifier(table);
    QStringList columns;
    for (const FieldInfo& field : fields_)
        columns.append(selectedColumn(field));
    // Under the default isolation each statement has its own snapshot, and a row added between the
    // two below would make the count disagree with the rows.
    connection_->exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    // A constructor that throws never gets its destructor run, so the transaction has to be ended
    // here.
    try {
        // The count is read in full before the stream takes over the connection.
        count_ = connection_->exec(QStringLiteral("SELECT count(*) FROM %1").arg(source)).text(0, 0).toLongLong();
        stream_ = std::make_unique<PgRowStream>(
            *connection_, QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1String(", ")), source));
    } catch (...) {
        if (!connection_->isLost())
            connection_->exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

ServerTableReader::~ServerTableReader()
{
    // The stream uses the connection, so it ends before the rollback; left to member destruction,
    // it would end after it.
    stream_.reset();
    // An exception leaving a destructor would end the program.
    try {
        if (!connection_->isLost())
            connection_->exec(QStringLiteral("ROLLBACK"));
    } catch (const EngineError&) {
        // The connection is made again before its next use.
    }
}

bool ServerTableReader::next(Record& record)
{
    if (!stream_->next(row_))
        return false;
    record.resize(fields_.size());
    // The select list was built from fields_ in order, so one index serves both; the row is 0
    // because the stream hands over one row at a time.
    for (int column = 0; column < fields_.size(); ++column) {
        // Null is tested first, so that an empty text stays a text and does not become a blank.
        if (row_.isNullValue(0, column))
            record[column] = QVariant();
        else
            record[column] = variantOfServerText(fields_[column].type, row_.text(0, column));
    }
    return true;
}

} // namespace engine::server
