// Values of table fields as the table component and the command-line tool
// show and take them: one text form for every type, the conversion of a
// value given for a field to the field's own kind, and the order in which
// keys and indexes sort values.
#pragma once

#include "engine/tablereader.h"

#include <QString>
#include <QVariant>

namespace engine::fieldvalues {

// The text of a value: blank → empty; whole numbers in decimal; floating
// point and currency as the shortest decimal that reads back as the same
// double; BCD as stored; YYYY-MM-DD; HH:MM:SS with .mmm when the
// milliseconds are not 0; date "T" time; true/false; memos as text; binary
// values as lower-case hexadecimal.
QString text(FieldType type, const QVariant& value);

// The same text for a value of unknown field, by the value's own kind (a
// QString is shown as it is, so BCD keeps its exact decimal).
QString text(const QVariant& value);

// The decimal text of a number, also what LIKE matches on a number field:
// whole numbers without a fraction or exponent ("120", "-7"), other values
// by the shortest digits that read back to the same double, in plain
// notation, never with an exponent ("12.5", "0.0001", 1e21 as 1 and 21 zeros).
QString numberText(double value);

// A field of a CSV row (RFC 4180): quoted when it holds a comma, a quote or
// a line break, with its quotes doubled.
QString csvField(const QString& text);

// The value of the field for what a caller gives: a QString is read in the
// text form above; other values are converted to the field's kind. A
// string keeps at most the field's width. Throws EngineError naming the
// field when the value does not fit.
QVariant convert(const FieldInfo& field, const QVariant& value);

// Orders two values of one field: blanks first, then by value.
int compare(FieldType type, const QVariant& a, const QVariant& b);

} // namespace engine::fieldvalues
