// AddConditions: the condition part of the WHERE clause, one clause line for
// each condition row with a connector line between them and a closing ")".
// A row without a kind, without its value, or with a value that does not
// fit its field is refused with a message, and the statement with it.
#pragma once

#include "buildinput.h"

#include <QStringList>

namespace builder {

inline const QString noConditionMessage =
    QStringLiteral("You havent insert a condition for one\\some of the cut fields!");
inline const QString noValueMessage = QStringLiteral("All the cut fields should have a value to cut on!");
inline const QString invalidValueMessage =
    QStringLiteral("The value is invalid for the field type. please enter a new one!");

// Appends the clauses and answers true, or answers false after telling the
// user why; the refused row is then the current row of the condition rows.
// Each visited row keeps only the value fields of its kind (the others are
// emptied and posted). Engine errors reach the caller.
bool AddConditions(QStringList& lines, BuildInput& input);

} // namespace builder
