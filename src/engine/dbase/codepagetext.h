// Text of a table in its code page, decoded to and encoded from Unicode.
// Single-byte code pages are decoded through a 256-entry table made once
// from Qt's codec, which is what makes scanning large tables cheap.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <optional>

namespace engine::dbase {

class CodePageText {
public:
    explicit CodePageText(int codePage);

    int codePage() const { return codePage_; }
    QString decode(QByteArrayView bytes) const;
    // std::nullopt when some character has no place in the code page.
    std::optional<QByteArray> encode(const QString& text) const;

private:
    int codePage_;
    bool singleByte_ = true;
    std::array<char16_t, 256> table_{};
    QByteArray codecName_;
};

} // namespace engine::dbase
