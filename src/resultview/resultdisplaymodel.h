// ResultDisplayModel: a query's result as a person reads it, over the
// engine's ResultModel. Numbers right-aligned, dates and times in the
// locale's short form, blanks blank, a memo on one line with its whole text
// as the tooltip (as is any long text; the grid adds one for a text its
// cell cuts short), graphic and binary
// fields named by what they hold. It also sorts the rows by one column
// (ascending, descending, or back to the statement's order) among the rows
// it holds, comparing values as the engine orders them (blanks first).
//
// The edit role gives the engine's value, and exportText the text the
// export and the command-line tools write for it, so a copy keeps exact values.
#pragma once

#include "engine/fieldtype.h"

#include <QSortFilterProxyModel>
#include <optional>

namespace engine::sql {
class ResultModel;
}

namespace resultview {

class ResultDisplayModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ResultDisplayModel(QObject* parent = nullptr);

    // The result shown; null shows nothing.
    void setResultModel(engine::sql::ResultModel* model);
    engine::sql::ResultModel* resultModel() const { return result_; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    engine::FieldType columnType(int column) const;
    // The text the export writes for the value of this cell.
    QString exportText(const QModelIndex& index) const;

    // Texts longer than this are shown whole in their tooltip.
    static constexpr int tooltipLength = 40;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    engine::sql::ResultModel* result_ = nullptr;
};

} // namespace resultview
