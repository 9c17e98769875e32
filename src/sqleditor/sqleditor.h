// SqlEditor: the text editor of a statement. Its text is coloured by
// SqlHighlighter, set in a fixed-pitch font and numbered line by line; it
// completes the alias's table and field names, marks the place of an
// engine's error, and as a view only (setViewOnly) still selects and copies.
// Undo and redo are the text editor's own (Ctrl+Z, Ctrl+Y).
#pragma once

#include "errorposition.h"
#include "sqlcompletion.h"

#include <QPlainTextEdit>

class QCompleter;
class QStringListModel;

namespace sqleditor {

class SqlHighlighter;

class SqlEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SqlEditor(QWidget* parent = nullptr);
    ~SqlEditor() override;

    // Read-only, the text still selectable by mouse and keyboard and copied.
    void setViewOnly(bool viewOnly);

    void setCompletionWords(CompletionWords words);
    QCompleter* completer() const { return completer_; }
    // Offers the completions of the word before the cursor (also Ctrl+Space).
    void showCompletions();

    // Puts the cursor at the place and marks the word there until the next
    // change of the text; a place past the text marks its end.
    void markError(const TextPosition& place);
    bool hasErrorMark() const { return !errorMark_.isNull(); }
    // The mark's range in the document; empty when there is none.
    QTextCursor errorMark() const { return errorMark_; }

    // The selection, or the whole text when nothing is selected, to the clipboard.
    void copyStatement();

    int lineNumberAreaWidth() const;
    void paintLineNumbers(QPaintEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void insertCompletion(const QString& completion);
    // Whether the cursor is in a text or a comment, where no name is offered
    // by itself.
    bool typingTextOrComment() const;
    // The part of the word before the cursor, and the name before its ".".
    QString wordBeforeCursor(QString* qualifier) const;
    void updateLineNumberArea(const QRect& rect, int dy);
    void showMarks();

    QWidget* lineNumberArea_;
    SqlHighlighter* highlighter_;
    QCompleter* completer_;
    QStringListModel* completionModel_;
    CompletionWords words_;
    QTextCursor errorMark_;
    QString markedText_;
};

} // namespace sqleditor
