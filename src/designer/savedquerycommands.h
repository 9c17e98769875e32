// The designer's saved-query commands: SaveSqlClick, LodSqlClick,
// DelSqlBtClick and SavAskiBtClick, with the dialog that names and picks
// queries and the save-file dialog. The records and the export file are
// saved/'s; these are the window's commands on them.
#pragma once

#include "designerhost.h"

namespace designer {

// "Save the query": asks for a name and saves the designer's query under
// it, after asking before it replaces a query of that name.
void SaveSqlClick(DesignerHost& designer);

// "Load query": replaces the designer's query by a saved one.
void LodSqlClick(DesignerHost& designer);

// "Delete query": the dialog in which the user deletes saved queries.
void DelSqlBtClick();

// "Save the query as aski file": the statement lines to a text file.
void SavAskiBtClick(DesignerHost& designer);

} // namespace designer
