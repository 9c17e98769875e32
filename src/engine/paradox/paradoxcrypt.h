// Password-protected Paradox tables: checking a password against the value
// a table's header keeps, and undoing the scrambling of data blocks and of
// the blob file.
//
// The scrambling uses constant tables that no public document describes,
// so this engine does not carry its own copy of them: it calls pxlib (the
// Paradox file library Debian ships as libpx), whose routines for this are
// exported from the shared library though its public header leaves them
// out. paradoxcrypt.cpp declares them; nothing else here touches pxlib.
//
// The header is never scrambled. Each data block is scrambled as a whole,
// keyed by the header's value and the block's number. The blob file is
// scrambled in units of 256 bytes from the start of the file, the header
// block included, each unit on its own.
#pragma once

#include "bytesource.h"

#include <QByteArray>
#include <memory>

namespace engine::paradox::crypt {

inline constexpr int blobUnit = 256;

// The value a table protected by `password` (its bytes in the table's code
// page) keeps in its header. 0, which marks an unprotected table, for a
// password too long to be one.
quint32 passwordChecksum(const QByteArray& password);

// Undoes the scrambling of data block `number` (from 1) in place.
void decryptDataBlock(uchar* block, int blockSize, quint32 key, int number);

// Undoes the scrambling of `size` bytes (a whole number of units) that lie
// at a multiple of blobUnit in the blob file.
void decryptBlobUnits(uchar* bytes, qint64 size, quint32 key);

// The blob file of a protected table, read as if it were not scrambled.
class DecryptedBlobSource final : public ByteSource {
public:
    DecryptedBlobSource(std::unique_ptr<ByteSource> scrambled, quint32 key);
    qint64 size() const override { return inner_->size(); }
    bool read(qint64 offset, void* target, qint64 count) override;

private:
    std::unique_ptr<ByteSource> inner_;
    quint32 key_;
    QByteArray units_; // reused from read to read
};

} // namespace engine::paradox::crypt
