// One field of every record of a table, as a list model: the rows are the
// records in the table's active order (its key order for SAVLOD.DB), each
// shown by the text of that field. The list of saved query names is one.
//
// The model keeps a bookmark of each row's record, so a row picked in a
// view makes its own record the table's current one, whatever order the
// cursor walked in. It reads the table again when the table opens and when
// told to, after a change it made to the table itself.
#pragma once

#include "engine/tables/table.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

namespace chooser {

class TableColumnListModel : public QAbstractListModel {
    Q_OBJECT

public:
    TableColumnListModel(engine::Table& table, int field, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Reads the rows from the table again; the first record becomes current.
    void reload();
    // Makes the row's record the table's current record.
    void makeCurrent(int row);

private:
    engine::Table& table_;
    int field_;
    QStringList texts_;
    QList<engine::Table::Bookmark> marks_;
};

} // namespace chooser
