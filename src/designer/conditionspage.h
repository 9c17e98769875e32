// ConditionsPage, the first page of the query designer: the condition rows
// of ASKPRM.DB in AskGrid, adding fields to them from the table boxes by
// drag and by Enter, the condition kind and value boxes bound to the current
// row, removing rows and "Clean all", advanced mode with its two connector
// groups and their indicators, "Show duplicate", and leaving the designer by
// "&Cancel" and "&Exit".
//
// The window makes the page with its controls and the seam to itself
// (DesignerHost), and forwards the events of the table boxes' field lists
// (Enter on a field list, the field list being dragged, a press that posts
// the row). Handlers are public so tests drive them as a user would; each
// throws engine::EngineError on an engine failure, and the connections run
// them through platform::runUserAction.
#pragma once

#include "designerhost.h"
#include "diagram/scrolllistbox.h"

#include "builder/refusal.h"
#include "engine/fieldtype.h"
#include "query/conditiontable.h"
#include "query/querydesign.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPoint;
class QTableView;
class QWidget;

namespace Ui {
class TMSqlDlg;
}

namespace engine {
class Table;
}

namespace diagram {
class TScrollEngListBox;
}

namespace designer {

class ConditionRowsModel;

// The controls of the conditions page, by the form's objectNames.
struct ConditionsControls {
    QTableView* grid = nullptr; // AskGrid
    QButtonGroup* kinds = nullptr; // the items of RdBt, by their index
    QGroupBox* valueBox = nullptr; // HebDiffrent
    QGroupBox* fromBox = nullptr; // HebFrom
    QGroupBox* toBox = nullptr; // HebTo
    QLineEdit* valueEdit = nullptr; // DiffrentEdit
    QLineEdit* fromEdit = nullptr; // FromEdit
    QLineEdit* toEdit = nullptr; // ToEdit
    QAbstractButton* removeRow = nullptr; // RemoveFromCut
    QAbstractButton* advance = nullptr; // ProgresBt
    QWidget* sameFieldBox = nullptr; // InRd
    QButtonGroup* sameFieldWords = nullptr; // its items "And", "Or"
    QWidget* otherFieldBox = nullptr; // ExtRd
    QButtonGroup* otherFieldWords = nullptr; // its items "AND", "OR"
    QWidget* sameAndMark = nullptr; // InAndChk
    QWidget* sameOrMark = nullptr; // InOrChk
    QWidget* otherAndMark = nullptr; // ExtAndChk
    QWidget* otherOrMark = nullptr; // ExtOrChk
    QCheckBox* readOnly = nullptr; // IsReadOnly
    QCheckBox* showDuplicates = nullptr; // DupliRec
    QAction* showDuplicatesItem = nullptr; // N28
    QAction* readOnlyItem = nullptr; // N20
    QAbstractButton* cleanAll = nullptr; // InitBt
    QAction* cleanAllItem = nullptr; // CleanAll1
    QAbstractButton* back = nullptr; // BackBtn

    // The controls of page "1" of the designer's form.
    static ConditionsControls of(const Ui::TMSqlDlg& form);
};

// The part of a text before its first point, or the whole text.
QString NameBeforeDot(const QString& text);

class ConditionsPage : public QObject {
    Q_OBJECT

public:
    // spareTable is the window's Tbl, its database the designer alias,
    // pointed at a box's table before its fields are added.
    ConditionsPage(DesignerHost& host, const ConditionsControls& controls, engine::Table& spareTable,
                   QObject* parent = nullptr);
    ~ConditionsPage() override;

    ConditionRowsModel& rows() { return *rows_; }
    bool advancedMode() const;

    // Enter on a field list while the conditions page is shown; Tbl names
    // the list's table (SetBoxTable).
    void BoxKeyPress(diagram::TScrollEngListBox* list, QChar key);

    // AskGrid's drag and drop: the source is the dragged object, the target the grid.
    bool AskGridDragOver(QObject* source, QObject* target);
    void AskGridDragDrop(QObject* source, QObject* target);

    // Appends the first condition row of the field of the table Tbl names.
    void AddConditionField(const QString& fieldName, const QString& extCon, bool ask);

    void RdBtClick();
    void RemoveFromCutClick();
    void InitBtClick();
    void AskTableAfterOpen();
    // The window's FormShow: every designer starts with no condition rows.
    void FormShow();
    void ProgresBtClick();
    void InRdClick(int item);
    void ExtRdClick(int item);
    void AskSourceDataChange();
    void DupliRecClick();
    void CancelBtnClick();
    void CloseBtClick();
    // The grid's own Ctrl+Delete: the current row alone, after a question.
    void AskGridDeleteKey();

    // Shows the connector controls when the query is in advanced mode (a
    // loaded query may have put it there).
    void showMode();
    // Posts the current condition row when it is being edited.
    void postCurrentRow();
    // Shows the rows as ASKPRM.DB holds them now (after the builder or a
    // saved query changed them).
    void refreshRows();
    // Where the current row, refused by the builder, is mended; nothing
    // once a statement was built.
    void setRefusedPlace(std::optional<builder::Refusal::Place> place);
    // Puts the cursor there, once: on the first kind, or in the edit of the
    // value refused, its text selected.
    void showRefusedPlace();

    // Marks the field list as dragged, for the drag's length; AskGrid takes
    // a drop only from it.
    void setDraggedList(diagram::TScrollEngListBox* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepareControls();
    void setUpGrid();
    void connectControls();
    void act(const std::function<void()>& action);

    void openAskTable();
    bool hasCurrentRow() const;
    void writeField(query::ConditionField field, const QString& text);
    void refreshBoundControls();
    void showValueForm(const QString& fieldReference);
    engine::FieldType fieldTypeOf(const QString& fieldReference);
    void rowsShown(int row);
    void setKindSelection(int item);
    int kindSelection() const;
    void addSelectedFields(QListWidget* list, bool ask);
    void setIndicator(QWidget* indicator, bool red);
    void colourPair(QWidget* andIndicator, QWidget* orIndicator, const QString& word);
    bool goToFirstRowOf(const QString& fieldReference);
    void showAdvancedControls(bool shown);

    DesignerHost& host_;
    query::QueryDesign& query_;
    engine::Table& askTable_;
    engine::Table& tbl_;
    const ConditionsControls c_;
    ConditionRowsModel* rows_ = nullptr; // owned by this page
    // Kept apart: the filter also sees the viewport's events while the grid is
    // being destroyed, when the grid can no longer be asked for it.
    QWidget* gridViewport_ = nullptr;

    QPointer<diagram::TScrollEngListBox> dragged_;
    bool syncingGrid_ = false;
    bool fillingControls_ = false;
    int handling_ = 0; // depth of the user actions running
    std::optional<builder::Refusal::Place> refusedPlace_;
    QHash<QString, engine::FieldType> fieldTypes_; // of the rows' field references, read once
};

} // namespace designer
