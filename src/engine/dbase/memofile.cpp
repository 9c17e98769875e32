// Reading memos by block number, every offset and length checked against
// the size of the memo file.
#include "memofile.h"

#include "engine/engineerror.h"

#include <QtEndian>

namespace engine::dbase {

namespace {

constexpr char dbase4Signature[4] = {char(0xFF), char(0xFF), char(0x08), char(0x00)};

} // namespace

// Settles the block size and header size that read relies on. The block size is never 0
// afterwards, and a .fpt keeps the default header size of 512 whatever its block size.
MemoFile::MemoFile(const QString& path, MemoKind kind, bool dbase3)
    : path_(path), file_(path), kind_(kind), dbase3_(dbase3)
{
    if (!file_.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot be opened: %1").arg(file_.errorString()));
    size_ = file_.size();
    if (kind_ == MemoKind::Fpt) {
        const QByteArray header = readAt(0, 8);
        if (header.size() < 8)
            fail(QStringLiteral("the file is too short for a memo file header (%1 bytes)").arg(size_));
        blockSize_ = qFromBigEndian<quint16>(header.constData() + 6);
        if (blockSize_ == 0)
            fail(QStringLiteral("wrong memo block size 0"));
    } else {
        // A file of 4 to 21 bytes is still accepted and keeps the default block size of 512, since
        // bytes 20-21 are not there to be read.
        const QByteArray header = readAt(0, 22);
        if (header.size() < 4)
            fail(QStringLiteral("the file is too short for a memo file header (%1 bytes)").arg(size_));
        if (!dbase3_ && header.size() >= 22) {
            const int stored = qFromLittleEndian<quint16>(header.constData() + 20);
            // A stored 0 leaves 512 in place; 1 to 7 is refused below, as such a block could not
            // hold a memo's 8-byte head.
            if (stored != 0)
                blockSize_ = stored;
            if (blockSize_ < 8)
                fail(QStringLiteral("wrong memo block size %1").arg(blockSize_));
        }
        // Block 0 is the header, so block 1 is the first that read accepts.
        headerSize_ = blockSize_;
    }
}

void MemoFile::fail(const QString& fault) const
{
    throw EngineError(QStringLiteral("%1: %2").arg(path_, fault));
}

// Gives fewer bytes when the file ends first and none for an offset outside it, so callers that
// need a whole header check the size they got.
QByteArray MemoFile::readAt(qint64 offset, qint64 size)
{
    if (offset < 0 || offset > size_ || size < 0)
        return {};
    if (!file_.seek(offset))
        fail(QStringLiteral("cannot seek to byte %1").arg(offset));
    QByteArray bytes = file_.read(qMin(size, size_ - offset));
    return bytes;
}

QByteArray MemoFile::readToTerminator(qint64 offset)
{
    QByteArray memo;
    constexpr qint64 chunk = 4096;
    // The end mark is one byte, so two chunks cannot split it. An empty part has to fail, or the
    // offset would stand still and the loop never end.
    while (offset < size_) {
        const QByteArray part = readAt(offset, chunk);
        if (part.isEmpty())
            fail(QStringLiteral("cannot read at byte %1").arg(offset));
        const qsizetype end = part.indexOf('\x1A');
        if (end >= 0) {
            memo += part.left(end);
            return memo;
        }
        memo += part;
        offset += part.size();
    }
    return memo; // a last memo without its end mark: the file's end ends it
}

QByteArray MemoFile::read(quint32 block)
{
    // Widened before multiplying, as the product can pass 32 bits. With .fpt blocks of 64 bytes,
    // block 7 (byte 448) is refused and block 8 (byte 512) is the first accepted.
    const qint64 offset = qint64(block) * blockSize_;
    if (offset < headerSize_)
        fail(QStringLiteral("memo block %1 lies inside the memo file header").arg(block));
    if (offset >= size_)
        fail(QStringLiteral("memo block %1 lies past the end of the memo file (%2 bytes)").arg(block).arg(size_));

    if (kind_ == MemoKind::Fpt) {
        const QByteArray head = readAt(offset, 8);
        if (head.size() < 8)
            fail(QStringLiteral("memo block %1 is cut off by the end of the memo file").arg(block));
        const quint32 length = qFromBigEndian<quint32>(head.constData() + 4);
        // This length leaves out the 8-byte head: at offset 512, a length of 100 needs a file of
        // at least 620 bytes. The 64-bit sum keeps a huge length from wrapping round and passing.
        if (offset + 8 + qint64(length) > size_)
            fail(QStringLiteral(
                     "the memo at block %1 is %2 bytes long and runs past the end of the memo file (%3 bytes)")
                     .arg(block)
                     .arg(length)
                     .arg(size_));
        return readAt(offset + 8, length);
    }

    const QByteArray head = readAt(offset, 8);
    // No dBASE III memo starts with these bytes, so a block that does is in
    // the later layout whatever the table's version byte says.
    if (head.size() == 8 && head.startsWith(QByteArrayView(dbase4Signature, 4))) {
        const quint32 length = qFromLittleEndian<quint32>(head.constData() + 4);
        // This length counts the head and must be tested before 8 is taken off below: the
        // subtraction is unsigned, so 5 - 8 would give 4294967293.
        if (length < 8)
            fail(QStringLiteral("the memo at block %1 has the length %2, less than its own header")
                     .arg(block)
                     .arg(length));
        if (offset + qint64(length) > size_)
            fail(QStringLiteral(
                     "the memo at block %1 is %2 bytes long and runs past the end of the memo file (%3 bytes)")
                     .arg(block)
                     .arg(length)
                     .arg(size_));
        return readAt(offset + 8, length - 8);
    }
    return readToTerminator(offset);
}

} // namespace engine::dbase
