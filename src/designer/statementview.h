// StatementView: the designer's statement exactly as "Execute&" would run
// it, in a window of its own beside the designer (File > Show Statement,
// F4), so it is at hand from every page. It is read-only, coloured, set in
// a fixed-pitch font with line numbers, and Copy takes it; a query the
// builder refuses shows the refusal's message in its place. It follows the
// query: every change of the design's controls, menu items and condition
// rows asks for the statement again, once the event loop runs.
//
// "Edit as text" (EditTextBt) lets the user change the statement: the view
// then stops following the design, and the designer runs, exports and saves
// the text as it stands. "Back to design" (DesignBt) asks the designer to
// take the text back into the design (designRequested); the designer ends
// the editing when the text fits a design and keeps it otherwise.
#pragma once

#include "builder/buildselect.h"
#include "query/conditionrow.h"
#include "query/querydesign.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace sqleditor {
class SqlEditor;
}

namespace designer {

class ConditionRowsModel;

struct StatementPreview {
    QString text; // the statement's lines, each ended by a line break; or the refusal's message
    bool refused = false;

    friend bool operator==(const StatementPreview&, const StatementPreview&) = default;
};

// BuildSelect's statement or its refusal, asking and writing nothing; an
// engine's error (a field no table has ...) shows as a refusal.
StatementPreview previewStatement(const query::QueryDesign& design, const QList<query::ConditionRow>& rows,
                                  const builder::FieldTypes& types);

// The condition rows as the grid's model holds them, an edit in progress included.
QList<query::ConditionRow> rowsOfModel(const ConditionRowsModel& model);

class StatementView : public QDialog {
    Q_OBJECT
public:
    using Source = std::function<StatementPreview()>;

    explicit StatementView(Source source, QWidget* parent = nullptr);

    // Asks for the statement again after each change of the window's
    // controls and actions and of the rows' model.
    void follow(QWidget& window, ConditionRowsModel& rows);
    // Asks for the statement now; the text is set only when it changed.
    void refresh();
    // A refresh once the event loop runs, however many changes ask for it before.
    void scheduleRefresh();

    // The text is the user's while editing; the design's statement otherwise.
    void setEditingText(bool editing);
    bool editsText() const { return editing_; }
    // The statement as edited, its lines as the editor holds them.
    QString editedText() const;

    sqleditor::SqlEditor& editor() const { return *editor_; }
    const StatementPreview& shown() const { return shown_; }
    QString refusalText() const;

signals:
    void designRequested();
    void editingChanged(bool editing);

private:
    Source source_;
    sqleditor::SqlEditor* editor_;
    QLabel* refusal_;
    QStackedWidget* pages_;
    QPushButton* editButton_;
    QPushButton* designButton_;
    bool editing_ = false;
    StatementPreview shown_;
    bool pending_ = false;
};

} // namespace designer
