// Helpers every tool uses on alias names, table names and name lists.
//
// Names are QStrings; the rules are those of their Windows Hebrew code page
// (1255) form, in which the Hebrew letters U+05D0..U+05EA are the bytes 224..250.
#pragma once

#include <QString>
#include <QStringList>

namespace shell {

// Transliterates Hebrew letters to Latin lower-case letters and spaces to
// underscores; every other character is kept. The result has the same length.
QString HebToEng(const QString& name);

// True for a Hebrew letter (the bytes 224..250 of code page 1255).
bool isHebrewLetter(QChar c);

// The directory of an alias, ending in the platform's separator: the
// engine's aliasDirectory, so every tool reads the folder the engine does.
// Throws the engine's error for an unknown alias or a missing folder.
QString AliasPath(const QString& alias);

// Searches the list for the item, ignoring the case of the letters a..z only.
// On a match the index receives its position; on an empty list it becomes -1;
// otherwise it keeps the caller's value.
bool FindInList(const QStringList& list, const QString& item, int& index);

} // namespace shell
