#include "paradoxcodepage.h"

#include "engine/engineerror.h"

#include <QStringDecoder>

namespace engine::paradox {
namespace {

QByteArray codecName(int number)
{
    if (number >= 1250 && number <= 1258)
        return "windows-" + QByteArray::number(number);
    return "IBM" + QByteArray::number(number);
}

} // namespace

bool CodePage::isKnown(int number)
{
    if (number <= 0 || number > 65535)
        return false;
    QStringDecoder decoder(codecName(number).constData());
    return decoder.isValid();
}

CodePage::CodePage(int number) : number_(number)
{
    if (!isKnown(number))
        throw EngineError(QStringLiteral("code page %1 is not known to this system").arg(number));
    QStringDecoder decoder(codecName(number).constData());
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const QString text = decoder.decode(QByteArrayView(&c, 1));
        // A byte without a character (or one the codec expands) reads as
        // the replacement character, and is never written.
        const char16_t unit = text.size() == 1 ? text.at(0).unicode() : char16_t(0xFFFD);
        toUnicode_[byte] = unit;
        if (unit != 0xFFFD && !fromUnicode_.contains(unit))
            fromUnicode_.insert(unit, static_cast<uchar>(byte));
    }
}

QString CodePage::decode(const char* bytes, qsizetype size) const
{
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = toUnicode_[static_cast<uchar>(bytes[i])];
    return text;
}

std::optional<QByteArray> CodePage::encode(const QString& text) const
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        const auto found = fromUnicode_.constFind(unit);
        if (found == fromUnicode_.constEnd())
            return std::nullopt;
        bytes[i] = static_cast<char>(*found);
    }
    return bytes;
}

} // namespace engine::paradox
