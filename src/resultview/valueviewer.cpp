// ValueViewer: a text view or a picture in a scroll area, and pictureOf.
#include "valueviewer.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtEndian>

namespace resultview {

// Builds a dialog around one value, either read-only text or a picture that scrolls, and finishes
// both forms with the same close button. Separately, pictureOf turns bytes into an image, letting
// Qt try them as they are before it puts a file header in front of a bare bitmap.
ValueViewer::ValueViewer(const QString& heading, const QString& text, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(heading);
    auto* layout = new QVBoxLayout(this);
    auto* view = new QPlainTextEdit(text, this);
    view->setObjectName(QStringLiteral("MemoText"));
    view->setReadOnly(true);
    view->setAccessibleName(heading);
    layout->addWidget(view);
    addCloseButton();
    resize(480, 320);
}

ValueViewer::ValueViewer(const QString& heading, const QImage& picture, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(heading);
    auto* layout = new QVBoxLayout(this);
    auto* area = new QScrollArea(this);
    auto* label = new QLabel(area);
    label->setObjectName(QStringLiteral("Picture"));
    label->setPixmap(QPixmap::fromImage(picture));
    label->setAccessibleName(heading);
    area->setWidget(label);
    layout->addWidget(area);
    addCloseButton();
    // The window follows the picture within limits: 300 by 200 opens at 340 by 280, while 2000 by
    // 2000 opens at 800 by 600 and scrolls.
    resize(qBound(200, picture.width() + 40, 800), qBound(160, picture.height() + 80, 600));
}

// Adds to the layout already installed, so a constructor must create its layout first and call
// this last to keep the button at the bottom.
void ValueViewer::addCloseButton()
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}

QImage pictureOf(const QByteArray& bytes)
{
    QImage picture = QImage::fromData(bytes);
    constexpr int infoHeaderSize = 40;
    constexpr int fileHeaderSize = 14;
    // An info header begins with its own size. The length test comes first because it also covers
    // the reads at offsets 14 and 32 below.
    if (!picture.isNull() || bytes.size() < infoHeaderSize ||
        qFromLittleEndian<quint32>(bytes.constData()) != quint32(infoHeaderSize))
        return picture;
    // A bitmap's info header without the file header before it: the header
    // made, with the offset of the pixels past the header and the colour table.
    const quint16 bitsPerPixel = qFromLittleEndian<quint16>(bytes.constData() + 14);
    quint32 colours = qFromLittleEndian<quint32>(bytes.constData() + 32);
    // A zero count at these depths means a full colour table: 8 bits give 256 colours, so the
    // pixels start at 14 + 40 + 256 * 4 = 1078.
    if (colours == 0 && bitsPerPixel <= 8)
        colours = 1u << bitsPerPixel;
    QByteArray file(fileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(quint32(fileHeaderSize + bytes.size()), file.data() + 2);
    qToLittleEndian<quint32>(quint32(fileHeaderSize + infoHeaderSize + colours * 4), file.data() + 10);
    return QImage::fromData(file + bytes, "BMP");
}

} // namespace resultview
