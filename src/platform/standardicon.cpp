// standardIcon: a style's standard picture, read without loading the image
// plugins.
#include "standardicon.h"

#include <QImageReader>
#include <QPixmap>

namespace platform {

namespace {

// The file names of Qt's built-in pictures, in the sizes it has them.
QString builtInName(QStyle::StandardPixmap which)
{
    switch (which) {
    case QStyle::SP_FileLinkIcon:
        return QStringLiteral("filelink");
    default:
        return {};
    }
}

// A PNG read by Qt's own reader; a null image when it is not there.
QImage readPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QIcon standardIcon(const QStyle& style, QStyle::StandardPixmap which)
{
    const QString name = builtInName(which);
    if (name.isEmpty() || !QIcon::themeName().isEmpty())
        return style.standardIcon(which);
    QIcon icon;
    for (const int size : {16, 32, 128}) {
        const QImage picture =
            readPng(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(name).arg(size));
        if (picture.isNull())
            return style.standardIcon(which);
        icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

} // namespace platform
