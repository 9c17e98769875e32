/*
 * Translates names for lookup and comparison: Hebrew names into Latin ones, an alias into its
 * directory, an item into its place in a list. AliasPath needs HebToEng when an alias begins with
 * a Hebrew letter, and both take their letter test from isHebrewLetter. No function keeps state
 * between calls.
 */
#include "namehelpers.h"

#include "engine/aliasregistry.h"

#include <QDir>

namespace shell {
namespace {

constexpr char16_t firstHebrewLetter = 0x05D0; // byte 224 of code page 1255
constexpr char16_t lastHebrewLetter = 0x05EA; // byte 250

// The code page 1255 byte of a Hebrew letter.
int hebrewByte(QChar c)
{
    return 224 + (c.unicode() - firstHebrewLetter);
}

QChar upperAsciiOnly(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

} // namespace

bool isHebrewLetter(QChar c)
{
    return c.unicode() >= firstHebrewLetter && c.unicode() <= lastHebrewLetter;
}

QString HebToEng(const QString& name)
{
    QString result = name;
    for (QChar& c : result) {
        if (isHebrewLetter(c)) {
            const int byte = hebrewByte(c);
            // 224..243 are a..t; 244..250 are t..z, so two letters share "t".
            c = QChar(char16_t(byte <= 243 ? byte - 127 : byte - 128));
        } else if (c == QLatin1Char(' ')) {
            c = QLatin1Char('_');
        }
    }
    return result;
}

QString AliasPath(const QString& alias)
{
    // The first character alone decides: an alias starting with a Hebrew letter is looked up
    // transliterated with an underscore added, so a lone U+05D0 becomes "a_".
    const QString lookedUp =
        (!alias.isEmpty() && isHebrewLetter(alias.front())) ? HebToEng(alias) + QLatin1Char('_') : alias;
    QString path;
    for (const QString& line : engine::aliasParameters(lookedUp)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? line : line.left(equals);
        if (name.compare(QLatin1String("PATH"), Qt::CaseInsensitive) == 0) {
            path = equals < 0 ? QString() : line.mid(equals + 1);
            break;
        }
    }
    const QChar separator = QDir::separator();
    // A PATH value that already ends in the separator must not get a second one.
    if (!path.endsWith(separator))
        path += separator;
    return path;
}

bool FindInList(const QStringList& list, const QString& item, int& index)
{
    if (list.isEmpty()) {
        index = -1;
        return false;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& candidate = list.at(i);
        if (candidate.size() != item.size())
            continue;
        bool equal = true;
        // The size test above keeps at(k) in range for both strings; the loop stops at the first
        // difference.
        for (qsizetype k = 0; k < item.size() && equal; ++k)
            equal = upperAsciiOnly(candidate.at(k)) == upperAsciiOnly(item.at(k));
        if (equal) {
            index = int(i);
            return true;
        }
    }
    return false;
}

} // namespace shell
