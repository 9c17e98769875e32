// fillDemoDirectory: the DEMO alias's directory, filled with the sample
// tables on first use.
//
// The copy is made in a hidden folder beside the directory and renamed into
// place, so the directory appears whole or not at all: a copy that fails
// halfway leaves no directory, and the next use copies again. A directory
// that holds anything is the user's and is left as it is.
#pragma once

#include <QString>

namespace engine {

// Copies every file of samplesDirectory into the new directory; without
// samples (an empty path) the directory is made empty. Throws EngineError
// naming what could not be made or copied.
void fillDemoDirectory(const QString& directory, const QString& samplesDirectory);

} // namespace engine
