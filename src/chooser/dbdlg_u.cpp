/*
 * Runs a modal dialog in which the user moves table names between a source list and a list of
 * chosen ones. ChooseTables loads and sorts the names, fills the source list and, once the dialog
 * is accepted, reads the chosen list back. Buttons, drops and Enter all end in the same few click
 * methods, which move the items, then restore selection, focus and arrow buttons through SetItem,
 * and then update the Next button. The two list boxes hold the only record of what is chosen, so a
 * name is in one list or the other.
 */
#include "dbdlg_u.h"

#include "chooserlistbox.h"
#include "ui_dbdlg_u.h"

#include "engine/tables/tableservices.h"
#include "platform/modalrun.h"
#include "platform/prompter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace chooser {
namespace {

constexpr int listItemHeight = 16;

void sortIgnoringCase(QStringList& names)
{
    // Names that differ only in case count as equal and keep the order in which they were
    // delivered.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

} // namespace

bool ChooseTables(const QString& alias, QStringList& tables)
{
    const QString aliasName = alias; // the caller's text may be the list's own
    TDBDlg dialog;
    tables = engine::listTableNames(aliasName, false);
    sortIgnoringCase(tables);
    dialog.setSourceTables(tables);
    // Emptied before the dialog runs, so that a cancelled choice leaves the caller an empty list
    // and not the names on offer.
    tables.clear();
    if (platform::runModal(dialog) != QDialog::Accepted)
        return false;
    tables.append(dialog.chosenTables());
    return true;
}

TDBDlg::TDBDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TDBDlg>())
{
    ui_->setupUi(this);
    setFixedSize(416, 231);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    const QStyle* look = style();
    ui_->OKBtn->setIcon(look->standardIcon(QStyle::SP_DialogOkButton));
    ui_->CancelBtn->setIcon(look->standardIcon(QStyle::SP_DialogCancelButton));
    ui_->BtHlp->setIcon(look->standardIcon(QStyle::SP_DialogHelpButton));
    ui_->OkBt->setIcon(look->standardIcon(QStyle::SP_DialogOkButton));
    ui_->CancelBt->setIcon(look->standardIcon(QStyle::SP_DialogCloseButton));
    ui_->HelpBt->setIcon(look->standardIcon(QStyle::SP_DialogHelpButton));
    ui_->OKBtn->setDefault(true);

    // Comes after setupUi, which creates the widgets that are connected here.
    wireTableChooser();
}

// Defined here because unique_ptr needs the complete Ui::TDBDlg to delete it, and the header only
// declares that class.
TDBDlg::~TDBDlg() = default;

void TDBDlg::wireTableChooser()
{
    // Only the chosen list sorts what it receives. The source list appends, so it shows the order
    // given to setSourceTables, and names moved back go to its end.
    ui_->DstList->setSortedNames(true);
    for (ChooserListBox* list : {ui_->SrcList, ui_->DstList}) {
        list->setItemHeight(listItemHeight);
        // Both lists share the drag-over and key handlers, which tell the lists apart by their
        // arguments; only the drop handlers differ, one for each direction.
        list->setDragOverHandler([this](QObject* source, ChooserListBox& target) { return DstListDragOver(source, target); });
        list->setKeyHandler([this](ChooserListBox& l, int key) { return SrcListKeyDown(l, key); });
    }
    ui_->SrcList->setDropHandler([this](QObject* source, ChooserListBox& target) { SrcListDragDrop(source, target); });
    ui_->DstList->setDropHandler([this](QObject* source, ChooserListBox& target) { DstListDragDrop(source, target); });

    connect(ui_->IncludeBtn, &QToolButton::clicked, this, &TDBDlg::IncludeBtnClick);
    connect(ui_->IncAllBtn, &QToolButton::clicked, this, &TDBDlg::IncAllBtnClick);
    connect(ui_->ExcludeBtn, &QToolButton::clicked, this, &TDBDlg::ExcludeBtnClick);
    connect(ui_->ExAllBtn, &QToolButton::clicked, this, &TDBDlg::ExcAllBtnClick);
    connect(ui_->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->BtHlp, &QPushButton::clicked, this, [] {
        platform::prompter().inform(
            QStringLiteral("Move the tables of the query to the choosen tables with the arrow buttons, "
                           "by dragging them or with Enter, then press Next."),
            platform::MessageKind::Information);
    });
}

void TDBDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the first show only, so a dialog shown again stays where the user put it.
    if (centred_)
        return;
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
        // The frame includes the title bar, and move places the frame's corner, so the window is
        // centred as a whole.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TDBDlg::setSourceTables(const QStringList& names)
{
    ui_->SrcList->clear();
    for (const QString& name : names)
        ui_->SrcList->addName(new QListWidgetItem(name));
    // An alias without tables leaves nothing to add.
    SetButtons();
}

QStringList TDBDlg::chosenTables() const
{
    QStringList names;
    for (int i = 0; i < ui_->DstList->count(); ++i)
        names.append(ui_->DstList->item(i)->text());
    return names;
}

int TDBDlg::GetFirstSelection(const QListWidget& list)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->isSelected())
            return i;
    }
    return -1;
}

void TDBDlg::MoveSelected(QListWidget& list, ChooserListBox& target)
{
    // Runs backwards because takeItem shifts the later rows up, which would make a forward loop
    // skip items. takeItem gives up ownership and addName passes it on to the target, so no item
    // is copied or freed.
    for (int i = list.count() - 1; i >= 0; --i) {
        if (list.item(i)->isSelected())
            target.addName(list.takeItem(i));
    }
}

void TDBDlg::SetItem(QListWidget& list, int index)
{
    // Callers pass the first row selected before the move. With rows 1 and 3 of five moved, row 1
    // is now the old row 2, and it gets selected. An index past the end falls back to the last
    // row, and -1, nothing selected, becomes the first. In an empty list the index ends at -1 and
    // no row is selected.
    list.setFocus();
    const int count = list.count();
    if (index < 0)
        index = 0;
    if (index > count - 1)
        index = count - 1;
    if (index >= 0)
        list.setCurrentRow(index, QItemSelectionModel::Select);
    SetButtons();
}

void TDBDlg::SetButtons()
{
    const bool sourceHasNames = ui_->SrcList->count() > 0;
    const bool chosenHasNames = ui_->DstList->count() > 0;
    ui_->IncludeBtn->setEnabled(sourceHasNames);
    ui_->IncAllBtn->setEnabled(sourceHasNames);
    ui_->ExcludeBtn->setEnabled(chosenHasNames);
    ui_->ExAllBtn->setEnabled(chosenHasNames);
}

void TDBDlg::UpdateNextButton() { ui_->OKBtn->setEnabled(ui_->DstList->count() > 0); }

void TDBDlg::IncludeBtnClick()
{
    // Must be read before the move, which takes the selected rows out of the list.
    const int first = GetFirstSelection(*ui_->SrcList);
    MoveSelected(*ui_->SrcList, *ui_->DstList);
    SetItem(*ui_->SrcList, first);
    UpdateNextButton();
}

void TDBDlg::ExcludeBtnClick()
{
    const int first = GetFirstSelection(*ui_->DstList);
    MoveSelected(*ui_->DstList, *ui_->SrcList);
    SetItem(*ui_->DstList, first);
    UpdateNextButton();
}

void TDBDlg::IncAllBtnClick()
{
    // Taking from the front keeps names that compare equal in their source order, since addName
    // puts each one behind its equals.
    while (ui_->SrcList->count() > 0)
        ui_->DstList->addName(ui_->SrcList->takeItem(0));
    // The list is empty now, so this only moves the focus and sets the arrow buttons.
    SetItem(*ui_->SrcList, 0);
    UpdateNextButton();
}

void TDBDlg::ExcAllBtnClick()
{
    while (ui_->DstList->count() > 0)
        ui_->SrcList->addName(ui_->DstList->takeItem(0));
    SetItem(*ui_->DstList, 0);
    UpdateNextButton();
}

bool TDBDlg::isOneOfTheLists(const QObject* object) const
{
    // A drag from another application has no source object, and any other widget is refused too;
    // this check is what makes the cast in DstListDragOver valid.
    return object != nullptr && (object == ui_->SrcList || object == ui_->DstList);
}

bool TDBDlg::DstListDragOver(QObject* source, ChooserListBox& target)
{
    // Serves both lists, despite its name. A list never accepts its own names. Accepting also sets
    // the cursor on the source list, whose drag is the one running.
    if (source == &target || !isOneOfTheLists(source))
        return false;
    auto* list = static_cast<ChooserListBox*>(source);
    list->setDragCursor(list->selectedItems().size() >= 2 ? ChooserListBox::DragCursor::Multiple
                                                          : ChooserListBox::DragCursor::Single);
    return true;
}

void TDBDlg::DstListDragDrop(QObject* source, ChooserListBox& target)
{
    // The list box passes drops on unchecked, so the source is tested again. The target is
    // DstList, so an accepted source can only be SrcList, and the include move fits.
    if (DstListDragOver(source, target))
        IncludeBtnClick();
}

void TDBDlg::SrcListDragDrop(QObject* source, ChooserListBox& target)
{
    if (DstListDragOver(source, target))
        ExcludeBtnClick();
}

bool TDBDlg::SrcListKeyDown(ChooserListBox& list, int key)
{
    // Return is the main key and Enter the one on the keypad. Answering true makes the list box
    // accept the event, so it does not travel on to the dialog and press its default button.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (&list == ui_->DstList)
        ExcludeBtnClick();
    else
        IncludeBtnClick();
    return true;
}

} // namespace chooser
