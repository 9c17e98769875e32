// TDBDlg and its two routines. The chooser's moves follow one pattern:
// move, put the selection back on the list moved from (SetItem), then set
// the buttons; the saved-query modes show a panel over the chooser and
// work on SAVLOD.DB through SvTbl and its list model.

#include "tablechooser.h"

#include "chooserlistbox.h"
#include "rowheightdelegate.h"
#include "tablecolumnlistmodel.h"
#include "ui_tablechooser.h"

#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "platform/modalrun.h"
#include "platform/prompter.h"
#include "platform/useraction.h"
#include "saved/savedquerytable.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QStyle>
#include <algorithm>

namespace chooser {
namespace {

constexpr int listItemHeight = 16;
// SAVLOD.DB's fields are reached by position; the query's name is the first.
constexpr int sqlNameField = 0;

// The stand-in fonts are wider than the designed ones; a label as wide as
// it was designed would cut its text, so it grows to the right, within
// `limit` pixels.
void widenToText(QLabel& label, int limit)
{
    const int wanted = std::min(std::max(label.width(), label.sizeHint().width()), limit);
    label.resize(wanted, label.height());
}

void sortIgnoringCase(QStringList& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

} // namespace

bool ChooseTables(const QString& alias, QStringList& tables)
{
    const QString aliasName = alias; // the caller's text may be the list's own
    TDBDlg dialog;
    // Each name once: a query knows a table by its bare name.
    tables = engine::listDistinctTables(aliasName).names;
    sortIgnoringCase(tables);
    dialog.setSourceTables(tables);
    tables.clear();
    if (platform::runModal(dialog) != QDialog::Accepted)
        return false;
    tables.append(dialog.chosenTables());
    return true;
}

bool ChooseQueryName(QueryNameMode mode, QString& name)
{
    name.clear();
    TDBDlg dialog;
    dialog.setQueryNameMode(mode);
    const bool confirmed = platform::runModal(dialog) == QDialog::Accepted;
    switch (mode) {
    case QueryNameMode::Naming:
        if (!confirmed || dialog.typedName().isEmpty())
            return false;
        name = dialog.typedName();
        return true;
    case QueryNameMode::Loading:
        if (confirmed)
            name = dialog.currentQueryName();
        dialog.closeSavedQueries();
        return confirmed;
    case QueryNameMode::Deleting:
        return true;
    }
    return false;
}

TDBDlg::TDBDlg(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TDBDlg>()), SvTbl_(std::make_unique<engine::Table>())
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

    // Bound to the working directory as it is now; a later change of
    // directory does not move an existing dialog's table.
    SvTbl_->setObjectName(QStringLiteral("SvTbl"));
    SvTbl_->setDatabaseName(QDir::currentPath());
    SvTbl_->setTableName(saved::savedQueryTableLayout().fileName);

    wireTableChooser();
    wireSavedQueries();
}

TDBDlg::~TDBDlg() = default;

void TDBDlg::wireSavedQueries()
{
    // The model is what connects the table to the list.
    queryNames_ = new TableColumnListModel(*SvTbl_, sqlNameField, this);
    queryNames_->setObjectName(QStringLiteral("DataSource1"));
    ui_->SqlList->setModel(queryNames_);
    ui_->SqlList->setItemDelegate(new RowHeightDelegate(listItemHeight, true, ui_->SqlList));
    ui_->SqlList->setUniformItemSizes(true);
    // A name is picked by selecting it, with the mouse or the arrow keys;
    // only the focus arriving on the list picks nothing.
    // Moving the table's cursor and deleting can fail (a locked or damaged
    // table): reported here, never unwound through the signal.
    connect(ui_->SqlList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { platform::runUserAction([this] { SqlListClick(); }); });
    connect(ui_->SqlName, &QLineEdit::textChanged, this, &TDBDlg::SqlNameChange);
    connect(ui_->DelSqlBt, &QPushButton::clicked, this,
            [this] { platform::runUserAction([this] { DelSqlBtClick(); }); });
    connect(ui_->OkBt, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->CancelBt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->HelpBt, &QPushButton::clicked, this, [] {
        platform::prompter().inform(QStringLiteral("Type a name for the query, or click a saved query in the list."),
                                    platform::MessageKind::Information);
    });
}

void TDBDlg::setQueryNameMode(QueryNameMode mode)
{
    // The panel covers the table chooser; its controls are hidden too, so
    // that neither Tab nor their shortcuts reach them behind it.
    for (QWidget* chooserControl : std::initializer_list<QWidget*>{
             ui_->SrcLabel, ui_->DstLabel, ui_->SrcList, ui_->DstList, ui_->IncludeBtn, ui_->IncAllBtn, ui_->ExcludeBtn,
             ui_->ExAllBtn, ui_->Bevel1, ui_->Label1, ui_->OKBtn, ui_->CancelBtn, ui_->BtHlp})
        chooserControl->hide();
    ui_->OKBtn->setDefault(false);
    ui_->SavPnl->show();
    ui_->SavPnl->raise();

    const bool naming = mode == QueryNameMode::Naming;
    switch (mode) {
    case QueryNameMode::Naming:
        setWindowTitle(QStringLiteral("Naming the query"));
        break;
    case QueryNameMode::Loading:
        setWindowTitle(QStringLiteral("Choosing query to load"));
        ui_->Rz1->setText(QStringLiteral("Choose query to load"));
        break;
    case QueryNameMode::Deleting:
        setWindowTitle(QStringLiteral("Choosing query to delete"));
        ui_->Rz1->setText(QStringLiteral("Choose query to delete"));
        break;
    }
    widenToText(*ui_->Rz1, ui_->Bevel2->geometry().right() - ui_->Rz1->x());
    // The list covers the name edit; the edit is hidden as well, so that
    // nothing can be typed behind the list.
    ui_->SqlList->setVisible(!naming);
    ui_->SqlName->setVisible(naming);
    ui_->SqlList->setAccessibleName(ui_->Rz1->text());
    ui_->Rz1->setBuddy(naming ? static_cast<QWidget*>(ui_->SqlName) : ui_->SqlList);
    // "&Ok" and "&Del Query" share one place: the mode shows one of them.
    const bool deleting = mode == QueryNameMode::Deleting;
    ui_->OkBt->setVisible(!deleting);
    ui_->DelSqlBt->setVisible(deleting);
    (deleting ? ui_->DelSqlBt : ui_->OkBt)->raise();
    ui_->OkBt->setDefault(!deleting);
    (naming ? static_cast<QWidget*>(ui_->SqlName) : ui_->SqlList)->setFocus();

    if (!naming) {
        saved::ensureSavedQueryTable(SvTbl_->databaseName());
        SvTbl_->open();
    }
}

QString TDBDlg::typedName() const
{
    return ui_->SqlName->text();
}

QString TDBDlg::currentQueryName() const
{
    return SvTbl_->fieldAsString(sqlNameField);
}

void TDBDlg::closeSavedQueries()
{
    SvTbl_->close();
}

void TDBDlg::enableRecordButtons(bool enabled)
{
    ui_->DelSqlBt->setEnabled(enabled);
    ui_->OkBt->setEnabled(enabled);
}

int TDBDlg::selectedQueryRow() const
{
    const QModelIndexList rows = ui_->SqlList->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TDBDlg::SqlNameChange()
{
    ui_->OkBt->setEnabled(!ui_->SqlName->text().isEmpty());
}

void TDBDlg::SqlListClick()
{
    const int row = selectedQueryRow();
    if (row < 0) {
        enableRecordButtons(false);
        return;
    }
    queryNames_->makeCurrent(row);
    enableRecordButtons(!queryNames_->index(row).data().toString().isEmpty());
}

void TDBDlg::DelSqlBtClick()
{
    const int row = selectedQueryRow();
    if (row < 0)
        return;
    // A deleted query cannot be had back: ask first.
    const QString name = queryNames_->index(row).data().toString();
    if (!platform::prompter().confirm(QStringLiteral("Do you confirm the deleting of the query %1?").arg(name),
                                      platform::MessageKind::Confirmation))
        return;
    // The record deleted is the one the list shows selected.
    queryNames_->makeCurrent(row);
    SvTbl_->deleteRecord();
    queryNames_->reload();
    enableRecordButtons(false);
}

void TDBDlg::wireTableChooser()
{
    ui_->DstList->setSortedNames(true);
    for (ChooserListBox* list : {ui_->SrcList, ui_->DstList}) {
        list->setItemHeight(listItemHeight);
        list->setDragOverHandler(
            [this](QObject* source, ChooserListBox& target) { return DstListDragOver(source, target); });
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
    for (int i = list.count() - 1; i >= 0; --i) {
        if (list.item(i)->isSelected())
            target.addName(list.takeItem(i));
    }
}

void TDBDlg::SetItem(QListWidget& list, int index)
{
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

void TDBDlg::UpdateNextButton()
{
    ui_->OKBtn->setEnabled(ui_->DstList->count() > 0);
}

void TDBDlg::IncludeBtnClick()
{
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
    while (ui_->SrcList->count() > 0)
        ui_->DstList->addName(ui_->SrcList->takeItem(0));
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
    return object != nullptr && (object == ui_->SrcList || object == ui_->DstList);
}

bool TDBDlg::DstListDragOver(QObject* source, ChooserListBox& target)
{
    if (source == &target || !isOneOfTheLists(source))
        return false;
    auto* list = static_cast<ChooserListBox*>(source);
    list->setDragCursor(list->selectedItems().size() >= 2 ? ChooserListBox::DragCursor::Multiple
                                                          : ChooserListBox::DragCursor::Single);
    return true;
}

void TDBDlg::DstListDragDrop(QObject* source, ChooserListBox& target)
{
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
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (&list == ui_->DstList)
        ExcludeBtnClick();
    else
        IncludeBtnClick();
    return true;
}

} // namespace chooser
