// FormatLiteral: a typed condition value written as a literal of the local
// SQL by the type of the field it is compared with. Every literal is either
// a number, TRUE or FALSE, or a text between double quotes with its double
// quotes written twice, so no typed value can change the statement around it.
#pragma once

#include "engine/fieldtype.h"
#include "query/conditionrow.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace builder {

// Answered instead of a literal when the value does not fit the field.
inline const QString refusalMark = QStringLiteral("###");

// The literal for the value compared with a field of the type by a
// condition of the kind, or refusalMark. Today is the date a two-digit year
// is read near.
QString FormatLiteral(engine::FieldType type, const QString& value, query::ConditionKind kind, const QLocale& locale,
                      const QDate& today = QDate::currentDate());

// The form FormatLiteral takes a date in, for a field of the type compared by
// a condition of the kind, as a sentence ("A date is typed as yyyy-mm-dd or
// m/d/yy."); empty where the type has no such form to tell.
QString valueFormHint(engine::FieldType type, query::ConditionKind kind, const QLocale& locale,
                      const QDate& today = QDate::currentDate());

} // namespace builder
