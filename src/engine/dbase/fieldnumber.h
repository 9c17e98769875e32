// engine::dbase: numberOfField, numberOfPaddedField and numberByGeneralParse,
// the values of N and F fields as the scan reads them.
#pragma once

#include "bytewords.h"

#include <QByteArrayView>
#include <algorithm>

namespace engine::dbase {

// The field trimmed of blanks and NULs and read by Qt's number parser, a
// comma taken for the point when the text has one.
bool numberByGeneralParse(QByteArrayView field, double* value);

// The value of an N or F field's bytes; false for a blank, and for
// overflow stars and other damage, which read as a blank as dBASE shows
// them. Plain decimals ("  -12.50") are read exactly (a whole number of the
// digits, then one correctly rounded step); anything else (commas,
// exponents, a plus sign ...) goes to numberByGeneralParse, which gives the
// same value for plain decimals too.
bool numberOfField(QByteArrayView field, double* value);

// How many bytes past a field numberOfPaddedField reads (and ignores).
inline constexpr int fieldReadSlack = 8;

namespace detail {

// numberOfPaddedField for every form of field; the inline part below takes
// the common ones itself and hands this the rest.
bool numberOfAnyPaddedField(QByteArrayView field, double* value);

} // namespace detail

// numberOfField for a field followed by at least fieldReadSlack bytes that
// can be read, as every field of a buffer of whole records is but the last
// record's last one (the scan gives its buffer that much more).
//
// Inline, for the scan calls it for every number of every record: the form
// writers give numbers, right-aligned, fewer than eight digits before and
// after the point, is read here from two words of eight bytes; anything else
// goes to the general routine, which reads it the same way digit by digit.
[[gnu::always_inline]] inline bool numberOfPaddedField(QByteArrayView field, double* value)
{
    using namespace bytewords;
    static constexpr quint32 wholePowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    static constexpr double powersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};
    if (field.isEmpty())
        return false;
    const char* at = field.data();
    const char* const end = at + field.size();
    // Past seven blanks the next byte is a blank too, and taken for no digit.
    if (end[-1] == ' ' || end[-1] == '\0')
        return detail::numberOfAnyPaddedField(field, value);
    at += firstMarkedOfSeven(nonZeroBytes(load(at) ^ (ones * ' ')));
    if (at >= end)
        return detail::numberOfAnyPaddedField(field, value);
    const bool negative = *at == '-';
    at += negative;
    // Up to seven digits, then the end or a point: at most fourteen digits
    // in all, a whole number far below 2^53, divided once, rounded once.
    // A run of digits may go on into the next field: it is cut at the end.
    // Seven digits and one more are not the end of a number: the byte after
    // the seventh is then no end and no point, and the field goes on.
    quint64 word = load(at);
    const int whole = std::min(firstMarkedOfSeven(nonDigitBytes(word)), int(end - at));
    if (whole == 0)
        return detail::numberOfAnyPaddedField(field, value);
    quint64 mantissa = digitsValue(word, whole);
    at += whole;
    double result;
    if (at == end) {
        result = double(mantissa);
    } else {
        if (*at != '.')
            return detail::numberOfAnyPaddedField(field, value);
        ++at;
        word = load(at);
        const int decimals = std::min(firstMarkedOfSeven(nonDigitBytes(word)), int(end - at));
        if (at + decimals != end)
            return detail::numberOfAnyPaddedField(field, value);
        if (decimals > 0)
            mantissa = mantissa * wholePowersOfTen[decimals] + digitsValue(word, decimals);
        result = double(mantissa) / powersOfTen[decimals];
    }
    *value = negative ? -result : result;
    return true;
}

} // namespace engine::dbase
