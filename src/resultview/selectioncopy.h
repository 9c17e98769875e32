// What Copy puts on the clipboard: the selected cells of a result as
// tab-separated lines (fields quoted as the TSV export quotes them, lines
// ended by CR LF), headed by the headings of the selected columns, in the
// order the rows are shown; a cell left out of a ragged selection is an
// empty field, so every line has the same fields and pastes whole into a
// spreadsheet.
#pragma once

#include <QModelIndexList>
#include <QString>

namespace resultview {

class ResultDisplayModel;

QString selectionText(const ResultDisplayModel& model, const QModelIndexList& selected);

} // namespace resultview
