// selectionText: the selected cells' rectangle as TSV with its headings.
#include "selectioncopy.h"

#include "resultdisplaymodel.h"

#include "export/delimitedwriter.h"

#include <QSet>
#include <algorithm>

namespace resultview {

// Reduces the selection to its distinct rows and columns in ascending order, then passes the
// headings and every row through one line builder, so both get the same quoting and tabs. A set of
// row and column pairs tells chosen cells from gaps.
QString selectionText(const ResultDisplayModel& model, const QModelIndexList& selected)
{
    if (selected.isEmpty())
        return QString();
    QList<int> rows;
    QList<int> columns;
    QSet<std::pair<int, int>> cells;
    for (const QModelIndex& index : selected) {
        rows << index.row();
        columns << index.column();
        cells.insert({index.row(), index.column()});
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    const QChar tab(u'\t');
    const auto line = [&](const auto& fieldOf) {
        QStringList fields;
        for (int column : columns)
            fields << resultexport::DelimitedWriter::field(fieldOf(column), tab);
        return fields.join(tab) + QStringLiteral("\r\n");
    };
    QString text = line([&](int column) { return model.headerData(column, Qt::Horizontal).toString(); });
    for (int row : rows) {
        text += line([&](int column) {
            // Selecting (0,0) and (2,1) gives two lines of two fields, the first with its second
            // field empty and the second with its first.
            return cells.contains({row, column}) ? model.exportText(model.index(row, column)) : QString();
        });
    }
    return text;
}

} // namespace resultview
