// The on-disk layout of a .dbf file and the parsing of its header.
//
// Table header (all numbers little-endian):
//   offset size meaning
//   0      1    version byte; its low three bits are the dBASE level (3, or 4 for dBASE 7)
//   1      3    date of last update: year - 1900, month, day
//   4      4    number of records, deleted ones included
//   8      2    size of the header, field descriptors and terminator included
//   10     2    size of a record, its deletion byte included
//   28     1    table flags (Visual FoxPro: 0x02 has a memo file)
//   29     1    language driver
//   32..        dBASE 7 only: 32 bytes language driver name, 4 reserved
// Field descriptor, 32 bytes (dBASE 7: 48 bytes):
//   0      11   name, ended by NUL (dBASE 7: 32 bytes)
//   11     1    type letter                           (dBASE 7: 32)
//   12     4    offset in the record (FoxPro only)    (dBASE 7: -)
//   16     1    length                                (dBASE 7: 33)
//   17     1    decimals (FoxPro/Clipper C fields: high byte of the length) (dBASE 7: 34)
//   18     1    Visual FoxPro flags: 0x01 hidden system field, 0x02 may be null, 0x04 binary
// The descriptors end with 0x0D; Visual FoxPro adds a 263-byte link to its
// database container before the first record. A record starts with its
// deletion byte (' ' alive, '*' deleted), then the fields in order.
// A name ends at its first zero byte; blanks around it are no part of it,
// and its bytes are in the table's code page.
//
// dBASE II (version byte 0x02) has a header of its own:
//   0      1    0x02
//   1      2    number of records
//   3      3    date of last update: month, day, year - 1900
//   6      2    size of a record, its deletion byte included
//   8      16*n field descriptors, at most 32: name (11, ended by NUL), type
//                letter (1), length (1), address in memory (2), decimals (1)
//   then   1    0x0D after the last descriptor
// The records start at 521, after room for 32 descriptors and the end
// mark; some writers start them right after the end mark instead.
// FoxBASE wrote 0x02 too, with the later header: a file whose dBASE II
// header does not hold is read in that layout.
//
// Visual FoxPro field flags without a _NullFlags field: the flags are read
// as they are, and no value is taken as null or as of a shorter length.
//
// Language driver 0 (no mark; dBASE II has none): the table is read as
// UTF-8 when every text field and name is valid UTF-8 and some byte is not
// ASCII, as today's tools write; otherwise in the format's default page
// (437, Visual FoxPro 1252). An unknown mark reads in the default page too,
// with a warning.
//
// Field values, by type letter (blank: the value read as null):
//   C      text, padded with blanks                     blank: all blanks
//   N F    decimal text, right-aligned                  blank: blanks, '*' overflow
//   D      YYYYMMDD                                     blank: blanks or zeros
//   L      T t Y y / F f N n                            blank: '?' or ' '
//   M G P  memo block number: 10 digits, or 4 bytes LE in Visual FoxPro; 0 or blanks: none
//   B      dBASE: memo block number; Visual FoxPro: 8-byte double LE
//   I      4-byte integer: LE; dBASE 7: BE with the sign bit flipped (also +)
//   Y      8-byte integer LE, ten-thousandths (currency)
//   T      Visual FoxPro: 4-byte Julian day LE, 4-byte milliseconds of the day LE; 0: blank
//   O      dBASE 7: 8-byte double BE, sign bit flipped (every bit when negative)
//   @      dBASE 7: as O, milliseconds since Julian day 0
//   V Q    Visual FoxPro text / bytes; when its _NullFlags bit is set the
//          last byte holds the length used
//   0      _NullFlags: bits given out field by field; a V or Q field takes one
//          for its length, then a nullable field takes one for its null
#pragma once

#include "dbasereader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace engine::dbase {

enum class MemoKind {
    None,
    Dbt, // dBASE: .dbt
    Fpt, // FoxPro: .fpt
};

struct FieldLayout {
    FieldInfo info;
    QByteArray nameBytes; // the name as stored, without its end and blanks
    char letter = 'C';
    int offset = 0; // from the start of the record (the deletion byte is 0)
    int length = 0;
    quint8 flags = 0;
    int nullBit = -1; // bit in _NullFlags that marks a null, or -1
    int lengthBit = -1; // V/Q fields: bit that says the last byte holds the used length
    bool hidden = false; // _NullFlags and other system fields
};

struct TableLayout {
    DbaseHeader header;
    QList<FieldLayout> columns; // every field of the record, hidden ones included
    int nullFlagsColumn = -1; // index in columns of _NullFlags, or -1
    bool visualFoxPro = false;
    bool dbase7 = false;
    bool dbase2 = false;
    MemoKind memoKind = MemoKind::None;
    qint64 fileSize = 0;
    QStringList warnings; // what the reader passes on to the session when it opens the table
};

// Parses the header bytes `data` of the file `path`, whose size is
// `fileSize`. Every count and size is checked against the file.
TableLayout parseTableLayout(const QString& path, const QByteArray& data, qint64 fileSize);

// The number of header bytes parseTableLayout may need at most.
constexpr int maxHeaderSize = 65535;

// Whether the code page must be chosen from the texts: no language driver
// mark, or one that names no code page known here (tables written by other
// programs often carry such a mark over UTF-8 texts).
bool codePageFromTexts(const TableLayout& layout);
// What the reader says of a mark that names no known page when the texts did
// not decide for UTF-8 either.
QString unknownMarkWarning(const QString& path, const TableLayout& layout);
// Sets the table's code page and decodes the field names in it.
void applyCodePage(TableLayout& layout, int codePage);
// The code page of a table without a mark, from the bytes of its names and
// of the text fields of its records, fed in whole records.
class UnmarkedTextCheck {
public:
    explicit UnmarkedTextCheck(const TableLayout& layout);
    // `count` whole records back to back; false once some text is no UTF-8
    // (the rest need not be fed then).
    bool addRecords(const char* records, qint64 count);
    // UTF-8, or the format's default page.
    int codePage() const;

private:
    bool addText(QByteArrayView bytes);

    const TableLayout& layout_;
    bool valid_ = true;
    bool nonAscii_ = false;
};

QString versionName(quint8 versionByte);
bool isVisualFoxPro(quint8 versionByte);
bool isFoxPro(quint8 versionByte); // FoxBASE, FoxPro 2 and Visual FoxPro (their memos are .fpt)

} // namespace engine::dbase
