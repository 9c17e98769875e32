// savedQueryNames and savedQueryStatement.
#include "savedquerystatement.h"

#include "savedquery.h"
#include "savedquerytable.h"

#include "builder/buildselect.h"
#include "designer/conditiontable.h"
#include "designer/designerstate.h"
#include "designer/joinfinder.h"
#include "engine/engineerror.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "platform/prompter.h"

#include <QDir>
#include <QTemporaryDir>

namespace saved {
namespace {

// Keeps the builder's refusals to report them as the command's error; a
// password is still asked of the prompter that was in place before it.
class CollectingPrompter : public platform::Prompter {
public:
    explicit CollectingPrompter(platform::Prompter& outer) : outer_(outer) { }

    void inform(const QString& text, platform::MessageKind) override { texts.append(text); }
    // A question is collected like a message and answered with no, so nothing is agreed to on the
    // user's behalf.
    bool confirm(const QString& text, platform::MessageKind) override
    {
        texts.append(text);
        return false;
    }
    std::optional<QString> askPassword(const QString& tableName) override { return outer_.askPassword(tableName); }
    std::optional<QString> askLogin(const engine::LoginRequest& request) override { return outer_.askLogin(request); }
    // Answers as a cancelled dialog would, without showing one.
    std::optional<QString> askSaveFileName(const platform::SaveFileRequest&) override { return std::nullopt; }

    QStringList texts;

private:
    platform::Prompter& outer_;
};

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
    // A missing table gives an empty list, not an error.
    if (!openSavedQueries(table, workingDirectory))
        return names;
    for (table.first(); !table.eof(); table.next())
        names.append(table.fieldAsString(SqlName));
    return names;
}

// Reads the record into values, rebuilds a designer state from them, finds the joins anew and runs
// the builder on that state with a temporary condition table. No designer object takes part.
SavedStatement savedQueryStatement(const QString& workingDirectory, const QString& name)
{
    engine::Table table;
    // findSavedQuery runs only on a table that was opened. A missing table and a missing name end
    // in the same error.
    if (!openSavedQueries(table, workingDirectory) || !findSavedQuery(table, name))
        throw engine::EngineError(QStringLiteral("There is no saved query named %1 in %2")
                                      .arg(name, QDir::toNativeSeparators(QDir(workingDirectory).absolutePath())));
    const SavedQuery query = readSavedQuery(table);
    const QList<ConditionTexts> rows = conditionRowsOf(query);
    // The steps below work from query and rows alone, so the table need not stay open while the
    // statement is built.
    table.close();

    designer::DesignerState state;
    applyToState(query, state);
    // The joins stored with the query are dropped, so that FindJoins starts from an empty list. A
    // single table has nothing to join and skips the search.
    state.joins.clear();
    if (state.tables.size() > 1 && !designer::FindJoins(state))
        throw engine::EngineError(
            QStringLiteral("The tables of the saved query %1 are no longer all connected in the link file of the "
                           "alias %2; mend the links in the link editor.")
                .arg(query.name, query.alias));

    // The condition rows go to a private ASKPRM.DB, so a designer open in
    // the working directory keeps its own.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw engine::EngineError(
            QStringLiteral("No temporary folder for the condition rows: %1").arg(scratch.errorString()));
    // Declared after scratch and so destroyed before it: the table object is gone by the time the
    // temporary folder is removed.
    engine::Table conditionRows;
    designer::openConditionTable(conditionRows, scratch.path());
    LoadConditionRows(conditionRows, rows);

    SavedStatement statement;
    statement.alias = query.alias;
    // The prompter in place is taken as the outer one before the collector replaces it. In the
    // other order the collector would pass password requests to itself without end.
    CollectingPrompter refusals(platform::prompter());
    const platform::ScopedPrompter collecting(refusals);
    builder::BuildInput input{state, conditionRows, [] {}};
    // On a refusal the collected texts, joined by spaces, become the reason in the error.
    if (!builder::BuildSelect(statement.lines, input))
        throw engine::EngineError(QStringLiteral("The saved query %1 cannot be run: %2")
                                      .arg(query.name, refusals.texts.join(QLatin1Char(' '))));
    return statement;
}

} // namespace saved
