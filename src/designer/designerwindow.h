// TMSqlDlg, the query designer window, and OpenDesigner, which opens it.
//
// The window is thin: what the query is lives in one query::QueryDesign
// (alias, chosen tables, joins, fields to view and sort, direction, options)
// and in the condition rows of ASKPRM.DB; the statement builder and saved
// queries read and write those without the window. The window holds the diagram
// (DesignerDiagram), page "2" (FieldListsPage), the walk between the three
// pages and the execution of the statement.
#pragma once

#include "designerhost.h"

#include "query/querydesign.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QListWidget;
class QTableView;

namespace diagram {
class TPanelListBox;
class TScrollEngListBox;
} // namespace diagram

namespace engine {
class Table;
namespace sql {
class ResultModel;
}
} // namespace engine

namespace resultview {
class GridNavigator;
}

namespace Ui {
class TMSqlDlg;
}

namespace designer {

class ConditionsPage;
class DesignerDiagram;
class FieldListsPage;
class StatementView;

// Opens the query designer on the chosen tables; returns when it is closed.
// More than one table that the link file does not connect: the message
// "Some of the choosen tables has no conections!", then the suggested links
// that would connect them (OfferConnectingLinks); the window opens when
// links written then connect them.
void OpenDesigner(const QString& alias, const QStringList& tables);

class TMSqlDlg : public QDialog, public DesignerHost {
    Q_OBJECT

public:
    // FormCreate: ASKPRM.DB and SAVLOD.DB are taken from the working
    // directory at this moment.
    explicit TMSqlDlg(QWidget* parent = nullptr);
    ~TMSqlDlg() override;

    query::QueryDesign& query() override { return query_; }
    const query::QueryDesign& query() const { return query_; }
    // AskTable, on ASKPRM.DB; open from OpenDesigner's opening to its end.
    engine::Table& askTable() override;
    // Tbl, the spare table pointed at one table box's table at a time.
    engine::Table& spareTable();
    // SaveSqlTbl, on SAVLOD.DB in the working directory.
    engine::Table& savedQueries() override { return *savedQueries_; }

    int pageIndex() const override;
    // Forward and back: OKBtn (and ExecItem) and BackBtn.
    void OKBtnClick();
    void BackBtnClick() override;
    // Refills TheFields, SortLst and SortGrp with their enabled states from
    // the query; on page "2" also OKBtn and ExecItem.
    void showState() override;
    // OKBtn and ExecItem together.
    void setOkEnabled(bool enabled) override;
    // The statement lines as "Execute&" runs them and the export writes
    // them; false when the builder refused the condition rows, whose
    // refusal has then been shown (and the designer stepped back when it
    // says so).
    bool buildStatementLines(QStringList& lines) override;
    // After a saved query replaced the query and the condition rows: the
    // conditions page, the query's lists and a diagram built anew from the
    // link file.
    void showLoadedQuery() override;
    // SetBoxTable: Tbl names the table of the box whose field list this is.
    void SetBoxTable(const QListWidget* list);
    // The diagram's field list events, by page: conditions on page "1",
    // fields to view on page "2", nothing on page "3".
    void BoxMouseDown(diagram::TScrollEngListBox* list, Qt::MouseButton button, const QPoint& pos);
    void BoxKeyPress(diagram::TScrollEngListBox* list);
    void PnlDblClick(diagram::TPanelListBox* panel);

    // OpenDesigner's steps before the window shows: the alias and a copy of
    // the chosen tables, ASKPRM.DB open, the joins found in the link file and
    // the diagram built, then FormShow. False, with no diagram, when more
    // than one table is chosen and the link file does not connect them all.
    bool prepare(const QString& alias, const QStringList& tables);
    // "&Cancel" (also Escape) and "&Exit": ask "Do you want to exit?" and
    // end the designer with the Cancel result on OK.
    void CancelBtnClick();
    void CloseBtClick();
    // Ends the designer with the result, without a question.
    void closeDesigner(int result) override;

    DesignerDiagram& diagram() { return *diagram_; }
    FieldListsPage& fieldListsPage() { return *fieldListsPage_; }
    ConditionsPage& conditionsPage() { return *conditionsPage_; }
    // The statement as "Execute&" would run it, beside the window (F4).
    StatementView& statementView() { return *statementView_; }
    // The result shown on page "3"; null before the first run and after a
    // run the engine refused.
    engine::sql::ResultModel* resultModel() const { return resultModel_.get(); }

    // How long loading and running may take before the progress dialog
    // shows, in milliseconds.
    void setProgressDelay(int milliseconds);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    // Frees the boxes and lines and clears the joins; then the diagram of one
    // table, or FindJoins and the diagram only when it answers true.
    void rebuildDiagram();
    // Opens ASKPRM.DB for the designer, for exclusive use.
    void openAskTable();
    // Drags the selected fields of a box's field list; the drop targets
    // (AskGrid, TheFields, SortLst) take the list as the drag's source.
    void startFieldDrag(diagram::TScrollEngListBox* list);
    // FormShow's work: no condition rows, "&Prev" disabled.
    void FormShow();
    void wireControls();
    void makeStatementView();
    // "Back to design": the edited text becomes the design when it fits one
    // the link file's joins give; otherwise the user is told the part that
    // does not fit and the query stays as text. False then.
    bool takeTextIntoDesign();
    // "Load Saved Statement...": a text query of the alias into the
    // statement view, as text; false when there is none or the user cancelled.
    bool loadTextQuery();
    // "Save Query" while the statement is edited as text: a text query.
    void saveTextQuery();
    // Builds the statement, runs it and shows its rows; false when the
    // builder refused or the user cancelled.
    bool executeQuery();
    // NumLbl shows the count, widened with its frame when the count is wider than it.
    void showRecordCount(qint64 count);
    void setResult(std::unique_ptr<engine::sql::ResultModel> model);
    void growWithTheWindow();
    void showResultCommands();
    void showPage(int index);

    std::unique_ptr<Ui::TMSqlDlg> ui_;
    query::QueryDesign query_;
    QString workingDirectory_;
    std::unique_ptr<engine::Table> askTable_;
    std::unique_ptr<engine::Table> spareTable_;
    std::unique_ptr<DesignerDiagram> diagram_;
    std::unique_ptr<FieldListsPage> fieldListsPage_;
    std::unique_ptr<engine::sql::ResultModel> resultModel_;
    std::unique_ptr<resultview::GridNavigator> navigator_;
    int progressDelayMs_ = 400;
    std::unique_ptr<engine::Table> savedQueries_;
    ConditionsPage* conditionsPage_ = nullptr; // a child of the window, freed first
    StatementView* statementView_ = nullptr; // a child of the window, freed before the pages
};

} // namespace designer
