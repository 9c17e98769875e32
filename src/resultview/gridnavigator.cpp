// GridNavigator: the current row of the grid moved by one or to an end.
#include "gridnavigator.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace resultview {

// No current cell counts as row 0, so prior() then asks for row -1 and moveTo() brings it back to
// 0.
int GridNavigator::currentRow() const
{
    return grid_.currentIndex().isValid() ? grid_.currentIndex().row() : 0;
}

// Callers may pass a row out of range: with 10 rows, -1 becomes 0 and 10 becomes 9. The column is
// kept, or is 0 when there is no current cell, whose column is -1.
void GridNavigator::moveTo(int row)
{
    QAbstractItemModel* model = grid_.model();
    if (model == nullptr || model->rowCount() == 0)
        return;
    row = qBound(0, row, model->rowCount() - 1);
    const int column = qMax(0, grid_.currentIndex().column());
    grid_.setCurrentIndex(model->index(row, column));
}

void GridNavigator::first()
{
    moveTo(0);
}

void GridNavigator::prior()
{
    moveTo(currentRow() - 1);
}

void GridNavigator::next()
{
    QAbstractItemModel* model = grid_.model();
    if (model == nullptr)
        return;
    const int row = currentRow() + 1;
    // With 100 rows at hand and row 99 current, row 100 needs a fetch. If the fetch brings
    // nothing, moveTo() stays on 99.
    if (row >= model->rowCount() && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    moveTo(row);
}

void GridNavigator::last()
{
    QAbstractItemModel* model = grid_.model();
    if (model == nullptr)
        return;
    // rowCount() counts the rows fetched so far, so the end is known once the model has no more to
    // give.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    moveTo(model->rowCount() - 1);
}

} // namespace resultview
