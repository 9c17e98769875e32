// FindReplaceBar: QTextDocument::find over the editor's document.
#include "findreplacebar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

namespace sqleditor {

// The child widgets have the bar or its replace row as parent, so Qt deletes them with it. The
// editor is only referenced and must outlive the bar.
FindReplaceBar::FindReplaceBar(QPlainTextEdit& editor, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      findEdit_(new QLineEdit(this)),
      replaceEdit_(new QLineEdit(this)),
      matchCase_(new QCheckBox(QStringLiteral("Match &case"), this)),
      replaceRow_(new QWidget(this)),
      result_(new QLabel(this))
{
    setObjectName(QStringLiteral("FindBar"));
    findEdit_->setObjectName(QStringLiteral("FindEdit"));
    replaceEdit_->setObjectName(QStringLiteral("ReplaceEdit"));
    matchCase_->setObjectName(QStringLiteral("MatchCaseChk"));
    result_->setObjectName(QStringLiteral("FindLbl"));
    findEdit_->setAccessibleName(QStringLiteral("Find"));
    replaceEdit_->setAccessibleName(QStringLiteral("Replace with"));

    auto* findLabel = new QLabel(QStringLiteral("Fi&nd:"), this);
    findLabel->setBuddy(findEdit_);
    // What belongs to replacing is a child of replaceRow_, so hiding or showing that one widget
    // switches all of it.
    auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"), replaceRow_);
    replaceLabel->setBuddy(replaceEdit_);
    auto* nextButton = new QPushButton(QStringLiteral("Find next"), this);
    nextButton->setObjectName(QStringLiteral("FindNextBt"));
    auto* replaceButton = new QPushButton(QStringLiteral("Replace"), replaceRow_);
    replaceButton->setObjectName(QStringLiteral("ReplaceBt"));
    auto* replaceAllButton = new QPushButton(QStringLiteral("Replace all"), replaceRow_);
    replaceAllButton->setObjectName(QStringLiteral("ReplaceAllBt"));
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("FindCloseBt"));
    closeButton->setText(QStringLiteral("x"));
    closeButton->setAccessibleName(QStringLiteral("Close find"));
    closeButton->setAutoRaise(true);

    auto* replaceLayout = new QHBoxLayout(replaceRow_);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    replaceLayout->addWidget(replaceLabel);
    replaceLayout->addWidget(replaceEdit_, 1);
    replaceLayout->addWidget(replaceButton);
    replaceLayout->addWidget(replaceAllButton);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(findLabel, 0, 0);
    layout->addWidget(findEdit_, 0, 1);
    layout->addWidget(nextButton, 0, 2);
    layout->addWidget(matchCase_, 0, 3);
    layout->addWidget(result_, 0, 4);
    layout->addWidget(closeButton, 0, 5);
    layout->addWidget(replaceRow_, 1, 0, 1, 5);
    layout->setColumnStretch(1, 1);

    // The lambda drops the checked flag that clicked carries; connected directly, it would arrive
    // as findNext's backwards argument.
    connect(nextButton, &QPushButton::clicked, this, [this] { findNext(); });
    connect(findEdit_, &QLineEdit::returnPressed, this, [this] { findNext(); });
    connect(replaceButton, &QPushButton::clicked, this, [this] { replaceCurrent(); });
    connect(replaceEdit_, &QLineEdit::returnPressed, this, [this] { replaceCurrent(); });
    connect(replaceAllButton, &QPushButton::clicked, this, [this] { replaceAll(); });
    connect(closeButton, &QToolButton::clicked, this, [this] {
        hide();
        editor_.setFocus();
    });
    hide();
}

void FindReplaceBar::showFind()
{
    const QString selected = editor_.textCursor().selectedText();
    // A selection of several lines holds paragraph separators: not a text to find.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        findEdit_->setText(selected);
    // Hidden at each call, so a plain find after a replace shows the find row alone; showReplace
    // brings the row back afterwards.
    replaceRow_->hide();
    result_->clear();
    show();
    findEdit_->setFocus();
    findEdit_->selectAll();
}

void FindReplaceBar::showReplace()
{
    showFind();
    // A read-only editor still gets the find row set up by showFind, without the replace row.
    if (editor_.isReadOnly())
        return;
    replaceRow_->show();
}

bool FindReplaceBar::findNext(bool backwards)
{
    const QString wanted = findEdit_->text();
    if (wanted.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (matchCase_->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (backwards)
        flags |= QTextDocument::FindBackward;
    // The search starts at the end of a selection, or at its beginning when going backwards, so
    // the match selected now is not found again at once.
    QTextCursor found = editor_.document()->find(wanted, editor_.textCursor(), flags);
    if (found.isNull()) {
        // Round again from the other end.
        QTextCursor start(editor_.document());
        if (backwards)
            start.movePosition(QTextCursor::End);
        // This second search covers the whole document, so a sole match that is already selected
        // is found again and the answer is true.
        found = editor_.document()->find(wanted, start, flags);
    }
    if (found.isNull()) {
        report(QStringLiteral("Not found"));
        return false;
    }
    editor_.setTextCursor(found);
    result_->clear();
    return true;
}

// Compares the whole selection under the same case rule as the search, so replaceCurrent does not
// overwrite a selection that merely contains the text.
bool FindReplaceBar::selectionMatches() const
{
    const QString selected = editor_.textCursor().selectedText();
    return !selected.isEmpty() &&
        selected.compare(findEdit_->text(), matchCase_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

bool FindReplaceBar::replaceCurrent()
{
    if (editor_.isReadOnly() || findEdit_->text().isEmpty())
        return false;
    // With no match selected, the first call only selects one and the next call replaces it. The
    // answer is findNext's: false after a replacement means that no further match is left.
    if (selectionMatches()) {
        QTextCursor cursor = editor_.textCursor();
        cursor.insertText(replaceEdit_->text());
        // textCursor() gives a copy, so it is set back for findNext to go on behind the inserted
        // text.
        editor_.setTextCursor(cursor);
    }
    return findNext();
}

int FindReplaceBar::replaceAll()
{
    const QString wanted = findEdit_->text();
    if (editor_.isReadOnly() || wanted.isEmpty())
        return 0;
    QTextDocument::FindFlags flags;
    if (matchCase_->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    int replaced = 0;
    QTextCursor edit(editor_.document());
    // The edit block belongs to the document, so insertions made through the other cursor, found,
    // join it and are undone together.
    edit.beginEditBlock();
    // Starts at position 0 wherever the editor's cursor stands, and never wraps round, so the loop
    // ends at the document's end.
    QTextCursor found = editor_.document()->find(wanted, 0, flags);
    while (!found.isNull()) {
        found.insertText(replaceEdit_->text());
        ++replaced;
        // After insertText the cursor stands behind the new text, which is therefore not searched
        // again: replacing "a" by "aa" in "aba" gives "aabaa" and a count of 2, not an endless
        // loop.
        found = editor_.document()->find(wanted, found, flags);
    }
    edit.endEditBlock();
    report(QStringLiteral("%1 replaced").arg(replaced));
    return replaced;
}

void FindReplaceBar::report(const QString& text)
{
    result_->setText(text);
}

} // namespace sqleditor
