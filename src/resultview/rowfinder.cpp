// findCell: a walk over the cells, fetching rows as it goes.
#include "rowfinder.h"

#include "resultdisplaymodel.h"

namespace resultview {
namespace {

// Walks the result by one running cell number, row times columns plus column, and turns it back
// into a row and column at each stop to test that cell's text. The row total is taken afresh on
// every pass, so the walk follows the model as fetched rows make it longer.
bool holds(const ResultDisplayModel& model, const QModelIndex& index, const QString& text)
{
    return model.data(index, Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive) ||
        model.exportText(index).contains(text, Qt::CaseInsensitive);
}

} // namespace

QModelIndex findCell(ResultDisplayModel& model, const QModelIndex& from, const QString& text, FindDirection direction)
{
    if (text.isEmpty() || model.columnCount() == 0)
        return QModelIndex();
    // Looking back from the start goes round to the end: every row is needed.
    if (direction == FindDirection::Backward) {
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
    }
    const int columns = model.columnCount();
    // With 5 columns, row 2 column 3 is cell 13, and a forward search looks at 14 first. Without a
    // start, -1 makes the first forward step land on cell 0.
    qint64 cell = from.isValid() ? qint64(from.row()) * columns + from.column() : -1;
    const int step = direction == FindDirection::Forward ? 1 : -1;
    if (!from.isValid() && direction == FindDirection::Backward)
        cell = qint64(model.rowCount()) * columns;
    for (qint64 visited = 0;; ++visited) {
        qint64 total = qint64(model.rowCount()) * columns;
        // Ends the walk after a full round, late enough that the starting cell is itself tested
        // again.
        if (visited > total)
            return QModelIndex();
        cell += step;
        // Fetching comes before the wrap below; otherwise the search would return to cell 0 with
        // rows still unread.
        if (cell >= total && model.canFetchMore(QModelIndex())) {
            model.fetchMore(QModelIndex());
            total = qint64(model.rowCount()) * columns;
        }
        if (total == 0)
            return QModelIndex();
        if (cell >= total)
            cell = 0;
        if (cell < 0)
            cell = total - 1;
        const QModelIndex index = model.index(int(cell / columns), int(cell % columns));
        if (holds(model, index, text))
            return index;
    }
}

} // namespace resultview
