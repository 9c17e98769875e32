// TDBDlg, the table chooser and the query naming dialog. One dialog, TDBDlg, picks
// the tables of a new query (ChooseTables) and names, picks or deletes the
// saved queries of SAVLOD.DB in the working directory (ChooseQueryName).
// Each routine makes a fresh dialog, shows it through platform::runModal and
// frees it on every way out.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class QItemSelection;
class QListWidget;
class QModelIndex;

namespace engine {
class Table;
}

namespace Ui {
class TDBDlg;
}

namespace chooser {

class ChooserListBox;
class TableColumnListModel;

enum class QueryNameMode {
    Naming, // asks for the name to save a query under
    Loading, // picks a saved query to load
    Deleting, // deletes saved queries, as many as the user likes
};

// Lets the user choose tables of the alias; fills the list with the chosen
// names in alphabetical order and answers false (and an empty list) when the
// user cancelled.
bool ChooseTables(const QString& alias, QStringList& tables);

// The saved-query dialog in one of its modes. Naming: true and the typed
// name, when the user confirmed one. Loading: true and the picked query's
// name. Deleting: always true, no name; deleting happens in the dialog.
// On false the name is emptied.
bool ChooseQueryName(QueryNameMode mode, QString& name);

class TDBDlg : public QDialog {
    Q_OBJECT

public:
    explicit TDBDlg(QWidget* parent = nullptr);
    ~TDBDlg() override;

    // Table chooser mode: the names offered, in this order, and the names
    // chosen, in the order DstList shows them.
    void setSourceTables(const QStringList& names);
    QStringList chosenTables() const;

    // The moves between the two lists.
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void ExcAllBtnClick();
    void UpdateNextButton();
    void SetButtons();
    void SetItem(QListWidget& list, int index);
    static int GetFirstSelection(const QListWidget& list);
    // Moves the selected items of `list` to `target`, from the last to the first.
    static void MoveSelected(QListWidget& list, ChooserListBox& target);

    // Drag and drop between the lists: the handlers take the drag's source
    // and the list under the mouse.
    bool DstListDragOver(QObject* source, ChooserListBox& target);
    void DstListDragDrop(QObject* source, ChooserListBox& target);
    void SrcListDragDrop(QObject* source, ChooserListBox& target);
    // Enter in either list moves its selected names to the other one.
    bool SrcListKeyDown(ChooserListBox& list, int key);

    // Saved-query modes. setQueryNameMode shows the panel of the mode and,
    // for loading and deleting, opens SvTbl on SAVLOD.DB.
    void setQueryNameMode(QueryNameMode mode);
    // The name typed in SqlName, and the SqlName of SvTbl's current record.
    QString typedName() const;
    QString currentQueryName() const;
    void closeSavedQueries();
    engine::Table& savedQueries() { return *SvTbl_; }

    void SqlNameChange();
    void SqlListClick();
    void DelSqlBtClick();

private:
    void wireTableChooser();
    void wireSavedQueries();
    void enableRecordButtons(bool enabled);
    int selectedQueryRow() const;
    bool isOneOfTheLists(const QObject* object) const;

    std::unique_ptr<Ui::TDBDlg> ui_;
    std::unique_ptr<engine::Table> SvTbl_;
    TableColumnListModel* queryNames_ = nullptr; // owned by the dialog
};

} // namespace chooser
