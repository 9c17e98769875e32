// SqlWindow: the editor above the result grid, a menu of the file, edit and
// query commands, and the run through the designer's runStatement.
#include "sqlwindow.h"

#include "sqleditor/findreplacebar.h"
#include "sqleditor/sqleditor.h"
#include "sqleditor/textquerydialog.h"

#include "designer/statementrun.h"
#include "engine/codepages.h"
#include "engine/engineerror.h"
#include "engine/sql/resultmodel.h"
#include "platform/modalrun.h"
#include "platform/prompter.h"
#include "platform/useraction.h"
#include "resultview/exportcommand.h"
#include "resultview/resultgrid.h"
#include "saved/savedquery.h"
#include "saved/statementfile.h"
#include "saved/textquerytable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace sqlwindow {
namespace {

// Runs the editor's statement on one alias and moves its text to and from files and saved text
// queries. execute hands the text to the designer's run; the model it returns goes to showResult,
// which gives it to the grid and keeps ownership, while an engine's error goes to showError, which
// marks its place in the editor. Opening and saving record the source in fileName_ or queryName_,
// clear the modified flag and refresh the title. The commands that run, open or save are started
// through platform::runUserAction.
const QString fileFilter = QStringLiteral("SQL files (*.sql *.SQL);;All files (*)");

// The export writes UTF-8; a statement of the old program's files is in
// the Hebrew Windows code page.
QString decodedStatement(const QByteArray& bytes)
{
    // UTF-8 is tested first because it can be ruled out, while a single-byte page has no such
    // structure to test. The Hebrew bytes E0 E1 are no valid UTF-8 and go to the code page; plain
    // ASCII reads the same either way.
    if (engine::codepages::isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    return engine::codepages::CodePage(1255).decode(bytes);
}

} // namespace

SqlWindow::SqlWindow(const QString& alias, QWidget* parent)
    : QDialog(parent),
      alias_(alias),
      editor_(new sqleditor::SqlEditor(this)),
      findBar_(new sqleditor::FindReplaceBar(*editor_, this)),
      grid_(new resultview::ResultGrid(this)),
      count_(new QLabel(QStringLiteral("0"), this)),
      error_(new QLabel(this))
{
    setObjectName(QStringLiteral("SqlWindow"));
    setSizeGripEnabled(true);
    resize(760, 560);
    editor_->setObjectName(QStringLiteral("SqlEdit"));
    editor_->setAccessibleName(QStringLiteral("Statement"));
    grid_->setObjectName(QStringLiteral("ResultGrid"));
    grid_->setAccessibleName(QStringLiteral("Result"));
    count_->setObjectName(QStringLiteral("NumLbl"));
    error_->setObjectName(QStringLiteral("ErrorLbl"));
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->setStyleSheet(QStringLiteral("color: #a00000;"));
    error_->hide();

    auto* executeButton = new QPushButton(QStringLiteral("E&xecute"), this);
    executeButton->setObjectName(QStringLiteral("ExecuteBt"));
    executeButton->setToolTip(QStringLiteral("Run the statement (F5, Ctrl+Enter)"));
    // Buttons in a QDialog are auto-default: without this, Enter in another field of the window
    // could press one.
    executeButton->setAutoDefault(false);
    auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("CloseBt"));
    closeButton->setAutoDefault(false);
    auto* countCaption = new QLabel(QStringLiteral("Records:"), this);
    countCaption->setBuddy(grid_);

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(2);
    // The editor takes the spare height; the find bar and the error line get only what they need.
    topLayout->addWidget(editor_, 1);
    topLayout->addWidget(findBar_);
    topLayout->addWidget(error_);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("SqlSplitter"));
    splitter->addWidget(top);
    splitter->addWidget(grid_);
    // Extra height is shared two parts to the statement and three to the result.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    // Neither half can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(executeButton);
    buttons->addSpacing(12);
    buttons->addWidget(countCaption);
    buttons->addWidget(count_);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);

    // The result grid's export and chart on a tool bar, as in the designer.
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("SqlToolBar"));
    tools->setIconSize(QSize(20, 20));
    tools->addAction(grid_->exportAction());
    tools->addAction(grid_->chartAction());
    grid_->setAliasCodePage(resultview::codePageOfAlias(alias_));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(tools);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    // Only after the layout is made, since the menu bar is set on layout(); the editor and the
    // grid must exist too, as the menus use their actions.
    buildMenus();

    connect(executeButton, &QPushButton::clicked, this, [this] { platform::runUserAction([this] { execute(); }); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Ctrl+Enter runs even while the editor has the keys: the editor takes
    // Enter alone for a new line.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] { platform::runUserAction([this] { execute(); }); });
    }
    connect(editor_->document(), &QTextDocument::modificationChanged, this, [this] { updateTitle(); });
    updateTitle();
    editor_->setFocus();
}

SqlWindow::~SqlWindow()
{
    // The grid is a child widget, deleted by the QWidget base after this class's members. Without
    // this it would still point to the model that result_ has already destroyed.
    grid_->setResultModel(nullptr);
}

void SqlWindow::buildMenus()
{
    auto* menus = new QMenuBar(this);
    menus->setObjectName(QStringLiteral("SqlMenu"));
    QMenu* file = menus->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Open..."), QKeySequence::Open, this,
                    [this] { platform::runUserAction([this] { openFile(); }); });
    file->addAction(QStringLiteral("&Save"), QKeySequence::Save, this,
                    [this] { platform::runUserAction([this] { saveFile(); }); });
    file->addAction(QStringLiteral("Save &As..."), QKeySequence::SaveAs, this,
                    [this] { platform::runUserAction([this] { saveFileAs(); }); });
    file->addSeparator();
    file->addAction(QStringLiteral("Open Saved &Query..."), this,
                    [this] { platform::runUserAction([this] { openQuery(); }); });
    file->addAction(QStringLiteral("Save as Q&uery..."), this,
                    [this] { platform::runUserAction([this] { saveAsQuery(); }); });
    file->addSeparator();
    file->addAction(QStringLiteral("&Close"), this, &QDialog::accept);

    // The editor's commands work while it has the keys; the grid has Copy
    // and Find of its own.
    QMenu* edit = menus->addMenu(QStringLiteral("&Edit"));
    // The action sits in the menu and on the editor. With the widget context its keys work only
    // where the focus is on the editor, so Ctrl+C in the grid does not copy from the statement.
    const auto editorCommand = [this, edit](const QString& text, const QKeySequence& keys, auto handler) {
        QAction* action = edit->addAction(text, editor_, handler);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        editor_->addAction(action);
        return action;
    };
    QAction* undo = editorCommand(QStringLiteral("&Undo"), QKeySequence::Undo, &QPlainTextEdit::undo);
    QAction* redo = editorCommand(QStringLiteral("&Redo"), QKeySequence::Redo, &QPlainTextEdit::redo);
    // The signals report only changes, so the state of a fresh document is set here.
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(editor_, &QPlainTextEdit::undoAvailable, undo, &QAction::setEnabled);
    connect(editor_, &QPlainTextEdit::redoAvailable, redo, &QAction::setEnabled);
    edit->addSeparator();
    editorCommand(QStringLiteral("Cu&t"), QKeySequence::Cut, &QPlainTextEdit::cut);
    editorCommand(QStringLiteral("&Copy"), QKeySequence::Copy, &QPlainTextEdit::copy);
    editorCommand(QStringLiteral("&Paste"), QKeySequence::Paste, &QPlainTextEdit::paste);
    edit->addSeparator();
    editorCommand(QStringLiteral("&Find..."), QKeySequence::Find, [this] { findBar_->showFind(); });
    editorCommand(QStringLiteral("R&eplace..."), QKeySequence(Qt::CTRL | Qt::Key_H),
                  [this] { findBar_->showReplace(); });
    editorCommand(QStringLiteral("Complete &name"), QKeySequence(Qt::CTRL | Qt::Key_Space),
                  [this] { editor_->showCompletions(); });

    QMenu* query = menus->addMenu(QStringLiteral("&Query"));
    QAction* run =
        query->addAction(QStringLiteral("E&xecute"), this, [this] { platform::runUserAction([this] { execute(); }); });
    // Shown with its key; the window's own shortcuts run it.
    run->setShortcut(QKeySequence(Qt::Key_F5));
    // In the window's context this key would clash with the F5 shortcut made in the constructor,
    // and Qt runs neither of two ambiguous shortcuts.
    run->setShortcutContext(Qt::WidgetShortcut);

    QMenu* rows = menus->addMenu(QStringLiteral("&Result"));
    // These are the grid's own actions, not copies, so their enabled state and handlers are the
    // same here as in the grid.
    for (QAction* action : {grid_->copyAction(), grid_->selectAllAction(), grid_->findAction(), grid_->exportAction(),
                            grid_->chartAction()})
        rows->addAction(action);
    layout()->setMenuBar(menus);
}

void SqlWindow::updateTitle()
{
    // A file's name comes before a query's: with fileName_ set to a path ending in orders.sql, the
    // title is "SQL - ALIAS - orders.sql *" while there are unsaved changes.
    const QString file = !fileName_.isEmpty() ? QFileInfo(fileName_).fileName()
        : !queryName_.isEmpty()               ? queryName_
                                              : QStringLiteral("Untitled");
    // The three texts are put in by one arg call, so a %1 within a file name is left as it is.
    setWindowTitle(QStringLiteral("SQL - %1 - %2%3")
                       .arg(alias_, file, editor_->document()->isModified() ? QStringLiteral(" *") : QString()));
}

// Returns true only when a result is shown; a blank statement, a cancelled run and an engine's
// error give false. A blank statement leaves the window as it was.
bool SqlWindow::execute()
{
    const QString statement = editor_->toPlainText();
    if (statement.trimmed().isEmpty())
        return false;
    // The message of the run before goes first, so one seen afterwards belongs to this run.
    error_->hide();
    std::unique_ptr<engine::sql::ResultModel> model;
    try {
        model = designer::runStatement(QStringList{statement}, alias_, this, progressDelayMs_);
    } catch (const engine::CancelledError&) {
        // Stopped by the user: the last result stays.
        return false;
    } catch (const engine::EngineError& error) {
        // The old rows are taken away, so the grid does not show another statement's result beside
        // the error.
        showResult(nullptr);
        showError(error.message());
        return false;
    }
    // Read before the move below, which leaves model empty.
    count_->setText(QString::number(model->recordCount()));
    showResult(std::move(model));
    return true;
}

// Takes ownership of the model; null empties the grid.
void SqlWindow::showResult(std::unique_ptr<engine::sql::ResultModel> model)
{
    if (model && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    if (model) {
        // A server's rows go on arriving after the run; the count follows.
        connect(model.get(), &engine::sql::ResultModel::recordCountChanged, this,
                [this](qint64 count) { count_->setText(QString::number(count)); });
        connect(model.get(), &engine::sql::ResultModel::streamFailed, this,
                [this](const QString& message) { showError(message); });
    }
    // The grid is switched before result_ is assigned, because the assignment destroys the old
    // model. In the other order the grid would briefly hold a deleted one.
    grid_->setResultModel(model.get());
    result_ = std::move(model);
}

void SqlWindow::showError(const QString& message)
{
    error_->setText(message);
    error_->show();
    // Not every message names a place; one without is shown, and the cursor stays where it is.
    if (const std::optional<sqleditor::TextPosition> place = sqleditor::errorPosition(message))
        editor_->markError(*place);
    editor_->setFocus();
}

bool SqlWindow::openFile()
{
    platform::OpenFileRequest request;
    request.title = QStringLiteral("Open a statement");
    request.filter = fileFilter;
    // The dialog starts beside the current file, or in the working directory when there is none.
    request.directory = fileName_.isEmpty() ? QDir::currentPath() : QFileInfo(fileName_).absolutePath();
    const std::optional<QString> path = platform::prompter().askOpenFileName(request);
    if (!path)
        return false;
    return openFile(*path);
}

bool SqlWindow::openFile(const QString& path)
{
    // The file is read before the editor is touched: if it cannot be opened, the exception leaves
    // the text, the names and the title as they were.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw engine::EngineError(QStringLiteral("The statement cannot be read from %1: %2")
                                      .arg(QDir::toNativeSeparators(path), file.errorString()));
    QString text = decodedStatement(file.readAll());
    // Undoes the form saveTo writes. The bytes of "select *", CR LF, "from A", CR LF become two
    // lines; without the chop, each round of opening and saving would add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    editor_->setPlainText(text);
    // After setPlainText, so the loaded text counts as unchanged. That call also empties the undo
    // history, so Undo cannot bring back the statement before.
    editor_->document()->setModified(false);
    fileName_ = path;
    // With the query's name forgotten, saving under that name later asks before replacing it.
    queryName_.clear();
    error_->hide();
    // Called directly because modificationChanged stays silent when the flag was already clear,
    // and the new name must still be shown.
    updateTitle();
    return true;
}

bool SqlWindow::saveFile()
{
    // A statement opened from a saved query has no file name, so Save asks for one; it does not
    // write back to the query.
    return fileName_.isEmpty() ? saveFileAs() : saveTo(fileName_);
}

bool SqlWindow::saveFileAs()
{
    platform::SaveFileRequest request;
    request.title = QStringLiteral("Save the statement");
    request.defaultSuffix = QStringLiteral("SQL");
    request.filter = fileFilter;
    request.initialName = fileName_.isEmpty() ? QString() : QFileInfo(fileName_).fileName();
    request.directory = fileName_.isEmpty() ? QDir::currentPath() : QFileInfo(fileName_).absolutePath();
    const std::optional<QString> path = platform::prompter().askSaveFileName(request);
    if (!path)
        return false;
    // The extension is settled before saveTo, so fileName_ and the title hold the path that was
    // written.
    return saveTo(saved::withStatementExtension(*path));
}

bool SqlWindow::saveTo(const QString& path)
{
    // The export's form: each line followed by a carriage return and a line feed.
    saved::writeStatementFile(path, editor_->toPlainText().split(QLatin1Char('\n')));
    editor_->document()->setModified(false);
    // From here on Save writes to this path without asking.
    fileName_ = path;
    updateTitle();
    return true;
}

QStringList SqlWindow::aliasQueryNames() const
{
    return saved::textQueryNamesOn(QDir::currentPath(), alias_);
}

bool SqlWindow::saveAsQuery()
{
    const QString name = sqleditor::askTextQueryName(sqleditor::TextQueryDialog::Mode::Saving, aliasQueryNames(), this);
    // An empty name means the dialog was cancelled, and nothing is written.
    return !name.isEmpty() && saveAsQuery(name);
}

bool SqlWindow::saveAsQuery(const QString& name)
{
    const std::optional<saved::TextQuery> existing = saved::findTextQuery(QDir::currentPath(), name);
    // Saving again under the name it was opened or last saved by needs no question; any other name
    // already taken does. The lookup is not given an alias, so the question names the one the
    // found statement belongs to.
    if (existing && existing->name != queryName_ &&
        !platform::prompter().confirm(QStringLiteral("A statement is saved as %1 on the alias %2. Replace it?")
                                          .arg(existing->name, existing->alias),
                                      platform::MessageKind::Confirmation))
        return false;
    saved::writeTextQuery(QDir::currentPath(), saved::TextQuery{name, alias_, editor_->toPlainText()});
    // Holds the name as stored, since the test above compares it with the name of a stored query.
    queryName_ = saved::storedQueryName(name);
    // Otherwise Save would go on writing to the file this text was opened from or last saved to.
    fileName_.clear();
    editor_->document()->setModified(false);
    updateTitle();
    return true;
}

bool SqlWindow::openQuery()
{
    const QStringList names = aliasQueryNames();
    // With nothing to pick from, a message takes the place of an empty list.
    if (names.isEmpty()) {
        platform::prompter().inform(QStringLiteral("No statement is saved on the alias %1.").arg(alias_),
                                    platform::MessageKind::Information);
        return false;
    }
    const QString name = sqleditor::askTextQueryName(sqleditor::TextQueryDialog::Mode::Opening, names, this);
    return !name.isEmpty() && openQuery(name);
}

bool SqlWindow::openQuery(const QString& name)
{
    const std::optional<saved::TextQuery> query = saved::findTextQuery(QDir::currentPath(), name);
    // Thrown before any change, so the statement in the editor stays.
    if (!query)
        throw engine::EngineError(QStringLiteral("No statement is saved as %1.").arg(name));
    editor_->setPlainText(query->statement);
    editor_->document()->setModified(false);
    // The found query's own name is kept, so saving it again under that name does not ask to
    // replace it.
    queryName_ = query->name;
    fileName_.clear();
    error_->hide();
    updateTitle();
    return true;
}

// The window lives on the stack and is gone when the modal run returns, so nothing may keep a
// pointer to it.
void OpenSqlWindow(const QString& alias)
{
    SqlWindow window(alias, QApplication::activeWindow());
    try {
        // The names are read once, before the window is shown; a table created while it is open is
        // not offered until the next opening.
        window.editor().setCompletionWords(sqleditor::aliasCompletionWords(alias));
    } catch (const engine::EngineError&) {
        // The window opens without completion; a run names what is wrong.
    }
    platform::runModal(window);
}

} // namespace sqlwindow
