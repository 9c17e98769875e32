// HebToEng and isHebrewLetter: the transliteration of Hebrew names.
#include "hebrewnames.h"

namespace engine {
namespace {

constexpr char16_t firstHebrewLetter = 0x05D0; // byte 224 of code page 1255
constexpr char16_t lastHebrewLetter = 0x05EA; // byte 250

// The code page 1255 byte of a Hebrew letter.
int hebrewByte(QChar c)
{
    return 224 + (c.unicode() - firstHebrewLetter);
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

} // namespace engine
