// Typed values read by the locale, and their forms for the local SQL.
#include "typedvalues.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace builder {
namespace {

// Beyond this many places an exponent's plain form outgrows a line of the statement.
constexpr int largestShift = 60;

// The typed number with the locale's signs, separators and digits replaced
// by ASCII ones and its group separators dropped.
QString asciiNumber(const QString& typed, const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const QString exponent = locale.exponential();
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();
    QString ascii;
    // Each branch moves on by the length of what it matched, as a locale's sign or separator may
    // be longer than one character.
    for (qsizetype i = 0; i < typed.size();) {
        const QStringView rest = QStringView(typed).mid(i);
        if (typed.at(i).isDigit()) {
            ascii += QChar('0' + typed.at(i).digitValue());
            ++i;
        } else if (!point.isEmpty() && rest.startsWith(point)) {
            ascii += QLatin1Char('.');
            i += point.size();
        } else if (!group.isEmpty() && rest.startsWith(group)) {
            i += group.size();
        } else if (!exponent.isEmpty() && rest.startsWith(exponent, Qt::CaseInsensitive)) {
            ascii += QLatin1Char('e');
            i += exponent.size();
        } else if (!minus.isEmpty() && rest.startsWith(minus)) {
            ascii += QLatin1Char('-');
            i += minus.size();
        } else if (!plus.isEmpty() && rest.startsWith(plus)) {
            ascii += QLatin1Char('+');
            i += plus.size();
        } else {
            // Unknown characters are kept, not dropped, so that the pattern in decimalNumberForm()
            // refuses them. Lower case turns a typed E into the e that pattern expects.
            ascii += typed.at(i).toLower();
            ++i;
        }
    }
    return ascii;
}

// Leaves at least one digit: 007 gives 7 and 000 gives 0.
QString withoutLeadingZeros(const QString& digits)
{
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits.at(first) == QLatin1Char('0'))
        ++first;
    return digits.mid(first);
}

struct DatePattern {
    QRegularExpression expression;
    // The character at index i belongs to capture group i + 1.
    QString order; // the fields in the order of the expression's groups: 'd', 'M', 'y'
    QString letters; // the form as a person reads it, such as "m/d/yy"
};

// The locale's short date format when it is one of numbers. The C locale's
// own in Qt names the month; its C library's short form is %m/%d/%y.
QString numericShortFormat(const QLocale& locale)
{
    return locale.language() == QLocale::C ? QStringLiteral("MM/dd/yy") : locale.dateFormat(QLocale::ShortFormat);
}

// The order and separators of a date format made of day, month and year numbers.
std::optional<DatePattern> datePatternOf(const QString& format)
{
    // Walks the format once, collecting fields and the text between them, then builds the
    // expression. dd.MM.yyyy gives the order dMy, two "." separators and the letters dd.mm.yyyy;
    // text before the first field is dropped.
    QString order;
    QString letters;
    QStringList separators;
    QString between;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text is taken literally as part of a separator; a quote that is never closed
            // runs to the end of the format.
            const qsizetype close = format.indexOf(QLatin1Char('\''), i + 1);
            between += format.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? format.size() : close + 1;
            continue;
        }
        if (c != QLatin1Char('d') && c != QLatin1Char('M') && c != QLatin1Char('y')) {
            between += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if ((c != QLatin1Char('y') && run > 2) || order.contains(c))
            return std::nullopt; // names of days or months, or a field twice
        if (!order.isEmpty()) {
            separators.append(between);
            letters += between;
        }
        between.clear();
        order += c;
        letters += QString(c == QLatin1Char('y') ? (run > 2 ? 4 : 2) : run, c.toLower());
        i += run;
    }
    // Repeated fields were refused above, so three entries mean one day, one month and one year.
    if (order.size() != 3)
        return std::nullopt;
    QString pattern = QStringLiteral("^\\s*");
    for (int field = 0; field < 3; ++field) {
        if (field > 0) {
            // Blanks around a separator are optional, so the format d. M. yyyy also takes
            // 1.2.2024. A separator made of blanks alone needs at least one.
            const QString separator = separators.at(field - 1).trimmed();
            pattern += separator.isEmpty() ? QStringLiteral("\\s+")
                                           : QStringLiteral("\\s*%1\\s*").arg(QRegularExpression::escape(separator));
        }
        // Two or four year digits are accepted whichever the format shows; three match neither.
        pattern +=
            order.at(field) == QLatin1Char('y') ? QStringLiteral("(\\d{4}|\\d{2})") : QStringLiteral("(\\d{1,2})");
    }
    // Text after the last field, such as a closing dot, may be typed or left out.
    if (const QString trailing = between.trimmed(); !trailing.isEmpty()) {
        pattern += QStringLiteral("(?:\\s*%1)?").arg(QRegularExpression::escape(trailing));
        letters += between;
    }
    pattern += QStringLiteral("\\s*$");
    return DatePattern{QRegularExpression(pattern), order, letters.trimmed()};
}

// The year of a year's last two digits nearest to today's, the earlier one
// of two as near.
int nearestYear(int lastTwoDigits, const QDate& today)
{
    const int year = today.year();
    // The double remainder stays between 0 and 99 for negative years too; 2024 gives 2000.
    const int century = year - ((year % 100) + 100) % 100;
    int best = century - 100 + lastTwoDigits;
    // Three centuries are compared. In 2024, 30 gives 2030 and 80 gives 1980; 74 is 50 years away
    // both ways, and the strict < keeps 1974. In 2090 the typed 05 needs the last candidate, 2105.
    for (int candidate = century + lastTwoDigits; candidate <= century + 100 + lastTwoDigits; candidate += 100) {
        if (std::abs(candidate - year) < std::abs(best - year))
            best = candidate;
    }
    return best;
}

std::optional<QDate> dateByPattern(const QString& typed, const DatePattern& pattern, const QDate& today)
{
    const QRegularExpressionMatch match = pattern.expression.match(typed);
    if (!match.hasMatch())
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (int field = 0; field < 3; ++field) {
        const QString digits = match.captured(field + 1);
        const int number = digits.toInt();
        switch (pattern.order.at(field).toLatin1()) {
        case 'd':
            day = number;
            break;
        case 'M':
            month = number;
            break;
        default:
            // The count of digits decides, not the number, so 0024 stays the year 24.
            year = digits.size() == 2 ? nearestYear(number, today) : number;
            break;
        }
    }
    const QDate date(year, month, day);
    // Days that do not exist, such as February 30, pass the expression and are refused here.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The locale's character between hours and minutes.
QString timeSeparator(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // Captures what stands between the hours and the minutes, ":" in h:mm; a format without such a
    // separator falls back to ":".
    static const QRegularExpression afterHours(QStringLiteral("[hH]+([^hHmMsaApPt ']+)m"));
    const QRegularExpressionMatch match = afterHours.match(format);
    return match.hasMatch() ? match.captured(1) : QStringLiteral(":");
}

} // namespace

// The value goes through an int, so a number beyond its range is refused, and group separators, a
// plus and leading zeros disappear.
std::optional<QString> wholeNumberForm(const QString& typed, const QLocale& locale)
{
    bool ok = false;
    const int value = locale.toInt(typed.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return QString::number(value);
}

// The double only proves that the locale reads the text as a finite number. The result is built
// from the typed digits, so nothing is rounded and 0.10 stays 0.10.
std::optional<QString> decimalNumberForm(const QString& typed, const QLocale& locale)
{
    bool ok = false;
    const double value = locale.toDouble(typed.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    static const QRegularExpression shape(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:e([+-]?\\d+))?$"));
    const QRegularExpressionMatch parts = shape.match(asciiNumber(typed.trimmed(), locale));
    // The expression allows both sides of the point to be empty, so a lone "." has to be refused
    // here; .5 and 5. pass and give 0.5 and 5.
    if (!parts.hasMatch() || (parts.captured(2).isEmpty() && parts.captured(3).isEmpty()))
        return std::nullopt;
    const QString sign = parts.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
    QString whole = parts.captured(2);
    QString fraction = parts.captured(3);
    if (!parts.captured(4).isEmpty()) {
        const int shift = parts.captured(4).toInt(&ok);
        // toInt() fails on an exponent too large for an int, so ok is tested before shift is used.
        if (!ok || std::abs(shift) > largestShift)
            return std::nullopt;
        const QString digits = whole + fraction;
        // The point's new place within the joined digits. For 1.25 the digits are 125: e3 puts it
        // at 4, past the end, and gives 1250; e-3 puts it at -2 and gives 0.00125; e1 puts it at 2
        // and gives 12.5.
        qsizetype point = whole.size() + shift;
        if (point < 0) {
            whole = QString();
            fraction = QString(-point, QLatin1Char('0')) + digits;
        } else if (point >= digits.size()) {
            whole = digits + QString(point - digits.size(), QLatin1Char('0'));
            fraction = QString();
        } else {
            whole = digits.left(point);
            fraction = digits.mid(point);
        }
    }
    whole = whole.isEmpty() ? QStringLiteral("0") : withoutLeadingZeros(whole);
    return sign + whole + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
}

// Tries the ISO form first, in every locale, then the locale's numeric form, then its short form
// with names.
std::optional<QDate> typedDate(const QString& typed, const QLocale& locale, const QDate& today)
{
    static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    if (const QRegularExpressionMatch match = iso.match(typed); match.hasMatch()) {
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        // A text in the ISO form is decided here: 2024-02-30 is refused without trying the
        // locale's forms.
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    if (const std::optional<DatePattern> pattern = datePatternOf(numericShortFormat(locale))) {
        if (const std::optional<QDate> date = dateByPattern(typed, *pattern, today))
            return date;
    }
    // The locale's short form with names, as the result grid writes a date.
    const QDate date = locale.toDate(typed.trimmed(), QLocale::ShortFormat);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString dateFormsText(const QLocale& locale, const QDate& today)
{
    QStringList forms{QStringLiteral("yyyy-mm-dd")};
    if (const std::optional<DatePattern> pattern = datePatternOf(numericShortFormat(locale)))
        forms.append(pattern->letters);
    // Asks for the locale's own format, not the substitute used for the C locale, so C lists both
    // its numeric form and an example with the month's name.
    if (!datePatternOf(locale.dateFormat(QLocale::ShortFormat)))
        forms.append(locale.toString(QDate(today.year(), 12, 31), QLocale::ShortFormat));
    // At least one of the two tests above adds a form, so something is left to stand before " or
    // ".
    const QString last = forms.takeLast();
    return forms.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

QString datePlaceholder(const QLocale& locale)
{
    const std::optional<DatePattern> pattern = datePatternOf(numericShortFormat(locale));
    return pattern ? pattern->letters : QStringLiteral("yyyy-mm-dd");
}

// The first format that gives a valid time wins. The two fixed 24-hour formats come last, so 14:05
// is also read where the locale writes AM and PM.
std::optional<QTime> typedTime(const QString& typed, const QLocale& locale)
{
    QString longFormat = locale.timeFormat(QLocale::LongFormat);
    longFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*$"))); // no time zone is typed
    const QString separator = timeSeparator(locale);
    const QStringList formats = {longFormat, locale.timeFormat(QLocale::ShortFormat),
                                 QStringLiteral("H%1mm%1ss").arg(separator), QStringLiteral("H%1mm").arg(separator)};
    const QString text = typed.trimmed();
    for (const QString& format : formats) {
        const QTime time = locale.toTime(text, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

// A date alone means midnight. Otherwise each blank is tried as the border between date and time:
// 31 Dec 2024 14:05 fails at its first two blanks and splits at the third. UTC has no daylight
// saving changes, so no typed clock time falls into a gap.
std::optional<QDateTime> typedDateTime(const QString& typed, const QLocale& locale, const QDate& today)
{
    const QString text = typed.trimmed();
    if (const std::optional<QDate> date = typedDate(text, locale, today))
        return QDateTime(*date, QTime(0, 0), Qt::UTC);
    // The time follows the date after a blank; the date itself may hold blanks.
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank > 0;
         blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
        const std::optional<QDate> date = typedDate(text.left(blank), locale, today);
        const std::optional<QTime> time = date ? typedTime(text.mid(blank + 1), locale) : std::nullopt;
        if (time)
            return QDateTime(*date, *time, Qt::UTC);
    }
    return std::nullopt;
}

QString dateForm(const QDate& date)
{
    // Month and day are not padded, the year is filled up to four digits: 3/7/2024, 1/1/0099.
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString timeForm(const QTime& time)
{
    // Milliseconds are written only when there are some: 14:05:00, but 14:05:00.250.
    return time.toString(time.msec() == 0 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm:ss.zzz"));
}

} // namespace builder
