// SavedQuery: what a saved query holds, and its record in SAVLOD.DB: the
// chosen tables, the fields to view, the condition lines, the alias, the
// joins, the sort fields and the sort direction, as the record's texts.
// Names are compared and stored in their first 50 characters.
#pragma once

#include "query/conditionrow.h"
#include "query/querydesign.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// The saved form of a query and its condition rows.
SavedQuery savedQueryOf(const QString& name, const query::QueryDesign& design, const QList<query::ConditionRow>& rows);

// Makes the record of the name current; false when there is none.
bool findSavedQuery(engine::Table& savedQueries, const QString& name);

// Writes the query: over the record of its name in one change, so a failure
// keeps the old query whole, or as a new record. Refuses an alias longer
// than the table keeps, since a cut alias would name another alias.
void writeSavedQuery(engine::Table& savedQueries, const SavedQuery& query);

// The current record of SAVLOD.DB.
SavedQuery readSavedQuery(const engine::Table& savedQueries);

// The condition rows of the query's lines, checked whole: a line whose
// MainIndex or Index is not a number, or that repeats an earlier row's key,
// throws an EngineError naming the query and the line.
QList<query::ConditionRow> conditionRowsOf(const SavedQuery& query);

// The design the saved query describes, put into the given one: its alias,
// tables, joins, fields to view and sort, and direction, and advanced mode
// when its condition rows (conditionRowsOf) join conditions by OR, so that
// it runs what it ran when it was saved; "Show duplicate" stays as it was,
// and advanced mode once on stays on. Throws an EngineError naming the
// query and the line when a field to view or sort is no field reference;
// nothing is changed then.
void applyToDesign(const SavedQuery& query, const QList<query::ConditionRow>& rows, query::QueryDesign& design);

// When the joins the link file gives the design now differ from those the
// query was saved with: a message that says so and shows both; otherwise
// an empty text.
QString changedJoinsMessage(const SavedQuery& saved, const query::QueryDesign& design);

} // namespace saved
