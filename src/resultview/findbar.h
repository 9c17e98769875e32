// FindBar: the find line of a result grid (FindBar), shown by Ctrl+F at
// the grid's foot: the text looked for (FindText), "Previous" and "Next"
// (FindPrevious, FindNext; Enter and Shift+Enter in the text too), what the
// last search found (FindState), and Escape or the close button to hide it.
#pragma once

#include "rowfinder.h"

#include <QFrame>

class QLabel;
class QLineEdit;

namespace resultview {

class FindBar : public QFrame {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent);

    QString text() const;
    // Shows the bar with its text chosen, ready to be typed over.
    void open();
    // "Not found" or nothing.
    void showFound(bool found);

signals:
    void findRequested(const QString& text, resultview::FindDirection direction);
    // Just before the bar hides.
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* edit_;
    QLabel* state_;
};

} // namespace resultview
