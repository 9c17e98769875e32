// GridNavigator: the record buttons of a result grid (first, prior, next,
// last) moving the grid's current row; the last row fetches every row
// first, the next row past the rows at hand fetches the next ones.
#pragma once

class QTableView;

namespace resultview {

class GridNavigator {
public:
    explicit GridNavigator(QTableView& grid) : grid_(grid) { }

    void first();
    void prior();
    void next();
    void last();

private:
    void moveTo(int row);
    int currentRow() const;

    QTableView& grid_;
};

} // namespace resultview
