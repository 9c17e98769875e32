// Text forms of values shared by the grid, LIKE on numbers and CSV.
#include "valuetext.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace engine::sql {
namespace {

// Beyond 2^53 a double no longer holds every whole number, so larger
// values keep the exponent form rather than pretend to exact digits.
constexpr double largestExactWhole = 9007199254740992.0;

// Milliseconds are padded to three digits, so 5 ms reads ".005" and not ".5".
QString timeText(const QTime& time)
{
    QString text = time.toString(QStringLiteral("HH:mm:ss"));
    if (time.msec() != 0)
        text += QStringLiteral(".%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace

QString numberText(double value)
{
    // The range test comes before the cast, which is defined only for values a qint64 can hold.
    // 120.0 gives "120" and negative zero gives "0"; 1e300 is whole but beyond the limit, so it
    // goes on to the exponent form.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) <= largestExactWhole)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString valueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return timeText(value.toTime());
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // Date and time are written as the QDateTime holds them, with no zone conversion and no
        // zone suffix.
        return dateTime.date().toString(Qt::ISODate) + QLatin1Char('T') + timeText(dateTime.time());
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        // Strings come out unchanged, among them the exact decimals of BCD fields.
        return value.toString();
    }
}

QString csvField(const QVariant& value)
{
    QString text = valueText(value);
    const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return text;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled too. The
    // text 5" pipe becomes "5"" pipe".
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace engine::sql
