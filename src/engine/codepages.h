// engine::codepages: CodePage (text in a numbered code page, both ways) and
// the UTF-8 checks. One module for the table formats and the profile file.
//
// Code pages are named by their usual numbers:
//   437 850 852 857 860 861 863 865 866 737 862 ...  DOS pages (IBM<n>)
//   620 Mazovia (Polish DOS), 895 Kamenický (Czech DOS): our own tables
//   874, 1250..1258                                  Windows pages (1255 Hebrew)
//   1051 HP Roman-8, 10000 10006 10007 10029          HP and Macintosh pages
//   932 936 949 950                                  multi-byte East Asian pages
//   65001                                            UTF-8
//
// The DOS pages keep the control bytes 0x1A, 0x1C and 0x7F as U+001A,
// U+001C and U+007F both ways. The platform's tables follow an IBM
// convention that rotates them (0x1A as U+001C, 0x1C as U+007F, 0x7F as
// U+001A), which would turn a file's end-of-text marks and separators into
// other characters; every table here is made with that undone.
//
// A byte the page gives no character decodes as U+FFFD; a character the
// page lacks makes encode() give nothing. The Windows pages read the bytes
// they leave unassigned in 0x80..0x9F as the C1 controls U+0080..U+009F, as
// Windows does (1255: 0x81, 0x8A, 0x8C..0x90, 0x9A, 0x9C..0x9F); 1255's
// 0xCA, 0xD9..0xDF, 0xFB, 0xFC and 0xFF have no character. Tables are made once a process
// and shared; a CodePage is cheap to copy and safe to use from any thread.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

namespace engine::codepages {

inline constexpr int utf8 = 65001;
inline constexpr int roman8 = 1051;

class CodePage {
public:
    // Raises EngineError when the number is no code page this system knows.
    explicit CodePage(int number);

    // Whether CodePage(number) can be made.
    static bool isKnown(int number);

    int number() const { return number_; }
    // One byte a character (every page but the East Asian ones and UTF-8).
    bool isSingleByte() const;

    QString decode(QByteArrayView bytes) const;
    // The same into `text`, reusing its buffer when it holds the only reference.
    void decodeInto(QString& text, QByteArrayView bytes) const;
    // The same into `out`, which holds bytes.size() units; single-byte pages only.
    void decodeSingleBytes(QByteArrayView bytes, char16_t* out) const;

    // std::nullopt when some character has no place in the page.
    std::optional<QByteArray> encode(QStringView text) const;
    // Appends the text to `out`, each character the page lacks written as
    // `replacement`; false when some character was replaced.
    bool encodeInto(QStringView text, QByteArray& out, char replacement = '?') const;
    // Whether encode() would give the text.
    bool canEncode(QStringView text) const;

    struct Tables;

private:
    int number_;
    std::shared_ptr<const Tables> tables_;
};

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past
// U+10FFFF, no sequence cut off at the end. Pure ASCII is valid UTF-8.
bool isValidUtf8(QByteArrayView bytes);
// Whether some byte is 0x80 or above (text that is more than ASCII).
bool hasNonAscii(QByteArrayView bytes);

} // namespace engine::codepages
