// FindJoins and AddJoinTables: the joins between the chosen tables of a
// query, read from the alias's link file, and the tables those joins pass
// through. No widgets, so the command-line tools can use them as well.
#pragma once

#include "designerstate.h"

#include "query/linkfile.h"

#include <QString>
#include <vector>

namespace designer {

// Appends to state.joins every link on the stored paths between each ordered
// pair of the chosen tables (as join texts, each once without regard to the
// case of a..z), and to state.tables every table those links name. Answers
// false when some chosen table has no links at all or cannot be reached from
// another chosen table; the paths found are still collected then. The caller
// clears state.joins first. With `found`, the same links are appended to it
// in both forms, as the link file's reader gave them, for the diagram.
bool FindJoins(DesignerState& state);
bool FindJoins(DesignerState& state, std::vector<links::StoredLink>& found);
bool FindJoins(DesignerState& state, const links::LinkFileReader& reader, std::vector<links::StoredLink>& found);

// Appends the two tables of the join text to state.tables, the first first,
// each unless the list holds it already (without regard to the case of a..z).
void AddJoinTables(DesignerState& state, const QString& joinText);

} // namespace designer
