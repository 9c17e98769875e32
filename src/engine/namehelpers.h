// AliasPath, FindInList and upperAscii: the helpers every tool uses on alias
// folders, name lists and the names in them. The transliteration of Hebrew
// names (HebToEng) is in hebrewnames.h.
#pragma once

#include <QString>
#include <QStringList>

namespace engine {

// The directory of an alias, ending in the platform's separator: the
// engine's aliasDirectory, so every tool reads the folder the engine does.
// Throws the engine's error for an unknown alias or a missing folder.
QString AliasPath(const QString& alias);

// Searches the list for the item, ignoring the case of the letters a..z only.
// On a match the index receives its position; on an empty list it becomes -1;
// otherwise it keeps the caller's value.
bool FindInList(const QStringList& list, const QString& item, int& index);

// The letters a..z as capitals, every other character as it is: the one
// case rule names are compared by (FindInList, the link list, the boxes of
// a diagram, a table's file).
inline QChar upperAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - u'a' + u'A')) : c;
}
QString upperAscii(QStringView text);

} // namespace engine
