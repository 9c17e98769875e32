// Reading Paradox tables: the header, then the data blocks along their
// chain, decoding each record's fields; blob values from the .MB file.
// See paradoxformat.h for the layout of the bytes.
#include "paradoxcrypt.h"
#include "paradoxformat.h"
#include "paradoxsource.h"
#include "paradoxtable.h"

#include "engine/codepages.h"
#include "engine/engineerror.h"
#include "engine/session.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace engine::paradox {
namespace {

using namespace format;

// How to find one field in a record. The slots run parallel to layout.fields, so index i means the
// same field in both.
struct FieldSlot {
    quint8 code = 0;
    int offset = 0; // in the record
    int size = 0; // stored bytes
};

// Everything the header says, checked against itself and the file's size.
struct TableShape {
    ParadoxHeader header;
    std::vector<FieldSlot> fieldSlots;
    int blockSize = 0;
    int firstBlock = 0;
    // Counts a last block that is cut short, provided at least its 6-byte block header is there.
    qint64 blocksInFile = 0;
    quint32 passwordCheck = 0; // from the header; 0 when not protected
};

// Being noreturn, it lets the code after a failed check rely on that check, such as using a
// TypeInfo pointer just tested for null.
[[noreturn]] void fault(const QString& name, const QString& what)
{
    throw EngineError(QStringLiteral("%1: %2").arg(name, what));
}

// One read of the file serves the blocks of this many bytes.
constexpr qint64 readAheadSize = 1 << 20;

// Works in two reads: the fixed part gives the header's size, then the whole header is fetched and
// walked with one running position, `at`. Numbers are checked before they serve as an index, a
// size or a divisor, because the table reader later relies on them without testing again.
TableShape parseShape(ByteSource& db, const QString& name)
{
    TableShape shape;
    ParadoxHeader& header = shape.header;
    const qint64 fileSize = db.size();
    if (fileSize < oldHeaderFields)
        fault(name, QStringLiteral("the file is %1 bytes long, too short for a Paradox table header").arg(fileSize));
    uchar fixed[oldHeaderFields];
    if (!db.read(0, fixed, sizeof fixed))
        fault(name, QStringLiteral("cannot read the table header"));

    header.recordSize = le16(fixed + 0x00);
    header.headerSize = le16(fixed + 0x02);
    const quint8 fileType = fixed[0x04];
    const quint8 blockCode = fixed[0x05];
    header.recordCount = le32(fixed + 0x06);
    header.fileBlocks = le16(fixed + 0x0C);
    shape.firstBlock = le16(fixed + 0x0E);
    // Read as signed, so a damaged count such as FFFF becomes -1 and is caught by the range checks
    // below.
    const int fieldCount = les16(fixed + 0x21);
    const int keyCount = les16(fixed + 0x23);
    const quint8 versionByte = fixed[0x39];

    if (fileType != 0 && fileType != 2)
        fault(name, QStringLiteral("file type %1 is not a Paradox data table").arg(fileType));
    ParadoxLayout& layout = header.layout;
    layout.nextAutoIncrement = static_cast<qint32>(le32(fixed + 0x49));
    layout.fileVersion = versionOfByte(versionByte);
    if (layout.fileVersion == 0)
        fault(name, QStringLiteral("file version byte %1 is not a Paradox version").arg(versionByte));
    const bool validBlock = blockCode == 1 || blockCode == 2 || blockCode == 3 || blockCode == 4 ||
        ((blockCode == 8 || blockCode == 16 || blockCode == 32) && layout.fileVersion >= 70);
    if (!validBlock)
        fault(name, QStringLiteral("block size code %1 is not a Paradox block size").arg(blockCode));
    layout.blockSizeKB = blockCode;
    shape.blockSize = blockCode * 1024;

    // The header must reach at least to its descriptors. For version 4 and later that is 0x78
    // bytes, which also covers the password value at 0x5C and the code page at 0x6A read further
    // down.
    const int descriptorStart = layout.fileVersion >= 40 ? dataHeaderFields : oldHeaderFields;
    if (header.headerSize < descriptorStart || header.headerSize > fileSize)
        fault(name,
              QStringLiteral("header size %1 does not fit a file of %2 bytes").arg(header.headerSize).arg(fileSize));
    if (fieldCount <= 0 || fieldCount > 255)
        fault(name, QStringLiteral("the header counts %1 fields").arg(fieldCount));
    if (keyCount < 0 || keyCount > fieldCount)
        fault(name, QStringLiteral("the header counts %1 key fields of %2 fields").arg(keyCount).arg(fieldCount));
    // A keyed file type without key fields reads as the unkeyed table it is.
    layout.keyFieldCount = fileType == 0 ? keyCount : 0;

    QByteArray whole(header.headerSize, Qt::Uninitialized);
    if (!db.read(0, whole.data(), whole.size()))
        fault(name, QStringLiteral("cannot read the table header"));
    const uchar* bytes = reinterpret_cast<const uchar*>(whole.constData());
    const qint64 end = whole.size();

    // From version 4 the fixed part's checksum is a marker, and the value
    // lies further on; a 4.x header with a value in the old place is read
    // from there, as other readers do.
    shape.passwordCheck = le32(bytes + 0x25);
    int storedCodePage = 0;
    if (layout.fileVersion >= 40) {
        if (shape.passwordCheck == 0xFF00FF00u)
            shape.passwordCheck = le32(bytes + 0x5C);
        storedCodePage = le16(bytes + 0x6A);
    }
    layout.encrypted = shape.passwordCheck != 0;

    // Field descriptors.
    qint64 at = descriptorStart;
    // Checked once for all descriptors, so the loop can read two bytes a field without testing
    // each time.
    if (at + 2 * fieldCount > end)
        fault(name, QStringLiteral("the %1 field descriptors run past the header's %2 bytes").arg(fieldCount).arg(end));
    int offset = 0;
    for (int i = 0; i < fieldCount; ++i, at += 2) {
        const quint8 code = bytes[at];
        const int sizeByte = bytes[at + 1];
        const TypeInfo* info = typeInfo(code);
        if (!info)
            fault(name, QStringLiteral("field %1 has the unknown type code %2").arg(i + 1).arg(code));
        FieldSlot slot;
        slot.code = code;
        FieldInfo field;
        field.type = info->type;
        field.nativeType = QLatin1String(info->name);
        // Must come before the fixed-size branch: a BCD size byte is the number of digits after
        // the point, and that branch would demand 17 there.
        if (code == Bcd) {
            if (sizeByte > 32)
                fault(name,
                      QStringLiteral("BCD field %1 keeps %2 digits after the point, more than 32")
                          .arg(i + 1)
                          .arg(sizeByte));
            slot.size = bcdSize;
            field.size = sizeByte;
            field.decimals = sizeByte;
        } else if (info->fixedSize > 0) {
            if (sizeByte != info->fixedSize)
                fault(name,
                      QStringLiteral("%1 field %2 has size %3, not %4")
                          .arg(field.nativeType)
                          .arg(i + 1)
                          .arg(sizeByte)
                          .arg(info->fixedSize));
            slot.size = sizeByte;
            field.size = sizeByte;
        } else if (isBlob(code)) {
            // At least 10 bytes are required so that the number of leading bytes, size minus 10,
            // cannot become negative here or in readBlob.
            if (sizeByte < blobTailSize)
                fault(name,
                      QStringLiteral("blob field %1 has size %2, less than %3")
                          .arg(i + 1)
                          .arg(sizeByte)
                          .arg(blobTailSize));
            slot.size = sizeByte;
            field.size = sizeByte - blobTailSize;
        } else {
            if (sizeByte == 0)
                fault(name, QStringLiteral("field %1 has size 0").arg(i + 1));
            slot.size = sizeByte;
            field.size = sizeByte;
        }
        if (code == Money)
            field.decimals = 2;
        // A field starts where the one before it ends: sizes 4, 8 and 20 give offsets 0, 4 and 12,
        // and a record of 32 bytes.
        slot.offset = offset;
        offset += slot.size;
        shape.fieldSlots.push_back(slot);
        layout.fields.append(field);
    }
    // The fields must fill the record exactly. Otherwise the offsets would be wrong for the
    // records of a block, and the last fields could reach into the next record.
    if (offset != header.recordSize)
        fault(name,
              QStringLiteral("the header's record size %1 does not match its fields' %2 bytes")
                  .arg(header.recordSize)
                  .arg(offset));
    // Guarantees at least one record to a block and a divisor that is not zero for the counts
    // worked out below and in the reader.
    if (header.recordSize == 0 || header.recordSize > shape.blockSize - blockHeaderSize)
        fault(name,
              QStringLiteral("records of %1 bytes do not fit blocks of %2 bytes")
                  .arg(header.recordSize)
                  .arg(shape.blockSize));
    for (int i = 0; i < layout.keyFieldCount; ++i)
        if (isBlob(shape.fieldSlots[static_cast<size_t>(i)].code))
            fault(name, QStringLiteral("key field %1 is a blob field").arg(i + 1));

    // Table name and field names.
    at += 4 + 4 * qint64(fieldCount);
    const int nameSize = layout.fileVersion >= 70 ? 261 : 79;
    if (at + nameSize > end)
        fault(name, QStringLiteral("the table name runs past the header's %1 bytes").arg(end));
    int tableNameLength = 0;
    while (tableNameLength < nameSize && bytes[at + tableNameLength])
        ++tableNameLength;
    // Names are kept as undecoded views for now, because the sort order that may decide the code
    // page comes after them. The views point into `whole`, which must stay unchanged until they
    // are decoded.
    const QByteArrayView tableName(bytes + at, tableNameLength);
    at += nameSize;
    std::vector<QByteArrayView> fieldNames;
    for (int i = 0; i < fieldCount; ++i) {
        qint64 stop = at;
        while (stop < end && bytes[stop])
            ++stop;
        // A name needs its closing zero byte inside the header, since the next name is found from
        // there.
        if (stop >= end)
            fault(name, QStringLiteral("the name of field %1 runs past the header's %2 bytes").arg(i + 1).arg(end));
        if (stop == at)
            fault(name, QStringLiteral("field %1 has no name").arg(i + 1));
        fieldNames.emplace_back(bytes + at, stop - at);
        at = stop + 1;
    }
    // The code page field, or else the language driver the sort order names.
    layout.codePage = 437;
    if (storedCodePage != 0 && codepages::CodePage::isKnown(storedCodePage)) {
        layout.codePage = storedCodePage;
    } else if (storedCodePage == 0) {
        at += 2 * qint64(fieldCount); // the field numbers
        qint64 stop = at;
        while (stop < end && bytes[stop])
            ++stop;
        // A sort order name without its closing zero is ignored, not reported: the table can still
        // be read in the default page.
        if (stop < end) {
            const int driverPage =
                codePageOfSortOrder(QByteArray(reinterpret_cast<const char*>(bytes + at), stop - at));
            if (driverPage != 0 && codepages::CodePage::isKnown(driverPage))
                layout.codePage = driverPage;
        }
    }
    const codepages::CodePage codePage(layout.codePage);
    layout.tableName = codePage.decode(tableName);
    for (int i = 0; i < fieldCount; ++i)
        layout.fields[i].name = codePage.decode(fieldNames[static_cast<size_t>(i)]);

    // Blocks and counts against the file's size; a last block cut short
    // after its last record counts with the records it can hold.
    const qint64 dataBytes = fileSize - header.headerSize;
    const qint64 wholeBlocks = dataBytes / shape.blockSize;
    const qint64 partBytes = dataBytes % shape.blockSize;
    // With a header of 2048 bytes, blocks of 2048 and a file of 7000, 4952 bytes remain: 2 whole
    // blocks and 856 bytes, so 3 blocks. Records of 50 bytes then allow 2 * 40 + 17 = 97 records.
    shape.blocksInFile = wholeBlocks + (partBytes >= blockHeaderSize ? 1 : 0);
    const qint64 perBlock = (shape.blockSize - blockHeaderSize) / header.recordSize;
    const qint64 inPart = partBytes >= blockHeaderSize ? (partBytes - blockHeaderSize) / header.recordSize : 0;
    if (header.recordCount > wholeBlocks * perBlock + inPart)
        fault(name,
              QStringLiteral("the header counts %1 records, more than the file's %2 blocks can hold")
                  .arg(header.recordCount)
                  .arg(shape.blocksInFile));
    // An empty table may have any first block here, as its chain is not followed.
    if (header.recordCount > 0 && (shape.firstBlock < 1 || shape.firstBlock > shape.blocksInFile))
        fault(name,
              QStringLiteral("the first block %1 is not one of the file's %2 blocks")
                  .arg(shape.firstBlock)
                  .arg(shape.blocksInFile));
    return shape;
}

// The blob file of one table, opened when a value is first read from it.
class BlobReader {
public:
    BlobReader(BlobOpener opener, QString name) : opener_(std::move(opener)), name_(std::move(name)) { }

    // Fetches one value by the pointer and length kept in the record. The pointer's low byte
    // selects the entry and the rest is the block's offset: 0x3005 is entry 5 of the block at
    // 0x3000, and 0x30FF is a value with the block at 0x3000 to itself. The length is stored in
    // the blob file too, and the two must agree.
    QByteArray read(quint32 pointer, quint32 length, const QString& field)
    {
        ByteSource& mb = source(field);
        const quint32 index = pointer & 0xFF;
        const qint64 block = pointer & 0xFFFFFF00u;
        // Offsets below 4096 lie in the file's header block. The 3 bytes asked for are the type
        // and the length in chunks, which both kinds of block begin with.
        if (block < mbChunk || block + 3 > mb.size())
            fault(name_,
                  QStringLiteral("the value of field %1 points to offset %2, outside the blob file of %3 bytes")
                      .arg(field)
                      .arg(block)
                      .arg(mb.size()));
        uchar head[mbSubTable];
        // Close to the end of the file only those 3 bytes are read, and the rest of `head` stays
        // unset. The code below must therefore use no more than head[0] to head[2].
        const bool haveHead = mb.read(block, head, block + mbSubTable <= mb.size() ? mbSubTable : 3);
        if (!haveHead)
            fault(name_, QStringLiteral("cannot read the blob block at offset %1").arg(block));
        const qint64 blockBytes = qint64(le16(head + 1)) * mbChunk;
        if (index == 0xFF) {
            if (head[0] != 2)
                fault(
                    name_,
                    QStringLiteral("the value of field %1 points to a block of type %2 at offset %3, not a blob block")
                        .arg(field)
                        .arg(head[0])
                        .arg(block));
            // The value is preceded by 9 bytes of block header. Once they are known to exist, the
            // length at byte 3 can be fetched.
            if (block + 9 > mb.size())
                fault(name_, QStringLiteral("the blob block at offset %1 is cut off").arg(block));
            uchar lengthBytes[4];
            mb.read(block + 3, lengthBytes, 4);
            const quint32 stored = le32(lengthBytes);
            if (stored != length)
                fault(name_,
                      QStringLiteral("field %1 says its value has %2 bytes, the blob block at offset %3 says %4")
                          .arg(field)
                          .arg(length)
                          .arg(block)
                          .arg(stored));
            // Widened to 64 bits before adding, as a length near 4 GB would wrap around in 32 bits
            // and pass.
            if (qint64(length) + 9 > blockBytes)
                fault(name_,
                      QStringLiteral("the value of %1 bytes at offset %2 is longer than its block")
                          .arg(length)
                          .arg(block));
            return readBytes(mb, block + 9, length, field);
        }
        // Entries run from 0 to 63, so 0x40 to 0xFE are neither an entry nor the mark for a block
        // of its own.
        if (index >= mbSubEntries)
            fault(name_,
                  QStringLiteral("the value of field %1 points to entry %2 of a block of 64").arg(field).arg(index));
        if (head[0] != 3)
            fault(name_,
                  QStringLiteral(
                      "the value of field %1 points to a block of type %2 at offset %3, not a shared blob block")
                      .arg(field)
                      .arg(head[0])
                      .arg(block));
        uchar entry[5];
        // The entries follow a head of 12 bytes, 5 bytes each: entry 5 lies at byte 12 + 25 = 37
        // of the block.
        if (!mb.read(block + mbSubTable + 5 * qint64(index), entry, 5))
            fault(name_, QStringLiteral("the shared blob block at offset %1 is cut off").arg(block));
        const int start = entry[0] * 16;
        const int units = entry[1];
        const int lastBytes = entry[4];
        if (start == 0 || units == 0 || lastBytes == 0 || lastBytes > 16)
            fault(
                name_,
                QStringLiteral("entry %1 of the shared blob block at offset %2 holds no value").arg(index).arg(block));
        // All units but the last are full: 3 units with 7 bytes in the last hold 2 * 16 + 7 = 39
        // bytes. The check above keeps `units` from being 0, which would make this negative.
        const qint64 stored = qint64(units - 1) * 16 + lastBytes;
        if (stored != length)
            fault(name_,
                  QStringLiteral("field %1 says its value has %2 bytes, its blob entry says %3")
                      .arg(field)
                      .arg(length)
                      .arg(stored));
        // The start can be as high as 255 * 16 = 4080, so a longer value could otherwise run on
        // into the neighbouring chunk.
        if (start + stored > mbChunk)
            fault(name_,
                  QStringLiteral("entry %1 of the shared blob block at offset %2 runs past its block")
                      .arg(index)
                      .arg(block));
        return readBytes(mb, block + start, length, field);
    }

private:
    // Opens the blob file at the first value that needs it and keeps it for later ones. A table
    // whose values all fit their leading bytes can thus be read without its blob file.
    ByteSource& source(const QString& field)
    {
        if (!source_) {
            if (opener_)
                source_ = opener_();
            if (!source_)
                fault(name_, QStringLiteral("the blob file is missing, and field %1 keeps its value there").arg(field));
            checkHeader(*source_);
        }
        return *source_;
    }

    // The header block says how the file is cut up; a file cut up otherwise
    // cannot be read as one. Fields left zero are taken as the usual sizes.
    void checkHeader(ByteSource& mb) const
    {
        // Just long enough to take in the unit size at 0x10, the last field looked at here.
        uchar head[0x15];
        if (mb.size() < mbChunk || !mb.read(0, head, sizeof head))
            fault(name_, QStringLiteral("the file is %1 bytes long, too short for a blob file header").arg(mb.size()));
        if (head[0] != 0)
            fault(name_, QStringLiteral("block type %1 at the start, not a blob file header").arg(head[0]));
        const int base = le16(head + 0x0B);
        const int shared = le16(head + 0x0D);
        const int unit = head[0x10];
        if ((base != 0 && base != mbChunk) || (shared != 0 && shared != mbChunk))
            fault(name_,
                  QStringLiteral("the header gives blocks of %1 and %2 bytes, not %3")
                      .arg(base)
                      .arg(shared)
                      .arg(mbChunk));
        if (unit != 0 && unit != 16)
            fault(name_, QStringLiteral("the header gives units of %1 bytes in shared blocks, not 16").arg(unit));
    }

    QByteArray readBytes(ByteSource& mb, qint64 offset, quint32 length, const QString& field)
    {
        // Comes before the buffer is allocated, so a damaged length cannot ask for gigabytes that
        // the file does not hold.
        if (offset + qint64(length) > mb.size())
            fault(name_,
                  QStringLiteral("the value of field %1 (%2 bytes at offset %3) runs past the end of the blob file")
                      .arg(field)
                      .arg(length)
                      .arg(offset));
        QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
        if (!mb.read(offset, bytes.data(), length))
            fault(name_, QStringLiteral("cannot read %1 bytes at offset %2").arg(length).arg(offset));
        return bytes;
    }

    BlobOpener opener_;
    QString name_;
    std::unique_ptr<ByteSource> source_;
};

class ParadoxTableReader final : public engine::TableReader {
public:
    // `key` unscrambles the blocks of a protected table; 0 for others.
    ParadoxTableReader(std::unique_ptr<ByteSource> db, QString name, TableShape shape, BlobOpener blobs,
                       const QString& blobName, quint32 key)
        : db_(std::move(db)),
          name_(std::move(name)),
          shape_(std::move(shape)),
          key_(key),
          codePage_(shape_.header.layout.codePage),
          blobs_(std::move(blobs), blobName.isEmpty() ? name_ : blobName),
          block_(static_cast<size_t>(shape_.blockSize)),
          visited_(static_cast<size_t>(shape_.blocksInFile) + 1, false)
    {
        // Zero means the end of the chain, so an empty table finishes at once without loading a
        // block.
        nextBlock_ = shape_.header.recordCount > 0 ? shape_.firstBlock : 0;
    }

    const QList<FieldInfo>& fields() const override { return shape_.header.layout.fields; }
    qint64 recordCount() const override { return shape_.header.recordCount; }

    void readOnly(const std::vector<int>& fields) override { decoded_.readOnly(fields); }

    // A run is a number of blocks in the chain's order, about `runRecords`
    // records when the blocks are full.
    bool readPart(int part, int parts, int runRecords) override
    {
        if (!part_.set(part, parts, runRecords))
            return false;
        // Blocks of 4096 bytes with records of 100 hold 4090 / 100 = 40 records, so runs of 1000
        // records come to 25 blocks. Without a call to readPart a run is one block.
        const int perBlock = std::max(1, (shape_.blockSize - blockHeaderSize) / shape_.header.recordSize);
        blocksPerRun_ = std::max(1, runRecords / perBlock);
        return true;
    }
    // chainPlace_ already counts the current block, hence the 1 taken off: with 25 blocks a run,
    // the 25th block is in run 0 and the 26th in run 1. It is meant to be asked after a block is
    // loaded.
    qint64 currentRun() const override { return (chainPlace_ - 1) / blocksPerRun_; }
    // Rounds up, so a started run counts: 26 blocks at 25 a run are 2 runs. It covers the blocks
    // loaded so far and is the table's total once the chain has ended.
    qint64 runCount() const override { return (chainPlace_ + blocksPerRun_ - 1) / blocksPerRun_; }

    bool nextValues(FieldValues& values) override
    {
        // A loop rather than a single test, because a block may be empty or belong to another
        // part, and several such blocks may follow one another.
        while (indexInBlock_ >= recordsInBlock_) {
            if (nextBlock_ == 0) {
                // The header's count is checked against the blocks at the end of the chain. This
                // works for a partial read too, as blocks of other parts are loaded and counted.
                if (delivered_ != shape_.header.recordCount)
                    fault(name_,
                          QStringLiteral("the header counts %1 records, the blocks hold %2")
                              .arg(shape_.header.recordCount)
                              .arg(delivered_));
                return false;
            }
            loadBlock(nextBlock_);
            // The records of another part's block are counted, not read.
            if (!part_.owns(currentRun())) {
                // Adding the skipped records keeps delivered_ the position in the whole table,
                // which the messages about a bad field give as the record number.
                delivered_ += recordsInBlock_;
                indexInBlock_ = recordsInBlock_;
                if (delivered_ > shape_.header.recordCount)
                    fault(name_,
                          QStringLiteral("the blocks hold more records than the %1 the header counts")
                              .arg(shape_.header.recordCount));
            }
        }
        // Tested before decoding, so a surplus record is reported and not handed out.
        if (delivered_ >= shape_.header.recordCount)
            fault(name_,
                  QStringLiteral("the blocks hold more records than the %1 the header counts")
                      .arg(shape_.header.recordCount));
        const uchar* bytes = block_.data() + blockHeaderSize + qint64(indexInBlock_) * shape_.header.recordSize;
        decode(bytes, values);
        ++indexInBlock_;
        ++delivered_;
        return true;
    }

    // The same walk as nextValues, with the result copied into QVariants. Both advance the same
    // position, so mixing the two calls skips nothing and repeats nothing.
    bool next(Record& record) override
    {
        if (!nextValues(values_))
            return false;
        if (record.size() != qsizetype(values_.size()))
            record.resize(qsizetype(values_.size()));
        QVariant* out = record.data(); // detaches once, not once a field
        for (size_t i = 0; i < values_.size(); ++i)
            assignVariant(out[i], values_[i]);
        return true;
    }

private:
    // Makes the given block the current one. The bytes are read, filled up, unscrambled and then
    // checked, in that order, and the position in the chain moves on when all checks have passed.
    void loadBlock(int number)
    {
        if (number < 1 || number > shape_.blocksInFile)
            fault(name_,
                  QStringLiteral("a block link points to block %1, the file holds %2 blocks")
                      .arg(number)
                      .arg(shape_.blocksInFile));
        // Loading a block at most once makes the walk end even when damaged links form a ring, and
        // keeps records from being delivered twice.
        if (visited_[static_cast<size_t>(number)])
            fault(name_, QStringLiteral("the chain of blocks returns to block %1").arg(number));
        visited_[static_cast<size_t>(number)] = true;
        const qint64 offset = shape_.header.headerSize + qint64(number - 1) * shape_.blockSize;
        const qint64 present = std::min<qint64>(shape_.blockSize, db_->size() - offset);
        if (present < blockHeaderSize || !readAhead(offset, present))
            fault(name_, QStringLiteral("cannot read block %1").arg(number));
        // A block cut short by the end of the file would otherwise keep the tail of the block
        // before it. This must precede unscrambling, which works on the full block size.
        std::fill(block_.begin() + present, block_.end(), uchar(0));
        if (key_ != 0)
            crypt::decryptDataBlock(block_.data(), shape_.blockSize, key_, number);
        // The block's own header is scrambled with the rest, so neither this offset nor the link
        // to the next block can be read any earlier.
        const int lastOffset = les16(block_.data() + 4);
        const int recordSize = shape_.header.recordSize;
        // With records of 100 bytes an offset of 300 means 4 records, -100 means none, and 250 is
        // refused. The record size is added before taking the remainder so that it is not taken of
        // a negative number.
        if (lastOffset < -recordSize || (lastOffset + recordSize) % recordSize != 0)
            fault(name_,
                  QStringLiteral("block %1 gives %2 as the offset of its last record, records are %3 bytes")
                      .arg(number)
                      .arg(lastOffset)
                      .arg(recordSize));
        const int count = lastOffset / recordSize + 1;
        if (blockHeaderSize + qint64(count) * recordSize > shape_.blockSize)
            fault(name_,
                  QStringLiteral("block %1 says it holds %2 records, more than fit in it").arg(number).arg(count));
        // The block could hold these records, but the file does not contain them. Without this
        // check the zero bytes filled in above would be delivered as blank records.
        if (blockHeaderSize + qint64(count) * recordSize > present)
            fault(name_,
                  QStringLiteral("block %1 says it holds %2 records, but the file ends after %3 of them")
                      .arg(number)
                      .arg(count)
                      .arg((present - blockHeaderSize) / recordSize));
        recordsInBlock_ = count;
        indexInBlock_ = 0;
        nextBlock_ = le16(block_.data());
        ++chainPlace_;
    }

    // The block's bytes from a window of the file read at once: the chain
    // mostly runs through the blocks in file order, so one read serves many.
    bool readAhead(qint64 offset, qint64 count)
    {
        // The window is kept when it covers the whole block; otherwise a new one starts at this
        // block. A window of 1 MiB holds 256 blocks of 4 KB, while a chain that jumps back and
        // forth may need a read for each jump.
        if (offset < windowStart_ || offset + count > windowStart_ + windowSize_) {
            const qint64 size = std::min<qint64>(readAheadSize, db_->size() - offset);
            // Near the end of the file the window is smaller than usual, which is fine as long as
            // the block's own bytes are in it.
            if (size < count)
                return false;
            window_.resize(static_cast<size_t>(size));
            if (!db_->read(offset, window_.data(), size))
                return false;
            windowStart_ = offset;
            windowSize_ = size;
        }
        // The block is copied out because unscrambling changes it in place, and the window must
        // keep the file's bytes as they are.
        std::memcpy(block_.data(), window_.data() + (offset - windowStart_), static_cast<size_t>(count));
        return true;
    }

    const QString& fieldName(size_t i) const { return shape_.header.layout.fields[static_cast<qsizetype>(i)].name; }

    void setText(size_t i, const uchar* bytes, qsizetype length, FieldValue& value)
    {
        value.kind = ValueKind::Text;
        if (!singleByte_) {
            codePage_.decodeInto(texts_[i], QByteArrayView(bytes, length));
            value.text = texts_[i];
            return;
        }
        std::vector<char16_t>& units = units_[i];
        if (units.size() < size_t(length))
            units.resize(size_t(length));
        codePage_.decodeSingleBytes(QByteArrayView(bytes, length), units.data());
        value.text = QStringView(units.data(), length);
    }

    // The bytes of an Alpha field before its first NUL, eight a step while
    // the field has that many.
    static int alphaLength(const uchar* p, int size)
    {
        constexpr quint64 ones = 0x0101010101010101ull;
        constexpr quint64 topBits = 0x8080808080808080ull;
        int length = 0;
        for (; length + 8 <= size; length += 8) {
            quint64 word;
            std::memcpy(&word, p + length, sizeof word);
            word = qFromLittleEndian(word);
            // The top bit of each byte that is zero (the first one is exact).
            const quint64 zeros = (word - ones) & ~word & topBits;
            if (zeros != 0)
                return length + std::countr_zero(zeros) / 8;
        }
        while (length < size && p[length])
            ++length;
        return length;
    }

    void decode(const uchar* rec, FieldValues& values)
    {
        const size_t count = shape_.fieldSlots.size();
        decoded_.prepare(values);
        if (texts_.size() != count) {
            texts_.resize(count);
            units_.resize(count);
            blobBytes_.resize(count);
        }
        for (const size_t i : decoded_.list()) {
            const FieldSlot& slot = shape_.fieldSlots[i];
            const uchar* p = rec + slot.offset;
            FieldValue& value = values[i];
            value.kind = ValueKind::Blank;
            switch (slot.code) {
            case Alpha: {
                const int length = alphaLength(p, slot.size);
                if (length > 0)
                    setText(i, p, length, value);
                break;
            }
            case Short:
                if (!allZero(p, 2)) {
                    value.kind = ValueKind::Integer;
                    value.integer = getShort(p);
                }
                break;
            case Long:
            case AutoIncrement:
                if (!allZero(p, 4)) {
                    value.kind = ValueKind::Integer;
                    value.integer = getLong(p);
                }
                break;
            case Money:
            case Number:
                if (!allZero(p, 8)) {
                    value.kind = ValueKind::Double;
                    value.number = getDouble(p);
                }
                break;
            case Logical:
                if (p[0] != 0) {
                    value.kind = ValueKind::Logical;
                    value.integer = (p[0] & 0x7F) != 0 ? 1 : 0;
                }
                break;
            case Date: {
                if (allZero(p, 4))
                    break;
                const qint64 julianDay = getLong(p) + dayZeroJulian;
                if (!QDate::fromJulianDay(julianDay).isValid())
                    fault(name_,
                          QStringLiteral("field %1 of record %2 holds no date").arg(fieldName(i)).arg(delivered_ + 1));
                value.kind = ValueKind::Date;
                value.integer = julianDay;
                break;
            }
            case Time: {
                if (allZero(p, 4))
                    break;
                const qint32 ms = getLong(p);
                if (ms < 0 || ms >= format::msPerDay)
                    fault(name_,
                          QStringLiteral("field %1 of record %2 holds the time %3 ms, not a time of day")
                              .arg(fieldName(i))
                              .arg(delivered_ + 1)
                              .arg(ms));
                value.kind = ValueKind::Time;
                value.integer = ms;
                break;
            }
            case Timestamp: {
                if (allZero(p, 8))
                    break;
                const double ms = getDouble(p);
                // Years 1 to 9999 keep every value a whole number of days away.
                if (!(ms >= 0 && ms < 3.2e14))
                    fault(name_,
                          QStringLiteral("field %1 of record %2 holds no timestamp")
                              .arg(fieldName(i))
                              .arg(delivered_ + 1));
                value.kind = ValueKind::DateTime;
                value.integer = static_cast<qint64>(ms + 0.5) + dayZeroJulian * format::msPerDay;
                break;
            }
            case Bcd: {
                if (p[0] == 0)
                    break;
                texts_[i] = bcdToString(p);
                if (texts_[i].isEmpty())
                    fault(name_,
                          QStringLiteral("field %1 of record %2 holds no BCD number")
                              .arg(fieldName(i))
                              .arg(delivered_ + 1));
                value.kind = ValueKind::Decimal;
                value.text = texts_[i];
                break;
            }
            case Bytes:
                if (!allZero(p, slot.size)) {
                    value.kind = ValueKind::Bytes;
                    value.bytes = QByteArrayView(p, slot.size);
                }
                break;
            default:
                readBlob(slot, p, i, value);
                break;
            }
        }
    }

    void readBlob(const FieldSlot& slot, const uchar* p, size_t field, FieldValue& value)
    {
        // In a field of 20 bytes the value's start takes bytes 0 to 9, the pointer is at byte 10
        // and the length at byte 14.
        const int leader = slot.size - blobTailSize;
        const quint32 pointer = le32(p + leader);
        const quint32 length = le32(p + leader + 4);
        // A length of 0 leaves the value blank, as set by decode, whatever the pointer says.
        if (length == 0)
            return;
        QByteArray& bytes = blobBytes_[field];
        if (pointer == 0) {
            // With no pointer the value has to fit the leading bytes; a longer one would take in
            // the pointer and the fields that follow.
            if (length > quint32(leader))
                fault(name_,
                      QStringLiteral("field %1 of record %2 says its value of %3 bytes lies in its %4 leading bytes")
                          .arg(fieldName(field))
                          .arg(delivered_ + 1)
                          .arg(length)
                          .arg(leader));
            bytes = QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(length));
        } else {
            bytes = blobs_.read(pointer, length, fieldName(field));
        }
        // Text is decoded into texts_ with the table's code page, in the same way as an Alpha
        // field.
        if (isTextBlob(slot.code)) {
            setText(field, reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), value);
            return;
        }
        if (slot.code == Graphic && !bytes.startsWith("BM")) {
            // The picture follows the format's own 8 bytes.
            if (bytes.size() <= graphicPrefixSize)
                return;
            bytes.remove(0, graphicPrefixSize);
        }
        value.kind = ValueKind::Bytes;
        value.bytes = bytes;
    }

    std::unique_ptr<ByteSource> db_;
    QString name_;
    TableShape shape_;
    quint32 key_;
    codepages::CodePage codePage_;
    BlobReader blobs_;
    std::vector<uchar> block_;
    std::vector<uchar> window_; // the file's bytes read ahead
    qint64 windowStart_ = 0;
    qint64 windowSize_ = 0;
    FieldValues values_; // next()'s record, before it becomes QVariants
    // The decoded texts the values' views point into: units a single-byte
    // page decodes into in place, strings the multi-byte pages give.
    const bool singleByte_ = codePage_.isSingleByte();
    std::vector<std::vector<char16_t>> units_;
    std::vector<QString> texts_;
    std::vector<QByteArray> blobBytes_; // the blob values of the current record
    std::vector<bool> visited_;
    DecodedFields decoded_{shape_.fieldSlots.size()};
    ScanPart part_;
    qint64 chainPlace_ = 0; // blocks of the chain loaded
    int blocksPerRun_ = 1;
    int nextBlock_ = 0;
    int recordsInBlock_ = 0;
    int indexInBlock_ = 0;
    qint64 delivered_ = 0;
};

// The password of a protected table, checked against its header: the one
// remembered for it, or else the one its password source gives when asked
// once. A password that opens the table is remembered; one that does not is
// an error, and is not kept.
void unlock(const QString& name, const TableShape& shape)
{
    // The checksum is taken over bytes, so the password has to be encoded in the table's own code
    // page first.
    const codepages::CodePage codePage(shape.header.layout.codePage);
    const auto opens = [&](const QString& password) {
        const std::optional<QByteArray> bytes = codePage.encode(password);
        // A password that cannot be encoded does not match. Neither does one that is too long: its
        // checksum is 0, and this function is called for tables whose value is not 0.
        return bytes && crypt::passwordChecksum(*bytes) == shape.passwordCheck;
    };
    Session& session = engine::session();
    if (const std::optional<QString> known = session.knownPassword(name)) {
        if (opens(*known))
            return;
        // Dropped before asking, so that it does not linger when the question below ends in an
        // error.
        session.forgetPassword(name);
    }
    PasswordSource* source = session.passwordSource();
    if (!source)
        fault(name, QStringLiteral("the table is password-protected, and there is no way to ask for its password"));
    const std::optional<QString> given = source->password(name);
    if (!given)
        fault(name, QStringLiteral("the table is password-protected, and no password was given"));
    if (!opens(*given))
        fault(name, QStringLiteral("the table is password-protected, and the password given is not its password"));
    session.rememberPassword(name, *given);
}

} // namespace

// Needs no password even for a protected table, as the header itself is not scrambled;
// layout.encrypted tells the caller.
ParadoxHeader readHeaderFrom(ByteSource& db, const QString& name)
{
    return parseShape(db, name).header;
}

std::unique_ptr<engine::TableReader> openReaderFrom(std::unique_ptr<ByteSource> db, const QString& name,
                                                    BlobOpener openBlobs, const QString& blobName)
{
    // Must run before `db` is handed to the reader, since it reads through it. The password is
    // settled here as well, so a wrong one shows on opening and not at the first record.
    TableShape shape = parseShape(*db, name);
    const quint32 key = shape.passwordCheck;
    if (key != 0) {
        unlock(name, shape);
        // The blob file is scrambled with the same key.
        if (openBlobs)
            openBlobs = [inner = std::move(openBlobs), key]() -> std::unique_ptr<ByteSource> {
                // `inner` is the opener passed in, moved into the capture before openBlobs is
                // replaced. A null source is passed on as it is, so that BlobReader can report the
                // missing file.
                std::unique_ptr<ByteSource> scrambled = inner();
                if (!scrambled)
                    return nullptr;
                return std::make_unique<crypt::DecryptedBlobSource>(std::move(scrambled), key);
            };
    }
    // A key of 0 makes the reader leave the blocks as they are read.
    return std::make_unique<ParadoxTableReader>(std::move(db), name, std::move(shape), std::move(openBlobs), blobName,
                                                key);
}

QString findBlobFile(const QString& dbPath)
{
    const QFileInfo info(dbPath);
    // Only the last extension is replaced: "sales.2020.db" looks for "sales.2020.mb".
    const QString wanted = info.completeBaseName() + QStringLiteral(".mb");
    const QDir dir = info.absoluteDir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    QString found;
    // The folder is searched without regard to case, since a file system may treat "ORDERS.DB" and
    // "orders.mb" as unrelated names. Among several matches an upper-case ".DB" prefers ".MB", and
    // otherwise ".mb" is preferred; with no such match the first one found stays.
    for (const QString& candidate : names) {
        if (candidate.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        // The exact spelling wins when several differ only in case.
        if (found.isEmpty() ||
            candidate.endsWith(info.suffix() == info.suffix().toUpper() ? QStringLiteral(".MB")
                                                                        : QStringLiteral(".mb")))
            found = candidate;
    }
    return found.isEmpty() ? QString() : dir.filePath(found);
}

// The path doubles as the name that error messages begin with.
ParadoxHeader readParadoxHeader(const QString& dbPath)
{
    FileSource db(dbPath);
    return readHeaderFrom(db, dbPath);
}

ParadoxLayout readParadoxLayout(const QString& dbPath)
{
    return readParadoxHeader(dbPath).layout;
}

std::unique_ptr<engine::TableReader> openParadoxReader(const QString& dbPath)
{
    // The table is opened now, but the blob file is merely looked up; the opener runs when a value
    // is first needed from it. If none is found the opener stays empty, and reading fails only at
    // a field that keeps its value there.
    auto db = std::make_unique<FileSource>(dbPath);
    const QString blobPath = findBlobFile(dbPath);
    BlobOpener opener;
    if (!blobPath.isEmpty())
        opener = [blobPath] { return std::unique_ptr<ByteSource>(std::make_unique<FileSource>(blobPath)); };
    // Blob errors name the blob file when there is one, and the table otherwise.
    const QString blobName = blobPath.isEmpty() ? dbPath : blobPath;
    return openReaderFrom(std::move(db), dbPath, std::move(opener), blobName);
}

} // namespace engine::paradox
