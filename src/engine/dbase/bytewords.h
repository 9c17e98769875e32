// engine::dbase::bytewords: eight bytes of a record looked at as one word, a
// mask bit for each byte (blank or NUL, not a digit) and the value of a run
// of decimal digits, for the number, date and text fields the scan decodes.
//
// A mask has the top bit of a byte's place set when the byte is of the kind
// asked for, nothing else. Words are loaded little-endian, so the first byte
// of the text is the lowest byte of the word on every platform.
#pragma once

#include <QtEndian>
#include <bit>
#include <cstring>

namespace engine::dbase::bytewords {

inline constexpr quint64 ones = 0x0101010101010101ull;
inline constexpr quint64 topBits = 0x8080808080808080ull;

inline quint64 load(const char* at)
{
    quint64 word;
    std::memcpy(&word, at, sizeof word);
    return qFromLittleEndian(word);
}

// The bytes that are not zero. Adding 0x7F to the low seven bits of a byte
// reaches its top bit unless they are all clear, and never carries into the
// next byte, so each byte is judged on its own.
inline quint64 nonZeroBytes(quint64 word)
{
    return (((word & ~topBits) + ~topBits) | word) & topBits;
}

// The bytes that are neither a blank nor a NUL.
inline quint64 nonPadBytes(quint64 word)
{
    return nonZeroBytes(word ^ (ones * ' ')) & nonZeroBytes(word);
}

// The bytes that are not '0'..'9': after taking away '0' by exclusive or, a
// digit is 0..9, and 0x76 added to the low seven bits reaches the top bit
// from ten on.
inline quint64 nonDigitBytes(quint64 word)
{
    const quint64 offset = word ^ (ones * '0');
    return (((offset & ~topBits) + ones * 0x76) | offset) & topBits;
}

// The bytes from place `count` (0..8) on, as a mask: the places past the end
// of a field read as if they held what ends the run.
inline quint64 bytesFrom(int count)
{
    return count >= 8 ? 0 : topBits & (~quint64(0) << (8 * count));
}

// The place (0..8) of the first byte a mask marks; 8 when it marks none.
inline int firstMarked(quint64 mask)
{
    return std::countr_zero(mask) / 8;
}

// firstMarked for a mask whose last byte does not count: the place (0..7)
// of the first of the seven bytes it marks, 7 when it marks none of them.
// Cheaper, for no mask of none is left to count.
inline int firstMarkedOfSeven(quint64 mask)
{
    return std::countr_zero(mask | (quint64(1) << 63)) / 8;
}

// The pairs of an eight-digit word: byte 2k becomes 10 * digit 2k + digit
// 2k+1 (the first digit is the most significant one). Multiplying by
// 10 * 256 + 1 adds ten times each digit to the byte above it.
inline quint64 digitPairs(quint64 word)
{
    const quint64 digits = word & (ones * 0x0F);
    return ((digits * (10 * 256 + 1)) >> 8) & 0x00FF00FF00FF00FFull;
}

// The value of the first `count` (1..8) bytes of a word of digits. Shifted
// to the top of the word, they are the last digits of an eight-digit number
// whose first digits are the zero bytes shifted in. Pairs make fours by
// 100 * 65536 + 1 as digits made pairs, and fours the whole by 10^4 * 2^32 + 1.
inline quint32 digitsValue(quint64 word, int count)
{
    const quint64 pairs = digitPairs(word << (8 * (8 - count)));
    const quint64 fours = ((pairs * (100 * 65536 + 1)) >> 16) & 0x0000FFFF0000FFFFull;
    return quint32((fours * (10000 * (quint64(1) << 32) + 1)) >> 32);
}

} // namespace engine::dbase::bytewords
