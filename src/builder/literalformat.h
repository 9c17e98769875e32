// FormatLiteral and FindTableFile: a typed condition value written as a
// literal of the local SQL by the type of the field it is compared with.
// Every literal is either a number, TRUE or FALSE, or a text between double
// quotes with its double quotes written twice, so no typed value can change
// the statement around it.
#pragma once

#include <QLocale>
#include <QString>

namespace builder {

// Answered instead of a literal when the value does not fit the field.
inline const QString refusalMark = QStringLiteral("###");

// The condition kinds, the values of a row's Sign.
enum ConditionKind {
    FromTo = 1,
    EqualTo = 2,
    NotEqual = 3,
    Containing = 4,
    BeginWith = 5,
    EndWith = 6,
};

// The literal for the value compared with the field TABLE."FIELD" of the
// alias by a condition of the kind, or refusalMark. Throws EngineError when
// the alias holds no such table or the table no such field.
QString FormatLiteral(const QString& alias, const QString& fieldReference, const QString& value, int kind,
                      const QLocale& locale);

// The file name of the table in the alias, extension included
// (CUSTOMER.DB), matched by the name before its first point, capitals of a
// to z counting as their small letters. Throws EngineError naming the table
// when the alias holds none of that name.
QString FindTableFile(const QString& alias, const QString& table);

} // namespace builder
