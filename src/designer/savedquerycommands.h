// The designer's saved-query commands: SaveSqlClick, LodSqlClick,
// DelSqlBtClick and SavAskiBtClick, with the dialog that names and picks
// queries and the save-file dialog. The records and the export file are
// saved/'s; these are the window's commands on them.
#pragma once

#include <QStringList>

namespace engine {
class Table;
}
namespace query {
class QueryDesign;
}

namespace designer {

// What the commands need of an open designer (the window is one).
class DesignerAccess {
public:
    virtual ~DesignerAccess() = default;

    virtual query::QueryDesign& query() = 0;
    // ASKPRM.DB, open while the designer is.
    virtual engine::Table& askTable() = 0;
    // SaveSqlTbl, bound to SAVLOD.DB in the designer's working directory.
    virtual engine::Table& savedQueries() = 0;
    // The statement lines exactly as "Execute&" builds them; false when
    // the builder refused the condition rows (the refusal has been shown).
    virtual bool buildStatementLines(QStringList& lines) = 0;
    // After a load replaced the query and the condition rows: show the
    // lists, return to the conditions page and build the diagram anew
    // from the link file.
    virtual void showLoadedQuery() = 0;
};

// "Save the query": asks for a name and saves the designer's query under
// it, after asking before it replaces a query of that name.
void SaveSqlClick(DesignerAccess& designer);

// "Load query": replaces the designer's query by a saved one.
void LodSqlClick(DesignerAccess& designer);

// "Delete query": the dialog in which the user deletes saved queries.
void DelSqlBtClick();

// "Save the query as aski file": the statement lines to a text file.
void SavAskiBtClick(DesignerAccess& designer);

} // namespace designer
