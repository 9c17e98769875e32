// ConditionsPage: the handlers of the designer's conditions page.
#include "conditionspage.h"

#include "conditionrowsmodel.h"
#include "ui_designerwindow.h"

#include "builder/fieldtypes.h"
#include "builder/literalformat.h"
#include "builder/typedvalues.h"
#include "diagram/scrolllistbox.h"
#include "engine/engineerror.h"
#include "engine/fieldtype.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "platform/prompter.h"
#include "platform/useraction.h"
#include "query/fieldreference.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QToolTip>
#include <algorithm>

namespace designer {

using platform::MessageKind;
using namespace query;

namespace {

// These words are both the connectors stored in InCon and ExtCon and the values compared with
// them, so a changed spelling would no longer match rows already stored.
const QString andWord = QStringLiteral("AND");
const QString orWord = QStringLiteral("OR");

const QString noConnectorMessage = QStringLiteral("Choose first a conection word! (AND/OR)");
const QString addQuestion = QStringLiteral("Do you confirm the adding of the field to the cut fields?");
const QString nothingToDeleteMessage = QStringLiteral("Choose first a field to delete!");
const QString cleanAllQuestion = QStringLiteral(
    "Do you confirm the deleting of all the fields from the \"Fields To View\" and the \"Fields To Cut\"?");
const QString orWithRangeMessage =
    QStringLiteral("Its not allowed to use \"OR\" and \"From...To...\" on the same field!");
const QString changeConnectorQuestion = QStringLiteral("Do you confirm the changing of the conecting word? (AND/OR)");
const QString exitQuestion = QStringLiteral("Do you want to exit?");
const QString deleteRecordQuestion = QStringLiteral("Delete record?");
const QString valueTooLongNote = QStringLiteral("A condition value holds at most %1 characters.").arg(valueWidth);

QString refusedFieldMessage(const QString& field)
{
    return QStringLiteral("Its not allowed to cut on the field ") + field + QStringLiteral("!");
}

QString chosenFieldMessage(const QString& field)
{
    return QStringLiteral("The field ") + field + QStringLiteral(" has already been choosen!");
}

// FldName holds 35 characters; a cut reference would name another field or none.
QString tooLongMessage(const QString& reference)
{
    return QStringLiteral("The field reference %1 is longer than the %2 characters of a cut field and cannot be added!")
        .arg(reference)
        .arg(fieldReferenceWidth);
}

// The caption of the HebDiffrent box for the kinds 2..6 (items 1..5).
const QStringList valueCaptions = {
    QStringLiteral("Equal to..."),   QStringLiteral("Not..."),      QStringLiteral("Containing..."),
    QStringLiteral("Begin with..."), QStringLiteral("End with..."),
};

// Button ids count from 0 and the stored Sign from 1: the range is id 0 and Sign 1, the last kind
// id 5 and Sign 6.
constexpr int fromToItem = 0;
constexpr int kindCount = 6;

// A radio group used as command buttons shows no selection between clicks.
void clearSelection(QButtonGroup* group)
{
    if (group == nullptr)
        return;
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // the buttons are cleared. setChecked() does not emit idClicked, so no handler runs.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

QString connectorWord(int item)
{
    return item == 0 ? andWord : orWord;
}

// Switches the table to an index for the guard's lifetime, back to the
// primary order afterwards, also when a step fails.
class IndexGuard {
public:
    IndexGuard(engine::Table& table, const QString& index) : table_(table) { table_.setIndexName(index); }
    ~IndexGuard()
    {
        try {
            // The table may have been closed during the guard's lifetime; then there is no order
            // to restore.
            if (table_.isOpen())
                table_.setIndexName(QString());
        } catch (...) {
            // Leaving an index only fails on a table that is gone; the
            // error that ended the step is the one reported.
        }
    }
    IndexGuard(const IndexGuard&) = delete;
    IndexGuard& operator=(const IndexGuard&) = delete;

private:
    engine::Table& table_;
};

} // namespace

QString NameBeforeDot(const QString& text)
{
    // The cut is at the first dot: "ORDERS.DB" gives "ORDERS", and a name without a dot comes back
    // unchanged.
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

ConditionsControls ConditionsControls::of(const Ui::TMSqlDlg& form)
{
    // Just pointers are copied here; the widgets still belong to the form, which has to live as
    // long as the page uses them.
    ConditionsControls controls;
    controls.grid = form.AskGrid;
    controls.kinds = form.RdBtGroup;
    controls.valueBox = form.HebDiffrent;
    controls.fromBox = form.HebFrom;
    controls.toBox = form.HebTo;
    controls.valueEdit = form.DiffrentEdit;
    controls.fromEdit = form.FromEdit;
    controls.toEdit = form.ToEdit;
    controls.removeRow = form.RemoveFromCut;
    controls.advance = form.ProgresBt;
    controls.sameFieldBox = form.InRd;
    controls.sameFieldWords = form.InRdGroup;
    controls.otherFieldBox = form.ExtRd;
    controls.otherFieldWords = form.ExtRdGroup;
    controls.sameAndMark = form.InAndChk;
    controls.sameOrMark = form.InOrChk;
    controls.otherAndMark = form.ExtAndChk;
    controls.otherOrMark = form.ExtOrChk;
    controls.readOnly = form.IsReadOnly;
    controls.showDuplicates = form.DupliRec;
    controls.showDuplicatesItem = form.N28;
    controls.readOnlyItem = form.N20;
    controls.cleanAll = form.InitBt;
    controls.cleanAllItem = form.CleanAll1;
    controls.back = form.BackBtn;
    return controls;
}

ConditionsPage::ConditionsPage(DesignerHost& host, const ConditionsControls& controls, engine::Table& spareTable,
                               QObject* parent)
    : QObject(parent), host_(host), query_(host.query()), askTable_(host.askTable()), tbl_(spareTable), c_(controls)
{
    // The model must exist before setUpGrid() hands it to the grid. It asks for the mode through
    // the callback at each use, so a switch to advanced mode needs no message to the model.
    rows_ = new ConditionRowsModel(
        askTable_, [this] { return query_.advancedMode(); }, this);
    prepareControls();
    setUpGrid();
    connectControls();
    connect(&askTable_, &engine::Table::afterOpen, this, [this]() { AskTableAfterOpen(); });
    connect(rows_, &ConditionRowsModel::rowsShown, this, &ConditionsPage::rowsShown);
    connect(rows_, &ConditionRowsModel::currentRowMoved, this, [this]() {
        if (handling_ == 0)
            AskSourceDataChange();
    });
    // Comes last, because its signals fill the grid and the bound controls through the connections
    // made above.
    rows_->reload();
}

ConditionsPage::~ConditionsPage() = default;

void ConditionsPage::prepareControls()
{
    clearSelection(c_.kinds);
    clearSelection(c_.sameFieldWords);
    clearSelection(c_.otherFieldWords);
    for (QLineEdit* edit : {c_.valueEdit, c_.fromEdit, c_.toEdit}) {
        edit->setMaxLength(valueWidth);
        // A value is kept in 20 characters: more are refused, and said so.
        connect(edit, &QLineEdit::inputRejected, this,
                [edit] { QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), valueTooLongNote, edit); });
    }
    c_.readOnly->setEnabled(false);
    c_.readOnlyItem->setEnabled(false);
    c_.showDuplicatesItem->setCheckable(true);
    // Advanced mode starts off: its controls are hidden until "&Advance...".
    showAdvancedControls(query_.advancedMode());
    for (QWidget* indicator : {c_.sameAndMark, c_.sameOrMark, c_.otherAndMark, c_.otherOrMark}) {
        setIndicator(indicator, false);
        // An indicator lies over its radio item; a click there is the item's.
        indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The box in front hides the one behind it, caption and all.
    for (QGroupBox* box : {c_.valueBox, c_.fromBox, c_.toBox})
        box->setAutoFillBackground(true);
    // The value box and the range boxes share a place; until a row with a kind is shown, the range
    // box is in front.
    c_.fromBox->raise();
    c_.showDuplicates->setChecked(query_.showsDuplicates());
    c_.showDuplicatesItem->setChecked(query_.showsDuplicates());
}

void ConditionsPage::showAdvancedControls(bool shown)
{
    for (QWidget* control :
         {c_.sameFieldBox, c_.otherFieldBox, c_.sameAndMark, c_.sameOrMark, c_.otherAndMark, c_.otherOrMark})
        control->setVisible(shown);
    // The button that leads into advanced mode shows exactly while the advanced controls are
    // hidden.
    c_.advance->setVisible(!shown);
}

void ConditionsPage::setUpGrid()
{
    // setModel() gives the view a new selection model, so it has to come before the connection to
    // selectionModel() at the end of this method.
    c_.grid->setModel(rows_);
    // The FldName column alone stays visible; the model shows the summary of the whole row in it.
    for (int column = 0; column < rows_->columnCount(); ++column)
        c_.grid->setColumnHidden(column, column != FldName);
    c_.grid->horizontalHeader()->hide();
    c_.grid->horizontalHeader()->setStretchLastSection(true);
    c_.grid->verticalHeader()->show();
    c_.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    c_.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    c_.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c_.grid->setShowGrid(true);
    c_.grid->setAcceptDrops(true);
    gridViewport_ = c_.grid->viewport();
    gridViewport_->setAcceptDrops(true);
    // Drag and drop events arrive at the viewport and key presses at the grid itself, so the
    // filter is installed on both.
    gridViewport_->installEventFilter(this);
    c_.grid->installEventFilter(this);
    connect(c_.grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // rowsShown() sets the grid's current index to follow the cursor; reacting to that
                // would move the cursor again.
                if (syncingGrid_ || !current.isValid())
                    return;
                // During act() the handler of currentRowMoved holds back because handling_ is
                // above zero, so the indicators are brought up to date by the separate call
                // afterwards.
                act([this, row = current.row()]() { rows_->setCurrentRow(row); });
                AskSourceDataChange();
            });
}

void ConditionsPage::connectControls()
{
    connect(c_.kinds, &QButtonGroup::idClicked, this, [this](int item) {
        act([this, item]() {
            // The click has already checked the radio button; refreshing the controls from the
            // table takes that mark away again.
            if (!hasCurrentRow()) {
                // Without a row there is nothing to give a kind to.
                refreshBoundControls();
                return;
            }
            // Item 0 is stored as "1" and item 5 as "6". The record stays in edit until it is
            // posted or the cursor leaves it.
            writeField(Sign, QString::number(item + 1));
            RdBtClick();
        });
    });
    const std::pair<QLineEdit*, ConditionField> edits[] = {
        {c_.valueEdit, NotVal},
        {c_.fromEdit, FVal},
        {c_.toEdit, TVal},
    };
    for (const auto& [edit, field] : edits) {
        // textEdited comes from the user's typing and not from setText(), so filling the edits in
        // refreshBoundControls() does not write back to the table.
        connect(edit, &QLineEdit::textEdited, this, [this, field = field](const QString& text) {
            act([this, field, text]() {
                if (!hasCurrentRow()) {
                    refreshBoundControls();
                    return;
                }
                writeField(field, text);
            });
        });
    }
    auto clicked = [this](QAbstractButton* button, void (ConditionsPage::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler]() { act([this, handler]() { (this->*handler)(); }); });
    };
    auto triggered = [this](QAction* item, void (ConditionsPage::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler]() { act([this, handler]() { (this->*handler)(); }); });
    };
    clicked(c_.removeRow, &ConditionsPage::RemoveFromCutClick);
    clicked(c_.advance, &ConditionsPage::ProgresBtClick);
    clicked(c_.cleanAll, &ConditionsPage::InitBtClick);
    triggered(c_.cleanAllItem, &ConditionsPage::InitBtClick);
    // The box has toggled itself too, but DupliRecClick() takes the old state from the menu item
    // and sets both, so nothing has to be undone here.
    connect(c_.showDuplicates, &QCheckBox::clicked, this, [this]() { act([this]() { DupliRecClick(); }); });
    connect(c_.showDuplicatesItem, &QAction::triggered, this, [this]() {
        // The menu item has toggled its own check mark already; the
        // handler toggles from the state before the click.
        c_.showDuplicatesItem->setChecked(!c_.showDuplicatesItem->isChecked());
        act([this]() { DupliRecClick(); });
    });
    connect(c_.sameFieldWords, &QButtonGroup::idClicked, this,
            [this](int item) { act([this, item]() { InRdClick(item); }); });
    connect(c_.otherFieldWords, &QButtonGroup::idClicked, this,
            [this](int item) { act([this, item]() { ExtRdClick(item); }); });
}

void ConditionsPage::act(const std::function<void()>& action)
{
    // While a handler moves over the rows, the indicators keep the colours
    // the handler gives them; the grid shows what it left, also on failure.
    ++handling_;
    platform::runUserAction(action);
    // A second user action of its own, so the rows are read again even when the first one failed.
    // While the action leaves a record in edit, as typing does, this reload does nothing.
    platform::runUserAction([this]() { refreshRows(); });
    // A count instead of a flag: an act() started while another one waits in a message box does
    // not end the outer one's hold on the indicators.
    --handling_;
}

bool ConditionsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == c_.grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete without Ctrl is passed on to the grid. Returning true keeps the combination from
        // the view's own key handling.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            act([this]() { AskGridDeleteKey(); });
            return true;
        }
    }
    if (gridViewport_ != nullptr && watched == gridViewport_) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // One cast serves both events, because QDragEnterEvent derives from QDragMoveEvent.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (AskGridDragOver(drag->source(), c_.grid))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // The source is read before the action starts, so the handler works with the object
            // and not with the event.
            QObject* source = drop->source();
            drop->acceptProposedAction();
            act([this, source]() { AskGridDragDrop(source, c_.grid); });
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool ConditionsPage::advancedMode() const
{
    return query_.advancedMode();
}

void ConditionsPage::openAskTable()
{
    if (!askTable_.isOpen())
        askTable_.open();
}

bool ConditionsPage::hasCurrentRow() const
{
    // A record still being inserted does not count as a row: it has no place among the stored
    // records yet.
    return askTable_.isOpen() && askTable_.recordNumber() >= 0 && askTable_.state() != engine::Table::State::Insert;
}

void ConditionsPage::writeField(ConditionField field, const QString& text)
{
    // Needs a current row, which callers check with hasCurrentRow(). An edit already open is
    // continued: typing "12" writes "1" and then "12" into the same edit, and nothing is posted
    // here.
    if (!askTable_.isEditing())
        askTable_.edit();
    askTable_.setFieldAsString(field, text);
}

void ConditionsPage::postCurrentRow()
{
    // Does nothing on a closed table or one without an open edit, so handlers can call it before
    // they look at the table or move the cursor.
    if (askTable_.isOpen() && askTable_.isEditing())
        askTable_.post();
}

void ConditionsPage::refreshRows()
{
    rows_->reload();
}

// ---- the bound controls ----------------------------------------------------

void ConditionsPage::rowsShown(int row)
{
    // Setting the index emits currentRowChanged; the flag tells that handler that the cursor is
    // already there.
    syncingGrid_ = true;
    if (row >= 0)
        c_.grid->setCurrentIndex(rows_->index(row, FldName));
    else
        c_.grid->setCurrentIndex(QModelIndex());
    syncingGrid_ = false;
    c_.grid->verticalHeader()->viewport()->update();
    refreshBoundControls();
}

void ConditionsPage::setRefusedPlace(std::optional<builder::Refusal::Place> place)
{
    refusedPlace_ = place;
}

void ConditionsPage::showRefusedPlace()
{
    // A place is shown once: it is forgotten before the focus moves, so a second call without a
    // new refusal does nothing.
    if (!refusedPlace_)
        return;
    // The value edit is the target for Place::Value; the other places replace it below.
    QWidget* target = c_.valueEdit;
    switch (*refusedPlace_) {
    case builder::Refusal::Place::Kind:
        target = c_.kinds->button(0);
        break;
    case builder::Refusal::Place::From:
        target = c_.fromEdit;
        break;
    case builder::Refusal::Place::To:
        target = c_.toEdit;
        break;
    case builder::Refusal::Place::Value:
        break;
    }
    refusedPlace_.reset();
    if (target == nullptr)
        return;
    target->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
}

void ConditionsPage::setKindSelection(int item)
{
    // An item outside 0 to 5 clears the group: a row without a kind comes in as -1, and a stored
    // Sign of "9" as 8.
    if (item < 0 || item >= kindCount || c_.kinds->button(item) == nullptr) {
        clearSelection(c_.kinds);
        return;
    }
    c_.kinds->button(item)->setChecked(true);
}

int ConditionsPage::kindSelection() const
{
    // checkedId() is -1 when no button is checked, which RdBtClick() takes as nothing to show.
    return c_.kinds->checkedId();
}

void ConditionsPage::refreshBoundControls()
{
    // Keeps a call that arrives while the controls are being filled from starting over with half
    // of them set.
    if (fillingControls_)
        return;
    fillingControls_ = true;
    const bool row = askTable_.isOpen() && askTable_.recordNumber() >= 0;
    auto text = [&](ConditionField field) { return row ? askTable_.fieldAsString(field) : QString(); };
    const QString sign = text(Sign);
    bool numeric = false;
    const int kind = sign.toInt(&numeric);
    // Sign "3" selects item 2. An empty or non-numeric Sign gives -1, and "0" does as well, so
    // both clear the selection.
    setKindSelection(numeric ? kind - 1 : -1);
    const std::pair<QLineEdit*, ConditionField> edits[] = {
        {c_.valueEdit, NotVal},
        {c_.fromEdit, FVal},
        {c_.toEdit, TVal},
    };
    for (const auto& [edit, field] : edits) {
        // setText() moves the text cursor to the end, so an edit that already shows the field's
        // text is left alone; otherwise typing in the middle of a value would throw the user to
        // its end.
        if (edit->text() != text(field))
            edit->setText(text(field));
    }
    showValueForm(text(FldName));
    fillingControls_ = false;
    // Runs after the kind is set, since it chooses the visible boxes from the checked button.
    RdBtClick();
}

void ConditionsPage::showValueForm(const QString& fieldReference)
{
    // A date is typed in one of a few forms: the edits name them while the
    // current row's field is a date.
    const engine::FieldType type = fieldTypeOf(fieldReference);
    const bool dated = type == engine::FieldType::Date || type == engine::FieldType::DateTime;
    const QLocale locale = QLocale::system();
    const QString placeholder = dated ? builder::datePlaceholder(locale) : QString();
    // The hint is asked for the "equal to" kind and used for the three edits alike, whatever kind
    // the row has.
    const QString hint = dated ? builder::valueFormHint(type, query::EqualTo, locale) : QString();
    for (QLineEdit* edit : {c_.valueEdit, c_.fromEdit, c_.toEdit}) {
        edit->setPlaceholderText(placeholder);
        edit->setToolTip(hint);
    }
}

engine::FieldType ConditionsPage::fieldTypeOf(const QString& fieldReference)
{
    // The type is kept by the text of the reference, so moving between rows or typing a value does
    // not read the table's fields again each time.
    if (const auto known = fieldTypes_.constFind(fieldReference); known != fieldTypes_.constEnd())
        return known.value();
    engine::FieldType type = engine::FieldType::Unknown;
    if (const std::optional<FieldReference> reference = FieldReference::parse(fieldReference)) {
        try {
            type =
                builder::FieldTypes::read(query_.alias(), {reference->table}).type(reference->table, reference->field);
        } catch (const engine::EngineError&) {
            // A table or field not found is reported by the step that needs it; the edits name no form.
        }
    }
    fieldTypes_.insert(fieldReference, type);
    return type;
}

void ConditionsPage::RdBtClick()
{
    const int item = kindSelection();
    // A row without a kind leaves the boxes as the row before it showed them.
    if (item < 0)
        return;
    if (item == fromToItem) {
        c_.valueBox->hide();
        for (QWidget* shown : std::initializer_list<QWidget*>{c_.fromBox, c_.toBox, c_.fromEdit})
            shown->show();
        return;
    }
    // Item 0 is the range and has no caption here, so the list is one behind: item 1 takes entry
    // 0, "Equal to...".
    c_.valueBox->setTitle(valueCaptions.value(item - 1));
    c_.valueBox->show();
    c_.valueBox->raise();
    c_.fromBox->hide();
    c_.toBox->hide();
}

void ConditionsPage::AskTableAfterOpen()
{
    // Opening the table clears the radio groups; the kind of the current row comes back with the
    // next reload, through rowsShown().
    clearSelection(c_.kinds);
    clearSelection(c_.sameFieldWords);
    clearSelection(c_.otherFieldWords);
}

void ConditionsPage::FormShow()
{
    openAskTable();
    // Showing the form starts with no conditions: the records left in the table are removed before
    // the rows are read.
    askTable_.emptyTable();
    refreshRows();
}

// ---- adding fields ---------------------------------------------------------

void ConditionsPage::setDraggedList(diagram::TScrollEngListBox* list)
{
    dragged_ = list;
}

bool ConditionsPage::AskGridDragOver(QObject* source, QObject* target)
{
    Q_UNUSED(target);
    auto* list = qobject_cast<diagram::TScrollEngListBox*>(source);
    // A drag is taken just from the list named last in setDraggedList(). The null test matters:
    // without a drag list, a source of another type would otherwise match as null against null.
    return list != nullptr && list == dragged_.data();
}

void ConditionsPage::AskGridDragDrop(QObject* source, QObject* target)
{
    Q_UNUSED(target);
    auto* list = qobject_cast<QListWidget*>(source);
    if (list == nullptr)
        return;
    openAskTable();
    // A new field needs a connector on the current row. Outside advanced mode rows are added with
    // "AND" in ExtCon and pass; in advanced mode the new row's connectors are empty, so the user
    // has to pick a word before dropping the next field.
    if (askTable_.recordCount() > 0 && askTable_.recordNumber() >= 0 && askTable_.fieldAsString(InCon).isEmpty() &&
        askTable_.fieldAsString(ExtCon).isEmpty()) {
        platform::prompter().inform(noConnectorMessage, MessageKind::Error);
        return;
    }
    // Closing drops an unposted change; a row being edited is kept.
    postCurrentRow();
    askTable_.close();
    askTable_.open();
    addSelectedFields(list, false);
    refreshRows();
}

void ConditionsPage::BoxKeyPress(diagram::TScrollEngListBox* list, QChar key)
{
    // Character 13 is Enter; other keys are ignored. Fields added this way are confirmed one by
    // one, while those dropped on the grid are added without a question.
    if (key != QChar(13) || list == nullptr)
        return;
    postCurrentRow();
    addSelectedFields(list, true);
    refreshRows();
}

void ConditionsPage::addSelectedFields(QListWidget* list, bool ask)
{
    // Outside advanced mode the user has no connector controls, so the row gets "AND" at once; in
    // advanced mode it stays empty until ExtRdClick() or InRdClick() sets one.
    const QString extCon = advancedMode() ? QString() : andWord;
    QList<QListWidgetItem*> selected;
    // The walk goes from top to bottom, so the fields are added in the list's order, whatever
    // order they were selected in.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            selected.append(list->item(row));
    }
    for (const QListWidgetItem* item : selected)
        AddConditionField(item->text(), extCon, ask);
}

void ConditionsPage::AddConditionField(const QString& fieldName, const QString& extCon, bool ask)
{
    // Only the table's fields are needed, asked of the alias without reading
    // its records: a folder's table file or the server's catalog.
    const QList<engine::FieldInfo> fields =
        engine::readTableFields(engine::tableFilePath(tbl_.databaseName(), tbl_.tableName()));
    // An exact match goes first, so that of two fields "Name" and "NAME" the one asked for is
    // found; case is ignored when there is no exact match.
    auto field = std::find_if(fields.begin(), fields.end(),
                              [&](const engine::FieldInfo& info) { return info.name == fieldName; });
    if (field == fields.end())
        field = std::find_if(fields.begin(), fields.end(), [&](const engine::FieldInfo& info) {
            return info.name.compare(fieldName, Qt::CaseInsensitive) == 0;
        });
    if (field == fields.end())
        throw engine::EngineError(QStringLiteral("Field %1 not found in table %2").arg(fieldName, tbl_.tableName()));
    if (engine::isBlobLike(field->type)) {
        platform::prompter().inform(refusedFieldMessage(fieldName), MessageKind::Error);
        return;
    }
    // Field Total of table ORDERS.DB becomes ORDERS."Total", 14 characters. The table's extension,
    // the dot and the quotes matter for the width check below.
    const QString reference =
        NameBeforeDot(tbl_.tableName()) + QStringLiteral(".\"") + fieldName + QStringLiteral("\"");
    if (reference.size() > fieldReferenceWidth) {
        platform::prompter().inform(tooLongMessage(reference), MessageKind::Error);
        return;
    }
    openAskTable();
    askTable_.first();
    // findKey() searches the active index, here the one by field name. The guard brings the
    // primary order back on each way out, the early returns and exceptions included.
    IndexGuard byName(askTable_, byFldName);
    // A field is added here once; further conditions on it come as rows of the same group from
    // InRdClick().
    if (askTable_.findKey({reference})) {
        platform::prompter().inform(chosenFieldMessage(fieldName), MessageKind::Error);
        return;
    }
    if (ask && !platform::prompter().confirm(addQuestion, MessageKind::Confirmation))
        return;
    qint64 mainIndex = 1;
    if (askTable_.recordCount() > 0) {
        askTable_.last();
        mainIndex = askTable_.fieldAsInteger(MainIndex) + 1;
    }
    // The values stand in field order: the group's MainIndex, the reference, Index 1 as the first
    // row of its group, and ExtCon at the end. The empty Sign means that no kind is chosen yet.
    askTable_.appendRecord({mainIndex, reference, 1, QString(), QString(), QString(), QString(), QString(), extCon});
}

// ---- removing rows ---------------------------------------------------------

void ConditionsPage::RemoveFromCutClick()
{
    openAskTable();
    const int count = askTable_.recordCount();
    if (count == 0) {
        platform::prompter().inform(nothingToDeleteMessage, MessageKind::Information);
        return;
    }
    // With a single row there is no neighbour whose connectors would need mending, so the table is
    // simply emptied.
    if (count == 1) {
        askTable_.emptyTable();
        return;
    }
    postCurrentRow();
    // Record numbers count from 0, so the last of 4 rows is number 3.
    if (askTable_.recordNumber() == count - 1) {
        askTable_.deleteRecord();
        askTable_.last();
        askTable_.edit();
        // The row that is last now connects to nothing it does not show: as
        // a row added now, "AND" to a next field outside advanced mode.
        askTable_.setFieldAsString(ExtCon, advancedMode() ? QString() : andWord);
        askTable_.setFieldAsString(InCon, QString());
        askTable_.post();
        return;
    }
    const QString reference = askTable_.fieldAsString(FldName);
    const int position = askTable_.recordNumber();
    if (askTable_.fieldAsInteger(Index) == 1) {
        // A look at the following row tells whether the group goes on; prior() then returns to the
        // row to delete.
        askTable_.next();
        const bool nextOfGroup = askTable_.fieldAsString(FldName) == reference;
        askTable_.prior();
        askTable_.deleteRecord();
        if (nextOfGroup) {
            // Deleting first keeps the key (MainIndex, FldName, Index) unique.
            askTable_.edit();
            askTable_.setFieldAsInteger(Index, 1);
            askTable_.post();
        }
        return;
    }
    const QString extCon = askTable_.fieldAsString(ExtCon);
    // A filled ExtCon marks the last row of a group. The row before it becomes the last one and
    // takes the connector over: with "AND" inside the group and "OR" after it, deleting the second
    // row leaves the first with an empty InCon and "OR" in ExtCon.
    if (!extCon.isEmpty() && position > 0) {
        askTable_.prior();
        if (askTable_.fieldAsString(FldName) == reference) {
            askTable_.edit();
            askTable_.setFieldAsString(InCon, QString());
            askTable_.setFieldAsString(ExtCon, extCon);
            askTable_.post();
        }
        // Back to the row to delete; the changed fields are not part of the key, so the order of
        // the rows is the same as before.
        askTable_.next();
    }
    askTable_.deleteRecord();
}

void ConditionsPage::AskGridDeleteKey()
{
    // Unlike RemoveFromCutClick(), this asks first, and it does nothing on a closed table or
    // without a current record instead of opening the table.
    if (!askTable_.isOpen() || askTable_.recordNumber() < 0)
        return;
    if (!platform::prompter().confirm(deleteRecordQuestion, MessageKind::Confirmation))
        return;
    askTable_.deleteRecord();
}

void ConditionsPage::InitBtClick()
{
    if (!platform::prompter().confirm(cleanAllQuestion, MessageKind::Confirmation))
        return;
    openAskTable();
    askTable_.emptyTable();
    query_.forgetViewFields();
    host_.showState();
    // The page is read once, before the steps back, so the number of steps is fixed: from page 2
    // BackBtnClick() is called twice, from page 0 not at all.
    const int page = host_.pageIndex();
    if (page == 1 || page == 2)
        host_.setOkEnabled(false);
    if (c_.back->isEnabled()) {
        for (int step = page; step > 0; --step)
            host_.BackBtnClick();
    }
}

// ---- advanced mode and connectors ------------------------------------------

void ConditionsPage::showMode()
{
    showAdvancedControls(query_.advancedMode());
    // A change of mode does not move the cursor, so no signal would colour the indicators for the
    // current row.
    AskSourceDataChange();
}

void ConditionsPage::ProgresBtClick()
{
    query_.enterAdvancedMode();
    showAdvancedControls(true);
    AskSourceDataChange();
}

bool ConditionsPage::goToFirstRowOf(const QString& fieldReference)
{
    // The guard ends with the method: callers go on from the found record in primary order and
    // rely on it staying current when the index is switched back.
    IndexGuard byName(askTable_, byFldName);
    return askTable_.findKey({fieldReference});
}

void ConditionsPage::InRdClick(int item)
{
    openAskTable();
    // Posted before the bookmark is taken, so that the moves below do not find a record in edit.
    postCurrentRow();
    const engine::Table::Bookmark remembered = askTable_.bookmark();
    const QString reference = askTable_.recordNumber() >= 0 ? askTable_.fieldAsString(FldName) : QString();
    const QString word = connectorWord(item);
    // The search comes before the test of the item, so the cursor moves for "AND" as well; the
    // bookmark below undoes that. The walk over the group is needed for "OR" alone.
    if (remembered.isValid() && goToFirstRowOf(reference) && item == 1) {
        while (!askTable_.eof() && askTable_.fieldAsString(FldName) == reference) {
            // One row with a From or To value is enough to refuse "OR" for the whole field. The
            // cursor is left on that row, so the user sees which one it is.
            if (!askTable_.fieldAsString(FVal).isEmpty() || !askTable_.fieldAsString(TVal).isEmpty()) {
                platform::prompter().inform(orWithRangeMessage, MessageKind::Warning);
                clearSelection(c_.sameFieldWords);
                return;
            }
            askTable_.next();
        }
    }
    if (remembered.isValid())
        askTable_.gotoBookmark(remembered);
    setIndicator(c_.otherAndMark, false);
    setIndicator(c_.otherOrMark, false);
    if (askTable_.recordCount() == 0) {
        clearSelection(c_.sameFieldWords);
        return;
    }
    // A filled InCon means that another row of the field follows already. The click then changes
    // the word, after a question, and adds no row; clicking the word already stored changes
    // nothing.
    const QString inCon = askTable_.fieldAsString(InCon);
    if (!inCon.isEmpty()) {
        if (inCon != word && (inCon == andWord || inCon == orWord) &&
            platform::prompter().confirm(changeConnectorQuestion, MessageKind::Confirmation)) {
            askTable_.edit();
            askTable_.setFieldAsString(InCon, word);
            colourPair(c_.sameAndMark, c_.sameOrMark, word);
        }
        postCurrentRow();
        clearSelection(c_.sameFieldWords);
        return;
    }
    // A further row of the field, after the group's last row.
    goToFirstRowOf(reference);
    while (!askTable_.eof() && askTable_.fieldAsString(FldName) == reference)
        askTable_.next();
    // The loop stops either on the first row of the next group, one too far, or at the end of the
    // table, where the last record is still the one read below.
    if (!askTable_.eof())
        askTable_.prior();
    // Read before InCon is written, while the cursor is on the group's last row; the new row takes
    // its MainIndex and ExtCon.
    const qint64 mainIndex = askTable_.fieldAsInteger(MainIndex);
    const qint64 index = askTable_.fieldAsInteger(Index);
    const QString extCon = askTable_.fieldAsString(ExtCon);
    askTable_.edit();
    askTable_.setFieldAsString(InCon, word);
    askTable_.post();
    colourPair(c_.sameAndMark, c_.sameOrMark, word);
    const engine::Table::Bookmark lastOfGroup = askTable_.bookmark();
    // After a last row with MainIndex 2 and Index 1, the new one gets 2, the same reference and
    // Index 2, so the key places it directly behind its group.
    askTable_.insertRecord(
        {mainIndex, reference, index + 1, QString(), QString(), QString(), QString(), QString(), extCon});
    if (!extCon.isEmpty()) {
        // The group's connector to the next group moves to its new last row.
        const engine::Table::Bookmark added = askTable_.bookmark();
        askTable_.gotoBookmark(lastOfGroup);
        askTable_.edit();
        askTable_.setFieldAsString(ExtCon, QString());
        askTable_.post();
        // The new row ends up current, ready for its kind and values.
        askTable_.gotoBookmark(added);
    }
    clearSelection(c_.sameFieldWords);
}

void ConditionsPage::ExtRdClick(int item)
{
    setIndicator(c_.sameAndMark, false);
    setIndicator(c_.sameOrMark, false);
    openAskTable();
    postCurrentRow();
    // Without a row there is nothing to connect; the clicked radio button is released again.
    if (askTable_.recordCount() == 0 || askTable_.recordNumber() < 0) {
        clearSelection(c_.otherFieldWords);
        return;
    }
    const QString word = connectorWord(item);
    const QString inCon = askTable_.fieldAsString(InCon);
    const QString extCon = askTable_.fieldAsString(ExtCon);
    // The first connector of a row is written without a question; replacing one is confirmed
    // below.
    if (inCon.isEmpty() && extCon.isEmpty()) {
        askTable_.edit();
        askTable_.setFieldAsString(ExtCon, word);
        colourPair(c_.otherAndMark, c_.otherOrMark, word);
        askTable_.post();
        clearSelection(c_.otherFieldWords);
        return;
    }
    // A row with InCon filled and ExtCon empty falls through here unchanged: it connects to the
    // next row of its own field, and the group's last row holds the word to the next field.
    if (extCon != word && (extCon == andWord || extCon == orWord) &&
        platform::prompter().confirm(changeConnectorQuestion, MessageKind::Confirmation)) {
        askTable_.edit();
        askTable_.setFieldAsString(ExtCon, word);
        colourPair(c_.otherAndMark, c_.otherOrMark, word);
    }
    postCurrentRow();
    clearSelection(c_.otherFieldWords);
}

void ConditionsPage::setIndicator(QWidget* indicator, bool red)
{
    const QColor colour = red ? QColor(255, 0, 0) : QColor(0, 0, 0);
    // Works on a copy of the palette, so the roles not named here keep their colours.
    QPalette palette = indicator->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, colour);
    indicator->setPalette(palette);
    // The colour value as the indicators' font colour holds it: 255 red, 0 black.
    indicator->setProperty("fontColor", red ? 255 : 0);
}

void ConditionsPage::colourPair(QWidget* andIndicator, QWidget* orIndicator, const QString& word)
{
    // One of the pair turns red and the other black; a word other than "AND" counts as "OR".
    setIndicator(andIndicator, word == andWord);
    setIndicator(orIndicator, word != andWord);
}

void ConditionsPage::AskSourceDataChange()
{
    // Outside advanced mode the indicators are hidden, and showMode() or ProgresBtClick() colours
    // them once they appear.
    if (!advancedMode())
        return;
    const bool row = askTable_.isOpen() && askTable_.recordNumber() >= 0;
    const QString inCon = row ? askTable_.fieldAsString(InCon) : QString();
    const QString extCon = row ? askTable_.fieldAsString(ExtCon) : QString();
    // InCon goes first, so a row with both words filled shows just the connector within its field;
    // at most one of the two pairs has a red mark.
    if (!inCon.isEmpty()) {
        colourPair(c_.sameAndMark, c_.sameOrMark, inCon);
        setIndicator(c_.otherAndMark, false);
        setIndicator(c_.otherOrMark, false);
    } else if (!extCon.isEmpty()) {
        colourPair(c_.otherAndMark, c_.otherOrMark, extCon);
        setIndicator(c_.sameAndMark, false);
        setIndicator(c_.sameOrMark, false);
    } else {
        for (QWidget* indicator : {c_.sameAndMark, c_.sameOrMark, c_.otherAndMark, c_.otherOrMark})
            setIndicator(indicator, false);
    }
}

// ---- options and leaving -----------------------------------------------------

void ConditionsPage::DupliRecClick()
{
    // The menu item holds the state before the click for both controls, so a click on either turns
    // it over once: unchecked before gives shown, and box, item and query are set alike.
    const bool shown = !c_.showDuplicatesItem->isChecked();
    c_.showDuplicates->setChecked(shown);
    c_.showDuplicatesItem->setChecked(shown);
    query_.setShowDuplicates(shown);
}

void ConditionsPage::CancelBtnClick()
{
    // The designer is closed as rejected once the user confirms; on a "no" nothing changes.
    if (platform::prompter().confirm(exitQuestion, MessageKind::Confirmation))
        host_.closeDesigner(QDialog::Rejected);
}

void ConditionsPage::CloseBtClick()
{
    // The designer is left without a trace of its query: ask, as "&Cancel" does.
    CancelBtnClick();
}

} // namespace designer
