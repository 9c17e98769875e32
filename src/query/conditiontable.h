// ASKPRM.DB, the table in the working directory where the designer keeps its
// condition rows: its fixed layout, the positions of its fields, opening it
// for the designer, and its rows read and written as ConditionRow values.
#pragma once

#include "conditionrow.h"

#include "engine/tables/tablelayout.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace engine {
class Table;
}

namespace query {

// The fields of a condition row, by position: the order is part of the format.
enum ConditionField {
    MainIndex = 0, // number of the row's field group
    FldName = 1, // the field reference, TABLE."FIELD"
    Index = 2, // position of the row within its group, from 1
    FVal = 3, // lower bound of "From...to..."
    TVal = 4, // upper bound of "From...to..."
    NotVal = 5, // the value of the other kinds
    Sign = 6, // the condition kind "1".."6", empty until picked
    InCon = 7, // "AND", "OR" or empty: to the next row of the group
    ExtCon = 8, // "AND", "OR" or empty: to the next group, on a group's last row
};
inline constexpr int conditionFieldCount = ExtCon + 1;

inline constexpr int fieldReferenceWidth = 35; // characters of FldName
inline constexpr int valueWidth = 20; // characters of FVal, TVal and NotVal

// The secondary index on FldName.
inline const QString byFldName = QStringLiteral("ByFldName");

const engine::TableLayout& conditionTableLayout();

// Points the table at ASKPRM.DB in the directory (created when missing) for
// exclusive use, opens it and gives it the ByFldName index. Throws
// EngineError naming the directory when the table cannot be made there, or
// naming the table when another program holds it.
void openConditionTable(engine::Table& table, const QString& directory);

// One field of a row as the table's text shows it, and set from such a text.
QString fieldText(const ConditionRow& row, ConditionField field);
void setFieldText(ConditionRow& row, ConditionField field, const QString& text);

// The row the table's cursor stands on.
ConditionRow currentConditionRow(const engine::Table& table);
// Every row in the table's primary order (MainIndex, FldName, Index); the
// cursor ends past the last row.
QList<ConditionRow> readConditionRows(engine::Table& table);
// The record of a row, blank texts and numbers as blank fields.
QVariantList conditionRecord(const ConditionRow& row);
// Replaces the table's rows by these; the first becomes the current row.
void writeConditionRows(engine::Table& table, const QList<ConditionRow>& rows);
// Writes the value fields of the current row as the row has them, and posts
// it when one of them changed: every post rewrites the table.
void updateValues(engine::Table& table, const ConditionRow& row);

} // namespace query
