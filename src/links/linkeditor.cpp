// TLinkFrm, the link editor window: construction from the alias's tables and link
// file, and the picks that make and remove links.
#include "linkeditor.h"

#include "boxnames.h"
#include "lineends.h"
#include "linklayout.h"
#include "query/linkfile.h"
#include "suggestionpanel.h"
#include "ui_linkeditor.h"

#include "diagram/diagramarea.h"
#include "diagram/linetrack.h"
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "engine/engineerror.h"
#include "engine/namehelpers.h"
#include "engine/tables/tableservices.h"
#include "platform/busycursor.h"
#include "platform/modalrun.h"
#include "platform/prompter.h"
#include "platform/useraction.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace links {
namespace {

using diagram::TFLine;
using diagram::TPanelListBox;
using diagram::TScrollEngListBox;
using platform::MessageKind;

// Shows each table of an alias as a box with its field list and each stored link as a blue line,
// and lets two field picks make or remove a link. openEditor drives the window in a fixed order:
// table files, boxes, stored links, link list, suggestions, modal run. components_ holds the panel
// and list pairs first and the lines after them, so a list's position stays a valid handle while
// lines come and go. Clicks and Enter reach runPick through the event filter. Changes stay in
// memory until OkBtClick saves them, and suggested lines live apart in suggested_ until they are
// answered.
const QString notAllowedMessage = QStringLiteral("Its not allowed to cut on this field!");
const QString typesDifferMessage =
    QStringLiteral("This conection is not possible because of the diffrent fields type!");
const QString existsMessage = QStringLiteral("This conection is already exist. do you want to cancel it?");
const QString saveMessage = QStringLiteral("Do you want to save this conection?");
const QString noTablesMessage = QStringLiteral("There are`nt any tables in this path!");
const QString helpMessage = QStringLiteral(
    "Click a field in one table, then a field of the same type in another table, to link the two. "
    "Click the two fields of a link again to remove it. Ok saves the links; Cancel leaves them as "
    "they were.");
const QString unreadableMark = QStringLiteral("unreadable");
const QString passedOverHeading = QStringLiteral(
    "These table files have the name of another table, which the link file cannot tell apart; they were "
    "passed over:");
const QString noSuggestionsMessage = QStringLiteral("No links to suggest.");
const QString suggestionsFailedHeading = QStringLiteral("Links could not be suggested:");

// The colour of a suggested line by its kind; stored links are blue.
diagram::TColor colourOfKind(engine::links::SuggestionKind kind)
{
    switch (kind) {
    case engine::links::SuggestionKind::ReferentialRule:
        return 0x00008000; // green
    case engine::links::SuggestionKind::ForeignKey:
        return 0x00800080; // purple
    case engine::links::SuggestionKind::PrimaryKey:
        // The low byte is red, so 0x000080FF reads as blue 0, green 128, red 255.
        return 0x000080FF; // orange
    // Leaves the switch for the return below it, which also gives a colour to any value outside
    // the listed kinds.
    case engine::links::SuggestionKind::ContainedValues:
        break;
    }
    return 0x00808000; // teal
}

const QString unreadableHeading =
    QStringLiteral("These tables cannot be read; their boxes are empty and their links are kept:");

// Reads the selection and not the current row, because clearSelection leaves the current row in
// place; -1 means that nothing is picked.
int selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// The current row stays, so a focused list still shows where it stands.
void clearSelection(QListWidget* list)
{
    list->clearSelection();
}

QString listedMessage(const QString& heading, const QStringList& items)
{
    return heading + QStringLiteral("\n\n") + items.join(QLatin1Char('\n'));
}

// The whole text as a tooltip where the width does not hold it.
void setTipIfCut(QWidget* widget, const QString& text, int width)
{
    if (widget->fontMetrics().horizontalAdvance(text) > width)
        widget->setToolTip(text);
}

QString staleLinksMessage(const std::vector<StoredLink>& stale)
{
    QString text = QStringLiteral("These stored links were left out because their table or field is gone:\n");
    for (const StoredLink& link : stale)
        text += QStringLiteral("\n") + link.linkText;
    text += QStringLiteral("\n\n\"&Ok\" will drop them from the link file.");
    return text;
}

} // namespace

// Only wires the buttons and the hidden suggestion panel; the boxes come later from CreatObj.
// Handlers that can meet an engine error run inside runUserAction, so that the error does not
// unwind through Qt's signal delivery.
TLinkFrm::TLinkFrm(const QString& alias, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TLinkFrm>()), alias_(alias)
{
    ui_->setupUi(this);
    ui_->OkBt->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(ui_->OkBt, &QPushButton::clicked, this, [this] { platform::runUserAction([this] { OkBtClick(); }); });
    connect(ui_->CancelBt, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->HelpBt, &QPushButton::clicked, this, [this] { HelpBtClick(); });
    connect(ui_->SuggestBt, &QPushButton::clicked, this,
            [this] { platform::runUserAction([this] { SuggestBtClick(); }); });
    suggestionPanel_ = new SuggestionPanel(this);
    suggestionPanel_->hide();
    ui_->FormLayout->insertWidget(1, suggestionPanel_);
    connect(suggestionPanel_, &SuggestionPanel::acceptAsked, this,
            [this](const QList<int>& ids) { platform::runUserAction([&] { AcceptSuggestions(ids); }); });
    connect(suggestionPanel_, &SuggestionPanel::rejectAsked, this,
            [this](const QList<int>& ids) { RejectSuggestions(ids); });
    setWindowState(Qt::WindowMaximized);
}

TLinkFrm::~TLinkFrm()
{
    // A list that loses the focus while it is being destroyed must not reach
    // BoxExit any more.
    filteredLists_.clear();
    // Suggested lines are not in components_, so the loop below does not reach them and nothing is
    // deleted twice.
    for (const Suggested& shown : std::as_const(suggested_))
        delete shown.line;
    // The lines first, then the boxes, the last made first.
    for (qsizetype i = components_.size() - 1; i >= 0; --i)
        delete components_.at(i).widget;
}

QScrollArea* TLinkFrm::scrollBox() const
{
    return ui_->Sb;
}

// Panels, lists and lines share components_, and the cast picks out the lists. They come in the
// order of the tables, as CreatObj appended them.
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

// The position must lie inside components_ and be that of a list; for a panel or a line the cast
// gives null, which the callers here do not test.
TScrollEngListBox* TLinkFrm::listAt(int position) const
{
    return qobject_cast<TScrollEngListBox*>(components_.at(position).widget);
}

// Gives -1 for a list that CreatObj did not register. Callers that index components_ with the
// result rely on having a registered list.
int TLinkFrm::positionOf(const TScrollEngListBox* list) const
{
    return listPositions_.value(list, -1);
}

// Must run before CreatObj, which asks tableFileName for each box. A file "Orders.db" is filed
// under "orders"; completeBaseName cuts only the last suffix, so "a.b.db" is filed under "a.b". Of
// two files with the same key the later one wins.
void TLinkFrm::setTableFiles(const QStringList& fileNames)
{
    tableFiles_.clear();
    for (const QString& fileName : fileNames)
        tableFiles_.insert(QFileInfo(fileName).completeBaseName().toCaseFolded(), fileName);
}

// Without an entry the table name itself serves as the file name.
QString TLinkFrm::tableFileName(const QString& tableName) const
{
    return tableFiles_.value(tableName.toCaseFolded(), tableName);
}

void TLinkFrm::OkBtClick()
{
    // Written before the window closes: when it fails, the error names the
    // file and its reason, and every link is still here to try again.
    SaveLinks(alias_, tables_, linkList_);
    // 1 is QDialog::Accepted, while Cancel goes through reject and ends with 0.
    done(1);
}

void TLinkFrm::HelpBtClick()
{
    platform::prompter().inform(helpMessage, MessageKind::Information);
}

// The two parts are joined as they are, so directory_ has to end in a separator already. CreatObj
// sets it, and until then it is empty.
QString TLinkFrm::tablePath(const QString& fileName) const
{
    return directory_ + fileName;
}

// Reads the table's fields from its file at each call and compares names exactly, case included.
// It throws an EngineError for a missing field and lets those of the read through, so callers need
// a place that reports them.
engine::FieldType TLinkFrm::fieldType(const QString& fileName, const QString& fieldName) const
{
    const QList<engine::FieldInfo> fields = engine::readTableFields(tablePath(fileName));
    for (const engine::FieldInfo& field : fields) {
        if (field.name == fieldName)
            return field.type;
    }
    throw engine::EngineError(QStringLiteral("The table %1 has no field %2.").arg(tablePath(fileName), fieldName));
}

// Runs once, before any line exists. Table i takes position 2i for its panel and 2i + 1 for its
// list, so the third table (i = 2) has its panel at 4 and its list at 5; showListFocus finds the
// panel by that neighbourhood.
void TLinkFrm::CreatObj(const QStringList& tables)
{
    directory_ = engine::AliasPath(alias_);
    tables_ = tables;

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
        setTipIfCut(panel, table, panel->contentsRect().width() - 2);

        auto* list = new TScrollEngListBox(client);
        list->resize(list->width(), boxListHeight);
        list->setFocusPolicy(Qt::StrongFocus);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setObjectName(namer.nameFor(panel->Caption()));
        list->setAccessibleName(table); // what a screen reader says for the box's list
        list->setOnScroll(tracker_.handler());
        list->installEventFilter(this);
        // Mouse events arrive at the viewport, keys and focus changes at the list itself, so the
        // filter has to sit on both.
        list->viewport()->installEventFilter(this);
        filteredLists_.insert(list, list);
        // Both objects lead to the same list; eventFilter tells them apart by comparing the
        // watched object with the list.
        filteredLists_.insert(list->viewport(), list);
        panel->setListBox(list);
        // A box moved by its caption takes its lines along.
        connect(panel, &TPanelListBox::Dragged, this, [this, list] {
            followList(list, lines_);
            fitClientArea();
        });

        const QString fileName = tableFileName(table);
        // The list's entry carries the file name, and the picks and ShowSuggestions read it from
        // there; the panel's entry leaves it empty.
        components_.append({list, fileName});
        listPositions_.insert(list, int(components_.size() - 1));
        QStringList fieldNames;
        // The read finishes or throws before the first name is added, so a table that fails keeps
        // a box with no rows. The box still has a position, by which BuildLinkScreen recognises
        // links to it.
        try {
            for (const engine::FieldInfo& field : engine::readTableFields(tablePath(fileName)))
                fieldNames << field.name;
        } catch (const engine::EngineError& error) {
            // One bad file must not keep the user from linking the others.
            unreadable_ << fileName + QStringLiteral(": ") + error.message();
            // Keyed by the list's position, the same number that boxIndex_ gives for the table
            // name.
            unreadableLists_.insert(int(components_.size() - 1), table);
            list->setEmptyText(unreadableMark);
            list->setAccessibleDescription(unreadableMark);
            list->setToolTip(error.message());
        }
        list->addItems(fieldNames);
        // Rows are as wide as the list inside its frame and scroll bar.
        const int rowWidth = list->width() - 2 * list->frameWidth() - list->verticalScrollBar()->sizeHint().width() - 6;
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            // One height for every row; the width of 0 leaves a long name from widening the list,
            // and the tooltip below shows it whole.
            item->setSizeHint(QSize(0, fieldRowHeight));
            if (list->fontMetrics().horizontalAdvance(item->text()) > rowWidth)
                item->setToolTip(item->text());
        }

        const int position = int(components_.size() - 1);
        // For a table Orders whose list stands at position 5 the entry reads "Orders=5".
        boxMap_ << table + QLatin1Char('=') + QString::number(position);
        // The first box of a name is the one links find, as in a search of the map.
        const QString key = engine::upperAscii(table);
        if (!boxIndex_.contains(key))
            boxIndex_.insert(key, position);
    }
    fitClientArea();
}

// Sorts the stored links into three groups: drawn, kept without a line, and stale. On return the
// argument holds the first two in their old order, and the stale ones are the result. A link is
// stale when its text does not parse, a table has no box, or a field has no row in a readable
// table.
std::vector<StoredLink> TLinkFrm::BuildLinkScreen(std::vector<StoredLink>& links)
{
    std::vector<StoredLink> stale;
    std::vector<StoredLink> kept;
    kept.reserve(links.size());
    for (StoredLink& link : links) {
        const QString& joinText = link.joinText;
        const std::optional<query::LinkText> parts = query::LinkText::parseJoin(joinText);
        // A text that does not parse gives the same end iterator as an unknown table, so the tests
        // below cover both cases at once.
        const auto first = parts ? boxIndex_.constFind(engine::upperAscii(parts->first.table)) : boxIndex_.constEnd();
        const auto second = parts ? boxIndex_.constFind(engine::upperAscii(parts->second.table)) : boxIndex_.constEnd();
        int firstRow = -1;
        int secondRow = -1;
        // The rows are looked up only when both tables have a box; otherwise both stay at -1 and
        // the link ends among the stale ones.
        if (first != boxIndex_.constEnd() && second != boxIndex_.constEnd()) {
            firstRow = listAt(first.value())->rowOf(parts->first.field);
            secondRow = listAt(second.value())->rowOf(parts->second.field);
        }
        const bool touchesUnreadable = (first != boxIndex_.constEnd() && unreadableLists_.contains(first.value())) ||
            (second != boxIndex_.constEnd() && unreadableLists_.contains(second.value()));
        // Both boxes must exist here. A link from an unreadable table to one without a box is
        // therefore stale and not kept.
        if (touchesUnreadable && first != boxIndex_.constEnd() && second != boxIndex_.constEnd()) {
            // Its fields cannot be seen now, but the link is not gone: it is
            // kept, without a line, and written again by "&Ok".
            kept.push_back(std::move(link));
            continue;
        }
        if (firstRow < 0 || secondRow < 0) {
            stale.push_back(std::move(link));
            continue;
        }
        // Must come before the move: joinText is a reference into link, and the move would take
        // the text away from it.
        PassPoints(first.value(), second.value(), firstRow, secondRow, joinText);
        kept.push_back(std::move(link));
    }
    links = std::move(kept);
    fitClientArea();
    return stale;
}

// Works out both ends from where the rows stand now and overwrites lineRec_, the record that the
// picks use too. A caller that can run between a first and a second pick has to save the record
// and put it back, as AcceptSuggestions does.
void TLinkFrm::PassPoints(int firstList, int secondList, int firstRow, int secondRow, const QString& joinText)
{
    setStartEnd(lineRec_, lineEndAt(listAt(firstList), firstRow));
    setEndEnd(lineRec_, lineEndAt(listAt(secondList), secondRow));
    createLine(lineRec_, firstList, firstRow, secondList, secondRow, joinText);
}

// Builds and shows a line but enters it in no container. createLine adds it to components_ and
// lines_ for a real link, and ShowSuggestions keeps it in suggested_; whoever calls this must do
// one or the other, or the line cannot be found again.
TFLine* TLinkFrm::makeLine(const diagram::TLineRec& rec, int firstList, int firstRow, int secondList, int secondRow,
                           const QString& joinText)
{
    TScrollEngListBox* first = listAt(firstList);
    TScrollEngListBox* second = listAt(secondList);
    // A child of the scroll box's inner widget, like the boxes, so line and boxes share one
    // coordinate system and fitClientArea counts both.
    auto* line = new TFLine(ui_->Sb->widget());
    line->setLinkColorLeft(diagram::clBlue);
    line->setLinkColorRight(diagram::clBlue);
    line->setRows(firstRow, secondRow);
    const diagram::RowPlace start = diagram::placeOfRow(first, firstRow);
    const diagram::RowPlace end = diagram::placeOfRow(second, secondRow);
    line->setStartOverflow(start.overflow);
    line->setEndOverflow(end.overflow);
    line->SetPoints(rec);
    line->setLinkName(joinText);
    // The line is still made when its row is not in view; that end is marked as hidden at its
    // list.
    if (!start.shown)
        diagram::MarkEndHidden(line, first);
    if (!end.shown)
        diagram::MarkEndHidden(line, second);
    line->show();
    // Over the boxes it crosses, so that it cannot be read as ending at their
    // fields; it takes no mouse, so the boxes below still get their clicks.
    line->raise();
    return line;
}

// Appends behind the boxes, so the list positions kept in listPositions_, boxIndex_ and
// unreadableLists_ stay right.
TFLine* TLinkFrm::createLine(const diagram::TLineRec& rec, int firstList, int firstRow, int secondList, int secondRow,
                             const QString& joinText)
{
    TFLine* line = makeLine(rec, firstList, firstRow, secondList, secondRow, joinText);
    components_.append({line, QString()});
    lines_ << line;
    return line;
}

// Compares exactly, case included, and gives the first match. The box of an unreadable table has
// no rows, so the result there is -1.
int TLinkFrm::rowOfField(int listPosition, const QString& field) const
{
    const QListWidget* list = listAt(listPosition);
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == field)
            return row;
    }
    return -1;
}

// Adds a dashed line and a panel entry for each suggestion that can be drawn and is new, and
// returns how many were added by this call, not how many are on show. Skipped are those without a
// box for both tables, with a name the link file cannot hold, already linked, already suggested,
// or with a field that has no row.
int TLinkFrm::ShowSuggestions(const QList<engine::links::LinkSuggestion>& suggestions)
{
    // Starts with the suggestions still on show and grows in the loop. When two suggestions give
    // the same link text, the first one in the list sets the colour and the reason, and the second
    // is dropped.
    QSet<QString> shownTexts;
    for (const Suggested& shown : std::as_const(suggested_))
        shownTexts.insert(shown.linkText);
    const diagram::TLineRec pick = lineRec_;
    int count = 0;
    for (const engine::links::LinkSuggestion& suggestion : suggestions) {
        const auto first = boxIndex_.constFind(engine::upperAscii(suggestion.table));
        const auto second = boxIndex_.constFind(engine::upperAscii(suggestion.referredTable));
        if (first == boxIndex_.constEnd() || second == boxIndex_.constEnd())
            continue;
        const QString firstFile = components_.at(first.value()).fileName;
        const QString secondFile = components_.at(second.value()).fileName;
        if (!isLinkableFieldName(suggestion.field) || !isLinkableFieldName(suggestion.referredField) ||
            !isLinkableTableName(QFileInfo(firstFile).completeBaseName()) ||
            !isLinkableTableName(QFileInfo(secondFile).completeBaseName()))
            continue;
        // The text a drawn link of the two fields has (their types are the
        // same: the suggestions come from the same headers).
        const QString linkText = query::linkTextOf(firstFile, suggestion.field, secondFile, suggestion.referredField);
        int known = 0;
        if (engine::FindInList(linkList_, linkText, known) || shownTexts.contains(linkText))
            continue;
        Suggested shown{suggestion,     linkText,
                        first.value(),  rowOfField(first.value(), suggestion.field),
                        second.value(), rowOfField(second.value(), suggestion.referredField),
                        nullptr};
        // This also passes over an unreadable table, whose list is empty.
        if (shown.firstRow < 0 || shown.secondRow < 0)
            continue;
        setStartEnd(lineRec_, lineEndAt(listAt(shown.firstList), shown.firstRow));
        setEndEnd(lineRec_, lineEndAt(listAt(shown.secondList), shown.secondRow));
        shown.line = makeLine(lineRec_, shown.firstList, shown.firstRow, shown.secondList, shown.secondRow,
                              storedLinkOf(linkText).joinText);
        const diagram::TColor colour = colourOfKind(suggestion.kind);
        shown.line->setColor(colour);
        shown.line->setPenStyle(Qt::DashLine);
        shown.line->setToolTip(suggestion.reason); // in place of the join text
        // Only suggested lines get the filter; it brings a left click on them to
        // SuggestedLineMouseDown.
        shown.line->installEventFilter(this);
        shown.line->setAccessibleName(suggestion.reason);
        // Ids only count up and are not reused, so a menu or panel that still holds an old id
        // finds nothing instead of a different suggestion.
        const int id = nextSuggestion_++;
        suggested_.insert(id, shown);
        shownTexts.insert(linkText);
        suggestionPanel_->add(id, int(suggestion.kind),
                              suggestion.reason + QStringLiteral(" (") +
                                  engine::links::suggestionKindName(suggestion.kind) + QLatin1Char(')'),
                              diagram::toQColor(colour));
        ++count;
    }
    lineRec_ = pick; // a pick under way keeps its start
    suggestionPanel_->setVisible(suggestionPanel_->count() > 0);
    fitClientArea();
    return count;
}

// Takes the line, the entry and the panel row away together, so the three stay in step. An id that
// is already gone is ignored.
void TLinkFrm::dropSuggestion(int id)
{
    const auto found = suggested_.constFind(id);
    if (found == suggested_.constEnd())
        return;
    // The line goes before the entry, because the iterator is no longer valid after the erase.
    delete found->line;
    suggested_.erase(found);
    suggestionPanel_->remove(id);
    suggestionPanel_->setVisible(suggestionPanel_->count() > 0);
}

// Turns suggestions into real links: each loses its dashed line, enters linkList_ and gets a blue
// line. The link file is not touched until "&Ok".
void TLinkFrm::AcceptSuggestions(const QList<int>& ids)
{
    const diagram::TLineRec pick = lineRec_;
    for (const int id : ids) {
        const auto found = suggested_.constFind(id);
        if (found == suggested_.constEnd())
            continue;
        // A copy, since dropSuggestion erases the entry that the iterator points to and its fields
        // are needed afterwards.
        const Suggested shown = found.value();
        dropSuggestion(id);
        int known = 0;
        // A text already in the list is not entered a second time; its suggestion is gone all the
        // same.
        if (engine::FindInList(linkList_, shown.linkText, known))
            continue;
        linkList_.append(shown.linkText);
        // The stored rows are used again, but the end points are worked out anew, as the box may
        // have been moved or scrolled since the suggestion was shown.
        PassPoints(shown.firstList, shown.secondList, shown.firstRow, shown.secondRow,
                   storedLinkOf(shown.linkText).joinText);
    }
    lineRec_ = pick;
    fitClientArea();
}

// Leaves linkList_ alone and records no refusal, so a later press of the suggest button may offer
// the same link again.
void TLinkFrm::RejectSuggestions(const QList<int>& ids)
{
    for (const int id : ids)
        dropSuggestion(id);
}

void TLinkFrm::SuggestBtClick()
{
    // Held in an optional so that the busy cursor can be taken away before the message appears,
    // and still goes if the search throws.
    std::optional<platform::BusyCursor> busy(std::in_place);
    const int shown = ShowSuggestions(engine::links::suggestAliasLinks(alias_, tables_));
    busy.reset();
    // Silent when nothing new was found but earlier suggestions are still waiting for an answer.
    if (shown == 0 && suggested_.isEmpty())
        platform::prompter().inform(noSuggestionsMessage, MessageKind::Information);
}

QList<TFLine*> TLinkFrm::suggestionLines() const
{
    QList<TFLine*> result;
    for (auto it = suggested_.cbegin(); it != suggested_.cend(); ++it)
        result.append(it->line);
    // Sorted by id, which is the order in which the suggestions were shown.
    std::sort(result.begin(), result.end(),
              [this](const TFLine* a, const TFLine* b) { return suggestionOfLine(a) < suggestionOfLine(b); });
    return result;
}

// Gives -1 for a line that is not a suggestion; eventFilter uses this to let clicks on other lines
// pass.
int TLinkFrm::suggestionOfLine(const TFLine* line) const
{
    for (auto it = suggested_.cbegin(); it != suggested_.cend(); ++it)
        if (it->line == line)
            return it.key();
    return -1;
}

void TLinkFrm::SuggestedLineMouseDown(TFLine* line, const QPoint& global)
{
    const int id = suggestionOfLine(line);
    if (id < 0)
        return;
    delete findChild<QMenu*>(QStringLiteral("SuggestMenu"), Qt::FindDirectChildrenOnly); // one at a time
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("SuggestMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSection(suggested_.value(id).suggestion.reason);
    // The actions hold the id and not the line or an iterator: the suggestion may be answered
    // elsewhere while the menu is open, and an unknown id then does nothing.
    menu->addAction(QStringLiteral("&Accept"), this,
                    [this, id] { platform::runUserAction([&] { AcceptSuggestions({id}); }); });
    menu->addAction(QStringLiteral("&Reject"), this, [this, id] { RejectSuggestions({id}); });
    // popup returns at once, so the line is not deleted while its own mouse press is still being
    // delivered.
    menu->popup(global);
}

diagram::TPoint TLinkFrm::rowPoint(TScrollEngListBox* list, int row, int x) const
{
    // The middle of the row where the list shows it; rows lie in the list's
    // viewport, inside its frame.
    const int h = list->ItemHeight();
    // With rows 16 high and row 3 at the top, row 5 gives 16 * (5 - 3) + 8 = 40. A row scrolled
    // out above gives a negative y: row 1 gives 16 * (1 - 3) + 8 = -24.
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
    // QRect::right is the last column inside, so a farthest child at x 10 with width 200 ends at
    // 209 and the widget becomes 229 wide.
    client->resize(extent.right() + 20, extent.bottom() + 20);
}

// The name tests come first because they need no file; only a field that passes them costs a read
// of the table, which can throw an EngineError.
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

// An empty result means just one thing, that the types differ. A table that cannot be read or a
// field that is gone throws instead, so the user is not told of a type mismatch then.
std::optional<QString> TLinkFrm::MakeLinkText(const QString& firstFileName, const QString& secondFileName,
                                              const QString& firstField, const QString& secondField)
{
    const engine::FieldType secondType = fieldType(secondFileName, secondField);
    const engine::FieldType firstType = fieldType(firstFileName, firstField);
    if (firstType != secondType)
        return std::nullopt;
    return query::linkTextOf(firstFileName, firstField, secondFileName, secondField);
}

// Takes the selected row as the start of a link. What was picked is kept in members and not in the
// list's selection, because BoxExit clears that when the focus moves on to the second box.
bool TLinkFrm::PreperTbl1(TScrollEngListBox* list, int x, int /*y*/)
{
    firstListPosition_ = positionOf(list);
    firstFileName_ = components_.at(firstListPosition_).fileName;
    const int row = selectedRow(list);
    firstRow_ = row;
    firstFieldName_ = row >= 0 ? list->item(row)->text() : QString();
    if (!IsJoinableField(firstFileName_, firstFieldName_)) {
        platform::prompter().inform(notAllowedMessage, MessageKind::Error);
        firstPick_ = false;
        clearSelection(list);
        return false;
    }
    firstPick_ = true;
    setStartEnd(lineRec_, lineEndAt(list, row, x));
    return true;
}

// Takes the selected row as the end of the link. A field that cannot be linked cancels the first
// pick too, so the user starts again with both.
bool TLinkFrm::PreperTbl2(TScrollEngListBox* list, int x, int /*y*/)
{
    secondListPosition_ = positionOf(list);
    secondFileName_ = components_.at(secondListPosition_).fileName;
    const int row = selectedRow(list);
    secondRow_ = row;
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
    setEndEnd(lineRec_, lineEndAt(list, row, x));
    if (const QScrollArea* box = diagram::scrollBoxOf(list)) {
        lineRec_.EndScroll = diagram::TPoint::fromQPoint(diagram::scrollPosition(box));
        // Sb may have scrolled since the first pick: bring the start point
        // into the present coordinates.
        lineRec_.StartPt.x = qint16(lineRec_.StartPt.x + lineRec_.StartScroll.x - lineRec_.EndScroll.x);
        // A start at y 100 picked at scroll 0, with the box now scrolled to 60, becomes 100 + 0 -
        // 60 = 40.
        lineRec_.StartPt.y = qint16(lineRec_.StartPt.y + lineRec_.StartScroll.y - lineRec_.EndScroll.y);
        // Follows the two corrections, which need the old StartScroll; from here on both ends
        // refer to the same scroll position.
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
    // A press on the empty space below the last row has no item and leaves a pick under way as it
    // is.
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
    // The press and Enter both end in runPick, which reads the selected row; without a selection
    // there is nothing to pick.
    const int row = selectedRow(list);
    if (row < 0)
        return;
    runPick(list, 5, rowPoint(list, row, 5).y);
}

void TLinkFrm::BoxExit(TScrollEngListBox* list)
{
    clearSelection(list);
}

// Moves the pick one step on. The first call sets firstPick_ and stops at the check below, since
// secondPick_ is still false; a call from another box sets secondPick_ and goes on to decideLink.
// A refused field returns early.
void TLinkFrm::runPick(TScrollEngListBox* list, int x, int y)
{
    if (!firstPick_) {
        if (!PreperTbl1(list, x, y))
            return;
    } else if (!secondPick_) {
        // A second click in the same box links nothing and gives no message; the first pick stays
        // and waits for another box.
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

// Decides on the two picked fields: a new link is added after a question, one that exists is
// offered for removal, and differing types are refused. The answer changes linkList_ and the lines
// together.
void TLinkFrm::decideLink()
{
    const std::optional<QString> linkText =
        MakeLinkText(firstFileName_, secondFileName_, firstFieldName_, secondFieldName_);
    if (!linkText) {
        platform::prompter().inform(typesDifferMessage, MessageKind::Error);
        return;
    }
    int index = 0;
    if (engine::FindInList(linkList_, *linkText, index)) {
        if (platform::prompter().confirm(existsMessage, MessageKind::Error)) {
            // Read before removeAt, after which the index means another link or none. Lines carry
            // the join text and not the link text, so this is what finds them.
            const QString joinText = storedLinkOf(linkList_.at(index)).joinText;
            linkList_.removeAt(index);
            removeLinesNamed(joinText);
        }
        return;
    }
    if (!platform::prompter().confirm(saveMessage, MessageKind::Confirmation))
        return;
    linkList_.append(*linkText);
    // lineRec_ holds both ends from the two picks, already brought to one scroll position by
    // PreperTbl2.
    createLine(lineRec_, firstListPosition_, firstRow_, secondListPosition_, secondRow_,
               storedLinkOf(*linkText).joinText);
    // A suggestion of the same link is answered by the drawn one.
    for (auto it = suggested_.cbegin(); it != suggested_.cend(); ++it)
        if (it->linkText == *linkText) {
            // The loop has to stop after this, because the drop erases the entry under the
            // iterator. One match is enough: ShowSuggestions shows no link text twice.
            dropSuggestion(it.key());
            break;
        }
    fitClientArea();
}

// Goes from back to front, so a removal does not shift the entries still to be visited. Every
// drawn line with this join text goes; suggested lines are not in components_ and stay.
void TLinkFrm::removeLinesNamed(const QString& joinText)
{
    for (qsizetype i = components_.size() - 1; i >= 0; --i) {
        auto* line = qobject_cast<TFLine*>(components_.at(i).widget);
        if (line == nullptr || line->LinkName() != joinText)
            continue;
        // Out of both containers before the delete, so that followList and the destructor do not
        // meet a dead line.
        lines_.removeOne(line);
        components_.removeAt(i);
        delete line;
    }
}

// Watches the suggested lines, the field lists and the viewports of those lists. A result of true
// swallows the event; everything else goes on to the widget through QDialog's filter.
bool TLinkFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Handled ahead of the list lookup, because suggested lines are not in filteredLists_.
    if (event->type() == QEvent::MouseButtonPress) {
        // A suggested line takes the mouse on its figure: its menu.
        auto* line = qobject_cast<TFLine*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (line && mouse->button() == Qt::LeftButton && suggestionOfLine(line) >= 0) {
            SuggestedLineMouseDown(line, mouse->globalPosition().toPoint());
            return true;
        }
    }
    // Sorts out the event types that matter before the lookup, so that paint, resize and the like
    // cost no search.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::FocusIn:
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
            // An engine error of a pick is reported here: it must not unwind
            // through the event delivery.
            platform::runUserAction([&] { BoxMouseDown(list, mouse->button(), mouse->position().toPoint()); });
            // The pick owns the selection: the list's own handling would
            // select the row again after a pick cleared it.
            return true;
        }
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // A move with a button held would let the list drag its selection along; moves without a
        // button pass.
        if (onViewport && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
            return true;
        // The press was swallowed, so its release is kept from the list as well.
        if (onViewport && event->type() == QEvent::MouseButtonRelease)
            return true;
        break;
    case QEvent::KeyPress:
        if (!onViewport) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Return and Enter of the number pad are different keys in Qt; both become character
            // 13. The event still goes on to the list afterwards.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                platform::runUserAction([&] { BoxKeyPress(list, QChar(13)); });
        }
        break;
    case QEvent::FocusIn:
        if (!onViewport)
            showListFocus(list, true);
        break;
    case QEvent::FocusOut:
        if (!onViewport) {
            showListFocus(list, false);
            // Clears the selection when the focus leaves, so a picked row does not stay marked in
            // a box the user has left.
            BoxExit(list);
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TLinkFrm::showListFocus(TScrollEngListBox* list, bool focused)
{
    // The box's caption is lit while its list has the focus, and the list
    // shows its current row, so the keyboard user sees where Enter picks.
    const int position = positionOf(list);
    // Covers the -1 of an unknown list, and keeps position - 1 from falling below 0.
    if (position < 1)
        return;
    // The panel stands directly before its list: for the list at 5 it is the entry at 4.
    if (auto* panel = qobject_cast<TPanelListBox*>(components_.at(position - 1).widget)) {
        panel->setBackgroundRole(focused ? QPalette::Highlight : QPalette::Button);
        panel->setForegroundRole(focused ? QPalette::HighlightedText : QPalette::ButtonText);
    }
    if (focused && list->currentRow() < 0 && list->count() > 0)
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

namespace {

// Fills the window completely before it is shown and holds the messages back until the cursor is
// normal again. The order matters: CreatObj needs the table files, BuildLinkScreen needs the
// boxes, and ShowSuggestions needs the link list to pass over links that exist.
void openEditor(const QString& alias, bool showSuggestions)
{
    TLinkFrm form(alias);
    std::optional<platform::BusyCursor> busy(std::in_place);
    // One box per name: the link file knows a table by its bare name only.
    const engine::DistinctTables listing = engine::listDistinctTables(alias);
    const QStringList& tables = listing.names;
    if (tables.isEmpty()) {
        busy.reset();
        platform::prompter().inform(noTablesMessage, MessageKind::Error);
        return;
    }
    form.setTableFiles(listing.fileNames);
    std::vector<StoredLink> stored = LoadStoredLinks(alias, tables);
    form.CreatObj(tables);
    // From here stored holds only the links that are drawn or kept for an unreadable table. The
    // stale ones do not reach the link list, so "&Ok" writes the file without them, while Cancel
    // leaves it as it is.
    const std::vector<StoredLink> stale = form.BuildLinkScreen(stored);
    QStringList& links = form.linkList();
    links.clear();
    // The texts are moved out, as stored is not read again after this loop.
    for (StoredLink& link : stored)
        links.append(std::move(link.linkText));
    // A new alias has no link file: what its tables declare is offered at once.
    QString suggestionFault;
    if (showSuggestions || !QFileInfo::exists(linkFilePath(alias))) {
        try {
            form.ShowSuggestions(engine::links::suggestAliasLinks(alias, tables));
        } catch (const engine::EngineError& error) {
            suggestionFault = error.message(); // the links can still be drawn by hand
        }
    }
    // The window is about to show: the cursor is the normal one again.
    busy.reset();
    if (!listing.passedOver.isEmpty())
        platform::prompter().inform(listedMessage(passedOverHeading, listing.passedOver), MessageKind::Warning);
    if (!form.unreadableTables().isEmpty())
        platform::prompter().inform(listedMessage(unreadableHeading, form.unreadableTables()), MessageKind::Warning);
    if (!stale.empty())
        platform::prompter().inform(staleLinksMessage(stale), MessageKind::Warning);
    if (!suggestionFault.isEmpty())
        platform::prompter().inform(suggestionsFailedHeading + QLatin1Char(' ') + suggestionFault,
                                    MessageKind::Warning);
    // "&Ok" has written the link file before the window closed.
    platform::runModal(form);
}

} // namespace

void OpenLinkEditor(const QString& alias)
{
    openEditor(alias, false);
}

// Offers suggestions even when the alias already has a link file; OpenLinkEditor does so only when
// there is none.
void OpenLinkEditorWithSuggestions(const QString& alias)
{
    openEditor(alias, true);
}

} // namespace links
