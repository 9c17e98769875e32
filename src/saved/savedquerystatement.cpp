// savedQueryNames and savedQueryStatement.
#include "savedquerystatement.h"

#include "savedquery.h"
#include "savedquerytable.h"

#include "builder/buildselect.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "query/joinfinder.h"

#include <QDir>

namespace saved {
namespace {

// Lists the saved queries of a directory and builds the statement of one without a designer. The
// record becomes condition rows, then a fresh design whose joins are found anew, and the builder
// makes the lines from both. The table is opened only once its file is found, so asking about a
// directory without one does not create it.
bool openSavedQueries(engine::Table& table, const QString& workingDirectory)
{
    if (engine::findFileIgnoringCase(workingDirectory, savedQueryTableLayout().fileName).isEmpty())
        return false;
    table.setDatabaseName(QDir(workingDirectory).absolutePath());
    table.setTableName(savedQueryTableLayout().fileName);
    table.open();
    return true;
}

} // namespace

QStringList savedQueryNames(const QString& workingDirectory)
{
    engine::Table table;
    QStringList names;
    if (!openSavedQueries(table, workingDirectory))
        return names;
    for (table.first(); !table.eof(); table.next())
        names.append(table.fieldAsString(SqlName));
    return names;
}

SavedStatement savedQueryStatement(const QString& workingDirectory, const QString& name)
{
    engine::Table table;
    // The name is looked for only in a table that did open; a missing table and a missing name
    // give the same error.
    if (!openSavedQueries(table, workingDirectory) || !findSavedQuery(table, name))
        throw engine::EngineError(QStringLiteral("There is no saved query named %1 in %2")
                                      .arg(name, QDir::toNativeSeparators(QDir(workingDirectory).absolutePath())));
    const SavedQuery query = readSavedQuery(table);
    const QList<query::ConditionRow> rows = conditionRowsOf(query);
    table.close();

    query::QueryDesign design;
    applyToDesign(query, rows, design);
    // The stored joins are dropped so that FindJoins starts from none; query still holds them for
    // the comparison below.
    design.clearJoins();
    // A single table has nothing to connect, so no joins are sought for it.
    if (design.tables().size() > 1 && !query::FindJoins(design))
        throw engine::EngineError(
            QStringLiteral("The tables of the saved query %1 are no longer all connected in the link file of the "
                           "alias %2; mend the links in the link editor.")
                .arg(query.name, query.alias));

    // Changed joins bring a warning, not a refusal: the statement is still built, with the joins
    // found now.
    const QString changed = changedJoinsMessage(query, design);
    if (!changed.isEmpty())
        engine::session().warn(changed);
    builder::Statement built =
        builder::BuildSelect(design, rows, builder::FieldTypes::read(query.alias, builder::conditionTables(rows)));
    if (!built.built())
        throw engine::EngineError(
            QStringLiteral("The saved query %1 cannot be run: %2").arg(query.name, built.refusal->message));
    return SavedStatement{query.alias, std::move(built.lines)};
}

} // namespace saved
