// cacheGroupBoxFrame: the picture the Fusion style draws group box frames
// from, put into Qt's picture cache without loading the image plugins.
#pragma once

#include <QPixmap>
#include <QString>

namespace shell {

// Qt's own PNG the Fusion style loads by file name for a group box's frame.
QString groupBoxFramePath();

// Reads that PNG as the PNG it is and puts it into the picture cache under
// the key QPixmap::load looks for, so the style finds it there: loaded by
// file name without a format, Qt's image reader would first load every image
// plugin to ask it. Gives the cached picture, or a null one when the file is
// not there.
QPixmap cacheGroupBoxFrame();

} // namespace shell
