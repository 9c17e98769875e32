// SavedQuery: what a saved query holds, and its record in SAVLOD.DB: the
// chosen tables, the fields to view, the condition lines, the alias, the
// joins, the sort fields and the sort direction. Names are compared and
// stored in their first 50 characters.
#pragma once

#include "conditionline.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace designer {
struct DesignerState;
}
namespace engine {
class Table;
}

namespace saved {

struct SavedQuery {
    QString name;
    QString alias;
    QStringList tables;
    QStringList viewFields;
    QStringList conditionLines;
    QStringList joins;
    QStringList sortFields;
    int sortDirection = 1;
};

// The name as SAVLOD.DB keeps it.
QString storedQueryName(const QString& name);

// The query of the designer's state and its condition rows (ASKPRM.DB, read
// from its first row to its last in the table's order).
SavedQuery queryOfDesigner(const QString& name, const designer::DesignerState& state, engine::Table& conditionRows);

// Makes the record of the name current; false when there is none.
bool findSavedQuery(engine::Table& savedQueries, const QString& name);

// Writes the query: over the record of its name in one change, so a failure
// keeps the old query whole, or as a new record. Refuses an alias longer
// than the table keeps, since a cut alias would name another alias.
void writeSavedQuery(engine::Table& savedQueries, const SavedQuery& query);

// The current record of SAVLOD.DB.
SavedQuery readSavedQuery(const engine::Table& savedQueries);

// The condition rows of the query's lines, checked whole: a line whose
// MainIndex or Index is not a number throws an EngineError naming the
// query and the line, before anything is changed.
QList<ConditionTexts> conditionRowsOf(const SavedQuery& query);

// Replaces the rows of ASKPRM.DB by these.
void LoadConditionRows(engine::Table& conditionRows, const QList<ConditionTexts>& rows);

// The designer state the query describes (its options stay at their defaults).
void applyToState(const SavedQuery& query, designer::DesignerState& state);

} // namespace saved
