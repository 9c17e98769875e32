// Where the engine keeps its own files. Every location comes from the
// environment (XDG base directories) or the working directory, so tests can
// point the engine at temporary folders.
#pragma once

#include <QString>

namespace engine {

// $XDG_CONFIG_HOME/brindor, or ~/.config/brindor.
QString configDirectory();
// $XDG_DATA_HOME/brindor, or ~/.local/share/brindor.
QString dataDirectory();
// The process's working directory, ending in '/'.
QString workingDirectory();
// The folder holding the sample tables that the build made or installed;
// empty when none is found.
QString sampleTablesDirectory();

} // namespace engine
