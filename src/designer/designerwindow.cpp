// TMSqlDlg, the query designer window: its controls, the walk between the
// pages, the execution of the statement, and OpenDesigner.
#include "designerwindow.h"

#include "conditionspage.h"
#include "designerdiagram.h"
#include "designerform.h"
#include "fieldlistspage.h"
#include "linkoffer.h"
#include "savedquerycommands.h"
#include "statementrun.h"
#include "statementview.h"

#include "builder/statementreader.h"
#include "chooser/tablechooser.h"
#include "saved/textquerytable.h"
#include "sqleditor/sqleditor.h"
#include "sqleditor/textquerydialog.h"
#include "ui_designerwindow.h"

#include "chooser/dragcursors.h"
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "engine/engineerror.h"
#include "engine/sql/resultmodel.h"
#include "engine/tables/table.h"
#include "platform/growingform.h"
#include "platform/modalrun.h"
#include "platform/prompter.h"
#include "platform/useraction.h"
#include "query/conditiontable.h"
#include "query/joinfinder.h"
#include "resultview/exportcommand.h"
#include "resultview/gridnavigator.h"
#include "resultview/resultgrid.h"
#include "saved/savedquerytable.h"

#include <QDir>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>

namespace designer {
namespace {

using platform::MessageKind;

const QString notConnectedMessage = QStringLiteral("Some of the choosen tables has no conections!");

// Captions of the forward command by page; the form holds those of the opening.
struct ForwardCaptions {
    const char* button;
    // Serves twice, as the button's tool tip and as its accessible description.
    const char* hint;
    const char* item;
};
// Set when the user returns from page 1 to page 0; before the first step forward the form's own
// captions stand.
constexpr ForwardCaptions conditionsPageAgain{"Next&", "Continue To Choosing Fields To View", "&Choose Fields To View"};
// Set on entering page 1 from either side, forward from the conditions or back from the result.
constexpr ForwardCaptions fieldsPage{"Execute&", "Execute The Query", "&Execute Query"};
constexpr ForwardCaptions resultPage{"Done&", "Done & Exit", "&Done"};

} // namespace

// The order of the steps matters. The controls come first, then the diagram that the fields page
// refers to, then the conditions page, whose rows makeStatementView() follows. The working
// directory is read once here, so a later change of the process's current directory does not move
// the saved queries.
TMSqlDlg::TMSqlDlg(QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TMSqlDlg>()),
      workingDirectory_(QDir::currentPath()),
      askTable_(std::make_unique<engine::Table>()),
      spareTable_(std::make_unique<engine::Table>())
{
    ui_->setupUi(this);
    dressDesignerForm(*this, *ui_);
    showResultCommands();
    growWithTheWindow();

    diagram_ = std::make_unique<DesignerDiagram>(ui_->Sb);
    // The diagram only reports what happens in its boxes. Each event goes through runUserAction,
    // like the buttons in wireControls(), so an engine error thrown by a handler is reported there
    // and does not run on into Qt's event loop.
    diagram_->setEvents({
        [this](diagram::TScrollEngListBox* list, Qt::MouseButton button, const QPoint& pos) {
            platform::runUserAction([&] { BoxMouseDown(list, button, pos); });
        },
        [this](diagram::TScrollEngListBox* list) { platform::runUserAction([&] { BoxKeyPress(list); }); },
        [this](diagram::TPanelListBox* panel) { platform::runUserAction([&] { PnlDblClick(panel); }); },
        [this](diagram::TScrollEngListBox* list) { platform::runUserAction([&] { startFieldDrag(list); }); },
    });
    fieldListsPage_ = std::make_unique<FieldListsPage>(*this, *diagram_, FieldListsPage::Controls::of(*ui_));
    // The page shares the spare table with this window, where SetBoxTable() points it at the box
    // in use. The destructor deletes the page before that table goes.
    conditionsPage_ = new ConditionsPage(*this, ConditionsControls::of(*ui_), *spareTable_, this);
    savedQueries_ = std::make_unique<engine::Table>();
    savedQueries_->setObjectName(QStringLiteral("SaveSqlTbl"));
    // The table is only bound to its directory and file here, not opened.
    savedQueries_->setDatabaseName(workingDirectory_);
    savedQueries_->setTableName(saved::savedQueryTableLayout().fileName);
    wireControls();
    makeStatementView();
}

// Needs conditionsPage_, whose rows the view follows and its callback reads at each refresh.
void TMSqlDlg::makeStatementView()
{
    // The field types are read again only when the rows name other tables.
    struct Types {
        QString alias;
        QStringList tables;
        std::optional<builder::FieldTypes> types;
    };
    // The cache must outlive this function: the callback holds it through a shared pointer, and
    // copies of the callback share the one cache.
    auto cache = std::make_shared<Types>();
    statementView_ = new StatementView(
        [this, cache]() -> StatementPreview {
            const QList<query::ConditionRow> rows = rowsOfModel(conditionsPage_->rows());
            const QStringList tables = builder::conditionTables(rows);
            try {
                // Editing only a value leaves alias and tables equal, so nothing is read. The
                // lists compare in order: rows that named A, B and now name B, A cause a new read.
                if (!cache->types || cache->tables != tables || cache->alias != query_.alias())
                    *cache = {query_.alias(), tables, builder::FieldTypes::read(query_.alias(), tables)};
            } catch (const engine::EngineError& error) {
                // What is left in the cache may belong to other tables. Without types the next
                // refresh reads again, even when the rows name the former tables. The error
                // becomes the preview's text, as a refresh can come without a user's command.
                cache->types.reset();
                return StatementPreview{error.message(), true};
            }
            return previewStatement(query_, rows, *cache->types);
        },
        this);
    auto* show = new QAction(QStringLiteral("Show &Statement"), this);
    show->setObjectName(QStringLiteral("StatementItem"));
    show->setShortcut(QKeySequence(Qt::Key_F4));
    ui_->File1->insertAction(ui_->ExecItem, show);
    // The window holds the action besides the menu, so F4 works from the window itself.
    addAction(show);
    connect(show, &QAction::triggered, this, [this] {
        statementView_->refresh();
        statementView_->show();
        statementView_->raise();
        statementView_->activateWindow();
    });
    auto* load = new QAction(QStringLiteral("Load Saved S&tatement..."), this);
    load->setObjectName(QStringLiteral("LoadStatementItem"));
    ui_->File1->insertAction(ui_->SaveQuery1, load);
    connect(load, &QAction::triggered, this, [this] { platform::runUserAction([this] { loadTextQuery(); }); });
    statementView_->follow(*this, conditionsPage_->rows());
    // Whether "Execute&" is allowed depends on the text being edited or not, so showState()
    // decides it anew at each switch.
    connect(statementView_, &StatementView::editingChanged, this, [this] { showState(); });
    connect(statementView_, &StatementView::designRequested, this,
            [this] { platform::runUserAction([this] { takeTextIntoDesign(); }); });
}

namespace {

// Joins compared as the link file knows them: each once, either way round.
QStringList joinSet(const QList<query::LinkText>& joins)
{
    // Both directions of a join are written out and the smaller text is kept. A."X"=B."Y" and
    // B."Y"=A."X" both give A."X"=B."Y", of which removeDuplicates() leaves one. Sorting makes the
    // result independent of the order of the joins.
    QStringList texts;
    for (const query::LinkText& join : joins) {
        const QString there = join.first.text() + QLatin1Char('=') + join.second.text();
        const QString back = join.second.text() + QLatin1Char('=') + join.first.text();
        texts << std::min(there, back);
    }
    texts.sort();
    texts.removeDuplicates();
    return texts;
}

// Makes two table lists comparable whatever their order and case: orders, Customers becomes
// CUSTOMERS, ORDERS. The list comes by value, so the caller's stays as it was.
QStringList tableSet(QStringList tables)
{
    for (QString& table : tables)
        table = table.toUpper();
    tables.sort();
    return tables;
}

} // namespace

// Reads the edited text as a design and takes it over only when the link file yields the same
// tables and joins. This is needed because showLoadedQuery() drops the joins and finds them again,
// so a join the link file lacks would vanish from the query. Until all checks are passed, the
// query, the rows and the text stay untouched.
bool TMSqlDlg::takeTextIntoDesign()
{
    const builder::DesignReading reading = builder::designOfStatement(statementView_->editedText());
    QString unfit = reading.unfit;
    if (reading.fits()) {
        // The check works on a copy whose joins are cleared and found again; the joins read from
        // the text stay in reading for the comparison.
        query::QueryDesign found = reading.design->design;
        found.setAlias(query_.alias());
        found.clearJoins();
        // A single table needs no join, so FindJoins() is asked only for the other cases.
        const bool connected = found.tables().size() == 1 || query::FindJoins(found);
        if (!connected || tableSet(found.tables()) != tableSet(reading.design->design.tables()))
            unfit = QStringLiteral("tables the link file does not connect so");
        else if (joinSet(found.joins()) != joinSet(reading.design->design.joins()))
            unfit = QStringLiteral("a join the link file does not hold");
    }
    if (!unfit.isEmpty()) {
        const QString place = reading.line > 0
            ? QStringLiteral(" (line %1, column %2)").arg(reading.line).arg(reading.column)
            : QString();
        platform::prompter().inform(
            QStringLiteral("The design cannot show %1%2; the query stays as text.").arg(unfit, place),
            MessageKind::Information);
        return false;
    }
    // The query and the condition rows are replaced together before text editing ends, and
    // showLoadedQuery() comes last because it shows both.
    query::QueryDesign design = reading.design->design;
    design.setAlias(query_.alias());
    query_ = design;
    query::writeConditionRows(*askTable_, reading.design->rows);
    statementView_->setEditingText(false);
    showLoadedQuery();
    return true;
}

// Offers only the statements saved on the current alias. It returns false when there are none,
// when no name was chosen and when the name is not found; only the first case is told to the user.
bool TMSqlDlg::loadTextQuery()
{
    const QStringList names = saved::textQueryNamesOn(workingDirectory_, query_.alias());
    if (names.isEmpty()) {
        platform::prompter().inform(QStringLiteral("No statement is saved on the alias %1.").arg(query_.alias()),
                                    MessageKind::Information);
        return false;
    }
    const QString name = sqleditor::askTextQueryName(sqleditor::TextQueryDialog::Mode::Opening, names, this);
    if (name.isEmpty())
        return false;
    const std::optional<saved::TextQuery> query = saved::findTextQuery(workingDirectory_, name);
    if (!query)
        return false;
    // From here on buildStatementLines() takes the editor's text, and the designed query is left
    // as it is.
    statementView_->setEditingText(true);
    statementView_->editor().setPlainText(query->statement);
    statementView_->show();
    statementView_->raise();
    return true;
}

// Nothing is written when the naming is given up, the name is empty or the replacement is
// declined.
void TMSqlDlg::saveTextQuery()
{
    QString name;
    if (!chooser::ChooseQueryName(chooser::QueryNameMode::Naming, name) || name.isEmpty())
        return;
    // The search goes by name without the alias, so a statement of the same name on another alias
    // brings up the question too.
    const std::optional<saved::TextQuery> existing = saved::findTextQuery(workingDirectory_, name);
    if (existing &&
        !platform::prompter().confirm(
            QStringLiteral("A query by that name is already exist. do you want to replace it with the new one?"),
            MessageKind::Warning))
        return;
    saved::writeTextQuery(workingDirectory_, saved::TextQuery{name, query_.alias(), statementView_->editedText()});
}

// The window opens at its designed size, its least; made larger, the
// diagram and the result grid take the room, the buttons keep to the right.
void TMSqlDlg::growWithTheWindow()
{
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
    // Without lifting the maximum size, the client area could not follow the window when it is
    // made larger.
    ui_->ClientArea->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ui_->ClientArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setSizeGripEnabled(true);
    auto* growth = new platform::GrowingForm(*ui_->ClientArea);
    // The numbers are shares of the window's growth, for left, top, width and height. With 100
    // pixels more height, Sb grows by 50, while Notebook moves down by 50 and grows by 50, so the
    // two still meet. DBGrid1 takes the notebook's 50.
    growth->add(*ui_->SBPanel, {0, 0, 1, 0});
    growth->add(*ui_->Sb, {0, 0, 1, 0.5});
    growth->add(*ui_->Notebook, {0, 0.5, 1, 0.5});
    growth->add(*ui_->ButtonPanel, {1, 0.5, 0, 0});
    growth->add(*ui_->DBGrid1, {0, 0, 1, 0.5});
    // Comes after the constraints above, so the window opens at the least size its layout allows.
    resize(minimumSizeHint());
}

// Qt deletes a widget's children only in the base destructor, after this class's members are gone.
// Children that use those members are therefore deleted here by hand, in this order.
TMSqlDlg::~TMSqlDlg()
{
    // The statement view reads the pages; it goes first.
    delete statementView_;
    // showState() and buildStatementLines() test this pointer, so a call during the teardown does
    // not reach the deleted view.
    statementView_ = nullptr;
    // The grid lets go of its rows before the model goes.
    ui_->DBGrid1->setResultModel(nullptr);
    // The pages hold the tables and the state, which go before the window's children.
    delete conditionsPage_;
    conditionsPage_ = nullptr;
    diagram_.reset();
}

engine::Table& TMSqlDlg::askTable()
{
    return *askTable_;
}

engine::Table& TMSqlDlg::spareTable()
{
    return *spareTable_;
}

void TMSqlDlg::wireControls()
{
    // Makes a slot from a member function and runs it inside runUserAction, so the handlers
    // themselves may throw engine errors.
    const auto action = [this](void (TMSqlDlg::*handler)()) {
        return [this, handler] { platform::runUserAction([this, handler] { (this->*handler)(); }); };
    };
    connect(ui_->OKBtn, &QPushButton::clicked, this, action(&TMSqlDlg::OKBtnClick));
    connect(ui_->ExecItem, &QAction::triggered, this, action(&TMSqlDlg::OKBtnClick));
    connect(ui_->BackBtn, &QPushButton::clicked, this, action(&TMSqlDlg::BackBtnClick));
    connect(ui_->CancelBtn, &QPushButton::clicked, this, action(&TMSqlDlg::CancelBtnClick));
    connect(ui_->Exit1, &QAction::triggered, this, action(&TMSqlDlg::CloseBtClick));

    // The same for the saved-query commands, which are free functions and get this window as their
    // DesignerHost. DelSqlBtClick takes no host and is connected directly.
    const auto savedAction = [this](void (*command)(DesignerHost&)) {
        return [this, command] { platform::runUserAction([this, command] { command(*this); }); };
    };
    // A statement edited as text is saved by name as text, beside the designed queries.
    const auto save = [this] {
        // The choice falls at the click, not when connecting, as the user can switch between text
        // and design at any time.
        platform::runUserAction([this] {
            if (statementView_->editsText())
                saveTextQuery();
            else
                SaveSqlClick(*this);
        });
    };
    connect(ui_->SaveSql, &QToolButton::clicked, this, save);
    connect(ui_->SaveQuery1, &QAction::triggered, this, save);
    connect(ui_->LodSql, &QToolButton::clicked, this, savedAction(&LodSqlClick));
    connect(ui_->LoadQuery1, &QAction::triggered, this, savedAction(&LodSqlClick));
    connect(ui_->DelSqlBt, &QToolButton::clicked, this, [] { platform::runUserAction(&DelSqlBtClick); });
    connect(ui_->SavAskiBt, &QToolButton::clicked, this, savedAction(&SavAskiBtClick));
    connect(ui_->SaveQueryAsAskiFile1, &QAction::triggered, this, savedAction(&SavAskiBtClick));

    // The navigator browses the result: it moves the grid's current row.
    connect(ui_->NavFirst, &QToolButton::clicked, this, [this] { navigator_->first(); });
    connect(ui_->NavPrior, &QToolButton::clicked, this, [this] { navigator_->prior(); });
    connect(ui_->NavNext, &QToolButton::clicked, this, [this] { navigator_->next(); });
    connect(ui_->NavLast, &QToolButton::clicked, this, [this] { navigator_->last(); });
}

// Kept for the next run in executeQuery() and passed on to the grid, which has a delay of its own.
void TMSqlDlg::setProgressDelay(int milliseconds)
{
    progressDelayMs_ = milliseconds;
    ui_->DBGrid1->setProgressDelay(milliseconds);
}

void TMSqlDlg::showResultCommands()
{
    // The result grid's export and chart, in the File menu and on the tool bar.
    resultview::ResultGrid* grid = ui_->DBGrid1;
    navigator_ = std::make_unique<resultview::GridNavigator>(*grid);
    // Both insertions go before the same action, so the menu reads export, chart, separator,
    // CleanAll1.
    QAction* before = ui_->CleanAll1;
    ui_->File1->insertActions(before, {grid->exportAction(), grid->chartAction()});
    ui_->File1->insertSeparator(before);
    // A tool button takes text, icon and enabled state from its default action, so the menu and
    // the tool bar stay alike without further code.
    ui_->ExportRowsBt->setDefaultAction(grid->exportAction());
    ui_->ChartBt->setDefaultAction(grid->chartAction());
}

void TMSqlDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape presses "&Cancel", whose question decides.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // The return after the click matters: QDialog's own handling of Escape calls reject(),
        // which would press "&Cancel" a second time.
        ui_->CancelBtn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The base version is not called, so the dialog stays open until closeDesigner() ends it.
void TMSqlDlg::reject()
{
    // The window manager's close request goes through "&Cancel" too.
    ui_->CancelBtn->click();
}

void TMSqlDlg::CancelBtnClick()
{
    conditionsPage_->CancelBtnClick();
}

void TMSqlDlg::CloseBtClick()
{
    conditionsPage_->CloseBtClick();
}

void TMSqlDlg::closeDesigner(int result)
{
    // Calls the base class's done() directly; going through reject() would press "&Cancel" and
    // bring its question back.
    QDialog::done(result);
}

int TMSqlDlg::pageIndex() const
{
    return ui_->Notebook->currentIndex();
}

void TMSqlDlg::showPage(int index)
{
    ui_->Notebook->setCurrentIndex(index);
}

// Button and menu item both start OKBtnClick(), so one must not be enabled without the other.
void TMSqlDlg::setOkEnabled(bool enabled)
{
    ui_->OKBtn->setEnabled(enabled);
    ui_->ExecItem->setEnabled(enabled);
}

static void setForwardCaptions(Ui::TMSqlDlg& ui, const ForwardCaptions& captions)
{
    ui.OKBtn->setText(QString::fromUtf8(captions.button));
    ui.OKBtn->setToolTip(QString::fromUtf8(captions.hint));
    ui.OKBtn->setAccessibleDescription(QString::fromUtf8(captions.hint));
    ui.ExecItem->setText(QString::fromUtf8(captions.item));
}

// The one forward command, whose meaning depends on the page: 0 goes on to the fields, 1 runs the
// query and shows the result, 2 accepts and closes. When the run on page 1 returns false or
// throws, page and captions stay, so the user can try again.
void TMSqlDlg::OKBtnClick()
{
    const int page = pageIndex();
    switch (page) {
    case 0:
        setForwardCaptions(*ui_, fieldsPage);
        ui_->BackBtn->setEnabled(true);
        // The page has not turned yet, so showState(), which looks at page 1 only, would not set
        // this.
        setOkEnabled(query_.canRun() || statementView_->editsText());
        break;
    case 1:
        if (!executeQuery())
            return;
        setForwardCaptions(*ui_, resultPage);
        break;
    default:
        closeDesigner(QDialog::Accepted);
        return;
    }
    if (page < ui_->Notebook->count() - 1)
        showPage(page + 1);
}

// Undoes one step of OKBtnClick(), captions and enabled states included. buildStatementLines() and
// showLoadedQuery() call it too; on page 0 it changes nothing.
void TMSqlDlg::BackBtnClick()
{
    const int page = pageIndex();
    switch (page) {
    case 2:
        setForwardCaptions(*ui_, fieldsPage);
        break;
    case 1:
        ui_->BackBtn->setEnabled(false);
        // On page 1 the command may have been disabled for want of fields to view; from the
        // conditions the way forward must be open again.
        setOkEnabled(true);
        setForwardCaptions(*ui_, conditionsPageAgain);
        break;
    default:
        break;
    }
    if (page > 0)
        showPage(page - 1);
    // Here page is the one just left. The refused row is looked up only after showPage(), when the
    // conditions page is visible.
    if (page == 1)
        conditionsPage_->showRefusedPlace();
}

// True only when a new result is in the grid; on false OKBtnClick() does not turn the page.
bool TMSqlDlg::executeQuery()
{
    QStringList lines;
    if (!buildStatementLines(lines))
        return false;
    std::unique_ptr<engine::sql::ResultModel> model;
    try {
        model = runStatement(lines, query_.alias(), this, progressDelayMs_);
    } catch (const engine::CancelledError&) {
        // Stopped by the user: nothing to report, page "2" stays as it was.
        return false;
    } catch (const engine::EngineError&) {
        // The query is closed: the grid shows nothing, NumLbl keeps its count.
        setResult(nullptr);
        // Passed on to the runUserAction around the click, which also skips the page turn in
        // OKBtnClick().
        throw;
    }
    if (!model)
        return false;
    // The count is read before the move, after which model is null.
    showRecordCount(model->recordCount());
    setResult(std::move(model));
    return true;
}

// Gives the lines for running, from the edited text or from the design. On a refusal it also tells
// the user and leads back to the row concerned.
bool TMSqlDlg::buildStatementLines(QStringList& lines)
{
    // A statement edited as text runs, exports and saves as it stands.
    if (statementView_ && statementView_->editsText()) {
        // Text of blanks alone gives no lines and false, without a message. Otherwise each line
        // break splits: "SELECT *" above "FROM T" gives two lines, and empty lines between are
        // kept.
        const QString text = statementView_->editedText();
        lines = text.trimmed().isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        return !lines.isEmpty();
    }
    // A row still being edited must reach the table first, as buildStatement() reads the
    // conditions from there.
    conditionsPage_->postCurrentRow();
    builder::Statement statement = buildStatement(query_, *askTable_);
    // The rows keep only the values of their kinds now.
    conditionsPage_->refreshRows();
    if (const std::optional<builder::Refusal>& refusal = statement.refusal) {
        platform::prompter().inform(refusal->text(),
                                    refusal->kind == builder::Refusal::Kind::Warning ? MessageKind::Warning
                                                                                     : MessageKind::Error);
        // The cursor goes where the row is mended once the conditions page shows it.
        conditionsPage_->setRefusedPlace(refusal->place);
        // The place is stored before stepping back, because BackBtnClick() shows it at once when
        // it leaves page 1. A refusal on page 1 without a step back keeps the place until the user
        // goes back.
        if (refusal->stepBack)
            BackBtnClick();
        else if (pageIndex() == 0)
            conditionsPage_->showRefusedPlace();
        return false;
    }
    // Forgets an earlier refusal; otherwise a later step back would still move the cursor to that
    // row.
    conditionsPage_->setRefusedPlace(std::nullopt);
    lines = std::move(statement.lines);
    return true;
}

void TMSqlDlg::showLoadedQuery()
{
    statementView_->scheduleRefresh();
    // The rows are read from this table next, so it must be open.
    if (!askTable_->isOpen())
        askTable_->open();
    conditionsPage_->refreshRows();
    conditionsPage_->showMode();
    // Walks back with BackBtnClick() instead of jumping, so captions and buttons follow: from page
    // 2 it runs twice, 2 to 1 and 1 to 0. The button is disabled on the first page, where there is
    // nothing to undo.
    if (ui_->BackBtn->isEnabled()) {
        for (int page = pageIndex(); page > 0; --page)
            BackBtnClick();
    }
    showState();
    rebuildDiagram();
}

void TMSqlDlg::showRecordCount(qint64 count)
{
    QLabel* label = ui_->NumLbl;
    label->setText(QString::number(count));
    // A label 40 wide whose text needs 52 grows by 52 + 2 - 40 = 14. It is never narrowed: a
    // shorter number leaves the label and its frame as they are.
    const int grow = label->fontMetrics().horizontalAdvance(label->text()) + 2 - label->width();
    if (grow <= 0)
        return;
    // Wider to the right, its frame with it, and to the left where the page ends.
    QRect wanted = label->geometry().adjusted(0, 0, grow, 0);
    // In a parent 200 wide, room is 196. A label whose right edge would come to 223 is moved left
    // until it ends at 196.
    const int room = label->parentWidget()->width() - 4;
    if (wanted.right() > room)
        wanted.moveRight(room);
    label->setGeometry(wanted);
    QRect frame = ui_->Bevel1->geometry();
    // The frame ends 3 beyond the label but not beyond room + 3, in the example 199, the parent's
    // last column. The outer qMax keeps a frame that is already wider.
    frame.setRight(qMax(frame.right(), qMin(wanted.right() + 3, room + 3)));
    ui_->Bevel1->setGeometry(frame);
}

// Takes ownership of the model; the grid gets only a plain pointer. Null empties the grid and
// drops the former result.
void TMSqlDlg::setResult(std::unique_ptr<engine::sql::ResultModel> model)
{
    // The first rows are read at once; the grid asks for more as it scrolls.
    if (model && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    if (model) {
        // A server's rows keep arriving after the run: the count follows them,
        // and a failure on the way is reported as any other.
        connect(model.get(), &engine::sql::ResultModel::recordCountChanged, this,
                [this](qint64 count) { showRecordCount(count); });
        connect(model.get(), &engine::sql::ResultModel::streamFailed, this, [](const QString& message) {
            platform::runUserAction([&message] { throw engine::EngineError(message); });
        });
    }
    // The grid must change over first: the former model still lives in resultModel_ and is deleted
    // by the assignment at the end, when the grid no longer shows it.
    ui_->DBGrid1->setResultModel(model.get());
    ui_->DBGrid1->setAliasCodePage(resultview::codePageOfAlias(query_.alias()));
    resultModel_ = std::move(model);
}

void TMSqlDlg::showState()
{
    fieldListsPage_->showState();
    // A statement edited as text runs without fields to view in the design.
    if (pageIndex() == 1)
        setOkEnabled(query_.canRun() || (statementView_ && statementView_->editsText()));
}

// Joins are not kept but found again in the link file. When several tables cannot be connected,
// the diagram stays empty.
void TMSqlDlg::rebuildDiagram()
{
    diagram_->clear();
    query_.clearJoins();
    if (query_.tables().size() == 1 || query::FindJoins(query_))
        BuildDiagram(*diagram_, query_);
}

void TMSqlDlg::openAskTable()
{
    query::openConditionTable(*askTable_, workingDirectory_);
}

void TMSqlDlg::FormShow()
{
    conditionsPage_->FormShow();
    // Page 0 has no page before it; OKBtnClick() enables the button on leaving it.
    ui_->BackBtn->setEnabled(false);
}

// Points the spare table at the file behind a box and leaves it closed for its user to open. For a
// list the diagram does not know, the table stays as it was.
void TMSqlDlg::SetBoxTable(const QListWidget* list)
{
    const DesignerDiagram::Box* box = diagram_->boxOf(list);
    if (box == nullptr)
        return;
    // Closed first, as alias and name are about to change under it.
    spareTable_->close();
    spareTable_->setDatabaseName(query_.alias());
    spareTable_->setTableName(box->fileName);
}

void TMSqlDlg::BoxMouseDown(diagram::TScrollEngListBox* list, Qt::MouseButton button, const QPoint& pos)
{
    // A row being edited is posted before a drag can begin, on any page.
    conditionsPage_->postCurrentRow();
    // Only a left press on a field counts; a press on the empty part of the list leaves the spare
    // table alone.
    if (list->itemAt(pos) != nullptr && button == Qt::LeftButton)
        SetBoxTable(list);
}

// Drags the selected field names as plain text, one to a line: NAME and CITY travel as two lines.
void TMSqlDlg::startFieldDrag(diagram::TScrollEngListBox* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    SetBoxTable(list);
    QStringList names;
    for (const QListWidgetItem* item : selected)
        names << item->text();
    // Neither object is deleted here: Qt disposes of the drag after use, and setMimeData() hands
    // the data to the drag.
    auto* drag = new QDrag(list);
    auto* data = new QMimeData;
    data->setText(names.join(QLatin1Char('\n')));
    drag->setMimeData(data);
    const QPixmap cursor = selected.size() >= 2 ? chooser::multipleDragCursor() : chooser::singleDragCursor();
    drag->setDragCursor(cursor, Qt::CopyAction);
    drag->setDragCursor(cursor, Qt::MoveAction);
    // The conditions page accepts a drop only from the list it knows is dragged.
    conditionsPage_->setDraggedList(list);
    // exec() returns only when the drag is over. The destructor then clears the dragged list, also
    // when an exception leaves this function, so a later drop is not taken for one from this list.
    struct ClearDragged {
        ConditionsPage* page;
        ~ClearDragged() { page->setDraggedList(nullptr); }
    } clearDragged{conditionsPage_};
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TMSqlDlg::BoxKeyPress(diagram::TScrollEngListBox* list)
{
    // The box's table is set before either page handles the key, as both work on the fields of
    // that box.
    SetBoxTable(list);
    switch (pageIndex()) {
    case 0:
        // Character 13 is the carriage return, so the page handles this as Enter.
        conditionsPage_->BoxKeyPress(list, QChar(13));
        break;
    case 1:
        fieldListsPage_->BoxKeyPress(list);
        break;
    default:
        break;
    }
}

void TMSqlDlg::PnlDblClick(diagram::TPanelListBox* panel)
{
    fieldListsPage_->PnlDblClick(panel);
}

// Sets up the query for these tables and returns false when their joins cannot be found. It can be
// called again after a failure, as OpenDesigner() does: alias, tables and joins are all set anew.
bool TMSqlDlg::prepare(const QString& alias, const QStringList& tables)
{
    query_.setAlias(alias);
    spareTable_->setDatabaseName(alias);
    query_.setTables(tables);
    query_.clearJoins();
    // Opened before the joins are tried, so it may be open even when false is returned; closing it
    // is left to the caller.
    openAskTable();
    if (query_.tables().size() != 1 && !query::FindJoins(query_))
        return false;
    BuildDiagram(*diagram_, query_);
    FormShow();
    return true;
}

// Returns once the modal window is closed, or at once when the tables stay unconnected.
void OpenDesigner(const QString& alias, const QStringList& tables)
{
    TMSqlDlg window;
    // AskTable is closed again on every way out.
    struct CloseOnExit {
        engine::Table& table;
        ~CloseOnExit() { table.close(); }
    } closeAskTable{window.askTable()};
    if (window.prepare(alias, tables)) {
        platform::runModal(window);
        return;
    }
    platform::prompter().inform(notConnectedMessage, MessageKind::Error);
    // The links the tables point to may connect them: offered, then tried again.
    if (OfferConnectingLinks(alias, tables) && window.prepare(alias, tables))
        platform::runModal(window);
}

} // namespace designer
