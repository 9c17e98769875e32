// standardIcon: a style's standard picture, read without loading the image
// plugins, each size of it only when it is first painted.
#pragma once

#include <QIcon>
#include <QStyle>

namespace platform {

// The icon style.standardIcon(which) gives, built from the same PNG files of
// Qt's read as PNG. The style adds them with QIcon::addFile, which loads every
// image plugin to ask whether it reads the file first, a cost larger than
// painting the main window, and reads every size at once; here a size is read
// when a pixmap is first made from it (the link button paints only the 16 px
// one). Where a desktop icon theme is set, or for a picture not known here, it
// is the style's own icon.
QIcon standardIcon(const QStyle& style, QStyle::StandardPixmap which);

} // namespace platform
