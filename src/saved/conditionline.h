// The condition line: one condition row as a saved query keeps it, the
// texts of the row's nine fields in field order, each followed by "#".
//
// A line whose values hold "#", a carriage return or a line feed would not
// come back whole, so such a line is written with those characters (and
// "%") as %23, %0D, %0A and %25, and a "%" after its ninth "#" says so.
// A reader that knows only the plain layout still reads the line: it stops
// at the ninth "#". A line without that mark is read exactly as it stands.
#pragma once

#include <QString>
#include <array>

namespace saved {

using ConditionTexts = std::array<QString, 9>; // by designer::ConditionField

QString conditionLine(const ConditionTexts& texts);

// The fields of a line: the texts before each "#" from the left; a missing
// "#" leaves that field and the ones after it empty.
ConditionTexts splitConditionLine(const QString& line);

} // namespace saved
