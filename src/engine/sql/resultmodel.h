// A query result as a Qt table model for a grid: rows are read from the
// result as the view asks for them (canFetchMore / fetchMore), so a result
// of a million rows shows at once; recordCount() is the exact total.
#pragma once

#include "queryresult.h"

#include <QAbstractTableModel>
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

    // Rows read in one fetchMore.
    static constexpr int fetchSize = 256;

private:
    std::shared_ptr<QueryResult> result_;
    QList<Record> rows_;
};

} // namespace engine::sql
