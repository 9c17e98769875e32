// ConditionsPage: the handlers of the designer's conditions page.
#include "conditionspage.h"

#include "chooser/dragcursors.h"
#include "conditionrowsmodel.h"
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "engine/engineerror.h"
#include "engine/fieldtype.h"
#include "engine/namehelpers.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "platform/prompter.h"
#include "platform/useraction.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QTableView>
#include <algorithm>

namespace designer {

using platform::MessageKind;
using namespace query;

namespace {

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

constexpr int fromToItem = 0;
constexpr int kindCount = 6;

// The radio buttons inside a group, top to bottom, then left to right.
QList<QAbstractButton*> radioButtonsOf(QWidget* group)
{
    QList<QAbstractButton*> buttons;
    if (group == nullptr)
        return buttons;
    for (QRadioButton* button : group->findChildren<QRadioButton*>())
        buttons.append(button);
    std::stable_sort(buttons.begin(), buttons.end(), [](const QAbstractButton* a, const QAbstractButton* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return buttons;
}

// The group's radio buttons as one button group numbered from 0: the one the
// form made for them, or a new one.
QButtonGroup* groupButtons(QWidget* group, QObject* owner)
{
    const QList<QAbstractButton*> radios = radioButtonsOf(group);
    QButtonGroup* buttons = radios.isEmpty() ? nullptr : radios.first()->group();
    if (buttons != nullptr) {
        for (int i = 0; i < radios.size(); ++i) {
            if (radios[i]->group() != buttons)
                buttons->addButton(radios[i]);
            buttons->setId(radios[i], i);
        }
        return buttons;
    }
    buttons = new QButtonGroup(owner);
    for (int i = 0; i < radios.size(); ++i)
        buttons->addButton(radios[i], i);
    return buttons;
}

// A radio group used as command buttons shows no selection between clicks.
void clearSelection(QButtonGroup* group)
{
    if (group == nullptr)
        return;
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
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

ConditionsPage::ConditionsPage(QDialog& form, query::QueryDesign& design, engine::Table& askTable, engine::Table& tbl,
                               ConditionsHost host)
    : QObject(&form), form_(form), query_(design), askTable_(askTable), tbl_(tbl), host_(std::move(host))
{
    rows_ = new ConditionRowsModel(askTable_, this);
    findControls();
    setUpGrid();
    connectControls();
    connect(&askTable_, &engine::Table::afterOpen, this, [this]() { AskTableAfterOpen(); });
    connect(rows_, &ConditionRowsModel::rowsShown, this, &ConditionsPage::rowsShown);
    connect(rows_, &ConditionRowsModel::currentRowMoved, this, [this]() {
        if (handling_ == 0)
            AskSourceDataChange();
    });
    rows_->reload();
}

ConditionsPage::~ConditionsPage() = default;

template <typename T> T* ConditionsPage::control(const char* name) const
{
    return form_.findChild<T*>(QString::fromLatin1(name));
}

void ConditionsPage::findControls()
{
    AskGrid = control<QTableView>("AskGrid");
    RdBt = control<QGroupBox>("RdBt");
    HebDiffrent = control<QGroupBox>("HebDiffrent");
    HebFrom = control<QGroupBox>("HebFrom");
    HebTo = control<QGroupBox>("HebTo");
    DiffrentEdit = control<QLineEdit>("DiffrentEdit");
    FromEdit = control<QLineEdit>("FromEdit");
    ToEdit = control<QLineEdit>("ToEdit");
    RemoveFromCut = control<QAbstractButton>("RemoveFromCut");
    ProgresBt = control<QAbstractButton>("ProgresBt");
    InRd = control<QWidget>("InRd");
    ExtRd = control<QWidget>("ExtRd");
    InAndChk = control<QWidget>("InAndChk");
    InOrChk = control<QWidget>("InOrChk");
    ExtAndChk = control<QWidget>("ExtAndChk");
    ExtOrChk = control<QWidget>("ExtOrChk");
    IsReadOnly = control<QCheckBox>("IsReadOnly");
    DupliRec = control<QCheckBox>("DupliRec");
    N28 = control<QAction>("N28");
    N20 = control<QAction>("N20");
    InitBt = control<QAbstractButton>("InitBt");
    CleanAll1 = control<QAction>("CleanAll1");
    BackBtn = control<QAbstractButton>("BackBtn");

    kinds_ = groupButtons(RdBt, this);
    inWords_ = groupButtons(InRd, this);
    extWords_ = groupButtons(ExtRd, this);
    clearSelection(kinds_);
    clearSelection(inWords_);
    clearSelection(extWords_);

    for (QLineEdit* edit : {DiffrentEdit, FromEdit, ToEdit}) {
        if (edit != nullptr)
            edit->setMaxLength(valueWidth);
    }
    if (IsReadOnly != nullptr)
        IsReadOnly->setEnabled(false);
    if (N20 != nullptr)
        N20->setEnabled(false);
    if (N28 != nullptr)
        N28->setCheckable(true);
    // Advanced mode starts off: its controls are hidden until "&Advance...".
    for (QWidget* hidden : {InRd, ExtRd, InAndChk, InOrChk, ExtAndChk, ExtOrChk}) {
        if (hidden != nullptr)
            hidden->setVisible(query_.advancedMode());
    }
    if (ProgresBt != nullptr)
        ProgresBt->setVisible(!query_.advancedMode());
    for (QWidget* indicator : {InAndChk, InOrChk, ExtAndChk, ExtOrChk}) {
        setIndicator(indicator, false);
        // An indicator lies over its radio item; a click there is the item's.
        if (indicator != nullptr)
            indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The box in front hides the one behind it, caption and all.
    for (QGroupBox* box : {HebDiffrent, HebFrom, HebTo}) {
        if (box != nullptr)
            box->setAutoFillBackground(true);
    }
    if (HebFrom != nullptr)
        HebFrom->raise();
    if (DupliRec != nullptr)
        DupliRec->setChecked(query_.showsDuplicates());
    if (N28 != nullptr)
        N28->setChecked(query_.showsDuplicates());
}

void ConditionsPage::setUpGrid()
{
    if (AskGrid == nullptr)
        return;
    AskGrid->setModel(rows_);
    for (int column = 0; column < rows_->columnCount(); ++column)
        AskGrid->setColumnHidden(column, column != FldName);
    AskGrid->horizontalHeader()->hide();
    AskGrid->horizontalHeader()->setStretchLastSection(true);
    AskGrid->verticalHeader()->show();
    AskGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    AskGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    AskGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AskGrid->setShowGrid(true);
    AskGrid->setAcceptDrops(true);
    gridViewport_ = AskGrid->viewport();
    gridViewport_->setAcceptDrops(true);
    gridViewport_->installEventFilter(this);
    AskGrid->installEventFilter(this);
    connect(AskGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (syncingGrid_ || !current.isValid())
                    return;
                act([this, row = current.row()]() { rows_->setCurrentRow(row); });
                AskSourceDataChange();
            });
}

void ConditionsPage::connectControls()
{
    if (kinds_ != nullptr) {
        connect(kinds_, &QButtonGroup::idClicked, this, [this](int item) {
            act([this, item]() {
                if (!hasCurrentRow()) {
                    // Without a row there is nothing to give a kind to.
                    refreshBoundControls();
                    return;
                }
                writeField(Sign, QString::number(item + 1));
                RdBtClick();
            });
        });
    }
    const std::pair<QLineEdit*, ConditionField> edits[] = {
        {DiffrentEdit, NotVal},
        {FromEdit, FVal},
        {ToEdit, TVal},
    };
    for (const auto& [edit, field] : edits) {
        if (edit == nullptr)
            continue;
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
        if (button != nullptr)
            connect(button, &QAbstractButton::clicked, this,
                    [this, handler]() { act([this, handler]() { (this->*handler)(); }); });
    };
    auto triggered = [this](QAction* item, void (ConditionsPage::*handler)()) {
        if (item != nullptr)
            connect(item, &QAction::triggered, this,
                    [this, handler]() { act([this, handler]() { (this->*handler)(); }); });
    };
    clicked(RemoveFromCut, &ConditionsPage::RemoveFromCutClick);
    clicked(ProgresBt, &ConditionsPage::ProgresBtClick);
    clicked(InitBt, &ConditionsPage::InitBtClick);
    triggered(CleanAll1, &ConditionsPage::InitBtClick);
    if (DupliRec != nullptr)
        connect(DupliRec, &QCheckBox::clicked, this, [this]() { act([this]() { DupliRecClick(); }); });
    if (N28 != nullptr) {
        connect(N28, &QAction::triggered, this, [this]() {
            // The menu item has toggled its own check mark already; the
            // handler toggles from the state before the click.
            N28->setChecked(!N28->isChecked());
            act([this]() { DupliRecClick(); });
        });
    }
    if (inWords_ != nullptr)
        connect(inWords_, &QButtonGroup::idClicked, this,
                [this](int item) { act([this, item]() { InRdClick(item); }); });
    if (extWords_ != nullptr)
        connect(extWords_, &QButtonGroup::idClicked, this,
                [this](int item) { act([this, item]() { ExtRdClick(item); }); });
}

void ConditionsPage::act(const std::function<void()>& action)
{
    // While a handler moves over the rows, the indicators keep the colours
    // the handler gives them; the grid shows what it left, also on failure.
    ++handling_;
    platform::runUserAction(action);
    platform::runUserAction([this]() { refreshRows(); });
    --handling_;
}

bool ConditionsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (AskGrid != nullptr && watched == AskGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            act([this]() { AskGridDeleteKey(); });
            return true;
        }
    }
    if (gridViewport_ != nullptr && watched == gridViewport_) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (AskGridDragOver(drag->source(), AskGrid))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            QObject* source = drop->source();
            drop->acceptProposedAction();
            act([this, source]() { AskGridDragDrop(source, AskGrid); });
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
    return askTable_.isOpen() && askTable_.recordNumber() >= 0 && askTable_.state() != engine::Table::State::Insert;
}

void ConditionsPage::writeField(ConditionField field, const QString& text)
{
    if (!askTable_.isEditing())
        askTable_.edit();
    askTable_.setFieldAsString(field, text);
}

void ConditionsPage::postCurrentRow()
{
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
    if (AskGrid != nullptr) {
        syncingGrid_ = true;
        if (row >= 0)
            AskGrid->setCurrentIndex(rows_->index(row, FldName));
        else
            AskGrid->setCurrentIndex(QModelIndex());
        syncingGrid_ = false;
        AskGrid->verticalHeader()->viewport()->update();
    }
    refreshBoundControls();
}

void ConditionsPage::setKindSelection(int item)
{
    if (kinds_ == nullptr)
        return;
    if (item < 0 || item >= kindCount || kinds_->button(item) == nullptr) {
        clearSelection(kinds_);
        return;
    }
    kinds_->button(item)->setChecked(true);
}

int ConditionsPage::kindSelection() const
{
    return kinds_ != nullptr ? kinds_->checkedId() : -1;
}

void ConditionsPage::refreshBoundControls()
{
    if (fillingControls_)
        return;
    fillingControls_ = true;
    const bool row = askTable_.isOpen() && askTable_.recordNumber() >= 0;
    auto text = [&](ConditionField field) { return row ? askTable_.fieldAsString(field) : QString(); };
    const QString sign = text(Sign);
    bool numeric = false;
    const int kind = sign.toInt(&numeric);
    setKindSelection(numeric ? kind - 1 : -1);
    const std::pair<QLineEdit*, ConditionField> edits[] = {
        {DiffrentEdit, NotVal},
        {FromEdit, FVal},
        {ToEdit, TVal},
    };
    for (const auto& [edit, field] : edits) {
        if (edit != nullptr && edit->text() != text(field))
            edit->setText(text(field));
    }
    fillingControls_ = false;
    RdBtClick();
}

void ConditionsPage::RdBtClick()
{
    const int item = kindSelection();
    if (item < 0)
        return;
    if (item == fromToItem) {
        if (HebDiffrent != nullptr)
            HebDiffrent->hide();
        for (QWidget* shown : std::initializer_list<QWidget*>{HebFrom, HebTo, FromEdit}) {
            if (shown != nullptr)
                shown->show();
        }
        return;
    }
    if (HebDiffrent != nullptr) {
        HebDiffrent->setTitle(valueCaptions.value(item - 1));
        HebDiffrent->show();
        HebDiffrent->raise();
    }
    if (HebFrom != nullptr)
        HebFrom->hide();
    if (HebTo != nullptr)
        HebTo->hide();
}

void ConditionsPage::AskTableAfterOpen()
{
    clearSelection(kinds_);
    clearSelection(inWords_);
    clearSelection(extWords_);
}

void ConditionsPage::FormShow()
{
    openAskTable();
    askTable_.emptyTable();
    refreshRows();
}

// ---- adding fields ---------------------------------------------------------

void ConditionsPage::SetBoxTable(QListWidget* list)
{
    if (host_.setBoxTable) {
        host_.setBoxTable(list);
        return;
    }
    QString caption;
    for (diagram::TPanelListBox* panel : form_.findChildren<diagram::TPanelListBox*>()) {
        if (panel->ListBox() == list) {
            caption = panel->Caption();
            break;
        }
    }
    tbl_.close();
    const QString found = engine::resolveTableFile(engine::AliasPath(query_.alias()), caption);
    if (found.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) && found.size() == caption.size() + 3)
        tbl_.setTableName(caption + QStringLiteral(".db"));
    else if (found.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive) && found.size() == caption.size() + 4)
        tbl_.setTableName(caption + QStringLiteral(".dbf"));
    else
        tbl_.setTableName(caption);
}

void ConditionsPage::BoxMouseDown(diagram::TScrollEngListBox* list, Qt::MouseButton button, const QPoint& pos)
{
    // A row being edited is posted before the drag begins; the drop that
    // ends the drag then finds it posted.
    postCurrentRow();
    if (list == nullptr || button != Qt::LeftButton)
        return;
    QListWidgetItem* item = list->itemAt(pos);
    if (item == nullptr)
        return;
    if (!item->isSelected())
        list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    SetBoxTable(list);
    const bool several = list->selectedItems().size() >= 2;
    auto* drag = new QDrag(list);
    auto* data = new QMimeData;
    QStringList names;
    for (const QListWidgetItem* selected : list->selectedItems())
        names.append(selected->text());
    data->setText(names.join(QLatin1Char('\n')));
    drag->setMimeData(data);
    const QPixmap cursor = several ? chooser::multipleDragCursor() : chooser::singleDragCursor();
    drag->setDragCursor(cursor, Qt::MoveAction);
    drag->setDragCursor(cursor, Qt::CopyAction);
    dragged_ = list;
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    dragged_ = nullptr;
}

diagram::TScrollEngListBox* ConditionsPage::draggedList() const
{
    return dragged_.data();
}

void ConditionsPage::setDraggedList(diagram::TScrollEngListBox* list)
{
    dragged_ = list;
}

bool ConditionsPage::BoxDragOver(QObject* source, QObject* target) const
{
    Q_UNUSED(target);
    return source != nullptr && source == dragged_.data();
}

bool ConditionsPage::AskGridDragOver(QObject* source, QObject* target)
{
    Q_UNUSED(target);
    auto* list = qobject_cast<diagram::TScrollEngListBox*>(source);
    return list != nullptr && list == dragged_.data();
}

void ConditionsPage::AskGridDragDrop(QObject* source, QObject* target)
{
    Q_UNUSED(target);
    auto* list = qobject_cast<QListWidget*>(source);
    if (list == nullptr)
        return;
    openAskTable();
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
    if (key != QChar(13) || list == nullptr)
        return;
    SetBoxTable(list);
    postCurrentRow();
    addSelectedFields(list, true);
    refreshRows();
}

void ConditionsPage::addSelectedFields(QListWidget* list, bool ask)
{
    const QString extCon = advancedMode() ? QString() : andWord;
    QList<QListWidgetItem*> selected;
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
    const QString reference =
        NameBeforeDot(tbl_.tableName()) + QStringLiteral(".\"") + fieldName + QStringLiteral("\"");
    if (reference.size() > fieldReferenceWidth) {
        platform::prompter().inform(tooLongMessage(reference), MessageKind::Error);
        return;
    }
    openAskTable();
    askTable_.first();
    IndexGuard byName(askTable_, byFldName);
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
    if (count == 1) {
        askTable_.emptyTable();
        return;
    }
    postCurrentRow();
    if (askTable_.recordNumber() == count - 1) {
        askTable_.deleteRecord();
        askTable_.last();
        askTable_.edit();
        askTable_.setFieldAsString(ExtCon, QString());
        askTable_.setFieldAsString(InCon, advancedMode() ? QString() : andWord);
        askTable_.post();
        return;
    }
    const QString reference = askTable_.fieldAsString(FldName);
    const int position = askTable_.recordNumber();
    if (askTable_.fieldAsInteger(Index) == 1) {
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
    if (!extCon.isEmpty() && position > 0) {
        askTable_.prior();
        if (askTable_.fieldAsString(FldName) == reference) {
            askTable_.edit();
            askTable_.setFieldAsString(InCon, QString());
            askTable_.setFieldAsString(ExtCon, extCon);
            askTable_.post();
        }
        askTable_.next();
    }
    askTable_.deleteRecord();
}

void ConditionsPage::AskGridDeleteKey()
{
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
    if (host_.showState)
        host_.showState();
    const int page = host_.pageIndex ? host_.pageIndex() : 0;
    if ((page == 1 || page == 2) && host_.setOkEnabled)
        host_.setOkEnabled(false);
    if (BackBtn != nullptr && BackBtn->isEnabled() && host_.backBtnClick) {
        if (page == 2) {
            host_.backBtnClick();
            host_.backBtnClick();
        } else if (page == 1) {
            host_.backBtnClick();
        }
    }
}

// ---- advanced mode and connectors ------------------------------------------

void ConditionsPage::ProgresBtClick()
{
    for (QWidget* shown : {InRd, ExtRd, InAndChk, InOrChk, ExtAndChk, ExtOrChk}) {
        if (shown != nullptr)
            shown->show();
    }
    if (ProgresBt != nullptr)
        ProgresBt->hide();
    query_.enterAdvancedMode();
    AskSourceDataChange();
}

bool ConditionsPage::goToFirstRowOf(const QString& fieldReference)
{
    IndexGuard byName(askTable_, byFldName);
    return askTable_.findKey({fieldReference});
}

void ConditionsPage::refuseClickedConnector(QButtonGroup* group)
{
    clearSelection(group);
}

void ConditionsPage::InRdClick(int item)
{
    openAskTable();
    postCurrentRow();
    const engine::Table::Bookmark remembered = askTable_.bookmark();
    const QString reference = askTable_.recordNumber() >= 0 ? askTable_.fieldAsString(FldName) : QString();
    const QString word = connectorWord(item);
    if (remembered.isValid() && goToFirstRowOf(reference) && item == 1) {
        while (!askTable_.eof() && askTable_.fieldAsString(FldName) == reference) {
            if (!askTable_.fieldAsString(FVal).isEmpty() || !askTable_.fieldAsString(TVal).isEmpty()) {
                platform::prompter().inform(orWithRangeMessage, MessageKind::Warning);
                clearSelection(inWords_);
                return;
            }
            askTable_.next();
        }
    }
    if (remembered.isValid())
        askTable_.gotoBookmark(remembered);
    setIndicator(ExtAndChk, false);
    setIndicator(ExtOrChk, false);
    if (askTable_.recordCount() == 0) {
        clearSelection(inWords_);
        return;
    }
    const QString inCon = askTable_.fieldAsString(InCon);
    if (!inCon.isEmpty()) {
        if (inCon != word && (inCon == andWord || inCon == orWord) &&
            platform::prompter().confirm(changeConnectorQuestion, MessageKind::Confirmation)) {
            askTable_.edit();
            askTable_.setFieldAsString(InCon, word);
            colourPair(InAndChk, InOrChk, word);
        }
        postCurrentRow();
        clearSelection(inWords_);
        return;
    }
    // A further row of the field, after the group's last row.
    goToFirstRowOf(reference);
    while (!askTable_.eof() && askTable_.fieldAsString(FldName) == reference)
        askTable_.next();
    if (!askTable_.eof())
        askTable_.prior();
    const qint64 mainIndex = askTable_.fieldAsInteger(MainIndex);
    const qint64 index = askTable_.fieldAsInteger(Index);
    const QString extCon = askTable_.fieldAsString(ExtCon);
    askTable_.edit();
    askTable_.setFieldAsString(InCon, word);
    askTable_.post();
    colourPair(InAndChk, InOrChk, word);
    const engine::Table::Bookmark lastOfGroup = askTable_.bookmark();
    askTable_.insertRecord(
        {mainIndex, reference, index + 1, QString(), QString(), QString(), QString(), QString(), extCon});
    if (!extCon.isEmpty()) {
        // The group's connector to the next group moves to its new last row.
        const engine::Table::Bookmark added = askTable_.bookmark();
        askTable_.gotoBookmark(lastOfGroup);
        askTable_.edit();
        askTable_.setFieldAsString(ExtCon, QString());
        askTable_.post();
        askTable_.gotoBookmark(added);
    }
    clearSelection(inWords_);
}

void ConditionsPage::ExtRdClick(int item)
{
    setIndicator(InAndChk, false);
    setIndicator(InOrChk, false);
    openAskTable();
    postCurrentRow();
    if (askTable_.recordCount() == 0 || askTable_.recordNumber() < 0) {
        clearSelection(extWords_);
        return;
    }
    const QString word = connectorWord(item);
    const QString inCon = askTable_.fieldAsString(InCon);
    const QString extCon = askTable_.fieldAsString(ExtCon);
    if (inCon.isEmpty() && extCon.isEmpty()) {
        askTable_.edit();
        askTable_.setFieldAsString(ExtCon, word);
        colourPair(ExtAndChk, ExtOrChk, word);
        askTable_.post();
        clearSelection(extWords_);
        return;
    }
    if (extCon != word && (extCon == andWord || extCon == orWord) &&
        platform::prompter().confirm(changeConnectorQuestion, MessageKind::Confirmation)) {
        askTable_.edit();
        askTable_.setFieldAsString(ExtCon, word);
        colourPair(ExtAndChk, ExtOrChk, word);
    }
    postCurrentRow();
    clearSelection(extWords_);
}

void ConditionsPage::setIndicator(QWidget* indicator, bool red)
{
    if (indicator == nullptr)
        return;
    const QColor colour = red ? QColor(255, 0, 0) : QColor(0, 0, 0);
    QPalette palette = indicator->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, colour);
    indicator->setPalette(palette);
    // The colour value as the indicators' font colour holds it: 255 red, 0 black.
    indicator->setProperty("fontColor", red ? 255 : 0);
}

void ConditionsPage::colourPair(QWidget* andIndicator, QWidget* orIndicator, const QString& word)
{
    setIndicator(andIndicator, word == andWord);
    setIndicator(orIndicator, word != andWord);
}

void ConditionsPage::AskSourceDataChange()
{
    if (!advancedMode())
        return;
    const bool row = askTable_.isOpen() && askTable_.recordNumber() >= 0;
    const QString inCon = row ? askTable_.fieldAsString(InCon) : QString();
    const QString extCon = row ? askTable_.fieldAsString(ExtCon) : QString();
    if (!inCon.isEmpty()) {
        colourPair(InAndChk, InOrChk, inCon);
        setIndicator(ExtAndChk, false);
        setIndicator(ExtOrChk, false);
    } else if (!extCon.isEmpty()) {
        colourPair(ExtAndChk, ExtOrChk, extCon);
        setIndicator(InAndChk, false);
        setIndicator(InOrChk, false);
    } else {
        for (QWidget* indicator : {InAndChk, InOrChk, ExtAndChk, ExtOrChk})
            setIndicator(indicator, false);
    }
}

// ---- options and leaving -----------------------------------------------------

void ConditionsPage::DupliRecClick()
{
    const bool shown = N28 != nullptr ? !N28->isChecked() : (DupliRec != nullptr && DupliRec->isChecked());
    if (DupliRec != nullptr)
        DupliRec->setChecked(shown);
    if (N28 != nullptr)
        N28->setChecked(shown);
    query_.setShowDuplicates(shown);
}

void ConditionsPage::CancelBtnClick()
{
    if (platform::prompter().confirm(exitQuestion, MessageKind::Confirmation))
        form_.done(QDialog::Rejected);
}

void ConditionsPage::CloseBtClick()
{
    form_.done(QDialog::Rejected);
}

} // namespace designer
