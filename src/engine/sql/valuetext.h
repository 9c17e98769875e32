// The text forms of engine values that every consumer shares: the decimal
// text of a number (what LIKE matches on a number field) and the field text
// of a CSV export, so the program and its command-line tools write the same.
#pragma once

#include <QString>
#include <QVariant>

namespace engine::sql {

// The decimal text of a number: whole numbers without a fraction or
// exponent ("120", "-7"), other values in the shortest form that reads back
// to the same double ("12.5", "1e+300").
QString numberText(double value);

// A value as text: blank empty, numbers as numberText, dates YYYY-MM-DD,
// times HH:MM:SS with .mmm only when the milliseconds are not zero,
// timestamps date "T" time, logical true/false, binaries lower-case hex.
QString valueText(const QVariant& value);

// valueText, quoted for CSV when it holds a comma, a quote or a line break.
QString csvField(const QVariant& value);

} // namespace engine::sql
