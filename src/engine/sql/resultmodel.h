// A query result as a Qt table model for a grid: rows are read from the
// result as the view asks for them (canFetchMore / fetchMore), so a result
// of a million rows shows at once. recordCount() is the number of rows the
// result holds; a server's result keeps arriving in the background (a few
// thousand rows each turn of the event loop), recordCountChanged tells each
// step, and once complete() the count is exact.
#pragma once

#include "queryresult.h"

#include <QAbstractTableModel>
#include <QTimer>
#include <memory>

namespace engine::sql {

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(std::shared_ptr<QueryResult> result, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    qint64 recordCount() const { return result_->rowCount(); }
    // The engine's result under the model: an export reads its rows from
    // there, not from the rows the model holds for the view.
    const engine::sql::QueryResult& result() const { return *result_; }
    const std::vector<ResultColumn>& columns() const { return result_->columns(); }
    bool complete() const { return result_->complete(); }
    // The back end's failure that stopped the rows from arriving; empty when none.
    const QString& failure() const { return failure_; }

    // Rows read in one fetchMore.
    static constexpr int fetchSize = 256;
    // Rows taken from a streaming result in one turn of the event loop.
    static constexpr int streamStep = 5000;

signals:
    void recordCountChanged(qint64 count);
    // The rows stopped arriving because the back end failed.
    void streamFailed(const QString& message);

private:
    void streamMore();

    std::shared_ptr<QueryResult> result_;
    QList<Record> rows_;
    QTimer streamer_;
    QString failure_;
};

} // namespace engine::sql
