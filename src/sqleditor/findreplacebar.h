// FindReplaceBar: find and replace in a text editor, shown below it (Ctrl+F
// finds, Ctrl+H replaces). Finding goes on from the top past the last match;
// replacing all is one step of the editor's undo.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace sqleditor {

class FindReplaceBar : public QWidget {
    Q_OBJECT
public:
    explicit FindReplaceBar(QPlainTextEdit& editor, QWidget* parent = nullptr);

    // Shows the bar with the editor's selection as the text to find.
    void showFind();
    void showReplace();

    // Selects the next match after the cursor (before it, backwards); false
    // when the text holds none.
    bool findNext(bool backwards = false);
    // Replaces the selected match, then finds the next one.
    bool replaceCurrent();
    // Replaces every match; answers how many.
    int replaceAll();

    QLineEdit* findEdit() const { return findEdit_; }
    QLineEdit* replaceEdit() const { return replaceEdit_; }
    QCheckBox* matchCase() const { return matchCase_; }

private:
    bool selectionMatches() const;
    void report(const QString& text);

    QPlainTextEdit& editor_;
    QLineEdit* findEdit_;
    QLineEdit* replaceEdit_;
    QCheckBox* matchCase_;
    QWidget* replaceRow_;
    QLabel* result_;
};

} // namespace sqleditor
