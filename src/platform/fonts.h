// The fonts the windows are designed with are Windows fonts. Each is mapped,
// in this one place, to a font from Debian's packages that looks like it and
// covers Hebrew, so the .ui files keep the original names.
#pragma once

#include <QStringList>

namespace platform {

// The designed font names with their stand-ins, first choice first.
struct FontSubstitute {
    const char* designedName;
    QStringList standIns;
};
QList<FontSubstitute> fontSubstitutes();

// Registers the stand-ins with Qt's font database. Call once after the
// application object exists.
void installFontSubstitutes();

} // namespace platform
