// AddConditions: the condition part of the WHERE clause, one clause line for
// each condition row with a connector line between them and a closing ")".
// A row without a kind, without its value, or with a value that does not
// fit its field is refused, and the statement with it.
#pragma once

#include "fieldtypes.h"
#include "refusal.h"

#include "query/conditionrow.h"
#include "query/querydesign.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <optional>

namespace builder {

inline const QString noConditionMessage =
    QStringLiteral("You havent insert a condition for one\\some of the cut fields!");
inline const QString noValueMessage = QStringLiteral("All the cut fields should have a value to cut on!");
inline const QString invalidValueMessage =
    QStringLiteral("The value is invalid for the field type. please enter a new one!");

struct ConditionInput {
    const query::QueryDesign& query;
    const QList<query::ConditionRow>& rows;
    const FieldTypes& types;
    QLocale locale;
    QDate today; // two-digit years are read near it
};

// Appends the clauses, or answers the refusal of the first row refused.
// checkedRows is set to the number of leading rows whose kind and values
// were accepted before their literals were made. Throws EngineError for a
// row whose field names no table or field, or whose connector is neither
// AND nor OR.
std::optional<Refusal> AddConditions(QStringList& lines, const ConditionInput& input, int& checkedRows);

} // namespace builder
