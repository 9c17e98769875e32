// standardIcon: a style's standard picture, read without loading the image
// plugins, each size of it only when it is first painted.
#include "standardicon.h"

#include <QApplication>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace platform {

namespace {

// The sizes Qt has its built-in pictures in, smallest first.
constexpr std::array builtInSizes{16, 32, 128};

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

QString builtInPath(const QString& name, int size)
{
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(name).arg(size);
}

// A PNG read by Qt's own reader; a null image when it is not there.
QImage readPng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The pictures of one built-in icon, each read the first time a pixmap would
// be made from it. A QIcon of all of them picks, for a wanted size, the
// smallest picture at least as large (by area), else the largest one. That
// picture is also the pick among any of them that holds it, so an icon of the
// pictures read so far, once it holds the pick, paints exactly as the whole.
class BuiltInIconEngine : public QIconEngine {
public:
    explicit BuiltInIconEngine(const QString& name) : name_(name) { }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        readPictureFor(size);
        return read_.pixmap(size, 1.0, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        QSize actual = pictureSizeFor(size);
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Qt scales the rectangle by the painter's device or by the application's pixel ratio.
        if (const QPaintDevice* device = painter->device())
            readPictureFor(rect.size() * device->devicePixelRatio());
        readPictureFor(rect.size() * qApp->devicePixelRatio());
        read_.paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const int size : builtInSizes)
                sizes.append(QSize(size, size));
        }
        return sizes;
    }

    QIconEngine* clone() const override { return new BuiltInIconEngine(*this); }

private:
    // The picture a QIcon holding all sizes takes for this size.
    static QSize pictureSizeFor(const QSize& size)
    {
        const qint64 wanted = qint64(size.width()) * size.height();
        for (const int side : builtInSizes) {
            if (qint64(side) * side >= wanted)
                return QSize(side, side);
        }
        return QSize(builtInSizes.back(), builtInSizes.back());
    }

    void readPictureFor(const QSize& size)
    {
        const int side = pictureSizeFor(size).width();
        const int bit = 1 << (std::find(builtInSizes.begin(), builtInSizes.end(), side) - builtInSizes.begin());
        if (readSizes_ & bit)
            return;
        readSizes_ |= bit;
        QImage picture = readPng(builtInPath(name_, side));
        if (picture.isNull())
            picture = QImage(builtInPath(name_, side)); // not a PNG after all: any reader Qt has
        read_.addPixmap(QPixmap::fromImage(picture));
    }

    QString name_;
    QIcon read_;
    int readSizes_ = 0; // a bit for each of builtInSizes read into read_
};

} // namespace

QIcon standardIcon(const QStyle& style, QStyle::StandardPixmap which)
{
    const QString name = builtInName(which);
    if (name.isEmpty() || !QIcon::themeName().isEmpty())
        return style.standardIcon(which);
    for (const int size : builtInSizes) {
        if (!QFileInfo::exists(builtInPath(name, size)))
            return style.standardIcon(which);
    }
    return QIcon(new BuiltInIconEngine(name));
}

} // namespace platform
