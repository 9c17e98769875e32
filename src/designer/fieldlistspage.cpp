// FieldListsPage: the handlers of TheFields, SortLst and their buttons.
#include "fieldlistspage.h"

#include "designerdiagram.h"

#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "platform/prompter.h"
#include "platform/useraction.h"
#include "ui_designerwindow.h"

#include <QButtonGroup>
#include <QDropEvent>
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

// Gives the selected rows in ascending order, since selectedItems() promises no order. Callers add
// fields, move them and restore the selection by these rows, so an unsorted list would add fields
// in an order the user does not see. An empty selection gives an empty list.
QList<int> selectedRows(const QListWidget* list)
{
    QList<int> rows;
    for (const QListWidgetItem* item : list->selectedItems())
        rows << list->row(item);
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// The braces fill Controls by position, so this order must match the order of the fields in the
// struct. The eight buttons share one pointer type, so two swapped entries could still compile and
// would then run each other's handlers.
FieldListsPage::Controls FieldListsPage::Controls::of(const Ui::TMSqlDlg& form)
{
    return Controls{form.TheFields, form.SortLst, form.SortGrp,  form.SortGrpGroup, form.SMoveUp, form.SMoveDown,
                    form.SUp,       form.SDown,   form.BtRemove, form.BtRemoveAll,  form.BtRem,   form.BtRemAll};
}

// The page keeps references to the host, the host's query and the diagram, so all three must
// outlive it. The control pointers are copied and the widgets stay owned by the form.
FieldListsPage::FieldListsPage(DesignerHost& host, const DesignerDiagram& diagram, Controls controls, QObject* parent)
    : QObject(parent), host_(host), query_(host.query()), diagram_(diagram), controls_(controls)
{
    const auto clicked = [this](QAbstractButton* button, void (FieldListsPage::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { platform::runUserAction([this, handler] { (this->*handler)(); }); });
    };
    clicked(controls_.viewUp, &FieldListsPage::SMoveUpClick);
    clicked(controls_.viewDown, &FieldListsPage::SMoveDownClick);
    clicked(controls_.sortUp, &FieldListsPage::SUpClick);
    clicked(controls_.sortDown, &FieldListsPage::SDownClick);
    clicked(controls_.removeView, &FieldListsPage::BtRemoveClick);
    clicked(controls_.removeAllView, &FieldListsPage::BtRemoveAllClick);
    clicked(controls_.removeSort, &FieldListsPage::BtRemClick);
    clicked(controls_.removeAllSort, &FieldListsPage::BtRemAllClick);
    // The button id is cast straight to SortDirection, so the ids in the group must equal the
    // enum's values; updateSortGroup relies on the same match. idClicked comes from clicks and not
    // from setChecked, so redrawing the group does not write back to the query.
    connect(controls_.directions, &QButtonGroup::idClicked, this,
            [this](int id) { query_.setSortDirection(query::SortDirection(id)); });
    // Both lists are drag sources and drop targets; their drag events only
    // pass the source on to the handlers.
    for (diagram::TScrollEngListBox* list : {controls_.theFields, controls_.sortLst}) {
        list->setDragEnabled(true);
        list->setAcceptDrops(true);
        list->setDragDropMode(QAbstractItemView::DragDrop);
        list->setDefaultDropAction(Qt::CopyAction);
        // An item view receives its drag events on the viewport, so the filter sits there and not
        // on the list itself.
        list->viewport()->installEventFilter(this);
    }
}

// Answers true for the three drag events of either list, accepted or refused, so QListWidget's own
// drop code never runs and cannot insert items behind the query's back. Other events, DragLeave
// among them, take the normal way.
bool FieldListsPage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    QListWidget* target = nullptr;
    if (watched == controls_.theFields->viewport())
        target = controls_.theFields;
    else if (watched == controls_.sortLst->viewport())
        target = controls_.sortLst;
    if (target == nullptr)
        return QObject::eventFilter(watched, event);
    // The enter and move events derive from QDropEvent, so this one cast fits all three types.
    // source() is null when the drag began in another application, and TheFieldsDragOver refuses
    // that.
    auto* drop = static_cast<QDropEvent*>(event);
    const QObject* source = drop->source();
    if (!TheFieldsDragOver(source, target)) {
        drop->ignore();
        return true;
    }
    // A copy: the source keeps its items, the handlers decide what moves.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        const QModelIndex under = target->indexAt(drop->position().toPoint());
        const int row = under.isValid() ? under.row() : -1;
        // The lambda refers to locals of this function, so it has to run before the function
        // returns.
        platform::runUserAction([&] {
            if (target == controls_.theFields)
                TheFieldsDragDrop(source, row);
            else
                SortLstDragDrop(source, row);
        });
    }
    return true;
}

// Answers an empty list when the diagram has no box for the list. BoxKeyPress relies on this and
// makes no check of its own.
QList<query::FieldReference> FieldListsPage::selectedReferences(const diagram::TScrollEngListBox* boxList) const
{
    QList<query::FieldReference> references;
    const DesignerDiagram::Box* box = diagram_.boxOf(boxList);
    if (box == nullptr)
        return references;
    // The table part is the box's caption up to its first point, as the
    // spare table named after it gives it.
    for (int row : selectedRows(boxList))
        references << query::fieldReference(box->table, boxList->item(row)->text());
    return references;
}

// Sort fields are fields to view already, so dropping one on TheFields could add nothing. Any
// other source within the application is let through here; the drop handlers then ignore a list
// that belongs to no box.
bool FieldListsPage::TheFieldsDragOver(const QObject* source, const QObject* target) const
{
    if (source == nullptr)
        return false;
    return !(source == controls_.sortLst && target == controls_.theFields);
}

// A drop from the list itself reorders it and uses dropRow. A drop from a box adds fields, and
// there dropRow has no effect.
void FieldListsPage::TheFieldsDragDrop(const QObject* source, int dropRow)
{
    if (source == controls_.theFields) {
        moveByDrop(List::View, dropRow, firstChoose);
        return;
    }
    const auto* boxList = qobject_cast<const diagram::TScrollEngListBox*>(source);
    if (boxList == nullptr || diagram_.boxOf(boxList) == nullptr)
        return;
    host_.setOkEnabled(true);
    // A duplicate gets its own message and does not stop the rest: with A, B and C dropped and B
    // already viewed, A and C are added and one message appears.
    for (const query::FieldReference& reference : selectedReferences(boxList)) {
        if (!query_.addViewField(reference))
            platform::prompter().inform(alreadyChosen, MessageKind::Error);
    }
    // The argument is evaluated before the refill clears the list, so the selection is read in
    // time and put back by row number.
    showViewFields(selectedRows(controls_.theFields));
}

void FieldListsPage::SortLstDragDrop(const QObject* source, int dropRow)
{
    if (source == controls_.sortLst) {
        moveByDrop(List::Sort, dropRow, onlyOne);
        return;
    }
    using Adding = query::QueryDesign::SortAdding;
    if (source == controls_.theFields) {
        // A row of TheFields is also an index into viewFields(), because showViewFields fills the
        // list in that order.
        for (int row : selectedRows(controls_.theFields)) {
            if (query_.addSortField(query_.viewFields().at(row)) == Adding::AlreadySorted)
                platform::prompter().inform(alreadyChosen, MessageKind::Error);
        }
    } else {
        const auto* boxList = qobject_cast<const diagram::TScrollEngListBox*>(source);
        if (boxList == nullptr || diagram_.boxOf(boxList) == nullptr)
            return;
        for (const query::FieldReference& reference : selectedReferences(boxList)) {
            // NotViewed means the field is no field to view yet. It enters the query only if the
            // user agrees to have it added there too; on a refusal it is left out and the loop
            // goes on with the next field.
            const Adding adding = query_.addSortField(reference);
            if (adding == Adding::AlreadySorted) {
                platform::prompter().inform(alreadyChosen, MessageKind::Error);
            } else if (adding == Adding::NotViewed &&
                       platform::prompter().confirm(addToViewToo, MessageKind::Confirmation)) {
                query_.addViewedSortField(reference);
                host_.setOkEnabled(true);
            }
        }
        // A confirmed field may have joined the fields to view, so that list is refilled as well.
        // A drag from TheFields adds none and skips this.
        showViewFields(selectedRows(controls_.theFields));
    }
    showSortFields(selectedRows(controls_.sortLst));
    if (query_.hasSortFields())
        controls_.sortGrp->setEnabled(true);
}

QListWidget* FieldListsPage::widgetOf(List list) const
{
    return list == List::View ? controls_.theFields : controls_.sortLst;
}

// Changes the query first and then refills the list from it, selecting the item at its new row.
// The selection follows the field, so pressing Up twice on row 2 takes the same field to row 1 and
// then to row 0.
void FieldListsPage::move(List list, int from, int to)
{
    if (list == List::View)
        query_.moveViewField(from, to);
    else
        query_.moveSortField(from, to);
    if (list == List::View)
        showViewFields({to});
    else
        showSortFields({to});
}

// Needs exactly one selected row, so count is at least 1 below. With five fields, a drop on row 2
// gives 2, and a drop below the last item (-1) gives 4. The caller chooses the refusal text, which
// differs between the two lists.
void FieldListsPage::moveByDrop(List list, int dropRow, const QString& refusal)
{
    const QList<int> rows = selectedRows(widgetOf(list));
    if (rows.size() != 1) {
        platform::prompter().inform(refusal, MessageKind::Information);
        return;
    }
    const qsizetype count = (list == List::View ? query_.viewFields() : query_.sortFields()).size();
    // Taken out first, the item goes to the row under the drop point, or last.
    const int to = dropRow < 0 || dropRow > count - 1 ? int(count - 1) : dropRow;
    move(list, rows.first(), to);
}

void FieldListsPage::moveSelected(List list, Direction direction)
{
    const QList<int> rows = selectedRows(widgetOf(list));
    if (rows.size() != 1) {
        platform::prompter().inform(onlyOne, MessageKind::Information);
        return;
    }
    const qsizetype count = (list == List::View ? query_.viewFields() : query_.sortFields()).size();
    // With three fields, Up on row 0 gives -1 and Down on row 2 gives 3; both are refused, so the
    // order does not wrap around.
    const int to = rows.first() + (direction == Direction::Up ? -1 : 1);
    if (to < 0 || to >= count) {
        platform::prompter().inform(cannotMove, MessageKind::Error);
        return;
    }
    move(list, rows.first(), to);
}

void FieldListsPage::SMoveUpClick()
{
    moveSelected(List::View, Direction::Up);
}

void FieldListsPage::SMoveDownClick()
{
    moveSelected(List::View, Direction::Down);
}

void FieldListsPage::SUpClick()
{
    moveSelected(List::Sort, Direction::Up);
}

void FieldListsPage::SDownClick()
{
    moveSelected(List::Sort, Direction::Down);
}

// Removing a field to view can take its sort field with it, so both lists are refilled and the
// sort group is checked too.
void FieldListsPage::BtRemoveClick()
{
    query_.removeViewFields(selectedRows(controls_.theFields));
    showViewFields();
    showSortFields(selectedRows(controls_.sortLst));
    // The button is only ever switched off here; removing fields gives no reason to enable it.
    if (!query_.canRun())
        host_.setOkEnabled(false);
    if (!query_.hasSortFields())
        controls_.sortGrp->setEnabled(false);
}

void FieldListsPage::BtRemoveAllClick()
{
    if (!platform::prompter().confirm(removeAllView, MessageKind::Confirmation))
        return;
    // No sort field can remain without its field to view, so the sort list is redrawn empty and
    // its group disabled without asking the query.
    query_.clearViewFields();
    showViewFields();
    host_.setOkEnabled(false);
    showSortFields();
    controls_.sortGrp->setEnabled(false);
}

// Leaves the fields to view alone, so neither that list nor the OK button needs an update.
void FieldListsPage::BtRemClick()
{
    query_.removeSortFields(selectedRows(controls_.sortLst));
    showSortFields();
    if (!query_.hasSortFields())
        controls_.sortGrp->setEnabled(false);
}

void FieldListsPage::BtRemAllClick()
{
    if (!platform::prompter().confirm(removeAllSort, MessageKind::Confirmation))
        return;
    query_.clearSortFields();
    showSortFields();
    controls_.sortGrp->setEnabled(false);
}

void FieldListsPage::PnlDblClick(const diagram::TPanelListBox* panel)
{
    // Page indexes start at 0, so 1 is page "2".
    if (host_.pageIndex() != 1)
        return;
    const DesignerDiagram::Box* box = diagram_.boxOf(panel);
    if (box == nullptr)
        return;
    if (!platform::prompter().confirm(addAllOfBox, MessageKind::Confirmation))
        return;
    host_.setOkEnabled(true);
    // The answer of addViewField is ignored on purpose of the loop: fields already viewed are
    // passed over without the message a drop would show.
    for (int row = 0; row < box->list->count(); ++row)
        query_.addViewField(query::fieldReference(box->table, box->list->item(row)->text()));
    showViewFields(selectedRows(controls_.theFields));
}

// Asks for each field separately, and looks for duplicates first so that no question is put about
// a field that cannot be added. With three fields selected and one of them viewed, the user sees
// one message and two questions; a refusal skips only that field.
void FieldListsPage::BoxKeyPress(const diagram::TScrollEngListBox* list)
{
    for (const query::FieldReference& reference : selectedReferences(list)) {
        if (query_.isViewed(reference)) {
            platform::prompter().inform(alreadyChosen, MessageKind::Error);
            continue;
        }
        if (!platform::prompter().confirm(addOne, MessageKind::Confirmation))
            continue;
        host_.setOkEnabled(true);
        query_.addViewField(reference);
        showViewFields(selectedRows(controls_.theFields));
    }
}

// Rebuilds the whole list, so item rows and query indexes stay equal. Rows outside the new list
// are skipped, since a refill may leave fewer items than before.
void FieldListsPage::show(QListWidget* list, const QStringList& items, const QList<int>& rows)
{
    list->clear();
    list->addItems(items);
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setSizeHint(QSize(0, 16));
    for (int row : rows) {
        if (row >= 0 && row < list->count())
            list->item(row)->setSelected(true);
    }
    // A single selected row also becomes the current one, where keyboard movement starts. NoUpdate
    // keeps this from altering the selection just made.
    if (rows.size() == 1 && rows.first() >= 0 && rows.first() < list->count())
        list->setCurrentRow(rows.first(), QItemSelectionModel::NoUpdate);
}

void FieldListsPage::showViewFields(const QList<int>& selected)
{
    show(controls_.theFields, query::textsOf(query_.viewFields()), selected);
}

void FieldListsPage::showSortFields(const QList<int>& selected)
{
    show(controls_.sortLst, query::textsOf(query_.sortFields()), selected);
}

// Passes no rows, so the selection in both lists is dropped.
void FieldListsPage::showState()
{
    showViewFields();
    showSortFields();
    updateSortGroup();
}

// Checks the button whose id equals the query's direction. When no id matches, every button ends
// up unchecked, which is why the exclusive case needs its own branch.
void FieldListsPage::updateSortGroup()
{
    const QList<QRadioButton*> items = controls_.sortGrp->findChildren<QRadioButton*>();
    for (QRadioButton* item : items) {
        QButtonGroup* group = item->group();
        const bool chosen = group != nullptr && group->id(item) == int(query_.sortDirection());
        if (group != nullptr && group->exclusive() && !chosen && item->isChecked()) {
            // An exclusive group cannot be emptied by unchecking its member.
            group->setExclusive(false);
            item->setChecked(false);
            group->setExclusive(true);
        } else {
            item->setChecked(chosen);
        }
    }
    controls_.sortGrp->setEnabled(query_.hasSortFields());
}

} // namespace designer
