// fontSubstitutes, standInsFor, installFontSubstitutes, useStandInFont(s): the
// designed Windows fonts and the installed fonts that stand in for them.
#include "fonts.h"

#include <QFont>
#include <QWidget>

namespace platform {

QList<FontSubstitute> fontSubstitutes()
{
    // Miriam CLM (culmus) is the Hebrew fallback of each: the Latin stand-ins
    // lack Hebrew letters or draw them poorly. It has digits but no Latin
    // letters, so it never comes first: a text's digits would be taken from
    // it and its letters from the next family, thin digits beside bold ones.
    const QString hebrew = QStringLiteral("Miriam CLM");
    return {
        {"System", {QStringLiteral("DejaVu Sans"), hebrew}},
        {"System Hebrew", {QStringLiteral("Liberation Sans"), hebrew, QStringLiteral("DejaVu Sans")}},
        {"Wide Latin", {QStringLiteral("URW Bookman"), QStringLiteral("C059"), hebrew}},
        {"Arial", {QStringLiteral("Liberation Sans"), hebrew}},
        {"MS Sans Serif", {QStringLiteral("Liberation Sans"), hebrew}},
    };
}

QStringList standInsFor(const QString& family)
{
    for (const FontSubstitute& substitute : fontSubstitutes()) {
        if (family.compare(QLatin1String(substitute.designedName), Qt::CaseInsensitive) == 0)
            return substitute.standIns;
    }
    return {};
}

void installFontSubstitutes()
{
    for (const FontSubstitute& substitute : fontSubstitutes())
        QFont::insertSubstitutions(QString::fromLatin1(substitute.designedName), substitute.standIns);
}

void useStandInFont(QWidget& widget)
{
    // Only a font set on the widget itself: the others follow their parent.
    if (!widget.testAttribute(Qt::WA_SetFont))
        return;
    const QStringList standIns = standInsFor(widget.font().family());
    if (standIns.isEmpty())
        return;
    QFont font = widget.font();
    font.setFamilies(standIns);
    widget.setFont(font);
}

void useStandInFonts(QWidget& root)
{
    for (QWidget* widget : root.findChildren<QWidget*>())
        useStandInFont(*widget);
}

} // namespace platform
