// SavedQuery and its record in SAVLOD.DB.
#include "savedquery.h"

#include "savedquerytable.h"

#include "designer/conditiontable.h"
#include "designer/designerstate.h"
#include "engine/engineerror.h"
#include "engine/tables/table.h"

#include <QSet>

namespace saved {
namespace {

// Shared by the check in conditionRowsOf and the conversion in LoadConditionRows, so both treat
// the same fields as numbers.
bool isNumberField(int field)
{
    return field == designer::MainIndex || field == designer::Index;
}

} // namespace

// Building, finding and writing a query all cut the name here, so two names that differ only past
// the width mean one record, and the later write replaces the earlier.
QString storedQueryName(const QString& name)
{
    return name.left(queryNameWidth);
}

SavedQuery queryOfDesigner(const QString& name, const designer::DesignerState& state, engine::Table& conditionRows)
{
    SavedQuery query;
    query.name = storedQueryName(name);
    query.alias = state.alias;
    query.tables = state.tables;
    query.viewFields = state.viewFields;
    query.joins = state.joins;
    query.sortFields = state.sortFields;
    query.sortDirection = state.sortDirection;
    // A row still being edited is posted first, so that its new values are among those read below.
    if (conditionRows.isEditing())
        conditionRows.post();
    conditionRows.setIndexName(QString());
    for (conditionRows.first(); !conditionRows.eof(); conditionRows.next()) {
        ConditionTexts texts;
        // The field number is both the position in the array and the column number, so the two
        // orders must agree.
        for (int field = 0; field < int(texts.size()); ++field)
            texts[field] = conditionRows.fieldAsString(field);
        query.conditionLines.append(conditionLine(texts));
    }
    return query;
}

// Moves the cursor: on success writeSavedQuery edits, and readSavedQuery reads, the record it
// stops on.
bool findSavedQuery(engine::Table& savedQueries, const QString& name)
{
    savedQueries.setIndexName(QString());
    return savedQueries.findKey({storedQueryName(name)});
}

void writeSavedQuery(engine::Table& savedQueries, const SavedQuery& query)
{
    // Checked before the table is touched, so a refusal leaves no record half edited.
    if (query.alias.size() > aliasWidth)
        throw engine::EngineError(
            QStringLiteral("The query cannot be saved: its alias %1 is longer than the %2 characters a saved query "
                           "keeps of an alias.")
                .arg(query.alias)
                .arg(aliasWidth));
    if (findSavedQuery(savedQueries, query.name))
        savedQueries.edit();
    else
        savedQueries.append();
    // The fields go into a pending record that post() commits. If a setter or post() throws,
    // cancel() drops the record and the caller still gets the original error.
    try {
        savedQueries.setFieldAsString(SqlName, storedQueryName(query.name));
        savedQueries.setMemoLines(TblNames, query.tables);
        savedQueries.setMemoLines(ViewFields, query.viewFields);
        savedQueries.setMemoLines(CutFields, query.conditionLines);
        savedQueries.setFieldAsString(Alias, query.alias);
        savedQueries.setMemoLines(Conect, query.joins);
        savedQueries.setMemoLines(SortFields, query.sortFields);
        savedQueries.setFieldAsInteger(SortIndx, query.sortDirection);
        savedQueries.post();
    } catch (...) {
        savedQueries.cancel();
        throw;
    }
}

// Reads whichever record is current, so position the table first, for example with findSavedQuery.
SavedQuery readSavedQuery(const engine::Table& savedQueries)
{
    SavedQuery query;
    query.name = savedQueries.fieldAsString(SqlName);
    query.tables = savedQueries.memoLines(TblNames);
    query.viewFields = savedQueries.memoLines(ViewFields);
    query.conditionLines = savedQueries.memoLines(CutFields);
    query.alias = savedQueries.fieldAsString(Alias);
    query.joins = savedQueries.memoLines(Conect);
    query.sortFields = savedQueries.memoLines(SortFields);
    // A record without a SortIndx gives -1, not the 1 a new SavedQuery starts with.
    query.sortDirection = savedQueries.isNull(SortIndx) ? -1 : int(savedQueries.fieldAsInteger(SortIndx));
    return query;
}

// Builds the full list before returning, so a bad last line throws while the condition table still
// has its old rows. Call it before LoadConditionRows, which empties that table.
QList<ConditionTexts> conditionRowsOf(const SavedQuery& query)
{
    QList<ConditionTexts> rows;
    QSet<QString> keys;
    for (qsizetype line = 0; line < query.conditionLines.size(); ++line) {
        const ConditionTexts texts = splitConditionLine(query.conditionLines[line]);
        for (int field = 0; field < int(texts.size()); ++field) {
            bool ok = true;
            // An empty number is allowed and later stored as null. "12a" fails, and so does
            // "3000000000", which is beyond the range of int.
            if (isNumberField(field) && !texts[field].isEmpty())
                texts[field].toInt(&ok);
            if (!ok)
                throw engine::EngineError(
                    QStringLiteral("The saved query %1 cannot be loaded: condition line %2 (%3) holds \"%4\" where a "
                                   "number belongs.")
                        .arg(query.name)
                        .arg(line + 1)
                        .arg(query.conditionLines[line], texts[field]));
        }
        // Two rows with one key could not both be stored.
        const QString key = texts[designer::MainIndex] + QLatin1Char('#') + texts[designer::FldName] +
            QLatin1Char('#') + texts[designer::Index];
        // The key reads like "1#NAME#2". The separators keep 1 with "2A" apart from 12 with "A",
        // and since the outer parts are numbers or empty, a "#" inside FldName cannot blur them.
        if (keys.contains(key))
            throw engine::EngineError(
                QStringLiteral("The saved query %1 cannot be loaded: condition line %2 (%3) repeats an earlier row.")
                    .arg(query.name)
                    .arg(line + 1)
                    .arg(query.conditionLines[line]));
        keys.insert(key);
        rows.append(texts);
    }
    return rows;
}

// Expects rows that passed conditionRowsOf: the old rows are gone before the first conversion, and
// toInt() would turn bad text into 0 without an error.
void LoadConditionRows(engine::Table& conditionRows, const QList<ConditionTexts>& rows)
{
    // A pending edit is dropped rather than posted, since its row is about to be removed anyway.
    if (conditionRows.isEditing())
        conditionRows.cancel();
    conditionRows.emptyTable();
    for (const ConditionTexts& texts : rows) {
        QVariantList values;
        for (int field = 0; field < int(texts.size()); ++field) {
            // Tested before the number case, because toInt() on an empty text would store 0
            // instead of null.
            if (texts[field].isEmpty())
                values.append(QVariant());
            else if (isNumberField(field))
                values.append(texts[field].toInt());
            else
                values.append(texts[field]);
        }
        conditionRows.appendRecord(values);
    }
    conditionRows.first();
}

// Leaves out the name and the condition lines; the latter reach the designer through
// conditionRowsOf and LoadConditionRows. Members not assigned here keep what the given state held,
// so pass a fresh one where defaults are wanted.
void applyToState(const SavedQuery& query, designer::DesignerState& state)
{
    state.tables = query.tables;
    state.alias = query.alias;
    state.joins = query.joins;
    state.viewFields = query.viewFields;
    state.sortFields = query.sortFields;
    state.sortDirection = query.sortDirection;
}

} // namespace saved
