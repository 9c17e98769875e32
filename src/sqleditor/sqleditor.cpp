// SqlEditor: the line numbers are drawn in the viewport's left margin by a
// child widget; completion is a QCompleter over the words of the prefix.
#include "sqleditor.h"

#include "sqlcolouring.h"
#include "sqlhighlighter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTextDocumentFragment>

namespace sqleditor {
namespace {

// Turns key presses into edits, completion lists and marks on top of the plain text editor. A key
// goes to the base class first; then the word before the cursor is read, checked against the
// line's coloured spans, and its completions are shown. A chosen completion replaces the part
// already typed. The margin widget holds nothing but a reference and calls back into the editor
// for its width and painting. The error mark is a cursor kept with the text it was made on, and
// showMarks draws whatever that state says.
class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(SqlEditor& editor) : QWidget(&editor), editor_(editor) { }
    QSize sizeHint() const override { return {editor_.lineNumberAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { editor_.paintLineNumbers(event); }

private:
    SqlEditor& editor_;
};

bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Names a statement writes in double quotes are completed from the quote.
bool isNamePart(QChar c)
{
    return isWordPart(c) || c == QLatin1Char('"');
}

} // namespace

SqlEditor::SqlEditor(QWidget* parent)
    : QPlainTextEdit(parent),
      lineNumberArea_(new LineNumberArea(*this)),
      highlighter_(new SqlHighlighter(document())),
      completer_(new QCompleter(this)),
      completionModel_(new QStringListModel(this))
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    completer_->setModel(completionModel_);
    completer_->setWidget(this);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->popup()->setObjectName(QStringLiteral("SqlCompletions"));
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, &SqlEditor::insertCompletion);
    // The margin widens with the digits: going from 99 to 100 lines needs room for a third.
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(lineNumberAreaWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, &SqlEditor::updateLineNumberArea);
    // The colouring also reports changes, of formats only: the mark goes
    // when the text itself is no longer the one it was made on.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        // Comparing the whole text tells a real edit from a change of formats, which sends the
        // same signal.
        if (hasErrorMark() && toPlainText() != markedText_) {
            errorMark_ = QTextCursor();
            showMarks();
        }
    });
    // The signal above comes only when the count changes, so the first margin is set by hand.
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

SqlEditor::~SqlEditor() = default;

void SqlEditor::setViewOnly(bool viewOnly)
{
    setReadOnly(viewOnly);
    // Must follow setReadOnly, which sets interaction flags of its own; the keyboard flag keeps
    // selecting by keys. With viewOnly false, setReadOnly alone brings editing back.
    if (viewOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void SqlEditor::setCompletionWords(CompletionWords words)
{
    words_ = std::move(words);
}

int SqlEditor::lineNumberAreaWidth() const
{
    // One digit, and one more for each division by ten: 250 goes to 25 and 2, giving 3. Two digits
    // are the least, so the margin does not jump at the tenth line.
    int digits = 1;
    for (int lines = qMax(1, blockCount()); lines >= 10; lines /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(2, digits);
}

void SqlEditor::updateLineNumberArea(const QRect& rect, int dy)
{
    // A scroll moves the numbers already painted; without one, only the strip beside the changed
    // rectangle is painted again.
    if (dy != 0)
        lineNumberArea_->scroll(0, dy);
    else
        lineNumberArea_->update(0, rect.y(), lineNumberArea_->width(), rect.height());
}

void SqlEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The viewport margin only leaves the room; the child widget has to be placed in it at each
    // resize.
    lineNumberArea_->setGeometry(QRect(area.left(), area.top(), lineNumberAreaWidth(), area.height()));
}

void SqlEditor::paintLineNumbers(QPaintEvent* event)
{
    QPainter painter(lineNumberArea_);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    // The block's geometry is in document coordinates; contentOffset moves it into the viewport's,
    // which the number area shares vertically.
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const int width = lineNumberArea_->width() - 4;
    // Walks down from the first visible block and stops below the area to paint, so the cost
    // follows the screen and not the length of the text.
    while (block.isValid() && top <= event->rect().bottom()) {
        const qreal height = blockBoundingRect(block).height();
        if (block.isVisible() && top + height >= event->rect().top())
            painter.drawText(0, int(top), width, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        top += height;
        block = block.next();
    }
}

QString SqlEditor::wordBeforeCursor(QString* qualifier) const
{
    const QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    // Works within the cursor's line. For C."Na with the cursor at its end, the scan stops after
    // the dot: the prefix is "Na with its quote, and the qualifier is C.
    int start = cursor.positionInBlock();
    while (start > 0 && isNamePart(line.at(start - 1)))
        --start;
    const QString prefix = line.mid(start, cursor.positionInBlock() - start);
    if (qualifier) {
        // Cleared first, so a caller's string is empty when no dot stands before the word.
        qualifier->clear();
        if (start > 0 && line.at(start - 1) == QLatin1Char('.')) {
            int nameStart = start - 1;
            while (nameStart > 0 && isNamePart(line.at(nameStart - 1)))
                --nameStart;
            *qualifier = line.mid(nameStart, start - 1 - nameStart);
        }
    }
    return prefix;
}

void SqlEditor::showCompletions()
{
    QString qualifier;
    const QString prefix = wordBeforeCursor(&qualifier);
    const QStringList found = words_.completions(prefix, qualifier);
    if (found.isEmpty()) {
        completer_->popup()->hide();
        return;
    }
    completionModel_->setStringList(found);
    // The words are filtered already; the completer only shows them.
    completer_->setCompletionPrefix(QString());
    QRect place = cursorRect();
    // cursorRect is in viewport coordinates, while the completer places its popup relative to the
    // editor, which also has the margin.
    place.translate(viewportMargins().left(), 0);
    place.setWidth(completer_->popup()->sizeHintForColumn(0) +
                   completer_->popup()->verticalScrollBar()->sizeHint().width());
    completer_->complete(place);
    // With the first row current, Enter takes it without an arrow key.
    completer_->popup()->setCurrentIndex(completer_->completionModel()->index(0, 0));
}

void SqlEditor::insertCompletion(const QString& completion)
{
    QTextCursor cursor = textCursor();
    // The typed part is selected and replaced, quote included, since the completion brings its own
    // quotes: "OR is three characters that give way to "ORDER".
    const int typed = int(wordBeforeCursor(nullptr).size());
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, typed);
    cursor.insertText(completion);
    setTextCursor(cursor);
}

void SqlEditor::keyPressEvent(QKeyEvent* event)
{
    // While its popup is open, QCompleter sends the keys to this widget first and acts on those
    // left ignored.
    if (completer_->popup()->isVisible()) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Escape:
        case Qt::Key_Backtab:
            // The completer's popup takes these.
            event->ignore();
            return;
        default:
            break;
        }
    }
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier)) {
        showCompletions();
        return;
    }
    // The base class inserts the character first, so wordBeforeCursor below already sees it.
    QPlainTextEdit::keyPressEvent(event);
    if (isReadOnly())
        return;
    const QString typed = event->text();
    // A key without text, a control character or a Ctrl or Alt combination is no word key, and
    // closes an open popup further down.
    const bool wordKey =
        !typed.isEmpty() && isNamePart(typed.back()) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // One letter offers nothing by itself; the list opens from the second, while Ctrl+Space works
    // at any length.
    if (wordKey && wordBeforeCursor(nullptr).size() >= 2 && !typingTextOrComment())
        showCompletions();
    else if (completer_->popup()->isVisible() && (!wordKey || wordBeforeCursor(nullptr).isEmpty()))
        completer_->popup()->hide();
}

bool SqlEditor::typingTextOrComment() const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    // The block before holds the state the highlighter stored for it, so only this line is
    // classified again, even inside a comment begun lines above.
    SqlLineState state = block.previous().isValid() ? block.previous().userState() : 0;
    const int at = cursor.positionInBlock();
    // A span with start 4 and length 3 holds the cursor positions 5 to 7; at 4 the cursor is still
    // before it.
    for (const SqlSpan& span : classifySqlLine(block.text(), state)) {
        // The cursor stands after what it typed: inside or at the end of a span.
        if (at > span.start && at <= span.start + span.length)
            return span.part == SqlPart::Comment || span.part == SqlPart::Text || span.part == SqlPart::Date;
    }
    return false;
}

void SqlEditor::markError(const TextPosition& place)
{
    const QTextBlock block = document()->findBlockByNumber(place.line - 1);
    QTextCursor cursor(document());
    if (!block.isValid()) {
        cursor.movePosition(QTextCursor::End);
    } else {
        // Places count from 1, the document from 0. The block's length includes its line
        // separator, so length - 1 is the end of the line: column 20 on a line of 10 characters
        // lands at 10.
        const int column = qMin(place.column - 1, block.length() - 1);
        cursor.setPosition(block.position() + column);
    }
    setTextCursor(cursor);
    // The word at the place, or the one character there.
    QTextCursor mark = cursor;
    mark.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    // At a blank or a line's end there is no word to underline. The next character is taken, or at
    // the end of the document the one before.
    if (!mark.hasSelection() || mark.selectedText().trimmed().isEmpty()) {
        mark = cursor;
        if (!mark.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor))
            mark.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    }
    errorMark_ = mark;
    // Kept for the contentsChanged handler, which drops the mark once the text differs from this.
    markedText_ = toPlainText();
    showMarks();
    ensureCursorVisible();
}

void SqlEditor::showMarks()
{
    QList<QTextEdit::ExtraSelection> selections;
    if (hasErrorMark()) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = errorMark_;
        selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        selection.format.setUnderlineColor(Qt::red);
        selection.format.setBackground(QColor(0xff, 0xe0, 0xe0));
        selections.append(selection);
    }
    // The list replaces the previous one, so an empty list removes the mark. Extra selections are
    // only drawn; they change neither the document nor its undo history.
    setExtraSelections(selections);
}

void SqlEditor::copyStatement()
{
    const QTextCursor cursor = textCursor();
    // The selection goes through a document fragment, because QTextCursor::selectedText would give
    // paragraph separators in place of line feeds.
    QApplication::clipboard()->setText(cursor.hasSelection() ? cursor.selection().toPlainText() : toPlainText());
}

} // namespace sqleditor
