// findCell: the next cell, in the order the rows are shown, whose text holds
// what is looked for (without regard to case), row by row from the cell
// after `from` (or before it, looking back), around the end to the start.
// The texts looked in are those a person sees and those the export writes
// (a date in either form, a memo whole). Rows not yet fetched are fetched
// as the search reaches them; nothing found answers an invalid index.
#pragma once

#include <QModelIndex>
#include <QString>

namespace resultview {

class ResultDisplayModel;

enum class FindDirection { Forward, Backward };

QModelIndex findCell(ResultDisplayModel& model, const QModelIndex& from, const QString& text, FindDirection direction);

} // namespace resultview
