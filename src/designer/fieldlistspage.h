// FieldListsPage, the designer's page "2": the fields to view (TheFields)
// and the sort fields (SortLst), filled from the table boxes of the diagram
// by drag and drop, Enter and a double click on a box's caption, ordered by
// drag and drop and the move buttons, emptied by the remove buttons.
//
// The items live in the designer's query, whose operations keep its rules
// (every sort field is also a field to view); the two lists show them and
// hold the selection.
//
// The drag-over and drop handlers take their source as an argument: the
// widgets' drag events only pass it on, and tests call the handlers.
#pragma once

#include "designerhost.h"

#include "query/querydesign.h"

#include <QObject>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QListWidget;

namespace Ui {
class TMSqlDlg;
}

namespace diagram {
class TPanelListBox;
class TScrollEngListBox;
} // namespace diagram

namespace designer {

class DesignerDiagram;

class FieldListsPage : public QObject {
    Q_OBJECT

public:
    struct Controls {
        diagram::TScrollEngListBox* theFields = nullptr;
        diagram::TScrollEngListBox* sortLst = nullptr;
        QGroupBox* sortGrp = nullptr;
        QButtonGroup* directions = nullptr; // the items of SortGrp, by their index
        QAbstractButton* viewUp = nullptr; // SMoveUp
        QAbstractButton* viewDown = nullptr; // SMoveDown
        QAbstractButton* sortUp = nullptr; // SUp
        QAbstractButton* sortDown = nullptr; // SDown
        QAbstractButton* removeView = nullptr; // BtRemove
        QAbstractButton* removeAllView = nullptr; // BtRemoveAll
        QAbstractButton* removeSort = nullptr; // BtRem
        QAbstractButton* removeAllSort = nullptr; // BtRemAll

        // The controls of page "2" of the designer's form.
        static Controls of(const Ui::TMSqlDlg& form);
    };
    // Connects the buttons and the direction group to their handlers, and
    // passes the drag events of both lists to the drag handlers.
    FieldListsPage(DesignerHost& host, const DesignerDiagram& diagram, Controls controls, QObject* parent = nullptr);

    // Whether a drop of the source on the target (TheFields or SortLst) is
    // accepted: anything but SortLst over TheFields.
    bool TheFieldsDragOver(const QObject* source, const QObject* target) const;
    // A drop on TheFields or SortLst; dropRow is the row of the item under
    // the drop point, -1 below the last item.
    void TheFieldsDragDrop(const QObject* source, int dropRow);
    void SortLstDragDrop(const QObject* source, int dropRow);

    void SMoveUpClick();
    void SMoveDownClick();
    void SUpClick();
    void SDownClick();
    void BtRemoveClick();
    void BtRemoveAllClick();
    void BtRemClick();
    void BtRemAllClick();

    // A double click on a box's caption: on page "2", all its fields to view.
    void PnlDblClick(const diagram::TPanelListBox* panel);
    // Enter on a box's field list while page "2" shows.
    void BoxKeyPress(const diagram::TScrollEngListBox* list);

    // Fills both lists from the state and sets SortGrp's choice and enabled
    // state (enabled while there is a sort field).
    void showState();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Direction { Up, Down };
    enum class List { View, Sort };

    // The field references of the source list's selected rows, in row order.
    QList<query::FieldReference> selectedReferences(const diagram::TScrollEngListBox* boxList) const;
    QListWidget* widgetOf(List list) const;
    void move(List list, int from, int to);
    void moveSelected(List list, Direction direction);
    void moveByDrop(List list, int dropRow, const QString& refusal);
    void show(QListWidget* list, const QStringList& items, const QList<int>& selectedRows = {});
    void showViewFields(const QList<int>& selectedRows = {});
    void showSortFields(const QList<int>& selectedRows = {});
    void updateSortGroup();

    DesignerHost& host_;
    query::QueryDesign& query_;
    const DesignerDiagram& diagram_;
    Controls controls_;
};

} // namespace designer
