// BuildSelect and the clauses of the statement.
#include "buildselect.h"

#include "conditionclauses.h"
#include "statementnames.h"
#include "tableletters.h"

#include "engine/engineerror.h"

namespace builder {
namespace {

using query::SortDirection;

// The position of the sort field's table among the chosen tables: the name
// as written first, then in another letter case.
qsizetype sortTablePosition(const QStringList& tables, const QString& table, const QString& sortField)
{
    // The exact spelling goes first: with both Orders and ORDERS chosen, a sort field of ORDERS
    // gets the letter of its own table, not of the first that matches without case.
    qsizetype position = tables.indexOf(table);
    if (position < 0) {
        for (qsizetype i = 0; i < tables.size() && position < 0; ++i)
            if (tables.at(i).compare(table, Qt::CaseInsensitive) == 0)
                position = i;
    }
    if (position < 0)
        throw engine::EngineError(
            QStringLiteral("The sort field %1 is of a table that is not among the query's tables").arg(sortField));
    return position;
}

} // namespace

// Each column line ends in " ,"; those two characters are cut off the last one, so that no comma
// stands before FROM.
void AddViewColumns(QStringList& lines, const query::QueryDesign& query)
{
    for (const query::FieldReference& field : query.viewFields())
        lines.append(fieldReferenceForm(field) + QStringLiteral(" ,"));
    // Without a column the SELECT line keeps its spaces.
    if (!query.viewFields().isEmpty())
        lines.last().chop(2);
}

void AddFromTables(QStringList& lines, const query::QueryDesign& query)
{
    const QStringList& tables = query.tables();
    const QStringList letters = tableLetters(tables);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        lines.append(tableNameForm(tables.at(i)) + QLatin1Char(' ') + letters.at(i));
        lines.append(QStringLiteral(","));
    }
    // The loop leaves a comma line after the last table too, which goes here. With no tables it
    // added nothing, and removeLast would take the caller's FROM line.
    if (!tables.isEmpty())
        lines.removeLast();
}

// Needs at least one sort field: with none, the removeLast below would take the ORDER BY line
// itself, so BuildSelect asks hasSortFields first. Two fields sorted descending give ORDER BY, the
// first field with DESC, a comma, the second field bare, and "DESC ;".
void AddOrderBy(QStringList& lines, const query::QueryDesign& query)
{
    const QStringList letters = tableLetters(query.tables());
    // Each sort field but the last carries the direction itself; the last is
    // followed by the direction line.
    QString eachDirection;
    // With neither direction this stays empty, and no direction line or semicolon follows the last
    // field.
    if (query.sortDirection() == SortDirection::Descending)
        eachDirection = QStringLiteral(" DESC");
    else if (query.sortDirection() == SortDirection::Ascending)
        eachDirection = QStringLiteral(" ASC");
    lines.append(QStringLiteral("ORDER BY"));
    const QList<query::FieldReference>& sortFields = query.sortFields();
    for (qsizetype i = 0; i < sortFields.size(); ++i) {
        const query::FieldReference& sortField = sortFields.at(i);
        const QString letter = letters.at(sortTablePosition(query.tables(), sortField.table, sortField.text()));
        const bool last = i + 1 == sortFields.size();
        lines.append(letter + QLatin1Char('.') + quotedFieldName(sortField.field) + (last ? QString() : eachDirection));
        lines.append(QStringLiteral(","));
    }
    lines.removeLast();
    if (query.sortDirection() == SortDirection::Descending)
        lines.append(QStringLiteral("DESC ;"));
    else if (query.sortDirection() == SortDirection::Ascending)
        lines.append(QStringLiteral("ASC ;"));
}

Statement BuildSelect(const query::QueryDesign& query, const QList<query::ConditionRow>& rows, const FieldTypes& types,
                      const QLocale& locale, const QDate& today)
{
    Statement statement;
    QStringList& lines = statement.lines;
    lines.append(query.showsDuplicates() ? QStringLiteral("SELECT      ") : QStringLiteral("SELECT DISTINCT   "));
    AddViewColumns(lines, query);
    lines.append(QStringLiteral("FROM"));
    AddFromTables(lines, query);
    const bool severalTables = query.tables().size() > 1;
    if (severalTables || !rows.isEmpty()) {
        lines.append(QStringLiteral("WHERE"));
        if (severalTables) {
            for (qsizetype i = 0; i < query.joins().size(); ++i)
                lines.append((i == 0 ? QString() : QStringLiteral("AND ")) + joinForm(query.joins().at(i)));
        }
        lines.append(query.tables().size() == 1 ? QStringLiteral("(") : QStringLiteral("And ("));
        // Kept because the opening line may have to be rewritten once the conditions are known.
        const qsizetype opening = lines.size() - 1;
        // AddConditions writes the closing parenthesis itself. Without rows the "And (" just added
        // is taken back, as nothing would close it.
        if (!rows.isEmpty())
            statement.refusal =
                AddConditions(lines, ConditionInput{query, rows, types, locale, today}, statement.checkedRows);
        else if (severalTables)
            lines.removeLast();
        // "A And (x) OR (y)" would take (y) without the joins A: the groups
        // joined by OR stand in one pair of parentheses after the joins.
        if (severalTables && statement.built() && !rows.isEmpty() &&
            lines.indexOf(QStringLiteral(") OR ("), opening) >= 0) {
            // Joins J with the groups (x) OR (y) become J And ((x) OR (y)). Only a whole line
            // equal to ") OR (" counts, so an OR within one group or inside a value changes
            // nothing.
            lines[opening] = QStringLiteral("And ((");
            lines.last() += QLatin1Char(')');
        }
    }
    // Also reached after a refusal, so a sort field of an unknown table throws even then.
    if (query.hasSortFields())
        AddOrderBy(lines, query);
    return statement;
}

QList<query::ConditionRow> rowsAfterBuild(const QList<query::ConditionRow>& rows, const Statement& statement)
{
    QList<query::ConditionRow> kept = rows;
    // A row is counted before its literal is made, so one refused for an invalid value is trimmed
    // too: when that is the third row, checkedRows is 3 and indexes 0 to 2 are trimmed. A row
    // refused for a missing kind or value stays whole.
    for (int i = 0; i < statement.checkedRows && i < kept.size(); ++i)
        kept[i] = kept[i].withOwnValuesOnly();
    return kept;
}

QString statementText(const QStringList& lines)
{
    QString text;
    // The last line gets its line end too; no lines give an empty text.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace builder
