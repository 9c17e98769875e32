// The single-byte code page of a Paradox table, as two lookup tables made
// once from Qt's codec: bytes to UTF-16 for reading, UTF-16 to bytes for
// writing. Scanning large tables decodes every alpha field, so the byte
// loop must not go through a codec object per value.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <optional>

namespace engine::paradox {

class CodePage {
public:
    // Raises EngineError when the code page is not a single-byte one the
    // platform knows.
    explicit CodePage(int number);

    int number() const { return number_; }
    QString decode(const char* bytes, qsizetype size) const;
    // std::nullopt when a character has no place in the code page.
    std::optional<QByteArray> encode(const QString& text) const;

    // Whether text in this code page can be read at all.
    static bool isKnown(int number);

private:
    int number_;
    std::array<char16_t, 256> toUnicode_{};
    QHash<char16_t, uchar> fromUnicode_;
};

} // namespace engine::paradox
