// The single-byte code page of a Paradox table, as two lookup tables made
// from Qt's codec: bytes to UTF-16 for reading, UTF-16 to bytes for
// writing. Scanning large tables decodes every alpha field, so the byte
// loop must not go through a codec object per value. The tables of each
// code page are made once a process and shared (they never change).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace engine::paradox {

class CodePage {
public:
    // Raises EngineError when the code page is not a single-byte one the
    // platform knows.
    explicit CodePage(int number);

    int number() const { return number_; }
    QString decode(const char* bytes, qsizetype size) const;
    // The same into `text`, reusing its buffer when it is its own.
    void decodeInto(QString& text, const char* bytes, qsizetype size) const;
    // std::nullopt when a character has no place in the code page.
    std::optional<QByteArray> encode(const QString& text) const;

    // Whether text in this code page can be read at all.
    static bool isKnown(int number);

private:
    struct Tables {
        std::array<char16_t, 256> toUnicode{};
        QHash<char16_t, uchar> fromUnicode;
    };
    // nullptr for a code page the platform lacks.
    static std::shared_ptr<const Tables> tablesOf(int number);

    int number_;
    std::shared_ptr<const Tables> tables_;
};

} // namespace engine::paradox
