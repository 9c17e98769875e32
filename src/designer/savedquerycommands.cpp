// SaveSqlClick, LodSqlClick, DelSqlBtClick and SavAskiBtClick.
#include "savedquerycommands.h"

#include "chooser/tablechooser.h"
#include "engine/tables/table.h"
#include "platform/prompter.h"
#include "query/conditiontable.h"
#include "saved/savedquery.h"
#include "saved/savedquerytable.h"
#include "saved/statementfile.h"

#include <QDir>

namespace designer {
namespace {

using namespace saved;

// Opens the saved-query table on first use. ensureSavedQueryTable runs before open, and both are
// skipped while the table is already open, so the commands can call this without checking.
void openSavedQueries(engine::Table& table)
{
    if (table.isOpen())
        return;
    ensureSavedQueryTable(table.databaseName());
    table.open();
}

// Closes SAVLOD.DB at the end of a load, whichever way it ends.
class ClosedAtEnd {
public:
    // Holds a reference, so the table must outlive the guard. Copying is deleted because a second
    // guard would close the table a second time.
    explicit ClosedAtEnd(engine::Table& table) : table_(table) { }
    ~ClosedAtEnd() { table_.close(); }
    ClosedAtEnd(const ClosedAtEnd&) = delete;
    ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

private:
    engine::Table& table_;
};

} // namespace

void SaveSqlClick(DesignerHost& designer)
{
    QString name;
    if (!chooser::ChooseQueryName(chooser::QueryNameMode::Naming, name) || name.isEmpty())
        return;
    engine::Table& table = designer.savedQueries();
    openSavedQueries(table);
    table.first();
    // The question is asked only when the name is found. A refusal leaves before the condition
    // rows are posted or anything is written.
    if (findSavedQuery(table, name) &&
        !platform::prompter().confirm(
            QStringLiteral("A query by that name is already exist. do you want to replace it with the new one?"),
            platform::MessageKind::Warning))
        return;
    engine::Table& rows = designer.askTable();
    // A row still being edited is posted first, so that readConditionRows takes its new values
    // into the saved query.
    if (rows.isEditing())
        rows.post();
    rows.setIndexName(QString());
    writeSavedQuery(table, savedQueryOf(name, designer.query(), query::readConditionRows(rows)));
}

void LodSqlClick(DesignerHost& designer)
{
    QString name;
    if (!chooser::ChooseQueryName(chooser::QueryNameMode::Loading, name))
        return;
    engine::Table& table = designer.savedQueries();
    openSavedQueries(table);
    // Declared right after the table is opened, so that the early return below and an exception
    // from reading or applying the query close it too.
    ClosedAtEnd closed(table);
    if (!findSavedQuery(table, name))
        return;
    // Read and checked whole before anything of the designer changes.
    const SavedQuery query = readSavedQuery(table);
    // Converted before applyToDesign: if this throws, the design and its condition rows are still
    // as they were.
    const QList<query::ConditionRow> rows = conditionRowsOf(query);
    applyToDesign(query, rows, designer.query());
    query::writeConditionRows(designer.askTable(), rows);
    designer.showLoadedQuery();
    // Needs the design as applyToDesign left it, since it compares the saved query with the
    // result. A message here only informs; the load stands.
    const QString changed = changedJoinsMessage(query, designer.query());
    if (!changed.isEmpty())
        platform::prompter().inform(changed, platform::MessageKind::Warning);
}

// Neither the dialog's answer nor the name is used afterwards: Deleting mode leaves nothing for
// this command to do.
void DelSqlBtClick()
{
    QString name;
    chooser::ChooseQueryName(chooser::QueryNameMode::Deleting, name);
}

void SavAskiBtClick(DesignerHost& designer)
{
    QStringList lines;
    // A failed build and a build without lines end alike, before the user is asked for a file.
    if (!designer.buildStatementLines(lines) || lines.isEmpty()) {
        platform::prompter().inform(QStringLiteral("Please, finish the query first!"), platform::MessageKind::Error);
        return;
    }
    platform::SaveFileRequest request;
    request.title = QStringLiteral("Save the query as aski file");
    request.defaultSuffix = QStringLiteral("SQL");
    request.filter = QStringLiteral("SQL Querys (*.SQL);;All files (*.*)");
    request.directory = QDir::currentPath();
    const std::optional<QString> path = platform::prompter().askSaveFileName(request);
    // No path and an empty path both mean that nothing is written.
    if (!path || path->isEmpty())
        return;
    writeStatementFile(withStatementExtension(*path), lines);
}

} // namespace designer
