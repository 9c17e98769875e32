// The on-disk layout of Paradox tables, and the encoding of values in
// their records. Everything the reader and the writer know about the
// format is written down here.
//
// A .DB file is a header followed by data blocks of one size. Numbers in
// the header and in block headers are little-endian; values in records are
// big-endian with the sign bit inverted, so that records sort as bytes and
// a record of zero bytes is all blanks.
//
// .DB header, fixed part (offsets in hex):
//
//   Offset  Size  Meaning
//   00      2     record size in bytes
//   02      2     header size in bytes; block 1 starts here
//   04      1     file type: 0 keyed .DB, 1 .PX primary index, 2 unkeyed .DB
//   05      1     block size in KB: 1, 2, 3, 4 (and 8, 16, 32 from version 7)
//   06      4     number of records
//   0A      2     blocks in use
//   0C      2     blocks in the file
//   0E      2     first data block (0 when there is none)
//   10      2     last data block
//   1E      2     .PX only: block number of the index root
//   20      1     .PX only: number of index levels
//   21      2     number of fields
//   23      2     number of key fields (the leading fields)
//   25      4     versions 3.0 / 3.5: password checksum, 0 when not protected;
//                 later versions: FF00FF00
//   29      1     sort order: 00 ascii, B7 international, ...
//   2D      1     change count
//   38      1     write-protected flag
//   39      1     file version: 03 3.0, 04 3.5, 05..09 4.x, 0A/0B 5.x, 0C 7.x
//   3A      2     same as 0C
//   3E      2     1F 0F
//   49      4     next value of an autoincrement field
//   4D      2     first free block
//
// .DB header, versions 4 and later only:
//
//   58      2     01 00 + version byte (0109, 010B, 010C)
//   5A      2     same as 58
//   5C      4     password checksum, 0 when not protected
//   64      2     number of fields + 1
//   68      2     number of fields (or 0)
//   6A      2     code page of the text (437, 850, 1252 ...)
//
// Then, from 78 (versions 4 and later) or 58 (3.0, 3.5 and every .PX):
//
//   Size          Meaning
//   2 a field     field descriptor: type code, size byte (see fieldTypes)
//   4             (a run-time pointer)
//   4 a field     (run-time pointers; not in .PX files)
//   79 or 261     table name, zero-padded; 261 bytes from version 7
//   varies        field names, each ending in a zero byte (not in .PX)
//   2 a field     field numbers 1..n (not in .PX)
//   varies        sort order name ("ascii") ending in a zero byte
//
// The sort order name is the table's language driver ("ascii", "intl850",
// "BLROM800" ...). A table whose code page field is 0 (and every 3.x table,
// which has none) is read in the code page of that driver; see
// codePageOfSortOrder.
//
// Data block n (n from 1) lies at headerSize + (n - 1) * blockSize:
//
//   Offset  Size  Meaning
//   0       2     next block in table order, 0 after the last
//   2       2     previous block, 0 before the first
//   4       2     signed: offset of the last record from byte 6;
//                 (records in the block - 1) * record size, -record size when empty
//   6       ...   records, one after the other
//
// The last block of a file may be cut short after its last record (some
// writers do not pad it): its own record count says what it holds, and only
// a record that lies past the end of the file is damage.
//
// A .PX primary index has the .DB header layout with file type 1. Its
// fields are the key fields; each of its records is a key followed by
// three shorts encoded as record values: a block number (of the .DB for
// the lowest level, of the .PX above it), the number of records under the
// entry, and 0. The lowest level has one entry per data block, holding
// the key of the block's first record.
//
// A blob field (memo, binary, formatted memo, OLE, graphic) of size s is
// s - 10 leading bytes, a copy of the start of the value, then:
//
//   Offset  Size  Meaning (little-endian)
//   s-10    4     offset in the .MB file; low byte: FF a block of its own,
//                 00..3F an entry of a sub-allocated block; 0: the whole
//                 value is in the leading bytes
//   s-6     4     length of the value in bytes
//   s-2     2     modification number
//
// A graphic field's value starts with 8 bytes of its own before the picture
// (a BMP, "BM"...); all that is known of them is that the picture follows.
// We write 4 zero bytes and the picture's length (4, little-endian), so the
// value never starts with "BM", and read the value from byte 8 on; a value
// that starts with "BM" itself (as some writers keep it) is taken whole.
//
// The .MB file is made of 4096-byte chunks; each block starts with its type
// (1 byte) and its length in chunks (2 bytes):
//
//   type 0  header block (first 4 KB): 03 modification count (2), 0B 1000,
//           0D 1000, 10 chunk size 10, 11 sub-allocations 40, 13 threshold 0800
//   type 2  one value: 03 length (4), 07 modification number (2), 09 the bytes
//   type 3  up to 64 small values: from 0C, 64 entries of 5 bytes: the data
//           offset / 16 (0: unused), the 16-byte units it takes, the
//           modification number (2), the bytes used in its last unit (1..16);
//           data from 150
//   type 4  free block
#pragma once

#include "engine/fieldtype.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QtEndian>
#include <cstring>

namespace engine::paradox::format {

inline constexpr int dataHeaderFields = 0x78; // field descriptors of 4.0+ tables
inline constexpr int oldHeaderFields = 0x58; // of 3.0/3.5 tables and .PX files
inline constexpr int blockHeaderSize = 6;
inline constexpr int blobTailSize = 10;
inline constexpr int mbChunk = 4096;
inline constexpr int mbSubEntries = 64;
inline constexpr int mbSubTable = 12;
inline constexpr int mbSubData = 0x150;
inline constexpr int mbSubThreshold = 2048; // smaller values are sub-allocated
inline constexpr qint64 dayZeroJulian = 1721425; // Julian day of the day before 1 Jan 0001
inline constexpr qint64 msPerDay = 86400000;

enum TypeCode : quint8 {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Binary = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoIncrement = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct TypeInfo {
    TypeCode code;
    const char* name; // the native name shown in FieldInfo::nativeType
    FieldType type;
    int fixedSize; // bytes in the record; 0 when the size byte gives it
};

// Every field type; nullptr for a code that is none of them.
const TypeInfo* typeInfo(quint8 code);
const TypeInfo* typeInfoByName(const QString& nativeName);
inline bool isBlob(quint8 code)
{
    return code == Memo || code == Binary || code == FormattedMemo || code == Ole || code == Graphic;
}
inline bool isTextBlob(quint8 code)
{
    return code == Memo || code == FormattedMemo;
}

// File version byte <-> version number (30, 35, 40, 50, 70); 0 when unknown.
int versionOfByte(quint8 byte);
quint8 byteOfVersion(int version);

// ---- little-endian header numbers ----
inline quint16 le16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}
inline qint16 les16(const uchar* p)
{
    return qFromLittleEndian<qint16>(p);
}
inline quint32 le32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}
inline void putLe16(uchar* p, quint16 v)
{
    qToLittleEndian<quint16>(v, p);
}
inline void putLe32(uchar* p, quint32 v)
{
    qToLittleEndian<quint32>(v, p);
}

// ---- record values: big-endian, sign bit inverted; all zero is blank ----
// Eight bytes a step, so that the fixed sizes of the number fields come to
// one load and one test.
inline bool allZero(const uchar* p, int size)
{
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, sizeof word);
        if (word != 0)
            return false;
    }
    if (i + 4 <= size) {
        quint32 word;
        std::memcpy(&word, p + i, sizeof word);
        if (word != 0)
            return false;
        i += 4;
    }
    for (; i < size; ++i)
        if (p[i])
            return false;
    return true;
}

inline qint16 getShort(const uchar* p)
{
    return static_cast<qint16>(qFromBigEndian<quint16>(p) ^ 0x8000u);
}
inline qint32 getLong(const uchar* p)
{
    return static_cast<qint32>(qFromBigEndian<quint32>(p) ^ 0x80000000u);
}
inline void putShort(uchar* p, qint16 v)
{
    qToBigEndian<quint16>(static_cast<quint16>(v) ^ 0x8000u, p);
}
inline void putLong(uchar* p, qint32 v)
{
    qToBigEndian<quint32>(static_cast<quint32>(v) ^ 0x80000000u, p);
}

// Doubles: a positive value has its sign bit set, a negative one has all
// its bits inverted, so that the bytes sort as the numbers do.
inline double getDouble(const uchar* p)
{
    quint64 bits = qFromBigEndian<quint64>(p);
    bits = (bits & 0x8000000000000000ull) ? (bits ^ 0x8000000000000000ull) : ~bits;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline void putDouble(uchar* p, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = (bits & 0x8000000000000000ull) ? ~bits : (bits | 0x8000000000000000ull);
    qToBigEndian<quint64>(bits, p);
}

// Dates count days from 1 January 0001 (day 1), proleptic Gregorian.
inline QDate dateOfDays(qint64 days)
{
    return QDate::fromJulianDay(days + dayZeroJulian);
}
inline qint64 daysOfDate(QDate date)
{
    return date.toJulianDay() - dayZeroJulian;
}

// BCD: 17 bytes. Byte 0: bit 7 set for a positive value, low 6 bits the
// digits after the point. Then 32 digits, one a nibble, the last `places`
// of them after the point. A negative value has its digits inverted (each
// nibble 15 - digit) and byte 0 of 0x40 | places. Byte 0 of zero is blank.
// Writers fill at least the first 18 digits and may leave the nibbles after
// them as they found them: from the first nibble that is no digit on, the
// digits read as zeros. Such a nibble among the first 18 is damage.
inline constexpr int bcdSize = 17;
inline constexpr int bcdDigitsWritten = 18;
// The exact decimal ("-12.50"), or an empty string when the bytes are no BCD.
QString bcdToString(const uchar* p);

inline constexpr int graphicPrefixSize = 8;

// The code page of a sort order / language driver name; 0 when unknown.
int codePageOfSortOrder(const QByteArray& name);
// False when the text is no decimal or does not fit 32 digits with `places`
// of them after the point (more digits after the point are an error too).
bool bcdFromString(const QString& text, int places, uchar* out);

} // namespace engine::paradox::format
