// The text queries of SAVTXT.DB.
#include "textquerytable.h"

#include "savedquery.h"
#include "savedquerystatement.h"
#include "savedquerytable.h"

#include "engine/engineerror.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"

#include <QDir>

namespace saved {
namespace {

// Keeps queries written as statement text, one record each, under the same name and alias widths
// as the designed queries. Each function that works on records opens a table object of its own, so
// no position or open change passes from one call to the next. Writing creates the table when it
// is missing, while listing, finding and deleting take a missing table as one without queries. A
// name already used by a designed query is refused on writing.
enum TextQueryField { TextName = 0, TextAlias = 1, TextStatement = 2 };

// Opens SAVTXT.DB of the directory; false when there is none and create is false.
bool openTextQueries(engine::Table& table, const QString& workingDirectory, bool create)
{
    if (create)
        engine::ensureTable(textQueryTableLayout(), workingDirectory);
    else if (engine::findFileIgnoringCase(workingDirectory, textQueryTableLayout().fileName).isEmpty())
        return false;
    table.setDatabaseName(QDir(workingDirectory).absolutePath());
    table.setTableName(textQueryTableLayout().fileName);
    table.open();
    return true;
}

bool findByName(engine::Table& table, const QString& name)
{
    table.setIndexName(QString());
    return table.findKey({storedQueryName(name)});
}

} // namespace

const engine::TableLayout& textQueryTableLayout()
{
    using engine::FieldType;
    // Built once, on the first call, and shared by reference after that. The order of the fields
    // must stay that of TextQueryField, whose values are used as positions.
    static const engine::TableLayout layout{
        QStringLiteral("SAVTXT.DB"),
        {
            {"SqlName", FieldType::String, queryNameWidth},
            {"Alias", FieldType::String, aliasWidth},
            {"Statement", FieldType::Memo, 40},
        },
        1,
        // As SAVLOD.DB: the names of Hebrew tables and fields are written in it.
        1255,
    };
    return layout;
}

QStringList textQueryNames(const QString& workingDirectory)
{
    engine::Table table;
    QStringList names;
    if (!openTextQueries(table, workingDirectory, false))
        return names;
    for (table.first(); !table.eof(); table.next())
        names.append(table.fieldAsString(TextName));
    return names;
}

QStringList textQueryNamesOn(const QString& workingDirectory, const QString& alias)
{
    engine::Table table;
    QStringList names;
    if (!openTextQueries(table, workingDirectory, false))
        return names;
    for (table.first(); !table.eof(); table.next()) {
        // The alias is compared without regard to case, so "sales" also lists queries stored under
        // "SALES".
        if (table.fieldAsString(TextAlias).compare(alias, Qt::CaseInsensitive) == 0)
            names.append(table.fieldAsString(TextName));
    }
    return names;
}

std::optional<TextQuery> findTextQuery(const QString& workingDirectory, const QString& name)
{
    engine::Table table;
    if (!openTextQueries(table, workingDirectory, false) || !findByName(table, name))
        return std::nullopt;
    // Joining with line feeds reverses the split in writeTextQuery. The name given back is the
    // stored one, so a request by an overlong name returns it cut.
    return TextQuery{table.fieldAsString(TextName), table.fieldAsString(TextAlias),
                     table.memoLines(TextStatement).join(QLatin1Char('\n'))};
}

void writeTextQuery(const QString& workingDirectory, const TextQuery& query)
{
    // The cut comes before the blank test: fifty spaces followed by a letter would be stored as
    // spaces alone, and so are refused.
    const QString name = storedQueryName(query.name);
    if (name.trimmed().isEmpty())
        throw engine::EngineError(QStringLiteral("The query cannot be saved without a name."));
    if (query.alias.size() > aliasWidth)
        throw engine::EngineError(
            QStringLiteral("The query cannot be saved: its alias %1 is longer than the %2 characters a saved query "
                           "keeps of an alias.")
                .arg(query.alias)
                .arg(aliasWidth));
    // Stored names are already cut, so the cut name is the one to compare. This runs before the
    // table is opened for writing, so a refused name does not create SAVTXT.DB.
    for (const QString& designed : savedQueryNames(workingDirectory)) {
        if (designed == name)
            throw engine::EngineError(
                QStringLiteral("A designed query is saved as %1; give the statement another name.").arg(name));
    }
    engine::Table table;
    openTextQueries(table, workingDirectory, true);
    // A text query of the same name is overwritten; findByName has made its record the current one
    // for edit.
    if (findByName(table, name))
        table.edit();
    else
        table.append();
    try {
        table.setFieldAsString(TextName, name);
        table.setFieldAsString(TextAlias, query.alias);
        // Each line of the statement becomes a memo line; an empty statement is stored as one
        // empty line.
        table.setMemoLines(TextStatement, query.statement.split(QLatin1Char('\n')));
        table.post();
    } catch (...) {
        // Drops the open edit or append, so a failed write does not leave a half-filled record
        // pending.
        table.cancel();
        throw;
    }
}

bool deleteTextQuery(const QString& workingDirectory, const QString& name)
{
    engine::Table table;
    // False stands for a missing table as well as a missing name. The search must succeed first,
    // because deleteRecord removes whichever record is current.
    if (!openTextQueries(table, workingDirectory, false) || !findByName(table, name))
        return false;
    table.deleteRecord();
    return true;
}

} // namespace saved
