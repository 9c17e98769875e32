// DesignerAccess: what the saved-query commands need of an open designer,
// so they work on its state and tables without knowing its window.
#pragma once

#include <QStringList>

namespace designer {
struct DesignerState;
}
namespace engine {
class Table;
}

namespace saved {

class DesignerAccess {
public:
    virtual ~DesignerAccess() = default;

    virtual designer::DesignerState& state() = 0;
    // ASKPRM.DB, open while the designer is.
    virtual engine::Table& conditionRows() = 0;
    // SaveSqlTbl, bound to SAVLOD.DB in the designer's working directory.
    virtual engine::Table& savedQueries() = 0;
    // The statement lines exactly as "Execute&" builds them; false when
    // the builder refused the condition rows (it has said why).
    virtual bool buildStatement(QStringList& lines) = 0;
    // After a load replaced the state and the condition rows: show the
    // lists, return to the conditions page and build the diagram anew
    // from the link file.
    virtual void showLoadedQuery() = 0;
};

} // namespace saved
