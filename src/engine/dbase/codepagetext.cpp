// Code page numbers to the codec names Qt knows, and the fast table for
// single-byte pages.
#include "codepagetext.h"

namespace engine::dbase {

namespace {

// A number outside the list becomes a name built from its digits: 1252 gives "windows-1252" and
// 866 gives "IBM866". Such a name may be unknown to Qt, which the constructor tests before it uses
// it.
QByteArray codecNameOf(int codePage)
{
    switch (codePage) {
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 10000:
        return "macintosh";
    case 10006:
        return "x-mac-greek";
    case 10007:
        return "x-mac-cyrillic";
    case 10029:
        return "x-mac-centraleurroman";
    default:
        break;
    }
    if (codePage >= 1250 && codePage <= 1258)
        return "windows-" + QByteArray::number(codePage);
    return "IBM" + QByteArray::number(codePage);
}

// A character of these pages can take two bytes, which a table indexed by one byte cannot
// describe, so decode() and encode() hand their text to Qt's codec and the constructor leaves the
// table unfilled.
bool isMultiByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

} // namespace

CodePageText::CodePageText(int codePage) : codePage_(codePage), codecName_(codecNameOf(codePage))
{
    if (!QStringDecoder(codecName_.constData()).isValid())
        codecName_ = "IBM437"; // pages Qt lacks (Mazovia, Kamenicky) share their lower half and most letters with it
    singleByte_ = !isMultiByte(codePage);
    if (!singleByte_)
        return;
    // Stateless, so that a byte that makes no character alone is not held back and joined to the
    // next one tried.
    QStringDecoder decoder(codecName_.constData(), QStringDecoder::Flag::Stateless);
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        const QString one = decoder.decode(QByteArrayView(&c, 1));
        table_[byte] = one.size() == 1 ? one[0].unicode() : char16_t(0xFFFD);
    }
}

QString CodePageText::decode(QByteArrayView bytes) const
{
    if (!singleByte_) {
        QStringDecoder decoder(codecName_.constData(), QStringDecoder::Flag::Stateless);
        return decoder.decode(bytes);
    }
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    // Unsigned, for a plain char from 0x80 up could be negative and index before the table.
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = table_[in[i]];
    return text;
}

std::optional<QByteArray> CodePageText::encode(const QString& text) const
{
    if (!singleByte_) {
        QStringEncoder encoder(codecName_.constData(), QStringEncoder::Flag::Stateless);
        QByteArray bytes = encoder.encode(text);
        if (encoder.hasError())
            return std::nullopt;
        return bytes;
    }
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The shortcut spares ASCII the search below, but only where the page reads that byte as
        // itself.
        if (c < 0x80 && table_[c] == c) {
            bytes[i] = char(c);
            continue;
        }
        int found = -1;
        for (int byte = 0; byte < 256; ++byte) {
            if (table_[byte] == c) {
                found = byte;
                break;
            }
        }
        // The table holds single UTF-16 units, so a character written as a surrogate pair ends
        // here too.
        if (found < 0)
            return std::nullopt;
        bytes[i] = char(found);
    }
    return bytes;
}

} // namespace engine::dbase
