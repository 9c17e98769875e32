// The link editor: every table of an alias as a box, the stored links as lines.
#pragma once

#include <QString>

namespace links {

// Opens the link editor for the alias; returns when it is closed.
void OpenLinkEditor(const QString& alias);

} // namespace links
