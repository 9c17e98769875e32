// The table chooser and the query naming dialog. One dialog, TDBDlg, picks
// the tables of a new query (ChooseTables) and names, picks or deletes the
// saved queries of SAVLOD.DB in the working directory (ChooseQueryName).
// Each routine makes a fresh dialog, shows it through platform::runModal and
// frees it on every way out.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class QListWidget;

namespace Ui {
class TDBDlg;
}

namespace chooser {

class ChooserListBox;

// Lets the user choose tables of the alias; fills the list with the chosen
// names in alphabetical order and answers false (and an empty list) when the
// user cancelled.
bool ChooseTables(const QString& alias, QStringList& tables);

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void wireTableChooser();
    bool isOneOfTheLists(const QObject* object) const;

    std::unique_ptr<Ui::TDBDlg> ui_;
    bool centred_ = false;
};

} // namespace chooser
