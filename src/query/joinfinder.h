// FindJoins: the joins between the chosen tables of a
// query, read from the alias's link file, and the tables those joins pass
// through (QueryDesign::addJoin brings those in).
#pragma once

#include "querydesign.h"

namespace links {
class LinkFileReader;
}

namespace query {

// Appends to the query's joins every link on the stored paths between each
// ordered pair of its chosen tables (each once, compared with a..z folded),
// and to its tables every table those links name. Answers false when some
// chosen table has no links at all or cannot be reached from another chosen
// table; the paths found are still collected then. The caller clears the
// joins first. Without a reader, the link file of the query's alias.
bool FindJoins(QueryDesign& query);
bool FindJoins(QueryDesign& query, const links::LinkFileReader& reader);

} // namespace query
