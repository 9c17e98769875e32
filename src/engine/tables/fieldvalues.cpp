// The text form of field values and the conversion of given values to a
// field's kind, shared by the table component and brindor-table.

#include "fieldvalues.h"

#include "engine/engineerror.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <limits>

namespace engine::fieldvalues {
namespace {

// Pads each part with zeros, so the year 987 gives "0987-03-05", a form dateFrom() reads back.
QString dateText(const QDate& date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// The fraction appears only when there is one; timeFrom() accepts both forms.
QString timeText(const QTime& time)
{
    QString text = time.toString(QStringLiteral("HH:mm:ss"));
    if (time.msec() != 0)
        text += QStringLiteral(".%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
    return text;
}

// Never returns. The callers rely on this: they use the parsed value right after the check, and
// some switch cases end in this call without a break.
[[noreturn]] void refuse(const FieldInfo& field, const QString& text, const char* kind)
{
    throw EngineError(
        QStringLiteral("'%1' is not a valid %2 value for field %3").arg(text, QLatin1String(kind), field.name));
}

bool isWholeNumberType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Word;
}

// The limits start as the whole qint64 range and are narrowed only for the types below, so an
// Integer field whose size is not 4 takes any 64-bit value. Both ends are allowed: a Word field
// takes 65535 and refuses 65536.
void checkRange(const FieldInfo& field, qint64 value)
{
    qint64 low = std::numeric_limits<qint64>::min();
    qint64 high = std::numeric_limits<qint64>::max();
    // Paradox keeps the all-zero pattern of its whole numbers for a blank,
    // so the smallest value of the type is one above the machine's.
    const bool paradox = field.nativeType == QLatin1String("Short") || field.nativeType == QLatin1String("Long") ||
        field.nativeType == QLatin1String("Autoincrement");
    if (field.type == FieldType::SmallInt) {
        // A "Short" field thus refuses -32768, which a SmallInt of another native type accepts.
        low = paradox ? -32767 : -32768;
        high = 32767;
    } else if (field.type == FieldType::Word) {
        low = 0;
        high = 65535;
    } else if (field.type == FieldType::Integer && field.size == 4) {
        low = std::numeric_limits<qint32>::min() + (paradox ? 1 : 0);
        high = std::numeric_limits<qint32>::max();
    }
    if (value < low || value > high)
        throw EngineError(QStringLiteral("The value %1 is out of range for field %2").arg(value).arg(field.name));
}

// Takes decimal digits with an optional sign. "12.0" and "1e3" are refused, and so is a number too
// large for 64 bits; the narrower limits of the field are left to checkRange().
qint64 wholeNumber(const FieldInfo& field, const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        refuse(field, text, "integer");
    return value;
}

// Reads by the C locale, so the decimal point is a point whatever the user's settings.
double floatingNumber(const FieldInfo& field, const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Keeps infinities and NaN out of the field even where the conversion itself reports success.
    if (!ok || !std::isfinite(value))
        refuse(field, text, "floating-point");
    return value;
}

// Works on the digits as text and never through a double, so no digit is lost. " -0012.500 "
// splits into "-", "0012" and "500", which become "12" and "5" and give "-12.5". Equal numbers
// thus get equal texts.
QString exactDecimal(const FieldInfo& field, const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^([-+]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch match = decimal.match(text.trimmed());
    // The pattern alone also matches an empty text, a bare sign and a bare point, so at least one
    // digit is asked for. ".5" and "5." pass and give "0.5" and "5".
    if (!match.hasMatch() || (match.captured(2).isEmpty() && match.captured(3).isEmpty()))
        refuse(field, text, "BCD");
    QString whole = match.captured(2);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    QString fraction = match.captured(3);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString result = whole;
    if (!fraction.isEmpty())
        result += QLatin1Char('.') + fraction;
    // Zero carries no sign: "-0.00" has been reduced to "0" by now and stays so.
    if (match.captured(1) == QLatin1String("-") && result != QLatin1String("0"))
        result.prepend(QLatin1Char('-'));
    return result;
}

// The day must exist in the calendar as well as fit the pattern: "2023-02-30" is refused.
QDate dateFrom(const FieldInfo& field, const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        refuse(field, text, "date");
    return date;
}

QTime timeFrom(const FieldInfo& field, const QString& text)
{
    const QString trimmed = text.trimmed();
    // The longer form is tried first; "08:15:00" fails it and is read by the second.
    QTime time = QTime::fromString(trimmed, QStringLiteral("HH:mm:ss.zzz"));
    if (!time.isValid())
        time = QTime::fromString(trimmed, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        refuse(field, text, "time");
    return time;
}

// An empty text is a blank for every field type. Spaces alone are not empty: a string field keeps
// them, a number field refuses them. The length of a string field is not looked at here; convert()
// cuts it afterwards.
QVariant fromText(const FieldInfo& field, const QString& text)
{
    if (text.isEmpty())
        return {};
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
        return text;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word: {
        const qint64 value = wholeNumber(field, text);
        checkRange(field, value);
        return value;
    }
    case FieldType::Float:
    case FieldType::Currency:
        return floatingNumber(field, text);
    case FieldType::BCD:
        return exactDecimal(field, text);
    case FieldType::Logical: {
        // Only these two words count, in any case; "1" or "yes" is refused.
        const QString word = text.trimmed().toLower();
        if (word == QLatin1String("true"))
            return true;
        if (word == QLatin1String("false"))
            return false;
        refuse(field, text, "logical");
    }
    case FieldType::Date:
        return dateFrom(field, text);
    case FieldType::Time:
        return timeFrom(field, text);
    case FieldType::DateTime: {
        // Splits at the first "T" and gives each half to its own parser, so "2024-03-05T08:15:00"
        // must have both a valid date and a valid time. The result is marked as UTC without
        // shifting the hours.
        const qsizetype t = text.indexOf(QLatin1Char('T'));
        if (t < 0)
            refuse(field, text, "date-time");
        return QDateTime(dateFrom(field, text.left(t)), timeFrom(field, text.mid(t + 1)), Qt::UTC);
    }
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic: {
        const QByteArray hex = text.trimmed().toLatin1();
        // Checked beforehand because fromHex() skips characters that are not hex digits instead of
        // reporting them. The digits must come in pairs, so "abc" is refused.
        static const QRegularExpression hexDigits(QStringLiteral("^([0-9a-fA-F]{2})*$"));
        if (!hexDigits.match(text.trimmed()).hasMatch())
            refuse(field, text, "hexadecimal");
        return QByteArray::fromHex(hex);
    }
    case FieldType::Unknown:
        break;
    }
    // Reached by the Unknown type, which has no form to convert to.
    throw EngineError(QStringLiteral("Field %1 has a type that cannot be written").arg(field.name));
}

} // namespace

// The field's type picks the form, not the type the QVariant holds. Whole numbers, strings and BCD
// decimals take the default way and are written as QVariant converts them.
QString text(FieldType type, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::Float:
    case FieldType::Currency:
        return numberText(value.toDouble());
    case FieldType::Date:
        return dateText(value.toDate());
    case FieldType::Time:
        return timeText(value.toTime());
    case FieldType::DateTime: {
        const QDateTime stamp = value.toDateTime();
        return dateText(stamp.date()) + QLatin1Char('T') + timeText(stamp.time());
    }
    case FieldType::Logical:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        return QString::fromLatin1(value.toByteArray().toHex());
    default:
        break;
    }
    // Bytes held for a type not listed above are still written as hex rather than read as
    // characters.
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex());
    return value.toString();
}

// For a value whose field is not known: the type the QVariant holds is mapped to a matching field
// type, so both overloads write the same text for it.
QString text(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return text(FieldType::Logical, value);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QDate:
        return text(FieldType::Date, value);
    case QMetaType::QTime:
        return text(FieldType::Time, value);
    case QMetaType::QDateTime:
        return text(FieldType::DateTime, value);
    case QMetaType::QByteArray:
        return text(FieldType::Bytes, value);
    default:
        return value.toString();
    }
}

// Differs from engine::sql::numberText() for numbers that need an exponent there: 0.00001 is
// "0.00001" here and "1e-05" there.
QString numberText(double value)
{
    constexpr double largestExactWhole = 9007199254740992.0;
    // Whole numbers up to 2^53 go through qint64, which also turns negative zero into "0". Larger
    // ones, such as 1e20, are written by the last line, still in plain digits.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) <= largestExactWhole)
        return QString::number(static_cast<qint64>(value));
    // Plain digits, never an exponent, so LIKE "%0.0001%" finds 0.0001: the
    // shortest digits that read back as the same double, padded with zeros.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Takes finished text, unlike the function of the same name in engine::sql, which formats the
// value first.
QString csvField(const QString& text)
{
    const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needsQuotes)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Gives a value the QVariant type its field is read with. Strings are parsed by fromText(); other
// values are converted or checked by field type. A blank passes for every field, and a value that
// does not fit throws EngineError.
QVariant convert(const FieldInfo& field, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString) {
        QVariant converted = fromText(field, value.toString());
        // Text too long for a string field is cut without an error, whereas a number out of range
        // throws. With size 5, "abcdefg" is stored as "abcde". A size of 0 sets no limit, and
        // memos are never cut.
        if (field.type == FieldType::String && field.size > 0 && converted.toString().size() > field.size)
            converted = converted.toString().left(field.size);
        return converted;
    }
    switch (field.type) {
    case FieldType::String:
    case FieldType::Memo:
        // Goes round once more as a string, so that a number put into a string field meets the
        // same length limit. The second pass ends in the branch above.
        return convert(field, QVariant(value.toString()));
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word: {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok)
            refuse(field, value.toString(), "integer");
        // The value fits 64 bits by now but perhaps not the field, so the limits that hold for
        // typed text are applied here too.
        checkRange(field, number);
        return number;
    }
    case FieldType::Float:
    case FieldType::Currency: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            refuse(field, value.toString(), "floating-point");
        return number;
    }
    case FieldType::BCD:
        // Goes through the value's text, so the double 12.5 becomes "12.5", while a text with an
        // exponent is refused by the pattern.
        return exactDecimal(field, value.toString());
    case FieldType::Logical:
        return value.toBool();
    case FieldType::Date:
        // Only a QDate will do. A QDateTime falls through to the error below instead of losing its
        // time of day unnoticed; the cases that follow are as strict.
        if (value.typeId() == QMetaType::QDate)
            return value;
        break;
    case FieldType::Time:
        if (value.typeId() == QMetaType::QTime)
            return value;
        break;
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        break;
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        break;
    case FieldType::Unknown:
        break;
    }
    throw EngineError(QStringLiteral("A value of type %1 cannot be stored in field %2")
                          .arg(QLatin1String(value.typeName()), field.name));
}

// Answers exactly -1, 0 or 1. Two blanks are equal, and a blank comes before every other value, so
// neither side is blank once the types are compared.
int compare(FieldType type, const QVariant& a, const QVariant& b)
{
    const bool aBlank = !a.isValid() || a.isNull();
    const bool bBlank = !b.isValid() || b.isNull();
    if (aBlank && bBlank)
        return 0;
    if (aBlank || bBlank)
        return aBlank ? -1 : 1;
    // Needs only "less than" from a type; values of which neither is less count as equal.
    auto order = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (isWholeNumberType(type))
        return order(a.toLongLong(), b.toLongLong());
    switch (type) {
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        // BCD decimals are held as text but must order as numbers: "9.5" comes before "10.25",
        // which a text comparison would turn round.
        return order(a.toDouble(), b.toDouble());
    case FieldType::Logical:
        // As integers, false (0) comes before true (1).
        return order(int(a.toBool()), int(b.toBool()));
    case FieldType::Date:
        return order(a.toDate(), b.toDate());
    case FieldType::Time:
        return order(a.toTime(), b.toTime());
    case FieldType::DateTime:
        return order(a.toDateTime(), b.toDateTime());
    case FieldType::Bytes:
    case FieldType::VarBytes:
    case FieldType::Blob:
    case FieldType::Graphic:
        // Compares byte by byte; where one value is the beginning of the other, the shorter comes
        // first.
        return order(a.toByteArray(), b.toByteArray());
    default:
        break;
    }
    // Orders by character code, not by the rules of a language, so "Z" comes before "a". The
    // result of QString::compare() may be any number, so only its sign is passed on.
    const int byText = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
}

} // namespace engine::fieldvalues
