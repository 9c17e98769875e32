// The designer's execution: the statement built from the state and the
// condition rows, then run by the engine's local SQL behind a progress
// dialog with Cancel.
#pragma once

#include "designerstate.h"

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

// BuildSelect on the state and ASKPRM.DB; false when the builder refused
// the condition rows (it has told the user, and may have stepped back).
bool buildStatement(QStringList& lines, const DesignerState& state, engine::Table& conditionRows,
                    std::function<void()> stepBack);

// Runs the statement lines, joined by carriage return and line feed, on the
// alias. The progress dialog shows once loading and running take longer
// than delayMs; its Cancel ends the run with engine::CancelledError. Other
// failures are the engine's EngineError.
std::unique_ptr<engine::sql::ResultModel> runStatement(const QStringList& lines, const QString& alias, QWidget* parent,
                                                       int delayMs);

} // namespace designer
