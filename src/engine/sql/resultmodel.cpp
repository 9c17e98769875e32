// The result model: rows read 256 at a time as the view scrolls, a
// streaming result's rows taken in the background until it is complete.
#include "resultmodel.h"

#include "engine/engineerror.h"
#include "engine/tables/fieldvalues.h"

#include <algorithm>

namespace engine::sql {

ResultModel::ResultModel(std::shared_ptr<QueryResult> result, QObject* parent)
    : QAbstractTableModel(parent), result_(std::move(result))
{
    // Zero-interval turns: the rows keep coming while the window stays live.
    streamer_.setInterval(0);
    connect(&streamer_, &QTimer::timeout, this, &ResultModel::streamMore);
    if (!result_->complete())
        streamer_.start();
}

void ResultModel::streamMore()
{
    if (result_->complete()) {
        streamer_.stop();
        return;
    }
    try {
        result_->fetchMore(streamStep);
    } catch (const EngineError& error) {
        // The rows that came stay; the count stops where they end.
        streamer_.stop();
        failure_ = error.message();
        emit streamFailed(failure_);
        return;
    }
    if (result_->complete())
        streamer_.stop();
    emit recordCountChanged(result_->rowCount());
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
    return !parent.isValid() && failure_.isEmpty() && (rows_.size() < result_->rowCount() || !result_->complete());
}

void ResultModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    QList<Record> more;
    try {
        more = result_->readRows(rows_.size(), fetchSize);
    } catch (const EngineError& error) {
        // A view asks for rows outside any user action: the failure is told, not thrown.
        streamer_.stop();
        failure_ = error.message();
        emit streamFailed(failure_);
        return;
    }
    if (more.isEmpty())
        return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    rows_.append(more);
    endInsertRows();
}

} // namespace engine::sql
