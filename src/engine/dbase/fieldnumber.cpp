// The general and the long forms of N and F field numbers; the plain ones
// are read inline (fieldnumber.h).
#include "fieldnumber.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace engine::dbase {

namespace {

bool isPad(char c)
{
    return c == ' ' || c == '\0';
}

} // namespace

bool numberByGeneralParse(QByteArrayView field, double* value)
{
    qsizetype start = 0;
    qsizetype end = field.size();
    while (end > 0 && isPad(field[end - 1]))
        --end;
    while (start < end && isPad(field[start]))
        ++start;
    const QByteArrayView text = field.sliced(start, end - start);
    if (text.isEmpty())
        return false;
    bool ok = false;
    *value = text.toDouble(&ok);
    if (!ok && text.contains(',')) {
        QByteArray withPoint = text.toByteArray();
        withPoint.replace(',', '.');
        *value = withPoint.toDouble(&ok);
    }
    return ok && std::isfinite(*value);
}

namespace detail {

namespace {

// More than nineteen digits, or more decimals than the exact step takes.
bool numberOfLongDecimal(const char* start, const char* end, QByteArrayView field, double* value)
{
    // Too many digits for the exact step: the standard's correctly rounded parse.
    double result;
    const auto [last, fault] = std::from_chars(start, end, result);
    if (fault != std::errc() || last != end)
        return numberByGeneralParse(field, value);
    *value = result;
    return std::isfinite(result);
}

// The digits from `at` on, eight a word, appended to `mantissa`; where they
// end. `end` bounds the field: what lies past it is read but not taken.
const char* appendDigits(const char* at, const char* end, quint64& mantissa)
{
    using namespace bytewords;
    static constexpr quint32 powersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    for (;;) {
        const quint64 word = load(at);
        const int count = firstMarked(nonDigitBytes(word) | bytesFrom(int(end - at)));
        if (count == 0)
            return at;
        mantissa = mantissa * powersOfTen[count] + digitsValue(word, count);
        at += count;
        if (count < 8)
            return at;
    }
}

} // namespace

bool numberOfAnyPaddedField(QByteArrayView field, double* value)
{
    using namespace bytewords;
    // Powers of ten up to 10^22 are exact doubles: a whole number below 2^53
    // divided by one of them is rounded once, correctly.
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr quint64 exactLimit = quint64(1) << 53;
    const char* at = field.data();
    const char* end = at + field.size();
    for (;;) {
        if (at >= end)
            return false;
        const int blanks = firstMarked(nonPadBytes(load(at)) | bytesFrom(int(end - at)));
        at += blanks;
        if (blanks < 8)
            break;
    }
    if (at >= end)
        return false;
    while (isPad(end[-1]))
        --end;
    const char* const start = at;
    const bool negative = *at == '-';
    at += negative;
    // The whole part, then the fraction. Past nineteen digits the mantissa is
    // not used.
    quint64 mantissa = 0;
    const char* const wholeStart = at;
    at = appendDigits(at, end, mantissa);
    int digits = int(at - wholeStart);
    int decimals = 0;
    if (at != end && *at == '.') {
        const char* const fractionStart = ++at;
        at = appendDigits(at, end, mantissa);
        decimals = int(at - fractionStart);
        digits += decimals;
    }
    if (at != end || digits == 0)
        return numberByGeneralParse(field, value);
    if (digits > 19 || decimals > 22 || (decimals > 0 && mantissa >= exactLimit))
        return numberOfLongDecimal(start, end, field, value);
    // A whole number is rounded once by the conversion, a fraction (of an
    // exact whole) once by the division.
    double result = double(mantissa);
    if (decimals > 0)
        result /= powersOfTen[decimals];
    *value = negative ? -result : result;
    return true;
}

} // namespace detail

bool numberOfField(QByteArrayView field, double* value)
{
    // The widest N field a header can give; wider texts are no field's.
    constexpr qsizetype widest = 255;
    if (field.size() > widest)
        return numberByGeneralParse(field, value);
    char padded[widest + fieldReadSlack];
    std::memcpy(padded, field.data(), size_t(field.size()));
    std::memset(padded + field.size(), 0, fieldReadSlack);
    return numberOfPaddedField(QByteArrayView(padded, field.size()), value);
}

} // namespace engine::dbase
