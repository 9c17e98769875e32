// ConditionRow: one condition on one field, as ASKPRM.DB keeps it, the
// condition grid shows it, a saved query stores it and the statement builder
// reads it. A field group is the rows of one field reference: consecutive,
// of one MainIndex, by ascending Index.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace query {

// The condition kinds, the values "1".."6" of a row's Sign.
enum ConditionKind {
    NoKind = 0, // Sign empty or anything else: no kind chosen yet
    FromTo = 1,
    EqualTo = 2,
    NotEqual = 3,
    Containing = 4,
    BeginWith = 5,
    EndWith = 6,
};

struct ConditionRow {
    std::optional<qint64> mainIndex; // the group's number; blank only in a damaged saved query
    QString field; // the field reference's text, TABLE."FIELD"
    std::optional<qint64> index; // the row's place in its group, from 1
    QString from; // FVal: lower bound of "From...to..."
    QString to; // TVal: upper bound of "From...to..."
    QString value; // NotVal: the value of the other kinds
    QString sign; // the kind, "1".."6", empty until picked
    QString inCon; // "AND", "OR" or empty: to the next row of the group
    QString extCon; // "AND", "OR" or empty: to the next group, on a group's last row

    ConditionKind kind() const;
    // The row with the values of the kinds it does not have emptied: From
    // and To for "From...to...", Value for the others.
    ConditionRow withOwnValuesOnly() const;

    friend bool operator==(const ConditionRow&, const ConditionRow&) = default;
};

// The row as a person reads it in the condition grid: its field, then its
// kind with its value(s) once chosen (CUSTOMER."City" = Haifa), then, with
// the connectors written, the one after it (", Or" to the next row of its
// field, ", OR" to the next field), so that rows of one field are told apart
// and no connector takes part unseen.
QString rowSummary(const ConditionRow& row, bool withConnectors);

// Whether the rows join any two conditions by OR: only advanced mode writes
// the rows' own connectors, so rows that do must be built in it.
bool joinsByOr(const QList<ConditionRow>& rows);

} // namespace query
