// Distinct, valid names for the field lists of a window.
#include "boxnames.h"

#include "engine/hebrewnames.h"

namespace links {
namespace {

// Gives each field list an ASCII identifier as its name; the names given out are remembered in the
// namer, so one namer must serve all the lists that need distinct names.
bool isIdentifierCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

} // namespace

QString FieldListNamer::nameFor(const QString& tableName)
{
    QString base = engine::HebToEng(tableName) + QLatin1Char('L');
    for (QChar& c : base) {
        if (!isIdentifierCharacter(c))
            c = QLatin1Char('_');
    }
    // The appended L keeps base from being empty, so at(0) has a character.
    if (base.at(0).isDigit())
        base.prepend(QLatin1Char('_'));
    QString name = base;
    // If ORDERSL was given out before, a base of OrdersL becomes OrdersL_2.
    for (int suffix = 2; used_.contains(name.toUpper()); ++suffix)
        name = base + QLatin1Char('_') + QString::number(suffix);
    used_.insert(name.toUpper());
    return name;
}

} // namespace links
