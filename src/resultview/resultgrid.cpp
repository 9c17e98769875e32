// ResultGrid: the grid's commands, its heading clicks, its find bar and its
// viewers.
#include "resultgrid.h"

#include "chartdialog.h"
#include "exportcommand.h"
#include "findbar.h"
#include "selectioncopy.h"
#include "valueviewer.h"

#include "engine/sql/resultmodel.h"
#include "platform/modalrun.h"
#include "platform/prompter.h"
#include "platform/useraction.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QStyle>
#include <QToolTip>

namespace resultview {

// The model is set first and the commands are made before showCommandsState() at the end, which
// touches each of them. Work that can fail or prompt is started through platform::runUserAction.
ResultGrid::ResultGrid(QWidget* parent) : QTableView(parent), findBar_(new FindBar(this))
{
    setModel(&display_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideRight);
    // One line a record, as a grid of records shows them.
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // The view's own sorting stays off, so a click only reports its column and sortByHeading() can
    // refuse or return to the statement's order.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { platform::runUserAction([&] { sortByHeading(column); }); });

    copy_ = addCommand("CopyItem", QStringLiteral("&Copy"), QKeySequence::Copy);
    selectAll_ = addCommand("SelectAllItem", QStringLiteral("Select &All"), QKeySequence::SelectAll);
    find_ = addCommand("FindItem", QStringLiteral("&Find..."), QKeySequence::Find);
    findNext_ = addCommand("FindNextItem", QStringLiteral("Find &Next"), QKeySequence::FindNext);
    findPrevious_ = addCommand("FindPreviousItem", QStringLiteral("Find &Previous"), QKeySequence::FindPrevious);
    export_ = addCommand("ExportRowsItem", QStringLiteral("E&xport Rows..."), QKeySequence());
    chart_ = addCommand("ChartItem", QStringLiteral("C&hart..."), QKeySequence());
    // Pictures for a window's tool bar, which shows the actions.
    export_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    chart_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    export_->setToolTip(QStringLiteral("Export the rows to a file"));
    chart_->setToolTip(QStringLiteral("Chart the rows"));
    connect(copy_, &QAction::triggered, this, [this] { platform::runUserAction([this] { copySelection(); }); });
    connect(selectAll_, &QAction::triggered, this, &ResultGrid::selectAllRows);
    connect(find_, &QAction::triggered, this, [this] { findBar_->open(); });
    // Shared by Find Next and Find Previous. The connections below keep copies of it, since this
    // local is gone once the constructor ends.
    const auto findAgain = [this](FindDirection direction) {
        // With nothing to look for yet, the command opens the bar instead of searching for an
        // empty text.
        if (findBar_->text().isEmpty()) {
            findBar_->open();
            return;
        }
        platform::runUserAction([&] { find(findBar_->text(), direction); });
    };
    connect(findNext_, &QAction::triggered, this, [findAgain] { findAgain(FindDirection::Forward); });
    connect(findPrevious_, &QAction::triggered, this, [findAgain] { findAgain(FindDirection::Backward); });
    connect(export_, &QAction::triggered, this, [this] { platform::runUserAction([this] { exportRows(); }); });
    connect(chart_, &QAction::triggered, this, [this] { platform::runUserAction([this] { showChart(); }); });
    // The context menu is built from the widget's actions, in the order addCommand() added them.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(findBar_, &FindBar::findRequested, this, [this](const QString& text, FindDirection direction) {
        platform::runUserAction([&] { find(text, direction); });
    });
    // closed comes before the bar hides, so the grid has the focus by the time the edit
    // disappears.
    connect(findBar_, &FindBar::closed, this, [this] { setFocus(Qt::OtherFocusReason); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { platform::runUserAction([&] { showValue(index); }); });
    // No result is set yet, so the commands start disabled.
    showCommandsState();
}

// display_ is a member and is destroyed before the QTableView base, which would otherwise still
// point to it. The find bar and the actions are children of the grid, and Qt deletes them with it.
ResultGrid::~ResultGrid()
{
    // The view lets go of the rows before the proxy goes.
    setModel(nullptr);
}

// The shortcut context makes the keys work while the grid or a child of it, such as the find bar's
// edit, has the focus, and keeps two grids in one window from competing for them. addAction() is
// what gives the grid the shortcut and the context menu its entry; a new command must also join
// the list in showCommandsState().
QAction* ResultGrid::addCommand(const char* name, const QString& text, const QKeySequence& keys)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    return action;
}

void ResultGrid::setResultModel(engine::sql::ResultModel* model)
{
    // Kept in step with display_, which drops its sort when the result changes. Were column 2
    // still remembered as ascending, the first click on it in the new result would sort
    // descending.
    sortColumn_ = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    display_.setResultModel(model);
    showCommandsState();
}

void ResultGrid::showCommandsState()
{
    const bool rows = display_.resultModel() != nullptr;
    for (QAction* action : {copy_, selectAll_, find_, findNext_, findPrevious_, export_, chart_})
        action->setEnabled(rows);
}

QString ResultGrid::selectionText() const
{
    // The namespace is needed: inside the class the plain name means this method, not the free
    // function.
    return resultview::selectionText(display_, selectionModel()->selectedIndexes());
}

void ResultGrid::copySelection()
{
    const QString text = selectionText();
    // With nothing to copy, the clipboard keeps what it held.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void ResultGrid::selectAllRows()
{
    // Every row, not only those the grid has fetched, where they are few enough to copy.
    engine::sql::ResultModel* result = display_.resultModel();
    // Unlike allRowsAtHand(), this says nothing when rows are missing: the selection then covers
    // the rows already fetched.
    if (result != nullptr && result->complete() && result->recordCount() <= sortableRows) {
        while (result->canFetchMore(QModelIndex()))
            result->fetchMore(QModelIndex());
    }
    selectAll();
}

// Sorting part of a result would put rows in an order that changes as more come in, so
// sortByHeading() goes on only after a true from here. Each refusal tells the user why, except
// when there is no result.
bool ResultGrid::allRowsAtHand()
{
    engine::sql::ResultModel* result = display_.resultModel();
    if (result == nullptr)
        return false;
    if (!result->complete()) {
        platform::prompter().inform(QStringLiteral("The rows are still arriving: sort them once they are all in."),
                                    platform::MessageKind::Information);
        return false;
    }
    // The limit holds only while rows remain to be fetched. A result of 250000 rows is refused at
    // first, yet is sorted if scrolling has already brought them all in.
    if (result->canFetchMore(QModelIndex()) && result->recordCount() > sortableRows) {
        platform::prompter().inform(QStringLiteral("The result has %1 rows, too many to sort here (at most %2): sort "
                                                   "them in the query instead.")
                                        .arg(result->recordCount())
                                        .arg(sortableRows),
                                    platform::MessageKind::Information);
        return false;
    }
    // Rows are fetched from the result itself, and the proxy takes them in as they are added.
    while (result->canFetchMore(QModelIndex()))
        result->fetchMore(QModelIndex());
    return true;
}

void ResultGrid::sortByHeading(int column)
{
    // The column is checked before allRowsAtHand(), so a bad column neither fetches rows nor
    // brings up a message.
    if (column < 0 || column >= display_.columnCount() || !allRowsAtHand())
        return;
    // Three clicks on column 3 give ascending, descending, then no sort. A click on another column
    // starts again at ascending, whatever the last order was.
    if (column != sortColumn_) {
        sortColumn_ = column;
        sortOrder_ = Qt::AscendingOrder;
    } else if (sortOrder_ == Qt::AscendingOrder) {
        sortOrder_ = Qt::DescendingOrder;
    } else {
        // Column -1 tells the proxy to return to the source's order. sortOrder_ may stay
        // descending, because the next click differs from -1 and sets it anew.
        sortColumn_ = -1;
    }
    display_.sort(sortColumn_, sortOrder_);
    horizontalHeader()->setSortIndicatorShown(sortColumn_ >= 0);
    if (sortColumn_ >= 0)
        horizontalHeader()->setSortIndicator(sortColumn_, sortOrder_);
}

bool ResultGrid::find(const QString& text, FindDirection direction)
{
    // The search begins from the current cell and runs over display_, so it follows the rows in
    // their sorted order.
    const QModelIndex found = findCell(display_, currentIndex(), text, direction);
    findBar_->showFound(found.isValid());
    // A failed search leaves the current cell and the selection where they were.
    if (!found.isValid())
        return false;
    // This also selects the cell, so Copy right after a search takes the cell found.
    setCurrentIndex(found);
    // In the middle, clear of the find bar at the grid's foot.
    scrollTo(found, QAbstractItemView::PositionAtCenter);
    return true;
}

// Picks the viewer by the column's type: pictures first, then long text. A value that fits neither
// opens nothing.
void ResultGrid::showValue(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The edit role gives the stored value, while the display text may have lost its line breaks.
    const QVariant value = display_.data(index, Qt::EditRole);
    if (value.isNull())
        return;
    const QString heading = display_.headerData(index.column(), Qt::Horizontal).toString();
    const engine::FieldType type = display_.columnType(index.column());
    // A graphic column always enters here and says so when its bytes cannot be shown. A blob
    // column enters only if its bytes make a picture, so other blobs bring no message.
    if (type == engine::FieldType::Graphic ||
        (type == engine::FieldType::Blob && !pictureOf(value.toByteArray()).isNull())) {
        const QImage picture = pictureOf(value.toByteArray());
        if (picture.isNull()) {
            platform::prompter().inform(
                QStringLiteral("The picture of \"%1\" is in a form this program cannot show.").arg(heading),
                platform::MessageKind::Information);
            return;
        }
        // The viewer lives on the stack, so it must be finished with when runModal() returns.
        ValueViewer viewer(heading, picture, this);
        viewer.setObjectName(QStringLiteral("PictureViewer"));
        platform::runModal(viewer);
        return;
    }
    // A memo opens however short it is; another text opens if the model gives it a tooltip, which
    // is how ResultDisplayModel marks a long or many-lined one.
    if (type == engine::FieldType::Memo || !display_.data(index, Qt::ToolTipRole).isNull()) {
        ValueViewer viewer(heading, value.toString(), this);
        viewer.setObjectName(QStringLiteral("MemoViewer"));
        platform::runModal(viewer);
    }
}

void ResultGrid::exportRows()
{
    // The result itself is handed over, not display_, so a sort made by heading clicks is not
    // passed along.
    if (display_.resultModel() != nullptr)
        resultview::exportRows(display_.resultModel()->result(), exportOptions_, aliasCodePage_, this,
                               progressDelayMs_);
}

void ResultGrid::showChart()
{
    if (display_.resultModel() != nullptr)
        resultview::showChart(display_.resultModel()->result(), this);
}

// The model's tooltip wins, because it keeps the line breaks. Otherwise the text is measured
// against the cell, so the answer changes with the column's width.
QString ResultGrid::toolTipAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return QString();
    const QString own = index.data(Qt::ToolTipRole).toString();
    if (!own.isEmpty())
        return own;
    const QString text = index.data(Qt::DisplayRole).toString();
    // The room the delegate leaves for the text: the cell less a margin each side.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // With a margin of 3, a cell 100 pixels wide leaves 94: a text 95 wide gets a tooltip, one 94
    // wide does not.
    const int room = visualRect(index).width() - 2 * margin;
    return fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

// Tooltip events come to the viewport, so their position is already in the coordinates that
// indexAt() and visualRect() use. Returning true keeps the view from showing the model's tooltip
// itself.
bool ResultGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(indexAt(help->pos()));
        // An empty tip also takes down the one left from the cell before. Otherwise the cell's
        // rectangle is passed along, so the tip goes when the mouse leaves that cell.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(indexAt(help->pos())));
        return true;
    }
    return QTableView::viewportEvent(event);
}

void ResultGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Placed after the base class has handled the new size, since the bar is fitted to the
    // viewport.
    placeFindBar();
}

// The bar covers the foot of the viewport and takes no room from the rows, which is why find()
// centres what it finds.
void ResultGrid::placeFindBar()
{
    const int height = findBar_->sizeHint().height();
    const QRect area = viewport()->geometry();
    // QRect::bottom() is the last pixel row inside, hence the + 1. A viewport from 20 with height
    // 300 has bottom 319, so a bar 30 high starts at 290 and ends on 319.
    findBar_->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

void ResultGrid::keyPressEvent(QKeyEvent* event)
{
    // The view's own Copy takes one cell's text: the grid's takes the selection
    // with its headings. Its own Select All takes only the rows fetched.
    if (event == QKeySequence::Copy) {
        // The key goes through the action, so it takes the same path as the menu, runUserAction
        // included.
        copy_->trigger();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll_->trigger();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace resultview
