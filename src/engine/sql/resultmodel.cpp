// The result model: rows read 256 at a time as the view scrolls.
#include "resultmodel.h"

#include "engine/tables/fieldvalues.h"

#include <algorithm>

namespace engine::sql {

ResultModel::ResultModel(std::shared_ptr<QueryResult> result, QObject* parent)
    : QAbstractTableModel(parent), result_(std::move(result))
{
}

int ResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(result_->columns().size());
}

QVariant ResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columnCount())
        return QVariant();
    const QVariant& value = rows_[index.row()][index.column()];
    if (role == Qt::EditRole)
        return value;
    if (role == Qt::DisplayRole)
        return fieldvalues::text(value);
    if (role == Qt::TextAlignmentRole) {
        // Numbers line up by their last digit, as in a ledger.
        const bool number = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    return QVariant();
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columnCount() ? result_->columns()[section].name : QVariant();
    return section + 1;
}

bool ResultModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && rows_.size() < result_->rowCount();
}

void ResultModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const QList<Record> more = result_->readRows(rows_.size(), fetchSize);
    if (more.isEmpty())
        return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    rows_.append(more);
    endInsertRows();
}

} // namespace engine::sql
