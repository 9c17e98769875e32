// Where the real tables made by other programs lie: ../shared/corpus beside
// the repository (or $BRINDOR_CORPUS). A test that needs them fails when
// they are missing, so a machine without them cannot pass it silently.
#pragma once

#include <QString>

namespace testsupport {

// The corpus folder `part` ("paradox/joins"), or an empty string.
QString corpusDirectory(const QString& part);

} // namespace testsupport
