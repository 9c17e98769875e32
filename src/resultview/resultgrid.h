// ResultGrid: the grid of a query's rows, as the designer's result page
// and the SQL window show them. Over the engine's lazy ResultModel it shows
// the rows as a person reads them (ResultDisplayModel) and gives the
// commands a person expects of a result:
//   Copy (Ctrl+C): the selected cells as tab-separated text with headings;
//   Select All (Ctrl+A), every row where they are not too many;
//   a click on a heading sorts by it: ascending, descending, then back to
//   the statement's order, among the rows at hand without running the
//   statement again (a result past sortableRows is not sorted here);
//   Find (Ctrl+F), Find Next (F3), Find Previous (Shift+F3);
//   a double click on a memo opens its text, on a graphic its picture;
//   Export Rows... and Chart... for the menus and tool bars of its window.
// The commands are actions of the grid (and its context menu), so a window
// puts the same action in its menu and on its tool bar.
#pragma once

#include "resultdisplaymodel.h"
#include "rowfinder.h"

#include "export/exportoptions.h"

#include <QTableView>

class QAction;

namespace engine::sql {
class ResultModel;
}

namespace resultview {

class FindBar;

class ResultGrid : public QTableView {
    Q_OBJECT
public:
    explicit ResultGrid(QWidget* parent = nullptr);
    ~ResultGrid() override;

    // The result shown; null shows nothing and disables the commands that need rows.
    void setResultModel(engine::sql::ResultModel* model);
    engine::sql::ResultModel* resultModel() const { return display_.resultModel(); }
    ResultDisplayModel& displayModel() { return display_; }

    QAction* copyAction() const { return copy_; }
    QAction* selectAllAction() const { return selectAll_; }
    QAction* findAction() const { return find_; }
    QAction* exportAction() const { return export_; }
    QAction* chartAction() const { return chart_; }

    // Select All: every row of a whole result of at most sortableRows rows
    // (fetched first), the rows at hand of a larger one.
    void selectAllRows();
    // The text Copy puts on the clipboard.
    QString selectionText() const;
    void copySelection();
    // One click on the heading of the column.
    void sortByHeading(int column);
    // The next or previous cell holding the text made current; false when none does.
    bool find(const QString& text, FindDirection direction);
    FindBar& findBar() { return *findBar_; }
    // The tooltip of the cell: the model's, or else its whole text when the cell shows it cut short.
    QString toolTipAt(const QModelIndex& index) const;
    // Memo and graphic values opened whole; other values nothing.
    void showValue(const QModelIndex& index);
    void exportRows();
    // Chart...: the chart dialog, or why the result cannot be charted.
    void showChart();

    // The code page the result's alias names (codePageOfAlias), offered by the export; 0 for none.
    void setAliasCodePage(int codePage) { aliasCodePage_ = codePage; }

    // How long an export may take before its progress dialog shows, in milliseconds.
    void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

    // Rows a heading click sorts in the grid, at most.
    static constexpr qint64 sortableRows = 200000;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* addCommand(const char* name, const QString& text, const QKeySequence& keys);
    void placeFindBar();
    void showCommandsState();
    // Fetches every row when the result is whole and small enough; false, told, otherwise.
    bool allRowsAtHand();

    ResultDisplayModel display_;
    FindBar* findBar_;
    QAction* copy_;
    QAction* selectAll_;
    QAction* find_;
    QAction* findNext_;
    QAction* findPrevious_;
    QAction* export_;
    QAction* chart_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    resultexport::ExportOptions exportOptions_;
    int progressDelayMs_ = 400;
    int aliasCodePage_ = 0;
};

} // namespace resultview
