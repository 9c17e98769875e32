// HebToEng and isHebrewLetter: the transliteration of Hebrew names.
//
// Names are QStrings; the rules are those of their Windows Hebrew code page
// (1255) form, in which the Hebrew letters U+05D0..U+05EA are the bytes 224..250.
#pragma once

#include <QChar>
#include <QString>

namespace engine {

// True for a Hebrew letter (the bytes 224..250 of code page 1255).
bool isHebrewLetter(QChar c);

// Transliterates Hebrew letters to Latin lower-case letters and spaces to
// underscores; every other character is kept. The result has the same length.
QString HebToEng(const QString& name);

} // namespace engine
