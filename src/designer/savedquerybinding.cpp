// SavedQueryBinding.
#include "savedquerybinding.h"

#include "designerwindow.h"

#include "engine/tables/table.h"
#include "saved/savedquerytable.h"

namespace designer {

// Gives the saved-query code its access to the designer window by forwarding state, condition
// rows, statement building and display to it. Only the saved-query table is owned here, set up
// once in the constructor. The window is held by reference, so it must outlive this object.
SavedQueryBinding::SavedQueryBinding(TMSqlDlg& window) : window_(window), savedQueries_(new engine::Table)
{
    savedQueries_->setObjectName(QStringLiteral("SaveSqlTbl"));
    savedQueries_->setDatabaseName(window.workingDirectory());
    savedQueries_->setTableName(saved::savedQueryTableLayout().fileName);
}

// Defaulted here, where table.h is included, because unique_ptr needs the complete engine::Table
// to delete it.
SavedQueryBinding::~SavedQueryBinding() = default;

DesignerState& SavedQueryBinding::state()
{
    return window_.state();
}

engine::Table& SavedQueryBinding::conditionRows()
{
    return window_.askTable();
}

bool SavedQueryBinding::buildStatement(QStringList& lines)
{
    return window_.buildStatementLines(lines);
}

void SavedQueryBinding::showLoadedQuery()
{
    window_.showLoadedQuery();
}

} // namespace designer
