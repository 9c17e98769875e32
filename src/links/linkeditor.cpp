// TLinkFrm, the link editor window: construction from the alias's tables and link
// file, and the picks that make and remove links.
#include "linkeditor.h"

#include "boxnames.h"
#include "lineends.h"
#include "linkfile.h"
#include "linklayout.h"
#include "linktext.h"
#include "ui_linkeditor.h"

#include "diagram/diagramarea.h"
#include "diagram/linetrack.h"
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "engine/engineerror.h"
#include "engine/tables/tableservices.h"
#include "platform/busycursor.h"
#include "platform/modalrun.h"
#include "platform/prompter.h"
#include "shell/namehelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>

namespace links {
namespace {

using diagram::TFLine;
using diagram::TPanelListBox;
using diagram::TScrollEngListBox;
using platform::MessageKind;

const QString notAllowedMessage = QStringLiteral("Its not allowed to cut on this field!");
const QString typesDifferMessage =
    QStringLiteral("This conection is not possible because of the diffrent fields type!");
const QString existsMessage = QStringLiteral("This conection is already exist. do you want to cancel it?");
const QString saveMessage = QStringLiteral("Do you want to save this conection?");
const QString noTablesMessage = QStringLiteral("There are`nt any tables in this path!");

// Box map keys: only the letters a..z change case, as the name helpers do.
QString upperAscii(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return result;
}

int selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void clearSelection(QListWidget* list)
{
    list->clearSelection();
    list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

QString staleLinksMessage(const QStringList& stale)
{
    QString text = QStringLiteral("These stored links were left out because their table or field is gone:\n");
    for (const QString& link : stale)
        text += QStringLiteral("\n") + linkTextFromJoin(link);
    text += QStringLiteral("\n\n\"&Ok\" will drop them from the link file.");
    return text;
}

} // namespace

TLinkFrm::TLinkFrm(const QString& alias, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TLinkFrm>()), alias_(alias)
{
    ui_->setupUi(this);
    ui_->OkBt->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(ui_->OkBt, &QPushButton::clicked, this, [this] { done(1); });
    connect(ui_->CancelBt, &QPushButton::clicked, this, &QDialog::reject);
    setWindowState(Qt::WindowMaximized);
}

TLinkFrm::~TLinkFrm()
{
    // A list that loses the focus while it is being destroyed must not reach
    // BoxExit any more.
    filteredLists_.clear();
    // The lines first, then the boxes, the last made first.
    for (qsizetype i = components_.size() - 1; i >= 0; --i)
        delete components_.at(i).widget;
}

QScrollArea* TLinkFrm::scrollBox() const
{
    return ui_->Sb;
}

QList<TScrollEngListBox*> TLinkFrm::fieldLists() const
{
    QList<TScrollEngListBox*> result;
    for (const Component& component : components_) {
        if (auto* list = qobject_cast<TScrollEngListBox*>(component.widget))
            result << list;
    }
    return result;
}

QList<TPanelListBox*> TLinkFrm::panels() const
{
    QList<TPanelListBox*> result;
    for (const Component& component : components_) {
        if (auto* panel = qobject_cast<TPanelListBox*>(component.widget))
            result << panel;
    }
    return result;
}

TScrollEngListBox* TLinkFrm::listAt(int position) const
{
    return qobject_cast<TScrollEngListBox*>(components_.at(position).widget);
}

int TLinkFrm::positionOf(const TScrollEngListBox* list) const
{
    return listPositions_.value(list, -1);
}

QString TLinkFrm::tableFileName(const QString& tableName) const
{
    // .db before .dbf; the bare name when neither file exists.
    for (const char* extension : {".db", ".dbf"}) {
        const auto found = filesOnDisk_.constFind((tableName + QLatin1String(extension)).toLower());
        if (found != filesOnDisk_.constEnd())
            return found.value();
    }
    return tableName;
}

QString TLinkFrm::tablePath(const QString& fileName) const
{
    return directory_ + fileName;
}

engine::FieldType TLinkFrm::fieldType(const QString& fileName, const QString& fieldName) const
{
    const QList<engine::FieldInfo> fields = engine::readTableFields(tablePath(fileName));
    for (const engine::FieldInfo& field : fields) {
        if (field.name == fieldName)
            return field.type;
    }
    throw engine::EngineError(QStringLiteral("The table %1 has no field %2.").arg(tablePath(fileName), fieldName));
}

void TLinkFrm::CreatObj(const QStringList& tables)
{
    directory_ = shell::AliasPath(alias_);
    // One listing of the directory serves every table's file name.
    const QStringList entries = QDir(directory_).entryList(QDir::Files | QDir::Hidden);
    filesOnDisk_.reserve(entries.size());
    for (const QString& entry : entries)
        filesOnDisk_.insert(entry.toLower(), entry);

    QWidget* client = ui_->Sb->widget();
    FieldListNamer namer;
    components_.reserve(2 * tables.size());
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& table = tables.at(i);
        auto* panel = new TPanelListBox(client);
        components_.append({panel, QString()});
        const QPoint at = boxPanelPosition(int(i));
        panel->SetBounds(at.x(), at.y(), boxPanelWidth, panel->height());
        panel->setCaption(table);

        auto* list = new TScrollEngListBox(client);
        list->resize(list->width(), boxListHeight);
        list->setFocusPolicy(Qt::StrongFocus);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setObjectName(namer.nameFor(panel->Caption()));
        list->setAccessibleName(table); // what a screen reader says for the box's list
        list->setOnScroll(tracker_.handler());
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        filteredLists_.insert(list, list);
        filteredLists_.insert(list->viewport(), list);
        panel->setListBox(list);

        const QString fileName = tableFileName(table);
        components_.append({list, fileName});
        listPositions_.insert(list, int(components_.size() - 1));
        QStringList fieldNames;
        for (const engine::FieldInfo& field : engine::readTableFields(tablePath(fileName)))
            fieldNames << field.name;
        list->addItems(fieldNames);
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSizeHint(QSize(0, fieldRowHeight));

        const int position = int(components_.size() - 1);
        boxMap_ << table + QLatin1Char('=') + QString::number(position);
        // The first box of a name is the one links find, as in a search of the map.
        const QString key = upperAscii(table);
        if (!boxIndex_.contains(key))
            boxIndex_.insert(key, position);
    }
    fitClientArea();
}

QStringList TLinkFrm::BuildLinkScreen(QStringList& joinTexts)
{
    QStringList stale;
    QStringList kept;
    kept.reserve(joinTexts.size());
    for (const QString& joinText : std::as_const(joinTexts)) {
        LinkEnds parts;
        const bool wellFormed = parseLinkText(joinText, QLatin1Char('='), parts);
        const auto first = wellFormed ? boxIndex_.constFind(upperAscii(parts.firstTable)) : boxIndex_.constEnd();
        const auto second = wellFormed ? boxIndex_.constFind(upperAscii(parts.secondTable)) : boxIndex_.constEnd();
        int firstRow = -1;
        int secondRow = -1;
        if (first != boxIndex_.constEnd() && second != boxIndex_.constEnd()) {
            const auto rowOf = [this](int position, const QString& field) {
                const QListWidget* list = listAt(position);
                for (int row = 0; row < list->count(); ++row) {
                    if (list->item(row)->text() == field)
                        return row;
                }
                return -1;
            };
            firstRow = rowOf(first.value(), parts.firstField);
            secondRow = rowOf(second.value(), parts.secondField);
        }
        if (firstRow < 0 || secondRow < 0) {
            stale << joinText;
            continue;
        }
        PassPoints(first.value(), second.value(), firstRow, secondRow, joinText);
        kept << joinText;
    }
    joinTexts = kept;
    fitClientArea();
    return stale;
}

void TLinkFrm::PassPoints(int firstList, int secondList, int firstRow, int secondRow, const QString& joinText)
{
    auto* line = new TFLine(ui_->Sb->widget());
    components_.append({line, QString()});
    lines_ << line;
    line->setLinkColorLeft(diagram::clBlue);
    line->setLinkColorRight(diagram::clBlue);

    const LineEnd start = lineEndAt(listAt(firstList), firstRow);
    const LineEnd end = lineEndAt(listAt(secondList), secondRow);
    setStartEnd(lineRec_, start);
    setEndEnd(lineRec_, end);
    const int startOverflow = start.overflow;
    const int endOverflow = end.overflow;
    line->setStartOverflow(qint16(startOverflow));
    line->setEndOverflow(qint16(endOverflow));
    line->SetPoints(lineRec_);
    line->setLinkName(joinText);
    line->show();
}

diagram::TPoint TLinkFrm::rowPoint(TScrollEngListBox* list, int row, int x) const
{
    // The middle of the row where the list shows it; rows lie in the list's
    // viewport, inside its frame.
    const int h = list->ItemHeight();
    const QPoint inViewport(x, h * (row - list->TopIndex()) + h / 2);
    return diagram::TPoint::fromQPoint(diagram::mapToClient(list, list->viewport()->mapToParent(inViewport)));
}

void TLinkFrm::fitClientArea()
{
    // The scroll box's range covers every box and line, as a scroll box's did.
    QWidget* client = ui_->Sb->widget();
    QRect extent(0, 0, 1, 1);
    for (const QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        extent = extent.united(child->geometry());
    client->resize(extent.right() + 20, extent.bottom() + 20);
}

bool TLinkFrm::IsJoinableField(const QString& fileName, const QString& fieldName)
{
    if (!isLinkableFieldName(fieldName))
        return false;
    // A link names its table by the text before the first point: the link of
    // a table whose name holds a point (or that the link file cannot store)
    // would name another table.
    if (!isLinkableTableName(QFileInfo(fileName).completeBaseName()))
        return false;
    return !engine::isBlobLike(fieldType(fileName, fieldName));
}

std::optional<QString> TLinkFrm::MakeLinkText(const QString& firstFileName, const QString& secondFileName,
                                              const QString& firstField, const QString& secondField)
{
    const engine::FieldType secondType = fieldType(secondFileName, secondField);
    const engine::FieldType firstType = fieldType(firstFileName, firstField);
    if (firstType != secondType)
        return std::nullopt;
    return linkTextOf(firstFileName, firstField, secondFileName, secondField);
}

bool TLinkFrm::PreperTbl1(TScrollEngListBox* list, int x, int /*y*/)
{
    firstListPosition_ = positionOf(list);
    firstFileName_ = components_.at(firstListPosition_).fileName;
    const int row = selectedRow(list);
    firstFieldName_ = row >= 0 ? list->item(row)->text() : QString();
    if (!IsJoinableField(firstFileName_, firstFieldName_)) {
        platform::prompter().inform(notAllowedMessage, MessageKind::Error);
        firstPick_ = false;
        clearSelection(list);
        return false;
    }
    firstPick_ = true;
    lineRec_.StartPt = rowPoint(list, row, x);
    lineRec_.StartBR = diagram::TPoint::fromQPoint(diagram::mapToClient(list, QPoint(list->width(), list->height())));
    lineRec_.StartTL = diagram::TPoint::fromQPoint(diagram::mapToClient(list, QPoint(0, 0)));
    const QScrollArea* box = diagram::scrollBoxOf(list);
    lineRec_.StartScroll = diagram::TPoint::fromQPoint(box ? diagram::scrollPosition(box) : QPoint());
    lineRec_.StartName = list->objectName();
    return true;
}

bool TLinkFrm::PreperTbl2(TScrollEngListBox* list, int x, int /*y*/)
{
    secondListPosition_ = positionOf(list);
    secondFileName_ = components_.at(secondListPosition_).fileName;
    const int row = selectedRow(list);
    secondFieldName_ = row >= 0 ? list->item(row)->text() : QString();
    TScrollEngListBox* first = listAt(firstListPosition_);
    if (!IsJoinableField(secondFileName_, secondFieldName_)) {
        platform::prompter().inform(notAllowedMessage, MessageKind::Error);
        clearSelection(first);
        clearSelection(list);
        firstPick_ = false;
        secondPick_ = false;
        return false;
    }
    secondPick_ = true;
    lineRec_.EndPt = rowPoint(list, row, x);
    lineRec_.EndBR = diagram::TPoint::fromQPoint(diagram::mapToClient(list, QPoint(list->width(), list->height())));
    lineRec_.EndTL = diagram::TPoint::fromQPoint(diagram::mapToClient(list, QPoint(0, 0)));
    lineRec_.EndName = list->objectName();
    if (const QScrollArea* box = diagram::scrollBoxOf(list)) {
        lineRec_.EndScroll = diagram::TPoint::fromQPoint(diagram::scrollPosition(box));
        // Sb may have scrolled since the first pick: bring the start point
        // into the present coordinates.
        lineRec_.StartPt.x = qint16(lineRec_.StartPt.x + lineRec_.StartScroll.x - lineRec_.EndScroll.x);
        lineRec_.StartPt.y = qint16(lineRec_.StartPt.y + lineRec_.StartScroll.y - lineRec_.EndScroll.y);
        lineRec_.StartScroll = lineRec_.EndScroll;
    } else {
        lineRec_.EndScroll = {};
    }
    clearSelection(first);
    clearSelection(list);
    return true;
}

void TLinkFrm::BoxMouseDown(TScrollEngListBox* list, Qt::MouseButton button, const QPoint& pos)
{
    if (button != Qt::LeftButton)
        return;
    QListWidgetItem* item = list->itemAt(pos);
    if (item == nullptr)
        return;
    // The list takes the focus and selects the row before the pick, as a
    // list box does on a click.
    list->setFocus(Qt::MouseFocusReason);
    list->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    runPick(list, pos.x(), pos.y());
}

void TLinkFrm::BoxKeyPress(TScrollEngListBox* list, QChar key)
{
    if (key != QChar(13))
        return;
    const int row = selectedRow(list);
    if (row < 0)
        return;
    runPick(list, 5, rowPoint(list, row, 5).y);
}

void TLinkFrm::BoxExit(TScrollEngListBox* list)
{
    clearSelection(list);
}

void TLinkFrm::runPick(TScrollEngListBox* list, int x, int y)
{
    if (!firstPick_) {
        if (!PreperTbl1(list, x, y))
            return;
    } else if (!secondPick_) {
        if (positionOf(list) == firstListPosition_) {
            clearSelection(list);
            return;
        }
        if (!PreperTbl2(list, x, y))
            return;
    }
    if (!firstPick_ || !secondPick_)
        return;
    // The pick ends here whatever the decision; an engine error on the way
    // leaves it as it was.
    decideLink();
    firstPick_ = false;
    secondPick_ = false;
}

void TLinkFrm::decideLink()
{
    const std::optional<QString> linkText =
        MakeLinkText(firstFileName_, secondFileName_, firstFieldName_, secondFieldName_);
    if (!linkText) {
        platform::prompter().inform(typesDifferMessage, MessageKind::Error);
        return;
    }
    int index = 0;
    if (shell::FindInList(linkList_, *linkText, index)) {
        if (platform::prompter().confirm(existsMessage, MessageKind::Error)) {
            const QString joinText = joinTextFromLink(linkList_.at(index));
            linkList_.removeAt(index);
            removeLinesNamed(joinText);
        }
        return;
    }
    if (!platform::prompter().confirm(saveMessage, MessageKind::Confirmation))
        return;
    linkList_.append(*linkText);
    auto* line = new TFLine(ui_->Sb->widget());
    components_.append({line, QString()});
    lines_ << line;
    line->SetPoints(lineRec_);
    line->setLinkColorLeft(diagram::clBlue);
    line->setLinkColorRight(diagram::clBlue);
    line->setLinkName(joinTextFromLink(*linkText));
    line->show();
    fitClientArea();
}

void TLinkFrm::removeLinesNamed(const QString& joinText)
{
    for (qsizetype i = components_.size() - 1; i >= 0; --i) {
        auto* line = qobject_cast<TFLine*>(components_.at(i).widget);
        if (line == nullptr || line->LinkName() != joinText)
            continue;
        lines_.removeOne(line);
        components_.removeAt(i);
        delete line;
    }
}

bool TLinkFrm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::FocusOut:
        break;
    default:
        return QDialog::eventFilter(watched, event);
    }
    // The filter sits on every field list and its viewport.
    const auto found = filteredLists_.constFind(watched);
    if (found == filteredLists_.constEnd())
        return QDialog::eventFilter(watched, event);
    TScrollEngListBox* list = found.value();
    const bool onViewport = watched != list;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (onViewport) {
            // The second press of a double click is a press as well, as the
            // list box reported it.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            BoxMouseDown(list, mouse->button(), mouse->position().toPoint());
            // The pick owns the selection: the list's own handling would
            // select the row again after a pick cleared it.
            return true;
        }
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (onViewport && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
            return true;
        if (onViewport && event->type() == QEvent::MouseButtonRelease)
            return true;
        break;
    case QEvent::KeyPress:
        if (!onViewport) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                BoxKeyPress(list, QChar(13));
        }
        break;
    case QEvent::FocusOut:
        if (!onViewport)
            BoxExit(list);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void OpenLinkEditor(const QString& alias)
{
    TLinkFrm form(alias);
    std::optional<platform::BusyCursor> busy(std::in_place);
    QStringList tables = engine::listTableNames(alias, false);
    if (tables.isEmpty()) {
        busy.reset();
        platform::prompter().inform(noTablesMessage, MessageKind::Error);
        return;
    }
    QStringList& links = form.linkList();
    links.clear();
    LoadLinks(alias, tables, links);
    form.CreatObj(tables);
    const QStringList stale = form.BuildLinkScreen(links);
    for (QString& link : links)
        link = linkTextFromJoin(link);
    // The window is about to show: the cursor is the normal one again.
    busy.reset();
    if (!stale.isEmpty())
        platform::prompter().inform(staleLinksMessage(stale), MessageKind::Warning);
    if (platform::runModal(form) == 1)
        SaveLinks(alias, tables, links);
}

} // namespace links
