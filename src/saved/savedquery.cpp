// SavedQuery and its record in SAVLOD.DB.
#include "savedquery.h"

#include "conditionline.h"
#include "savedquerytable.h"

#include "engine/engineerror.h"
#include "engine/tables/table.h"
#include "query/conditiontable.h"

#include <QSet>

namespace saved {
namespace {

// Carries a query between the designer's form, a plain struct of texts and a table record. Saving
// goes through savedQueryOf to writeSavedQuery; loading goes from findSavedQuery, which positions
// the table, through readSavedQuery and conditionRowsOf to applyToDesign. After that,
// changedJoinsMessage can compare the stored joins with those the design has by then. Finding and
// writing cut the name in the same way, so an overlong name meets its own record again.
QList<query::FieldReference> referencesOf(const SavedQuery& saved, const QStringList& lines, const char* list)
{
    QList<query::FieldReference> references;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const std::optional<query::FieldReference> reference = query::FieldReference::parse(lines.at(line));
        if (!reference)
            throw engine::EngineError(
                QStringLiteral("The saved query %1 cannot be loaded: line %2 of its %3 (%4) names no field of a table.")
                    .arg(saved.name)
                    .arg(line + 1)
                    .arg(QString::fromLatin1(list), lines.at(line)));
        references.append(*reference);
    }
    return references;
}

} // namespace

// Two names of 60 characters that agree in their first 50 become the same stored name, and so
// share one record.
QString storedQueryName(const QString& name)
{
    return name.left(queryNameWidth);
}

SavedQuery savedQueryOf(const QString& name, const query::QueryDesign& design, const QList<query::ConditionRow>& rows)
{
    SavedQuery saved;
    saved.name = storedQueryName(name);
    saved.alias = design.alias();
    saved.tables = design.tables();
    saved.viewFields = query::textsOf(design.viewFields());
    saved.joins = query::joinTextsOf(design.joins());
    saved.sortFields = query::textsOf(design.sortFields());
    // The enumerator's number is what gets stored, and applyToDesign casts it back, so renumbering
    // SortDirection would change the meaning of existing records.
    saved.sortDirection = int(design.sortDirection());
    for (const query::ConditionRow& row : rows)
        saved.conditionLines.append(conditionLine(row));
    return saved;
}

bool findSavedQuery(engine::Table& savedQueries, const QString& name)
{
    savedQueries.setIndexName(QString());
    return savedQueries.findKey({storedQueryName(name)});
}

void writeSavedQuery(engine::Table& savedQueries, const SavedQuery& query)
{
    // Checked before the table is touched, so a refusal leaves no edit or append open.
    if (query.alias.size() > aliasWidth)
        throw engine::EngineError(
            QStringLiteral("The query cannot be saved: its alias %1 is longer than the %2 characters a saved query "
                           "keeps of an alias.")
                .arg(query.alias)
                .arg(aliasWidth));
    // The search also makes the found record current, and that is the record edit then changes.
    // Saving under a stored name therefore replaces it instead of adding a second one.
    if (findSavedQuery(savedQueries, query.name))
        savedQueries.edit();
    else
        savedQueries.append();
    // From here a change is open on the table. A failure in a field or in the post cancels it, and
    // the same error then goes on to the caller.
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

// Reads whatever record is current, so a successful findSavedQuery or a step through the table has
// to come before it.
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
    // A record without a direction gives -1, which keeps it apart from a stored 0; the default of
    // 1 in SavedQuery does not apply here.
    query.sortDirection = savedQueries.isNull(SortIndx) ? -1 : int(savedQueries.fieldAsInteger(SortIndx));
    return query;
}

// All or nothing: the first bad line throws, so a caller does not get part of the conditions.
// Lines are counted from 1 in the messages.
QList<query::ConditionRow> conditionRowsOf(const SavedQuery& query)
{
    QList<query::ConditionRow> rows;
    QSet<QString> keys;
    for (qsizetype line = 0; line < query.conditionLines.size(); ++line) {
        QString notNumber;
        const std::optional<query::ConditionRow> row = conditionRowOfLine(query.conditionLines[line], &notNumber);
        if (!row)
            throw engine::EngineError(
                QStringLiteral("The saved query %1 cannot be loaded: condition line %2 (%3) holds \"%4\" where a "
                               "number belongs.")
                    .arg(query.name)
                    .arg(line + 1)
                    .arg(query.conditionLines[line], notNumber));
        // Two rows with one key could not both be stored.
        const auto number = [](const std::optional<qint64>& n) { return n ? QString::number(*n) : QString(); };
        // MainIndex, field and Index make the key: 1, City and 2 give "1#City#2". A second row
        // with those three is refused even if its values differ. A blank number stays blank in the
        // key, so it is not the same as 0.
        const QString key =
            number(row->mainIndex) + QLatin1Char('#') + row->field + QLatin1Char('#') + number(row->index);
        if (keys.contains(key))
            throw engine::EngineError(
                QStringLiteral("The saved query %1 cannot be loaded: condition line %2 (%3) repeats an earlier row.")
                    .arg(query.name)
                    .arg(line + 1)
                    .arg(query.conditionLines[line]));
        keys.insert(key);
        rows.append(*row);
    }
    return rows;
}

void applyToDesign(const SavedQuery& saved, const QList<query::ConditionRow>& rows, query::QueryDesign& design)
{
    // Both lists are parsed before the first setter runs, because parsing can throw. Moving a
    // setter above these lines could leave the design half changed.
    const QList<query::FieldReference> view = referencesOf(saved, saved.viewFields, "fields to view");
    const QList<query::FieldReference> sort = referencesOf(saved, saved.sortFields, "sort fields");
    // The joins are found again in the link file; a text that is no join is dropped.
    QList<query::LinkText> joins;
    for (const QString& text : saved.joins)
        if (const std::optional<query::LinkText> join = query::LinkText::parseJoin(text))
            joins.append(*join);
    design.setTables(saved.tables);
    design.setAlias(saved.alias);
    design.setJoins(joins);
    design.setFields(view, sort);
    design.setSortDirection(query::SortDirection(saved.sortDirection));
    if (query::joinsByOr(rows))
        design.enterAdvancedMode();
}

QString changedJoinsMessage(const SavedQuery& saved, const query::QueryDesign& design)
{
    // Sorted copies are compared, so joins that only changed places count as unchanged: A, B
    // against B, A gives an empty message. The message itself lists both in their own order.
    QStringList before = saved.joins;
    QStringList now = query::joinTextsOf(design.joins());
    before.sort();
    now.sort();
    if (before == now)
        return {};
    const auto listed = [](const QStringList& joins) {
        // The prefix indents the first join and the separator the ones after it; an empty list is
        // shown as (none) so that neither part of the message is blank.
        return joins.isEmpty() ? QStringLiteral("  (none)") : QStringLiteral("  ") + joins.join(QStringLiteral("\n  "));
    };
    return QStringLiteral(
               "The links of the alias %1 have changed since the query %2 was saved; it now runs with the "
               "joins the link file gives.\nSaved with:\n%3\nNow:\n%4")
        .arg(saved.alias, saved.name, listed(saved.joins), listed(query::joinTextsOf(design.joins())));
}

} // namespace saved
