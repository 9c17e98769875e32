// The calls into pxlib for protected tables (see paradoxcrypt.h for why
// they are pxlib's), and the blob file source built on them.
#include "paradoxcrypt.h"

#include <cstring>

// Exported by libpx 0.6.8 without a declaration in its public header
// (paradox.h); these match the library's own declarations. The routines
// work on the buffers they are given and keep no state.
extern "C" {
long px_passwd_checksum(const char* password);
void px_decrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption, unsigned long blocksize,
                         unsigned long blockno);
void px_decrypt_mb_block(unsigned char* src, unsigned char* dest, unsigned long encryption, unsigned long blocksize);
}

namespace engine::paradox::crypt {

namespace {
// libpx 0.6.8 copies the password into a buffer of 256 bytes unchecked.
constexpr qsizetype longestPassword = 255;
} // namespace

quint32 passwordChecksum(const QByteArray& password)
{
    if (password.size() > longestPassword || password.contains('\0'))
        return 0;
    return static_cast<quint32>(px_passwd_checksum(password.constData()));
}

void decryptDataBlock(uchar* block, int blockSize, quint32 key, int number)
{
    px_decrypt_db_block(block, block, key, static_cast<unsigned long>(blockSize), static_cast<unsigned long>(number));
}

void decryptBlobUnits(uchar* bytes, qint64 size, quint32 key)
{
    px_decrypt_mb_block(bytes, bytes, key, static_cast<unsigned long>(size));
}

DecryptedBlobSource::DecryptedBlobSource(std::unique_ptr<ByteSource> scrambled, quint32 key)
    : inner_(std::move(scrambled)), key_(key)
{
}

bool DecryptedBlobSource::read(qint64 offset, void* target, qint64 count)
{
    const qint64 fileSize = inner_->size();
    if (offset < 0 || count < 0 || offset > fileSize || count > fileSize - offset)
        return false;
    if (count == 0)
        return true;
    // Whole units around the range; a unit cut off by the end of the file
    // is filled up with zero bytes, as it cannot be undone otherwise.
    const qint64 first = offset / blobUnit * blobUnit;
    const qint64 end = (offset + count + blobUnit - 1) / blobUnit * blobUnit;
    const qint64 present = std::min(end, fileSize) - first;
    units_.fill('\0', end - first);
    if (!inner_->read(first, units_.data(), present))
        return false;
    uchar* bytes = reinterpret_cast<uchar*>(units_.data());
    decryptBlobUnits(bytes, units_.size(), key_);
    std::memcpy(target, bytes + (offset - first), static_cast<size_t>(count));
    return true;
}

} // namespace engine::paradox::crypt
