// The fonts the windows are designed with are Windows fonts. Each is mapped,
// in this one place, to a font from Debian's packages that looks like it and
// covers Hebrew, so the .ui files keep the original names.
#pragma once

#include <QStringList>

class QWidget;

namespace platform {

// The designed font names with their stand-ins, first choice first.
struct FontSubstitute {
    const char* designedName;
    QStringList standIns;
};
QList<FontSubstitute> fontSubstitutes();

// The stand-ins of a designed font name (compared ignoring case, as Qt
// compares families); empty for any other name.
QStringList standInsFor(const QString& family);

// Registers the stand-ins with Qt's font database. Call once after the
// application object exists.
void installFontSubstitutes();

// Names the stand-ins themselves in the font set on the widget itself, when
// it names a designed font; other fonts are left as they are.
void useStandInFont(QWidget& widget);

// Names the stand-ins themselves in every font set on a widget inside root
// that names a designed font. The window looks the same; Qt then asks only for
// installed families, where a family it does not have first costs a search of
// every installed font for each size and style. Root's own font is left as it
// is: the window has measured texts in it while it was being built.
void useStandInFonts(QWidget& root);

} // namespace platform
