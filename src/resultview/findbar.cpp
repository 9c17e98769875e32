// FindBar: an edit and two buttons in a row.
#include "findbar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace resultview {

// The bar reports what is asked through its signals and does no searching itself; its owner
// searches and answers through showFound().
FindBar::FindBar(QWidget* parent) : QFrame(parent), edit_(new QLineEdit(this)), state_(new QLabel(this))
{
    setObjectName(QStringLiteral("FindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    edit_->setObjectName(QStringLiteral("FindText"));
    edit_->setAccessibleName(QStringLiteral("Find"));
    edit_->setPlaceholderText(QStringLiteral("Find in the rows"));
    state_->setObjectName(QStringLiteral("FindState"));
    const auto button = [this](const char* name, const QString& text) {
        auto* made = new QToolButton(this);
        made->setObjectName(QString::fromLatin1(name));
        made->setText(text);
        made->setAutoRaise(true);
        return made;
    };
    QToolButton* previous = button("FindPrevious", QStringLiteral("Previous"));
    QToolButton* next = button("FindNext", QStringLiteral("Next"));
    QToolButton* close = button("FindClose", QStringLiteral("\u00D7"));
    close->setAccessibleName(QStringLiteral("Close"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(state_);
    layout->addWidget(close);
    // The text is read at the click, so the signal carries what the edit holds then.
    connect(previous, &QToolButton::clicked, this, [this] { emit findRequested(text(), FindDirection::Backward); });
    connect(next, &QToolButton::clicked, this, [this] { emit findRequested(text(), FindDirection::Forward); });
    connect(close, &QToolButton::clicked, this, [this] {
        // The grid takes the focus first: hiding the focused edit would move the grid's current cell.
        emit closed();
        hide();
    });
    // "Not found" spoke of the old text, so typing wipes it. textEdited comes from the user's
    // editing, not from setText().
    connect(edit_, &QLineEdit::textEdited, this, [this] { state_->clear(); });
    // A child hidden explicitly stays hidden when its parent is shown, so the bar waits for
    // open().
    hide();
}

QString FindBar::text() const
{
    return edit_->text();
}

void FindBar::open()
{
    show();
    // The bar lies over its parent's other children, so it must come to the front to be seen.
    raise();
    edit_->selectAll();
    edit_->setFocus(Qt::ShortcutFocusReason);
}

void FindBar::showFound(bool found)
{
    state_->setText(found ? QString() : QStringLiteral("Not found"));
}

// The line edit leaves Escape and Enter unhandled, so Qt passes them up to the bar, and typing in
// the edit reaches this code. The keys handled here stop here; the base class lets others go on to
// the parent.
void FindBar::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The grid takes the focus first: hiding the focused edit would move the grid's current cell.
        emit closed();
        hide();
        return;
    }
    // Key_Return is the main key and Key_Enter the keypad's.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const bool back = event->modifiers() & Qt::ShiftModifier;
        emit findRequested(text(), back ? FindDirection::Backward : FindDirection::Forward);
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace resultview
