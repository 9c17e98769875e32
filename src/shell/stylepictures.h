// cacheGroupBoxFrame: the picture the Fusion style draws group box frames
// from, put into Qt's picture cache before the first paint.
#pragma once

#include <QPixmap>
#include <QString>

namespace shell {

// Qt's own PNG the Fusion style loads by file name for a group box's frame.
QString groupBoxFramePath();

// Reads that PNG through QPixmap::load, which keeps it in the picture cache
// where the style's own load of the file finds it. Gives the cached
// picture, or a null one when the file is not there.
QPixmap cacheGroupBoxFrame();

} // namespace shell
