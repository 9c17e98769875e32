// StatementView and previewStatement.
#include "statementview.h"

#include "conditionrowsmodel.h"

#include "engine/engineerror.h"
#include "query/conditiontable.h"
#include "sqleditor/sqleditor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace designer {

// Refusals and engine errors come back in the same form, with refused set, so refresh needs no
// error handling for them. Exceptions of other types pass through.
StatementPreview previewStatement(const query::QueryDesign& design, const QList<query::ConditionRow>& rows,
                                  const builder::FieldTypes& types)
{
    try {
        const builder::Statement statement = builder::BuildSelect(design, rows, types);
        if (statement.refusal)
            return StatementPreview{statement.refusal->message, true};
        QString text;
        // Every line gets a break, the last one too: two lines give two breaks. refresh takes the
        // last one off for the editor.
        for (const QString& line : statement.lines)
            text += line + QLatin1Char('\n');
        return StatementPreview{text, false};
    } catch (const engine::EngineError& error) {
        return StatementPreview{error.message(), true};
    }
}

// Builds the rows from the model's texts instead of the table, so nothing has to be posted for a
// preview.
QList<query::ConditionRow> rowsOfModel(const ConditionRowsModel& model)
{
    const auto number = [](const QString& text) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        // Text that is not a whole number, blank included, becomes no value instead of 0: "12"
        // gives 12, "" gives nullopt.
        return ok ? std::optional<qint64>(value) : std::nullopt;
    };
    QList<query::ConditionRow> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        query::ConditionRow read;
        read.mainIndex = number(model.value(row, query::MainIndex));
        read.field = model.value(row, query::FldName);
        read.index = number(model.value(row, query::Index));
        read.from = model.value(row, query::FVal);
        read.to = model.value(row, query::TVal);
        read.value = model.value(row, query::NotVal);
        read.sign = model.value(row, query::Sign);
        read.inCon = model.value(row, query::InCon);
        read.extCon = model.value(row, query::ExtCon);
        rows.append(read);
    }
    return rows;
}

// The source is called at each refresh and must hold a callable, as an empty std::function throws
// when called. Nothing is fetched here; the view stays blank until the first refresh.
StatementView::StatementView(Source source, QWidget* parent)
    : QDialog(parent),
      source_(std::move(source)),
      editor_(new sqleditor::SqlEditor(this)),
      refusal_(new QLabel(this)),
      pages_(new QStackedWidget(this)),
      editButton_(new QPushButton(QStringLiteral("Edit as &text"), this)),
      designButton_(new QPushButton(QStringLiteral("&Back to design"), this))
{
    setObjectName(QStringLiteral("StatementView"));
    setWindowTitle(QStringLiteral("Statement"));
    setWindowFlag(Qt::Tool);
    setModal(false);
    resize(520, 360);
    editor_->setObjectName(QStringLiteral("StatementEdit"));
    editor_->setAccessibleName(QStringLiteral("Statement"));
    editor_->setViewOnly(true);
    refusal_->setObjectName(QStringLiteral("RefusalLbl"));
    refusal_->setWordWrap(true);
    refusal_->setAlignment(Qt::AlignCenter);
    refusal_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Lets the label take the keyboard focus, which selecting its text by keyboard needs.
    refusal_->setFocusPolicy(Qt::StrongFocus);
    pages_->addWidget(editor_);
    pages_->addWidget(refusal_);

    // Mnemonics the designer's own buttons do not use: the view is a tool
    // window of the designer, whose shortcuts stay in reach beside it.
    auto* copy = new QPushButton(QStringLiteral("C&opy"), this);
    copy->setObjectName(QStringLiteral("CopyStatementBt"));
    // Push buttons in a dialog are auto-default, so Enter could press one; that is turned off for
    // each button here.
    copy->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseStatementBt"));
    close->setAutoDefault(false);
    editButton_->setObjectName(QStringLiteral("EditTextBt"));
    editButton_->setCheckable(true);
    editButton_->setAutoDefault(false);
    designButton_->setObjectName(QStringLiteral("DesignBt"));
    designButton_->setAutoDefault(false);
    designButton_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(editButton_);
    buttons->addWidget(designButton_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, editor_, &sqleditor::SqlEditor::copyStatement);
    // Hiding keeps the view and its state, so a text being edited is still there when the window
    // is shown again.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    connect(editButton_, &QPushButton::toggled, this, [this](bool on) {
        // setEditingText checks the button itself, which emits toggled again. By then editing_
        // already has the new value, so the call is not repeated.
        if (on != editing_)
            setEditingText(on);
    });
    connect(designButton_, &QPushButton::clicked, this, &StatementView::designRequested);
}

// Switches between the user's text and the design's. editing_ is set first because both the
// button's toggled handler and refresh decide by it.
void StatementView::setEditingText(bool editing)
{
    editing_ = editing;
    editButton_->setChecked(editing);
    designButton_->setEnabled(editing);
    editor_->setViewOnly(!editing);
    if (editing) {
        // A refused design is edited from an empty text.
        if (shown_.refused)
            editor_->clear();
        pages_->setCurrentWidget(editor_);
        editor_->setFocus();
    } else {
        // The editor holds the user's text here. Forgetting what was shown makes refresh set the
        // statement again, even if it is the same as before the editing.
        shown_ = StatementPreview();
        refresh();
    }
    // Sent last, so that receivers find the buttons, the page and the text already switched.
    emit editingChanged(editing);
}

QString StatementView::editedText() const
{
    return editor_->toPlainText();
}

// Connects to the actions, buttons and item views that exist at the time of the call, so it must
// run after the window is built. Controls added later, or a model set on a view later, are not
// followed.
void StatementView::follow(QWidget& window, ConditionRowsModel& rows)
{
    const auto ask = [this] { scheduleRefresh(); };
    connect(&rows, &QAbstractItemModel::dataChanged, this, ask);
    connect(&rows, &QAbstractItemModel::modelReset, this, ask);
    connect(&rows, &QAbstractItemModel::rowsInserted, this, ask);
    connect(&rows, &QAbstractItemModel::rowsRemoved, this, ask);
    for (QAction* action : window.findChildren<QAction*>())
        connect(action, &QAction::triggered, this, ask);
    // clicked covers plain push buttons, and toggled also covers checks changed by code. One click
    // may send both, which scheduleRefresh merges into one refresh.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        connect(button, &QAbstractButton::clicked, this, ask);
        connect(button, &QAbstractButton::toggled, this, ask);
    }
    // The lists of fields to view and sort fields.
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* model = view->model();
        // The condition rows' model is already connected above; its grid is skipped here.
        if (!model || model == &rows)
            continue;
        connect(model, &QAbstractItemModel::rowsInserted, this, ask);
        connect(model, &QAbstractItemModel::rowsRemoved, this, ask);
        connect(model, &QAbstractItemModel::rowsMoved, this, ask);
        connect(model, &QAbstractItemModel::modelReset, this, ask);
        connect(model, &QAbstractItemModel::dataChanged, this, ask);
    }
}

void StatementView::scheduleRefresh()
{
    if (pending_)
        return;
    pending_ = true;
    // A zero timer fires after the current event's handlers are done, so the source sees the
    // finished change, not half of it. With this as context, the timer does nothing once the view
    // is destroyed.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void StatementView::refresh()
{
    // Cleared before any return; otherwise a refresh skipped during editing would block all later
    // ones.
    pending_ = false;
    // A refresh scheduled just before editing began may arrive now and must not overwrite the
    // user's text.
    if (editing_)
        return;
    const StatementPreview preview = source_();
    // An empty text is never taken as already shown, since a fresh or reset shown_ is empty too
    // and says nothing about what the editor holds.
    if (preview == shown_ && !shown_.text.isEmpty())
        return;
    shown_ = preview;
    if (preview.refused) {
        // Only the label changes; the editor keeps its earlier statement behind this page.
        refusal_->setText(preview.text);
        pages_->setCurrentWidget(refusal_);
    } else {
        // The last line's break ends the text: no empty line after it.
        editor_->setPlainText(preview.text.endsWith(QLatin1Char('\n')) ? preview.text.chopped(1) : preview.text);
        pages_->setCurrentWidget(editor_);
    }
}

// Answers from the last refresh without asking the source again, so a change still waiting for its
// refresh is not in it.
QString StatementView::refusalText() const
{
    return shown_.refused ? shown_.text : QString();
}

} // namespace designer
