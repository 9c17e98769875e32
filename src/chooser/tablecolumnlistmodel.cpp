// The rows of a table's field as a list model, with a bookmark a row.

#include "tablecolumnlistmodel.h"

#include "engine/engineerror.h"

namespace chooser {

TableColumnListModel::TableColumnListModel(engine::Table& table, int field, QObject* parent)
    : QAbstractListModel(parent), table_(table), field_(field)
{
    // Nothing is read here, so a model made on a table that is already open shows no rows until
    // reload() is called.
    connect(&table_, &engine::Table::afterOpen, this, &TableColumnListModel::reload);
}

int TableColumnListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(texts_.size());
}

QVariant TableColumnListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= texts_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
        return texts_.at(index.row());
    return {};
}

Qt::ItemFlags TableColumnListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

void TableColumnListModel::reload()
{
    // Read first, so an error of the table leaves the model as it was.
    QStringList texts;
    // Both lists grow together in the loop below, so one row number serves for the text and for
    // the bookmark.
    QList<engine::Table::Bookmark> marks;
    if (table_.isOpen()) {
        for (table_.first(); !table_.eof(); table_.next()) {
            texts.append(table_.fieldAsString(field_));
            marks.append(table_.bookmark());
        }
        // The walk ends past the last record; going back to the first makes the record of row 0
        // current, if there is one.
        table_.first();
    }
    beginResetModel();
    texts_ = std::move(texts);
    marks_ = std::move(marks);
    endResetModel();
}

void TableColumnListModel::makeCurrent(int row)
{
    // A view with nothing selected gives row -1, which ends here in an EngineError instead of an
    // index outside marks_.
    if (row < 0 || row >= marks_.size())
        throw engine::EngineError(
            QStringLiteral("The list of table %1 has no row %2").arg(table_.tableName()).arg(row));
    table_.gotoBookmark(marks_.at(row));
}

} // namespace chooser
