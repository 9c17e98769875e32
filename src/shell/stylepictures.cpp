// cacheGroupBoxFrame: the Fusion style's group box picture cached without the
// image plugins.
#include "stylepictures.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>

namespace shell {

namespace {

// The digits QPixmap::load writes a number with in its cache key: each byte
// from the lowest, low nibble first.
template <typename Number> void appendKeyNumber(QString& key, Number value)
{
    static constexpr char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < sizeof(Number); ++i) {
        const auto byte = unsigned((quint64(value) >> (8 * i)) & 0xff);
        key += QLatin1Char(digits[byte & 0xf]);
        key += QLatin1Char(digits[byte >> 4]);
    }
}

// QPixmap::load's cache key of a file: its path, time and size, and the kind
// of picture (0, a pixmap).
QString pictureCacheKey(const QString& path)
{
    const QFileInfo info(path);
    QString key = QStringLiteral("qt_pixmap") + info.absoluteFilePath();
    appendKeyNumber(key, uint(info.lastModified().toSecsSinceEpoch()));
    appendKeyNumber(key, quint64(info.size()));
    appendKeyNumber(key, uint(0));
    return key;
}

} // namespace

QString groupBoxFramePath()
{
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
}

QPixmap cacheGroupBoxFrame()
{
    const QString path = groupBoxFramePath();
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    const QPixmap picture = QPixmap::fromImage(image);
    QPixmapCache::insert(pictureCacheKey(path), picture);
    return picture;
}

} // namespace shell
