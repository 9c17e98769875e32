// ValueViewer: one value of a result shown whole in a window of its own, a
// memo as read-only text (MemoText), a graphic as its picture (Picture),
// captioned by its column's heading.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>

namespace resultview {

class ValueViewer : public QDialog {
    Q_OBJECT
public:
    ValueViewer(const QString& heading, const QString& text, QWidget* parent = nullptr);
    ValueViewer(const QString& heading, const QImage& picture, QWidget* parent = nullptr);

private:
    void addCloseButton();
};

// The picture of a graphic field's bytes: an image file of a format Qt
// reads, or a Windows bitmap without its file header, as Paradox keeps
// them. A null image when the bytes are neither.
QImage pictureOf(const QByteArray& bytes);

} // namespace resultview
