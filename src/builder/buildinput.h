// BuildInput: what the statement builder reads and may change while it
// writes one statement: the designer's state, its condition rows, the step
// back of the designer's pages and the locale that typed values follow.
#pragma once

#include "designer/designerstate.h"

#include <QLocale>
#include <functional>

namespace engine {
class Table;
}

namespace builder {

struct BuildInput {
    const designer::DesignerState& state;
    // ASKPRM.DB, open; its rows are visited and their unused value fields emptied.
    engine::Table& conditionRows;
    // The designer's BackBtnClick, run when a refusal sends the user back to the conditions.
    std::function<void()> stepBack;
    // Dates, times and numbers are typed in this locale's formats.
    QLocale locale = QLocale::system();
};

} // namespace builder
