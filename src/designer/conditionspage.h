// ConditionsPage, the first page of the query designer: the condition rows
// of ASKPRM.DB in AskGrid, adding fields to them from the table boxes by
// drag and by Enter, the condition kind and value boxes bound to the current
// row, removing rows and "Clean all", advanced mode with its two connector
// groups and their indicators, "Show duplicate", and leaving the designer by
// "&Cancel" and "&Exit".
//
// The window makes one page after its controls exist and hands it the form
// (controls are found there by objectName), the designer's state, the two
// table components and the few steps of the window the page needs. The page
// connects the controls it handles itself; the window forwards the events of
// the table boxes' field lists (BoxMouseDown, BoxDragOver, and BoxKeyPress
// on the conditions page) and runs "&Cancel", Escape and "&Exit" through
// CancelBtnClick and CloseBtClick, since it closes itself. Handlers are public so tests drive them as a user
// would; each throws engine::EngineError on an engine failure, and the
// connections run them through platform::runUserAction.
#pragma once

#include "diagram/scrolllistbox.h"
#include "query/conditiontable.h"
#include "query/querydesign.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPoint;
class QTableView;
class QWidget;

namespace engine {
class Table;
}

namespace diagram {
class TScrollEngListBox;
}

namespace designer {

class ConditionRowsModel;

// The window's steps that the conditions page uses.
struct ConditionsHost {
    std::function<int()> pageIndex; // the notebook's page: 0 conditions, 1 fields, 2 result
    std::function<void()> backBtnClick; // "&Prev"
    std::function<void()> showState; // refills TheFields, SortLst and their buttons from the state
    std::function<void(bool)> setOkEnabled; // OKBtn and ExecItem
    // Points the spare table at the table of the box the field list belongs
    // to; without it the page finds the box by its caption panel.
    std::function<void(QListWidget*)> setBoxTable;
};

// The part of a text before its first point, or the whole text.
QString NameBeforeDot(const QString& text);

class ConditionsPage : public QObject {
    Q_OBJECT

public:
    // askTable is the open (or still closed) ASKPRM.DB; tbl is the window's
    // spare table component, its database the designer alias.
    ConditionsPage(QDialog& form, query::QueryDesign& design, engine::Table& askTable, engine::Table& tbl,
                   ConditionsHost host);
    ~ConditionsPage() override;

    ConditionRowsModel& rows() { return *rows_; }
    bool advancedMode() const;

    // Diagram events, forwarded by the window.
    void BoxMouseDown(diagram::TScrollEngListBox* list, Qt::MouseButton button, const QPoint& pos);
    bool BoxDragOver(QObject* source, QObject* target) const;
    // Enter on a field list while the conditions page is shown.
    void BoxKeyPress(diagram::TScrollEngListBox* list, QChar key);
    // Points Tbl at the table of the box the field list belongs to.
    void SetBoxTable(QListWidget* list);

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

    // Posts the current condition row when it is being edited.
    void postCurrentRow();
    // Shows the rows as ASKPRM.DB holds them now (after the builder or a
    // saved query changed them).
    void refreshRows();

    // The field list being dragged by BoxMouseDown, empty when none.
    diagram::TScrollEngListBox* draggedList() const;
    // Marks the field list as dragged; BoxMouseDown does so for the drag's length.
    void setDraggedList(diagram::TScrollEngListBox* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename T> T* control(const char* name) const;
    void findControls();
    void setUpGrid();
    void connectControls();
    void act(const std::function<void()>& action);

    void openAskTable();
    bool hasCurrentRow() const;
    void writeField(query::ConditionField field, const QString& text);
    void refreshBoundControls();
    void rowsShown(int row);
    void setKindSelection(int item);
    int kindSelection() const;
    void addSelectedFields(QListWidget* list, bool ask);
    void setIndicator(QWidget* indicator, bool red);
    void colourPair(QWidget* andIndicator, QWidget* orIndicator, const QString& word);
    bool goToFirstRowOf(const QString& fieldReference);
    void refuseClickedConnector(QButtonGroup* group);

    QDialog& form_;
    query::QueryDesign& query_;
    engine::Table& askTable_;
    engine::Table& tbl_;
    ConditionsHost host_;
    ConditionRowsModel* rows_ = nullptr; // owned by this page

    QTableView* AskGrid = nullptr;
    // Kept apart: the filter also sees the viewport's events while the grid is
    // being destroyed, when the grid can no longer be asked for it.
    QWidget* gridViewport_ = nullptr;
    QGroupBox* RdBt = nullptr;
    QButtonGroup* kinds_ = nullptr;
    QGroupBox* HebDiffrent = nullptr;
    QGroupBox* HebFrom = nullptr;
    QGroupBox* HebTo = nullptr;
    QLineEdit* DiffrentEdit = nullptr;
    QLineEdit* FromEdit = nullptr;
    QLineEdit* ToEdit = nullptr;
    QAbstractButton* RemoveFromCut = nullptr;
    QAbstractButton* ProgresBt = nullptr;
    QWidget* InRd = nullptr;
    QWidget* ExtRd = nullptr;
    QButtonGroup* inWords_ = nullptr;
    QButtonGroup* extWords_ = nullptr;
    QWidget* InAndChk = nullptr;
    QWidget* InOrChk = nullptr;
    QWidget* ExtAndChk = nullptr;
    QWidget* ExtOrChk = nullptr;
    QCheckBox* IsReadOnly = nullptr;
    QCheckBox* DupliRec = nullptr;
    QAction* N28 = nullptr;
    QAction* N20 = nullptr;
    QAbstractButton* InitBt = nullptr;
    QAction* CleanAll1 = nullptr;
    QAbstractButton* BackBtn = nullptr;

    QPointer<diagram::TScrollEngListBox> dragged_;
    bool syncingGrid_ = false;
    bool fillingControls_ = false;
    int handling_ = 0; // depth of the user actions running
};

} // namespace designer
