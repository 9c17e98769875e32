// BuildSelect and the clauses of the statement.
#include "buildselect.h"

#include "conditionclauses.h"
#include "statementnames.h"
#include "tableletters.h"

#include "engine/engineerror.h"
#include "engine/tables/table.h"

namespace builder {
namespace {

// The position of the sort field's table among the chosen tables: the name
// as written first, then in another letter case.
qsizetype sortTablePosition(const QStringList& tables, const QString& table, const QString& sortField)
{
    // The exact spelling wins, so with the tables Orders and ORDERS a sort field of ORDERS finds
    // position 1 and not 0.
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

void AddViewColumns(QStringList& lines, const BuildInput& input)
{
    // Each column is written with its separator, and the two characters " ," are then cut from the
    // last one.
    for (const QString& field : input.state.viewFields)
        lines.append(fieldReferenceForm(field) + QStringLiteral(" ,"));
    // Without a column the SELECT line keeps its spaces.
    if (!input.state.viewFields.isEmpty())
        lines.last().chop(2);
}

void AddFromTables(QStringList& lines, const BuildInput& input)
{
    const QStringList& tables = input.state.tables;
    // The letters run parallel to the tables: letters.at(i) belongs to tables.at(i).
    const QStringList letters = tableLetters(tables);
    for (qsizetype i = 0; i < tables.size(); ++i) {
        lines.append(tableNameForm(tables.at(i)) + QLatin1Char(' ') + letters.at(i));
        lines.append(QStringLiteral(","));
    }
    if (!tables.isEmpty())
        lines.removeLast();
}

void AddOrderBy(QStringList& lines, const BuildInput& input)
{
    const designer::DesignerState& state = input.state;
    // Worked out again from the same table list as in AddFromTables, so both clauses use the same
    // letter for a table.
    const QStringList letters = tableLetters(state.tables);
    // Each sort field but the last carries the direction itself; the last is
    // followed by the direction line.
    QString eachDirection;
    // Two descending fields X and Y of a first table lettered A give the lines ORDER BY, A."X"
    // DESC, a comma, A."Y" and DESC ;. With neither direction set, no direction word and no
    // semicolon is written.
    if (state.sortDirection == designer::DesignerState::descending)
        eachDirection = QStringLiteral(" DESC");
    else if (state.sortDirection == designer::DesignerState::ascending)
        eachDirection = QStringLiteral(" ASC");
    lines.append(QStringLiteral("ORDER BY"));
    for (qsizetype i = 0; i < state.sortFields.size(); ++i) {
        const QString& sortField = state.sortFields.at(i);
        const std::optional<FieldReference> parts = splitFieldReference(sortField);
        if (!parts)
            throw engine::EngineError(QStringLiteral("The sort field %1 names no field of a table").arg(sortField));
        const QString letter = letters.at(sortTablePosition(state.tables, parts->table, sortField));
        const bool last = i + 1 == state.sortFields.size();
        lines.append(letter + QLatin1Char('.') + quotedFieldName(parts->field) + (last ? QString() : eachDirection));
        lines.append(QStringLiteral(","));
    }
    // Takes away the comma after the last field. With no sort fields it would take the ORDER BY
    // line instead, so BuildSelect calls this only when there is at least one.
    lines.removeLast();
    if (state.sortDirection == designer::DesignerState::descending)
        lines.append(QStringLiteral("DESC ;"));
    else if (state.sortDirection == designer::DesignerState::ascending)
        lines.append(QStringLiteral("ASC ;"));
}

// Writes the clauses in statement order into the caller's list. A refusal of the conditions does
// not stop the work or take lines back: ORDER BY is still appended, and only the answer tells the
// caller to drop the lines. Engine errors pass through and also leave a partly filled list.
bool BuildSelect(QStringList& lines, BuildInput& input)
{
    const designer::DesignerState& state = input.state;
    bool result = true;
    lines.append(state.showDuplicates ? QStringLiteral("SELECT      ") : QStringLiteral("SELECT DISTINCT   "));
    AddViewColumns(lines, input);
    lines.append(QStringLiteral("FROM"));
    AddFromTables(lines, input);
    // The rows must be open before they are counted, and the table is left open afterwards.
    if (!input.conditionRows.isOpen())
        input.conditionRows.open();
    const int conditionRows = input.conditionRows.recordCount();
    const bool severalTables = state.tables.size() > 1;
    // One table without conditions needs no WHERE. Joins are written only for several tables,
    // conditions only when there are rows.
    if (severalTables || conditionRows > 0) {
        lines.append(QStringLiteral("WHERE"));
        if (severalTables) {
            for (qsizetype i = 0; i < state.joins.size(); ++i)
                lines.append((i == 0 ? QString() : QStringLiteral("AND ")) + joinForm(state.joins.at(i)));
        }
        // Opens the group of the conditions; AddConditions writes the closing bracket as its last
        // line. After joins the group is tied on with And.
        lines.append(state.tables.size() == 1 ? QStringLiteral("(") : QStringLiteral("And ("));
        if (conditionRows > 0 && !AddConditions(lines, input))
            result = false;
        // Joins without conditions leave the group just opened with nothing in it, so its "And ("
        // line is removed again.
        if (severalTables && conditionRows == 0)
            lines.removeLast();
    }
    if (!state.sortFields.isEmpty())
        AddOrderBy(lines, input);
    return result;
}

QString statementText(const QStringList& lines)
{
    // The last line gets its line end too, so an empty list gives an empty text and two lines give
    // two line ends.
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace builder
