/*
 * Maps the codes and names found in Paradox tables to values the engine works with, and converts
 * packed decimals to text and back. The lookups for types, versions and language drivers go
 * through constant tables, switches and name patterns, and answer nullptr or 0 for what they do
 * not know, so a caller has to test the result before using it. The two BCD functions mirror each
 * other and share one digit layout: 32 nibbles, inverted for negative numbers. Nothing is kept
 * between calls, so they may come in any order.
 */
#include "paradoxformat.h"

#include <array>

namespace engine::paradox::format {
namespace {

// A fixed size of 0 makes the reader take the width from the field's size byte. Bcd has a fixed
// width as well, but its size byte holds the digits after the point, so it cannot be checked
// against this column.
constexpr std::array<TypeInfo, 17> allTypes{{
    {Alpha, "Alpha", FieldType::String, 0},
    {Date, "Date", FieldType::Date, 4},
    {Short, "Short", FieldType::SmallInt, 2},
    {Long, "Long", FieldType::Integer, 4},
    {Money, "Money", FieldType::Currency, 8},
    {Number, "Number", FieldType::Float, 8},
    {Logical, "Logical", FieldType::Logical, 1},
    {Memo, "Memo", FieldType::Memo, 0},
    {Binary, "Binary", FieldType::Blob, 0},
    {FormattedMemo, "Formatted Memo", FieldType::Memo, 0},
    {Ole, "OLE", FieldType::Blob, 0},
    {Graphic, "Graphic", FieldType::Graphic, 0},
    {Time, "Time", FieldType::Time, 4},
    {Timestamp, "Timestamp", FieldType::DateTime, 8},
    {AutoIncrement, "Autoincrement", FieldType::Integer, 4},
    {Bcd, "BCD", FieldType::BCD, bcdSize},
    {Bytes, "Bytes", FieldType::Bytes, 0},
}};

} // namespace

// The result points into the constant table, so it stays valid and must not be deleted.
const TypeInfo* typeInfo(quint8 code)
{
    for (const TypeInfo& info : allTypes)
        if (info.code == code)
            return &info;
    return nullptr;
}

const TypeInfo* typeInfoByName(const QString& nativeName)
{
    for (const TypeInfo& info : allTypes)
        if (nativeName.compare(QLatin1String(info.name), Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

int versionOfByte(quint8 byte)
{
    switch (byte) {
    case 0x03:
        return 30;
    case 0x04:
        return 35;
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
        return 40;
    case 0x0A:
    case 0x0B:
        return 50;
    case 0x0C:
        return 70;
    default:
        return 0;
    }
}

// Not a full inverse of versionOfByte: where several bytes share a version the highest is
// returned, so 0x05 reads as 40, but 40 is written as 0x09.
quint8 byteOfVersion(int version)
{
    switch (version) {
    case 30:
        return 0x03;
    case 35:
        return 0x04;
    case 40:
        return 0x09;
    case 50:
        return 0x0B;
    case 70:
        return 0x0C;
    default:
        return 0;
    }
}

QString bcdToString(const uchar* p)
{
    const bool negative = !(p[0] & 0x80);
    // The mask lets through 0 to 63, so the count is checked against the 32 digits before it
    // places the point.
    const int places = p[0] & 0x3F;
    if (places > 32)
        return {};
    const uchar flip = negative ? 0x0F : 0x00;
    char digits[32];
    bool unwritten = false;
    for (int i = 0; i < 32; ++i) {
        const uchar byte = p[1 + i / 2];
        // XOR with 0x0F equals 15 - digit: in a negative number the stored nibble 0xC reads as 3.
        const uchar nibble = static_cast<uchar>(((i % 2) ? (byte & 0x0F) : (byte >> 4)) ^ flip);
        if (nibble > 9 && i < bcdDigitsWritten)
            return {};
        unwritten = unwritten || nibble > 9;
        digits[i] = unwritten ? '0' : static_cast<char>('0' + nibble);
    }
    const int whole = 32 - places;
    // Leading zeros are dropped, but the last digit before the point stays, so 0.50 keeps its 0.
    int first = 0;
    while (first < whole - 1 && digits[first] == '0')
        ++first;
    QString text;
    text.reserve(36);
    bool zero = true;
    for (char d : digits)
        zero = zero && d == '0';
    if (negative && !zero)
        text += QLatin1Char('-');
    if (whole == 0)
        text += QLatin1Char('0');
    for (int i = first; i < whole; ++i)
        text += QLatin1Char(digits[i]);
    if (places > 0) {
        text += QLatin1Char('.');
        for (int i = whole; i < 32; ++i)
            text += QLatin1Char(digits[i]);
    }
    return text;
}

bool bcdFromString(const QString& input, int places, uchar* out)
{
    if (places < 0 || places > 32)
        return false;
    const QString text = input.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text.at(at) == QLatin1Char('-') || text.at(at) == QLatin1Char('+'))) {
        negative = text.at(at) == QLatin1Char('-');
        ++at;
    }
    QString whole, fraction;
    bool point = false;
    for (; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('.') && !point) {
            point = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            (point ? fraction : whole) += c;
        } else {
            return false;
        }
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    // Surplus zeros are harmless: with two places "1.500" becomes 1.50, while "1.505" is refused.
    while (fraction.size() > places) {
        if (fraction.back() != QLatin1Char('0'))
            return false; // more digits after the point than the field keeps
        fraction.chop(1);
    }
    while (fraction.size() < places)
        fraction += QLatin1Char('0');
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    // A lone 0 must not take up a digit, or "0.5" would not fit a field with 32 places.
    if (whole == QLatin1String("0"))
        whole.clear();
    if (whole.size() > 32 - places)
        return false;
    const QString digits = QString(32 - places - whole.size(), QLatin1Char('0')) + whole + fraction;
    bool zero = true;
    for (QChar c : digits)
        zero = zero && c == QLatin1Char('0');
    negative = negative && !zero;
    const uchar flip = negative ? 0x0F : 0x00;
    // With two places "-12.50" gives 0x42 here, and its last digits 1250 are stored as ED AF. This
    // is the first write to the buffer, so a refused text leaves it untouched.
    out[0] = static_cast<uchar>((negative ? 0x40 : 0x80) | places);
    for (int i = 0; i < 16; ++i) {
        const uchar high = static_cast<uchar>((digits.at(2 * i).unicode() - '0') ^ flip);
        const uchar low = static_cast<uchar>((digits.at(2 * i + 1).unicode() - '0') ^ flip);
        out[1 + i] = static_cast<uchar>((high << 4) | low);
    }
    return true;
}

namespace {

struct SortOrder {
    const char* name;
    int codePage;
};

// The Paradox and Borland language drivers by the names tables keep.
constexpr SortOrder sortOrders[] = {
    {"ascii", 437},   {"intl", 437},   {"intl850", 850}, {"nordan", 865},    {"nordan40", 865},
    {"swedfin", 437}, {"hebrew", 862}, {"czech", 852},   {"hun852dc", 852},  {"polish", 852},
    {"slovene", 852}, {"turk", 857},   {"cyrr", 866},    {"BLROM800", 1051},
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int codePageOfSortOrder(const QByteArray& name)
{
    // Whole names are tried before the spelling patterns below, which would miss names such as
    // "intl850".
    for (const SortOrder& order : sortOrders)
        if (name.compare(order.name, Qt::CaseInsensitive) == 0)
            return order.codePage;
    const QByteArray upper = name.toUpper();
    // The Windows drivers: "ANSIINTL", "ANSII850", "DBWINUS0", "BLLT1DA0" ...
    if (upper.startsWith("ANSI") || upper.contains("WIN") || upper.startsWith("BLLT1"))
        return 1252;
    // The DOS drivers name their page after two letters: "DB437US0", "DB850DE0", "BL852CZ0" ...
    if (upper.size() >= 5 && isDigit(upper[2]) && isDigit(upper[3]) && isDigit(upper[4]))
        return upper.mid(2, 3).toInt();
    return 0;
}

} // namespace engine::paradox::format
