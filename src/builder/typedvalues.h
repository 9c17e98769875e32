// Values as a user types them into the condition boxes, read by the
// locale's number, date and time formats, and the forms in which the local
// SQL reads them back: numbers in plain decimal notation with a point,
// dates as M/d/yyyy, times as HH:mm:ss.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

namespace builder {

// A whole number in the signed 32-bit range (a sign and the locale's group
// separators allowed), written as plain decimal digits.
std::optional<QString> wholeNumberForm(const QString& typed, const QLocale& locale);

// A number by the locale (its decimal separator, group separators, a sign,
// an exponent), written in plain decimal notation with a point and without
// an exponent; the digits as typed otherwise. Nothing for anything else,
// and for an exponent so large that its plain form would not be read.
std::optional<QString> decimalNumberForm(const QString& typed, const QLocale& locale);

// A date as yyyy-mm-dd, whatever the locale; by the locale's short date
// format of numbers (for the C locale the C library's, mm/dd/yy), its year
// in two or four digits; or as the locale writes a date in short, which is
// how the result grid shows one. Two digits of a year mean the nearest such
// year within fifty years of today, the earlier one when two are as near.
std::optional<QDate> typedDate(const QString& typed, const QLocale& locale, const QDate& today = QDate::currentDate());

// The forms typedDate takes, as a person reads them: "yyyy-mm-dd or m/d/yy";
// a form with names of months as an example, the last day of today's year.
QString dateFormsText(const QLocale& locale, const QDate& today = QDate::currentDate());
// The form of dates that people of the locale type, such as "m/d/yy".
QString datePlaceholder(const QLocale& locale);

// A time by the locale's time formats, with or without seconds.
std::optional<QTime> typedTime(const QString& typed, const QLocale& locale);

// A date, or a date and a time after a blank.
std::optional<QDateTime> typedDateTime(const QString& typed, const QLocale& locale,
                                       const QDate& today = QDate::currentDate());

// M/d/yyyy, the month and day without leading zeros: what the local SQL reads.
QString dateForm(const QDate& date);
// HH:mm:ss, with .zzz when the milliseconds are not 0.
QString timeForm(const QTime& time);

} // namespace builder
