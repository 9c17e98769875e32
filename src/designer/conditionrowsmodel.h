// ConditionRowsModel, the condition rows of ASKPRM.DB as a table model for
// the designer's grid AskGrid and the controls bound to the current row.
//
// The table component is a cursor, so the model keeps a copy of the rows in
// the table's primary order (MainIndex, FldName, Index) and reads them again
// with reload(). The table's current record is the grid's current row: the
// model moves the cursor when the grid's row changes (which posts a pending
// edit, as leaving a row does) and reports where the cursor is after every
// reload. A change of the table made elsewhere (the builder, loading a saved
// query) is taken up once the event loop runs again, never in the middle of
// another routine's walk over the cursor.
#pragma once

#include "engine/tables/table.h"
#include "query/conditiontable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>

namespace designer {

class ConditionRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The grid shows the rows' connectors while advancedMode answers true.
    ConditionRowsModel(engine::Table& table, std::function<bool()> advancedMode, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text of one field of a row as the model last read it.
    QString value(int row, query::ConditionField field) const;

    // Reads the rows again and reports the current record. Does nothing while
    // a record is being edited or another index is active: the routine that
    // did so is still at work, and a later reload takes its result.
    void reload();
    // The table's current record, -1 for none.
    int currentRow() const;
    // Makes the row the table's current record; a record being edited is
    // posted first.
    void setCurrentRow(int row);
    // While the model walks over the table it moves the cursor; handlers of
    // the table's signals ignore those moves.
    bool isWalking() const { return walking_ > 0; }

    engine::Table& table() { return table_; }

signals:
    // After every reload or move: the row that is the table's current record.
    void rowsShown(int row);
    // After a reload or move that made another record the current one.
    void currentRowMoved(int row);

private:
    void tableChanged(int field);
    void scheduleReload();
    void announceCurrentRow();

    engine::Table& table_;
    std::function<bool()> advancedMode_;
    QList<query::ConditionRow> rows_;
    int walking_ = 0;
    bool reloadPending_ = false;
    quint64 announced_ = 0; // the record last reported current
};

} // namespace designer
