// DesignerHost: the one seam between the designer window and its pages and
// commands (the conditions page, the fields page, the saved-query commands):
// the query and the tables they work on, and the few steps of the window
// they take. The window is the host; a test may be another.
#pragma once

#include <QStringList>

namespace engine {
class Table;
}
namespace query {
class QueryDesign;
}

namespace designer {

class DesignerHost {
public:
    virtual ~DesignerHost() = default;

    virtual query::QueryDesign& query() = 0;
    // AskTable, on ASKPRM.DB; open while the designer is.
    virtual engine::Table& askTable() = 0;
    // SaveSqlTbl, bound to SAVLOD.DB in the designer's working directory.
    virtual engine::Table& savedQueries() = 0;

    // The notebook's page: 0 conditions, 1 fields to view and sort, 2 result.
    virtual int pageIndex() const = 0;
    // "&Prev".
    virtual void BackBtnClick() = 0;
    // OKBtn and ExecItem together.
    virtual void setOkEnabled(bool enabled) = 0;
    // Refills TheFields, SortLst and SortGrp from the query.
    virtual void showState() = 0;
    // The statement lines exactly as "Execute&" builds them; false when the
    // builder refused the condition rows (the refusal has been shown).
    virtual bool buildStatementLines(QStringList& lines) = 0;
    // After a load replaced the query and the condition rows: the lists, the
    // conditions page and the diagram built anew from the link file.
    virtual void showLoadedQuery() = 0;
    // Ends the designer with the result, without a question.
    virtual void closeDesigner(int result) = 0;
};

} // namespace designer
