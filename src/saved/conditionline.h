// The condition line: one condition row as a saved query keeps it, the
// texts of the row's nine fields in field order, each followed by "#".
//
// A line whose values hold "#", a carriage return or a line feed would not
// come back whole, so such a line is written with those characters (and
// "%") as %23, %0D, %0A and %25, and a "%" after its ninth "#" says so.
// A reader that knows only the plain layout still reads the line: it stops
// at the ninth "#". A line without that mark is read exactly as it stands.
#pragma once

#include "query/conditionrow.h"

#include <QString>

#include <optional>

namespace saved {

QString conditionLine(const query::ConditionRow& row);

// The row of a line: its fields are the texts before each "#" from the
// left; a missing "#" leaves that field and the ones after it empty.
// Nothing when MainIndex or Index is neither empty nor a number; the text
// that is not is then given in notNumber.
std::optional<query::ConditionRow> conditionRowOfLine(const QString& line, QString* notNumber = nullptr);

} // namespace saved
