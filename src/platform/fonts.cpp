#include "fonts.h"

#include <QFont>

namespace platform {

QList<FontSubstitute> fontSubstitutes()
{
    // Miriam CLM (culmus) is the Hebrew fallback of each: the Latin stand-ins
    // lack Hebrew letters or draw them poorly.
    const QString hebrew = QStringLiteral("Miriam CLM");
    return {
        {"System", {QStringLiteral("DejaVu Sans"), hebrew}},
        {"System Hebrew", {hebrew, QStringLiteral("DejaVu Sans")}},
        {"Wide Latin", {QStringLiteral("URW Bookman"), QStringLiteral("C059"), hebrew}},
        {"Arial", {QStringLiteral("Liberation Sans"), hebrew}},
        {"MS Sans Serif", {QStringLiteral("Liberation Sans"), hebrew}},
    };
}

void installFontSubstitutes()
{
    for (const FontSubstitute& substitute : fontSubstitutes())
        QFont::insertSubstitutions(QString::fromLatin1(substitute.designedName), substitute.standIns);
}

} // namespace platform
