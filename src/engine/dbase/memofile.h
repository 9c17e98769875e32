// The memo file of a dBASE or FoxPro table: the values of memo, binary,
// general and picture fields, found by block number.
//
// .dbt, dBASE III: block size 512; block 0 is the header (bytes 0-3: next
// free block). A memo starts at its block and runs to the first 0x1A.
// .dbt, dBASE IV and later: header bytes 20-21 hold the block size
// (little-endian); a memo block starts with FF FF 08 00 and the memo's
// length including these 8 bytes (4 bytes, little-endian).
// .fpt, FoxPro: header bytes 0-3 next free block, 6-7 block size (both
// big-endian); a memo block starts with its type (4 bytes: 0 picture,
// 1 text, 2 object) and its length without these 8 bytes (big-endian).
#pragma once

#include "dbaseformat.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace engine::dbase {

class MemoFile {
public:
    // dbase3: the table is a dBASE III one, whose .dbt has fixed blocks.
    MemoFile(const QString& path, MemoKind kind, bool dbase3);
    MemoFile(const MemoFile&) = delete;
    MemoFile& operator=(const MemoFile&) = delete;

    const QString& path() const { return path_; }
    int blockSize() const { return blockSize_; }

    // The bytes of the memo at `block` (> 0). A block inside the header or
    // past the end, or a length that runs past the end, raises EngineError.
    QByteArray read(quint32 block);

private:
    [[noreturn]] void fail(const QString& fault) const;
    QByteArray readAt(qint64 offset, qint64 size);
    QByteArray readToTerminator(qint64 offset);

    QString path_;
    QFile file_;
    MemoKind kind_;
    bool dbase3_;
    qint64 size_ = 0;
    int blockSize_ = 512;
    int headerSize_ = 512;
};

} // namespace engine::dbase
