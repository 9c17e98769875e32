/*
 * Converts text through two lookup tables per code page, which tablesOf builds on first request
 * and keeps for the life of the process. The constructor throws when there are none, so decode,
 * decodeInto and encode use their tables without a check. Finished tables are never changed, so
 * only the shared cache needs the mutex.
 */
#include "paradoxcodepage.h"

#include "engine/engineerror.h"

#include <QMutex>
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

// The lock is held while the tables are built, so two threads asking for the same number cannot
// build them twice.
std::shared_ptr<const CodePage::Tables> CodePage::tablesOf(int number)
{
    static QMutex mutex;
    static QHash<int, std::shared_ptr<const Tables>> made; // nullptr: not a code page here
    if (number <= 0 || number > 65535)
        return nullptr;
    const QMutexLocker lock(&mutex);
    const auto found = made.constFind(number);
    if (found != made.constEnd())
        return *found;
    std::shared_ptr<Tables> tables;
    QStringDecoder decoder(codecName(number).constData());
    if (decoder.isValid()) {
        tables = std::make_shared<Tables>();
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            // A new decoder for each byte, so that no state left by one byte can alter the next.
            QStringDecoder one(codecName(number).constData());
            const QString text = one.decode(QByteArrayView(&c, 1));
            // A byte without a character (or one the codec expands) reads as
            // the replacement character, and is never written.
            const char16_t unit = text.size() == 1 ? text.at(0).unicode() : char16_t(0xFFFD);
            tables->toUnicode[byte] = unit;
            // When two bytes decode to the same character, the lower one is kept for writing.
            if (unit != 0xFFFD && !tables->fromUnicode.contains(unit))
                tables->fromUnicode.insert(unit, static_cast<uchar>(byte));
        }
    }
    // A failed lookup is stored too, as nullptr, so an unknown code page is not tried again.
    made.insert(number, tables);
    return tables;
}

bool CodePage::isKnown(int number)
{
    return tablesOf(number) != nullptr;
}

CodePage::CodePage(int number) : number_(number), tables_(tablesOf(number))
{
    if (!tables_)
        throw EngineError(QStringLiteral("code page %1 is not known to this system").arg(number));
}

// One byte gives one UTF-16 unit, so the length is known beforehand; the cast to uchar keeps bytes
// from 128 up from becoming negative indexes.
QString CodePage::decode(const char* bytes, qsizetype size) const
{
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const char16_t* table = tables_->toUnicode.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = table[static_cast<uchar>(bytes[i])];
    return text;
}

void CodePage::decodeInto(QString& text, const char* bytes, qsizetype size) const
{
    text.resize(size);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const char16_t* table = tables_->toUnicode.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = table[static_cast<uchar>(bytes[i])];
}

// All or nothing: one unit missing from the table discards the whole result. U+FFFD is never in
// it, so text that decoded with a replacement character cannot be written back.
std::optional<QByteArray> CodePage::encode(const QString& text) const
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        const auto found = tables_->fromUnicode.constFind(unit);
        if (found == tables_->fromUnicode.constEnd())
            return std::nullopt;
        bytes[i] = static_cast<char>(*found);
    }
    return bytes;
}

} // namespace engine::paradox
