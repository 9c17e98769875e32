// The designer's execution: the statement built from the query and the
// condition rows of ASKPRM.DB, then run by the engine's local SQL behind a
// progress dialog with Cancel.
#pragma once

#include "builder/buildselect.h"
#include "query/querydesign.h"

#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace engine {
class Table;
namespace sql {
class ResultModel;
}
} // namespace engine

namespace designer {

// BuildSelect on the query and the rows of ASKPRM.DB, a row being edited
// posted first, the field types read from the query's alias. The rows the
// builder checked then keep only the values of their kinds (posted), and a
// refused row becomes the current row; showing the refusal is the caller's.
builder::Statement buildStatement(const query::QueryDesign& design, engine::Table& conditionRows);

// Runs the statement lines, joined by carriage return and line feed, on the
// alias. The progress dialog shows once loading and running take longer
// than delayMs; its Cancel ends the run with engine::CancelledError. Other
// failures are the engine's EngineError.
std::unique_ptr<engine::sql::ResultModel> runStatement(const QStringList& lines, const QString& alias, QWidget* parent,
                                                       int delayMs);

} // namespace designer
