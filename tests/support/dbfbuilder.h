// DbfBuilder, dbase2Table and the memo file builders: small .dbf and memo
// files made byte by byte, so that every layout and every kind of damage can
// be made on purpose (the dBASE reader's tests, and tables of other programs).
#pragma once

#include "tablebuilders.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

namespace testsupport {

// One column as the builders write it. Nothing is checked: the name must fit its slot, 11 bytes in
// the dBASE II and the usual layout and 32 in the dBASE 7 one, or it runs into the bytes behind
// it.
struct FieldSpec {
    QByteArray name;
    char letter = 'C';
    int length = 1;
    int decimals = 0;
    quint8 flags = 0; // Visual FoxPro field flags
};

// Collects fields and records and computes nothing until bytes() is called, so the calls can be
// chained in any order and bytes() can be repeated. Record lengths are not compared with the
// fields, which lets a test build a table whose records do not fit its header.
class DbfBuilder {
public:
    explicit DbfBuilder(quint8 version, quint8 languageDriver = 0) : version_(version), languageDriver_(languageDriver)
    {
    }

    DbfBuilder& field(const QByteArray& name, char letter, int length, int decimals = 0, quint8 flags = 0)
    {
        fields_.append({name, letter, length, decimals, flags});
        return *this;
    }
    // One record: the raw bytes of its fields, concatenated in field order.
    DbfBuilder& record(const QByteArray& fieldBytes, bool deleted = false)
    {
        // Every record starts with its deletion flag, an asterisk or a space, so callers pass the
        // field bytes alone.
        records_.append((deleted ? QByteArray("*") : QByteArray(" ")) + fieldBytes);
        return *this;
    }

    // The low three bits give the level and the higher bits are ignored: 0x04 and 0x8C both give
    // 4, 0x03 gives 3.
    bool dbase7() const { return (version_ & 0x07) == 4; }
    bool visualFoxPro() const { return version_ == 0x30 || version_ == 0x31 || version_ == 0x32; }

    int recordSize() const
    {
        // Starts at 1 for the deletion flag: fields of 10 and 5 bytes make a record of 16.
        int size = 1;
        for (const FieldSpec& f : fields_)
            size += f.length;
        return size;
    }

    QByteArray bytes() const
    {
        // The header is a fixed part, one descriptor per field, the end mark and, for Visual
        // FoxPro, a reserved area. Two fields take 32 + 64 + 1 = 97 bytes, in dBASE 7 68 + 96 + 1
        // = 165, and in Visual FoxPro 97 + 263 = 360.
        const int start = dbase7() ? 68 : 32;
        const int descriptor = dbase7() ? 48 : 32;
        const int backlink = visualFoxPro() ? 263 : 0;
        const int headerSize = start + descriptor * int(fields_.size()) + 1 + backlink;
        QByteArray out(headerSize, '\0');
        out[0] = char(version_);
        // A fixed date of last change, so the same input gives the same bytes on every run.
        out[1] = char(124);
        out[2] = char(5);
        out[3] = char(17);
        // The record count, header size and record size are stored low byte first, whatever the
        // machine's own order.
        qToLittleEndian<quint32>(quint32(records_.size()), out.data() + 4);
        qToLittleEndian<quint16>(quint16(headerSize), out.data() + 8);
        qToLittleEndian<quint16>(quint16(recordSize()), out.data() + 10);
        out[29] = char(languageDriver_);
        int at = start;
        // Field offsets count from the start of the record, so the first field lies at 1, behind
        // the deletion flag.
        int offset = 1;
        for (const FieldSpec& f : fields_) {
            // The rest of the slot keeps the zeros of the initial fill, which end the name.
            for (int i = 0; i < f.name.size(); ++i)
                out[at + i] = f.name[i];
            // The longer name slot of dBASE 7 moves the type letter from byte 11 to byte 32.
            if (dbase7()) {
                out[at + 32] = f.letter;
                out[at + 33] = char(f.length & 0xFF);
                out[at + 34] = char(f.decimals);
            } else {
                out[at + 11] = f.letter;
                qToLittleEndian<quint32>(quint32(offset), out.data() + at + 12);
                out[at + 16] = char(f.length & 0xFF);
                // A character field can be longer than 255: its high length byte takes the place
                // of the decimals. Length 300 is 0x012C, so byte 16 holds 0x2C and byte 17 holds
                // 0x01; decimals given for a 'C' field are dropped.
                out[at + 17] = char(f.letter == 'C' ? (f.length >> 8) : f.decimals);
                out[at + 18] = char(f.flags);
            }
            offset += f.length;
            at += descriptor;
        }
        // The loop left `at` just behind the last descriptor. In Visual FoxPro the 263 zero bytes
        // follow this mark before the records begin.
        out[at] = '\r';
        for (const QByteArray& r : records_)
            out += r;
        out += '\x1A';
        return out;
    }

private:
    quint8 version_;
    quint8 languageDriver_;
    QList<FieldSpec> fields_;
    QList<QByteArray> records_;
};

// A dBASE II table: 16-byte descriptors after an 8-byte header. `compact`
// starts the records right after the end mark instead of at byte 521.
inline QByteArray dbase2Table(const QList<FieldSpec>& fields, const QList<QByteArray>& records, bool compact = false)
{
    int recordSize = 1;
    for (const FieldSpec& f : fields)
        recordSize += f.length;
    // Only the count and record size are wider than a byte here; the count has two bytes, so it
    // holds at most 65535 records.
    QByteArray out(8, '\0');
    out[0] = '\x02';
    qToLittleEndian<quint16>(quint16(records.size()), out.data() + 1);
    out[3] = char(11); // month
    out[4] = char(30); // day
    out[5] = char(84); // year - 1900
    qToLittleEndian<quint16>(quint16(recordSize), out.data() + 6);
    int address = 1;
    for (const FieldSpec& f : fields) {
        QByteArray descriptor(16, '\0');
        // Replaces as many bytes as it inserts, so the descriptor stays 16 bytes long and the name
        // is padded with zeros.
        descriptor.replace(0, f.name.size(), f.name);
        descriptor[11] = f.letter;
        // One byte holds the length, so it can be 255 at most.
        descriptor[12] = char(f.length);
        qToLittleEndian<quint16>(quint16(address), descriptor.data() + 13);
        descriptor[15] = char(f.decimals);
        out += descriptor;
        address += f.length;
    }
    // The fixed start leaves room for 32 descriptors: 8 + 32 * 16 + 1 = 521. leftJustified only
    // pads and never cuts, so more fields would push the records further back.
    out += '\r';
    if (!compact)
        out = out.leftJustified(521, '\0');
    for (const QByteArray& r : records)
        out += r;
    out += '\x1A';
    return out;
}

// The memo builders join these pieces with +, which spares them counting offsets.
inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

inline QByteArray le64(qint64 v)
{
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Memo files, block 0 being the header.
inline QByteArray dbase3Memo(const QList<QByteArray>& memos, QList<quint32>* blocks = nullptr)
{
    QByteArray out(512, '\0');
    // A memo's number is the block it starts at, taken before the memo is added. With the two end
    // bytes, 510 bytes of text fill one block, while 511 make 513 and take two, so the next memo
    // is numbered two higher.
    for (const QByteArray& m : memos) {
        if (blocks)
            blocks->append(quint32(out.size() / 512));
        QByteArray block = m + "\x1A\x1A";
        block = block.leftJustified(((block.size() + 511) / 512) * 512, '\0');
        out += block;
    }
    // Written last, when the length is final: the number of the next free block.
    qToLittleEndian<quint32>(quint32(out.size() / 512), out.data());
    return out;
}

inline QByteArray dbase4Memo(const QList<QByteArray>& memos, int blockSize, QList<quint32>* blocks = nullptr)
{
    // The header is one block, so blockSize must be at least 22 to hold the size stored at bytes
    // 20 and 21.
    QByteArray out(blockSize, '\0');
    qToLittleEndian<quint16>(quint16(blockSize), out.data() + 20);
    for (const QByteArray& m : memos) {
        if (blocks)
            blocks->append(quint32(out.size() / blockSize));
        // The explicit 4 keeps the final zero byte, at which a plain literal would end. The stored
        // length includes these 8 leading bytes: a memo of 5 bytes is written as 13.
        QByteArray block = QByteArray("\xFF\xFF\x08\x00", 4) + le32(quint32(m.size() + 8)) + m;
        block = block.leftJustified(((block.size() + blockSize - 1) / blockSize) * blockSize, '\0');
        out += block;
    }
    return out;
}

inline QByteArray foxProMemo(const QList<QByteArray>& memos, int blockSize, QList<quint32>* blocks = nullptr)
{
    // The header takes at least 512 bytes even when blocks are smaller: with blocks of 64 the
    // first memo is number 512 / 64 = 8. The numbers are exact only if blockSize divides 512 or is
    // at least 512.
    QByteArray out(qMax(512, blockSize), '\0');
    qToBigEndian<quint16>(quint16(blockSize), out.data() + 6);
    for (const QByteArray& m : memos) {
        if (blocks)
            blocks->append(quint32(out.size() / blockSize));
        // Big-endian, unlike the dBASE files, and the length counts the text alone, without the 8
        // bytes before it.
        QByteArray block = be32(1) + be32(quint32(m.size())) + m;
        block = block.leftJustified(((block.size() + blockSize - 1) / blockSize) * blockSize, '\0');
        out += block;
    }
    qToBigEndian<quint32>(quint32(out.size() / blockSize), out.data());
    return out;
}

} // namespace testsupport
