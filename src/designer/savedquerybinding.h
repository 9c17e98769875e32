// SavedQueryBinding: the designer window as saved queries see it, with the
// window's table component SaveSqlTbl on SAVLOD.DB.
#pragma once

#include "saved/designeraccess.h"

#include <memory>

namespace designer {

class TMSqlDlg;

class SavedQueryBinding : public saved::DesignerAccess {
public:
    explicit SavedQueryBinding(TMSqlDlg& window);
    ~SavedQueryBinding() override;

    DesignerState& state() override;
    engine::Table& conditionRows() override;
    engine::Table& savedQueries() override { return *savedQueries_; }
    bool buildStatement(QStringList& lines) override;
    void showLoadedQuery() override;

private:
    TMSqlDlg& window_;
    std::unique_ptr<engine::Table> savedQueries_;
};

} // namespace designer
