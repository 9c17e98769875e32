// cacheGroupBoxFrame: the Fusion style's group box picture read into Qt's
// picture cache before the first paint.
#include "stylepictures.h"

namespace shell {

QString groupBoxFramePath()
{
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
}

QPixmap cacheGroupBoxFrame()
{
    // QPixmap::load puts what it reads into the picture cache under its own
    // key, the one the style's load by file name looks for.
    QPixmap picture;
    if (!picture.load(groupBoxFramePath(), "png"))
        return {};
    return picture;
}

} // namespace shell
