// FieldListsPage: the handlers of TheFields, SortLst and their buttons.
#include "fieldlistspage.h"

#include "designerdiagram.h"

#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "links/linktext.h"
#include "platform/prompter.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>

#include <algorithm>

namespace designer {
namespace {

using platform::MessageKind;

const QString alreadyChosen = QStringLiteral("This field has already been choosen!");
const QString firstChoose = QStringLiteral("First choose a field!");
const QString onlyOne = QStringLiteral("Choose only one field!");
const QString cannotMove = QStringLiteral("Its not possible to move the field in this direction!");
const QString addToViewToo =
    QStringLiteral("This field will be automatically added to the \"Fields To View\". do you confirm it?");
const QString removeAllView =
    QStringLiteral("Do you confirm the deleting of all the fields from the \"Fields To View\"?");
const QString removeAllSort = QStringLiteral("Do you confirm the deleting of all the sort by fields?");
const QString addAllOfBox = QStringLiteral("Do you confirm the adding of all the fields to \"The fields to view\"?");
const QString addOne = QStringLiteral("Do you confirm the adding of the field to the \"Fields To View\"?");

// Answers the rows in ascending order. Callers depend on it: references are added in the order the
// list shows them, and the remove handlers walk the rows from the back.
QList<int> selectedRows(const QListWidget* list)
{
    QList<int> rows;
    for (const QListWidgetItem* item : list->selectedItems())
        rows << list->row(item);
    // Qt promises no row order for selectedItems(), which may follow the order of clicking.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Keeps references to the state and the diagram, so both must outlive the page. The three control
// pointers and both window callbacks are used without a check and have to be set.
FieldListsPage::FieldListsPage(DesignerState& state, const DesignerDiagram& diagram, Controls controls, Window window,
                               QObject* parent)
    : QObject(parent), state_(state), diagram_(diagram), controls_(controls), window_(std::move(window))
{
}

// A list that belongs to no box of the diagram gives an empty list, so BoxKeyPress does nothing
// for it.
QStringList FieldListsPage::selectedReferences(const diagram::TScrollEngListBox* boxList) const
{
    QStringList references;
    const DesignerDiagram::Box* box = diagram_.boxOf(boxList);
    if (box == nullptr)
        return references;
    // The table part is the box's caption up to its first point, as the
    // spare table named after it gives it.
    for (int row : selectedRows(boxList))
        references << links::fieldReference(box->table, boxList->item(row)->text());
    return references;
}

// Qt reports a null source for a drag begun in another application; that is refused. SortLst over
// TheFields has nothing to add, since its fields are fields to view already.
bool FieldListsPage::TheFieldsDragOver(const QObject* source, const QObject* target) const
{
    if (source == nullptr)
        return false;
    return !(source == controls_.sortLst && target == controls_.theFields);
}

// A drop from TheFields itself reorders by dropRow. Fields from a table box are appended at the
// end, wherever they were dropped.
void FieldListsPage::TheFieldsDragDrop(const QObject* source, int dropRow)
{
    if (source == controls_.theFields) {
        moveByDrop(controls_.theFields, state_.viewFields, dropRow, firstChoose);
        return;
    }
    const auto* boxList = qobject_cast<const diagram::TScrollEngListBox*>(source);
    // The cast alone is not enough: TheFields and SortLst are of the same list type, and only the
    // diagram's lookup tells a box's field list from them.
    if (boxList == nullptr || diagram_.boxOf(boxList) == nullptr)
        return;
    window_.setOkEnabled(true);
    for (const QString& reference : selectedReferences(boxList)) {
        // A duplicate is reported and skipped, and the remaining selected fields are still added.
        if (state_.viewFields.contains(reference)) {
            platform::prompter().inform(alreadyChosen, MessageKind::Error);
            continue;
        }
        state_.viewFields << reference;
    }
    // The selected rows are read as an argument, before show() clears the list. Fields were only
    // appended, so the old row numbers still mean the same items.
    show(controls_.theFields, state_.viewFields, selectedRows(controls_.theFields));
}

// Takes three kinds of source: SortLst itself reorders, TheFields copies its selected fields, and
// a box's list may add a field to both lists. Except when reordering, new sort fields go to the
// end and dropRow is unused.
void FieldListsPage::SortLstDragDrop(const QObject* source, int dropRow)
{
    if (source == controls_.sortLst) {
        moveByDrop(controls_.sortLst, state_.sortFields, dropRow, onlyOne);
        return;
    }
    if (source == controls_.theFields) {
        for (int row : selectedRows(controls_.theFields)) {
            // A row of the widget serves as the index into the state, which works only while both
            // hold the same items in the same order. Hence every change to the lists ends in
            // show().
            const QString& reference = state_.viewFields.at(row);
            if (state_.sortFields.contains(reference))
                platform::prompter().inform(alreadyChosen, MessageKind::Error);
            else
                state_.sortFields << reference;
        }
    } else {
        const auto* boxList = qobject_cast<const diagram::TScrollEngListBox*>(source);
        if (boxList == nullptr || diagram_.boxOf(boxList) == nullptr)
            return;
        for (const QString& reference : selectedReferences(boxList)) {
            if (state_.sortFields.contains(reference)) {
                // The three cases are tested in this order so that the question comes up only for
                // a field in neither list. Declining it leaves both lists without the field, which
                // keeps every sort field a field to view.
                platform::prompter().inform(alreadyChosen, MessageKind::Error);
            } else if (state_.viewFields.contains(reference)) {
                state_.sortFields << reference;
            } else if (platform::prompter().confirm(addToViewToo, MessageKind::Confirmation)) {
                state_.viewFields << reference;
                state_.sortFields << reference;
                window_.setOkEnabled(true);
            }
        }
        show(controls_.theFields, state_.viewFields, selectedRows(controls_.theFields));
    }
    show(controls_.sortLst, state_.sortFields, selectedRows(controls_.sortLst));
    if (!state_.sortFields.isEmpty())
        controls_.sortGrp->setEnabled(true);
}

// Moves the single selected item to dropRow; with none or several selected it shows the refusal
// text and changes nothing. The state is changed first and the list is then filled from it, with
// the moved item selected.
void FieldListsPage::moveByDrop(QListWidget* list, QStringList& items, int dropRow, const QString& refusal)
{
    const QList<int> rows = selectedRows(list);
    if (rows.size() != 1) {
        platform::prompter().inform(refusal, MessageKind::Information);
        return;
    }
    const QString item = items.takeAt(rows.first());
    // The range is checked after the item was taken out, so dropRow counts in the shortened list.
    // With A, B, C, D, dragging A onto row 2 leaves B, C, D and gives B, C, A, D. A dropRow of -1,
    // below the last item, puts A at the end.
    const int at = dropRow < 0 || dropRow > items.size() ? int(items.size()) : dropRow;
    items.insert(at, item);
    show(list, items, {at});
}

// Shared by the four move buttons. Swaps the one selected item with its neighbour and keeps it
// selected, so repeated clicks carry it further.
void FieldListsPage::moveSelected(QListWidget* list, QStringList& items, Direction direction)
{
    const QList<int> rows = selectedRows(list);
    if (rows.size() != 1) {
        platform::prompter().inform(onlyOne, MessageKind::Information);
        return;
    }
    const int to = rows.first() + (direction == Direction::Up ? -1 : 1);
    // Both ends are refused, as QList::move needs two valid indexes. In a list of three, Up on row
    // 0 gives -1 and Down on row 2 gives 3.
    if (to < 0 || to >= items.size()) {
        platform::prompter().inform(cannotMove, MessageKind::Error);
        return;
    }
    items.move(rows.first(), to);
    show(list, items, {to});
}

void FieldListsPage::SMoveUpClick()
{
    moveSelected(controls_.theFields, state_.viewFields, Direction::Up);
}

void FieldListsPage::SMoveDownClick()
{
    moveSelected(controls_.theFields, state_.viewFields, Direction::Down);
}

void FieldListsPage::SUpClick()
{
    moveSelected(controls_.sortLst, state_.sortFields, Direction::Up);
}

void FieldListsPage::SDownClick()
{
    moveSelected(controls_.sortLst, state_.sortFields, Direction::Down);
}

void FieldListsPage::BtRemoveClick()
{
    const QList<int> rows = selectedRows(controls_.theFields);
    // Runs from the last row to the first, so a removal does not shift the rows still to come.
    // With rows 1 and 3 selected, taking row 1 first would turn row 3 into row 2.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const QString removed = state_.viewFields.takeAt(rows.at(i));
        // A field that is no longer viewed may not stay a sort field.
        state_.sortFields.removeAll(removed);
    }
    show(controls_.theFields, state_.viewFields);
    show(controls_.sortLst, state_.sortFields, selectedRows(controls_.sortLst));
    if (state_.viewFields.isEmpty())
        window_.setOkEnabled(false);
    if (state_.sortFields.isEmpty())
        controls_.sortGrp->setEnabled(false);
}

// Empties both lists after one question, because no sort field may remain without its field to
// view.
void FieldListsPage::BtRemoveAllClick()
{
    if (!platform::prompter().confirm(removeAllView, MessageKind::Confirmation))
        return;
    state_.viewFields.clear();
    show(controls_.theFields, state_.viewFields);
    window_.setOkEnabled(false);
    state_.sortFields.clear();
    show(controls_.sortLst, state_.sortFields);
    controls_.sortGrp->setEnabled(false);
}

// Only the sort order loses the fields; they stay in TheFields, so OKBtn and ExecItem are not
// touched.
void FieldListsPage::BtRemClick()
{
    const QList<int> rows = selectedRows(controls_.sortLst);
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        state_.sortFields.removeAt(rows.at(i));
    show(controls_.sortLst, state_.sortFields);
    if (state_.sortFields.isEmpty())
        controls_.sortGrp->setEnabled(false);
}

void FieldListsPage::BtRemAllClick()
{
    if (!platform::prompter().confirm(removeAllSort, MessageKind::Confirmation))
        return;
    state_.sortFields.clear();
    show(controls_.sortLst, state_.sortFields);
    controls_.sortGrp->setEnabled(false);
}

void FieldListsPage::PnlDblClick(const diagram::TPanelListBox* panel)
{
    // The page index counts from 0, so 1 is page "2".
    if (window_.pageIndex() != 1)
        return;
    const DesignerDiagram::Box* box = diagram_.boxOf(panel);
    if (box == nullptr)
        return;
    if (!platform::prompter().confirm(addAllOfBox, MessageKind::Confirmation))
        return;
    window_.setOkEnabled(true);
    for (int row = 0; row < box->list->count(); ++row) {
        const QString reference = links::fieldReference(box->table, box->list->item(row)->text());
        // Fields already chosen are passed over silently here, unlike in the drop handlers, since
        // adding a whole box often meets some of them.
        if (!state_.viewFields.contains(reference))
            state_.viewFields << reference;
    }
    show(controls_.theFields, state_.viewFields, selectedRows(controls_.theFields));
}

// Asks once for each selected field; declining skips only that field. The list is refilled after
// each accepted one, so it is up to date when the next question appears.
void FieldListsPage::BoxKeyPress(const diagram::TScrollEngListBox* list)
{
    for (const QString& reference : selectedReferences(list)) {
        if (state_.viewFields.contains(reference)) {
            platform::prompter().inform(alreadyChosen, MessageKind::Error);
            continue;
        }
        if (!platform::prompter().confirm(addOne, MessageKind::Confirmation))
            continue;
        window_.setOkEnabled(true);
        state_.viewFields << reference;
        show(controls_.theFields, state_.viewFields, selectedRows(controls_.theFields));
    }
}

// Rebuilds the widget from the state's items. Clearing drops the selection, so a caller that wants
// to keep it passes the rows; without them nothing is selected.
void FieldListsPage::show(QListWidget* list, const QStringList& items, const QList<int>& rows)
{
    list->clear();
    list->addItems(items);
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setSizeHint(QSize(0, 16));
    for (int row : rows) {
        // Rows read before a removal may lie past the end of the shorter list, and item() would
        // answer null for them.
        if (row >= 0 && row < list->count())
            list->item(row)->setSelected(true);
    }
    // NoUpdate moves the current item without changing the selection made above.
    if (rows.size() == 1 && rows.first() >= 0 && rows.first() < list->count())
        list->setCurrentRow(rows.first(), QItemSelectionModel::NoUpdate);
}

void FieldListsPage::showState()
{
    show(controls_.theFields, state_.viewFields);
    show(controls_.sortLst, state_.sortFields);
    updateSortGroup();
}

// Checks the button whose group id equals sortDirection and unchecks the rest. A button without a
// group, or a direction that matches no id, ends unchecked.
void FieldListsPage::updateSortGroup()
{
    const QList<QRadioButton*> items = controls_.sortGrp->findChildren<QRadioButton*>();
    for (QRadioButton* item : items) {
        QButtonGroup* group = item->group();
        const bool chosen = group != nullptr && group->id(item) == state_.sortDirection;
        if (group != nullptr && group->exclusive() && !chosen && item->isChecked()) {
            // An exclusive group cannot be emptied by unchecking its member.
            group->setExclusive(false);
            item->setChecked(false);
            group->setExclusive(true);
        } else {
            item->setChecked(chosen);
        }
    }
    controls_.sortGrp->setEnabled(!state_.sortFields.isEmpty());
}

} // namespace designer
