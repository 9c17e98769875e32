// Writing a new Paradox table: the .DB header and data blocks, the .MB
// blob file for memo and blob fields, and the .PX primary index of a keyed
// table. A keyed table's records are sorted by the bytes of their key,
// which is the table's order because values are stored so that their
// bytes sort as the values do (and the table's sort order is "ascii").
#include "paradoxformat.h"
#include "paradoxtable.h"

#include "engine/codepages.h"
#include "engine/engineerror.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine::paradox {
namespace {

using namespace format;

// One field as it goes into the table. info describes the field as written, size counts the bytes
// it takes in the record, and the two can differ: a BCD field has its digits after the point in
// info.size, and a blob field its leader alone, while size also counts the blob tail.
struct OutField {
    FieldInfo info;
    // Stays null when typeFor finds no match. The writer faults on that, while ParadoxValueOrder
    // keeps the field and answers nothing for it.
    const TypeInfo* type = nullptr;
    int offset = 0;
    int size = 0; // stored bytes
};

// Reports a failure by throwing, with the name of the file concerned in front of the message.
// Callers rely on it not returning: the lines after a failed check assume that the check held.
[[noreturn]] void fault(const QString& name, const QString& what)
{
    throw EngineError(QStringLiteral("%1: %2").arg(name, what));
}

// Picks the Paradox type of a field. The native type name wins, so a field that carries a known
// one keeps exactly that type; the general field type decides only when the name is not found.
// Answers null for a field that fits neither way.
const TypeInfo* typeFor(const FieldInfo& field)
{
    if (const TypeInfo* byName = typeInfoByName(field.nativeType))
        return byName;
    switch (field.type) {
    case FieldType::String:
        return typeInfo(Alpha);
    case FieldType::SmallInt:
        return typeInfo(Short);
    case FieldType::Integer:
    // A Word shares the 4-byte type with Integer because its upper half does not fit a Short:
    // 40000 is past the 32767 that storeInRecord accepts there.
    case FieldType::Word:
        return typeInfo(Long);
    case FieldType::Float:
        return typeInfo(Number);
    case FieldType::Currency:
        return typeInfo(Money);
    case FieldType::BCD:
        return typeInfo(Bcd);
    case FieldType::Logical:
        return typeInfo(Logical);
    case FieldType::Date:
        return typeInfo(Date);
    case FieldType::Time:
        return typeInfo(Time);
    case FieldType::DateTime:
        return typeInfo(Timestamp);
    case FieldType::Bytes:
    case FieldType::VarBytes:
        return typeInfo(Bytes);
    case FieldType::Blob:
        return typeInfo(Binary);
    case FieldType::Memo:
        return typeInfo(Memo);
    case FieldType::Graphic:
        return typeInfo(Graphic);
    case FieldType::Unknown:
        break;
    }
    return nullptr;
}

// Writes the .MB file: the header block, then blocks of single values
// and blocks shared by small ones, in the order the values come.
class BlobWriter {
public:
    // Creates or empties the file at once and writes its header block, so the first value lands at
    // offset mbChunk. Faults if the file cannot be opened.
    explicit BlobWriter(QString path) : path_(std::move(path)), file_(path_)
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fault(path_, QStringLiteral("cannot create the file: %1").arg(file_.errorString()));
        QByteArray head(mbChunk, '\0');
        uchar* h = reinterpret_cast<uchar*>(head.data());
        h[0] = 0;
        putLe16(h + 1, 1);
        putLe16(h + 3, 1);
        putLe16(h + 0x0B, mbChunk);
        putLe16(h + 0x0D, mbChunk);
        h[0x10] = 16;
        putLe16(h + 0x11, mbSubEntries);
        putLe16(h + 0x13, mbSubThreshold);
        writeAt(0, head);
        // end_ is where the next new block goes. It moves by whole chunks, so blocks start at
        // multiples of mbChunk.
        end_ = mbChunk;
    }

    // The pointer the record keeps for a value longer than its leader.
    quint32 add(const QByteArray& value)
    {
        // Small values are packed together into a shared block; from the threshold up a value gets
        // a block of its own, made of as many chunks as it needs.
        if (value.size() < mbSubThreshold)
            return addShared(value);
        // Rounds up the value plus its 9 bytes of block header to whole chunks. A value that fills
        // a chunk exactly without the header therefore takes two.
        const qint64 chunks = (9 + qint64(value.size()) + mbChunk - 1) / mbChunk;
        // The chunk count is stored in 16 bits and the offset in 32, with the offset's low byte
        // taken by the entry number, so both limits are checked before anything is written.
        if (chunks > 0xFFFF || end_ + chunks * mbChunk > 0xFFFFFF00ll)
            fault(path_, QStringLiteral("a value of %1 bytes does not fit the blob file").arg(value.size()));
        QByteArray block(static_cast<qsizetype>(chunks * mbChunk), '\0');
        uchar* b = reinterpret_cast<uchar*>(block.data());
        b[0] = 2;
        putLe16(b + 1, static_cast<quint16>(chunks));
        putLe32(b + 3, static_cast<quint32>(value.size()));
        putLe16(b + 7, 1);
        std::memcpy(b + 9, value.constData(), static_cast<size_t>(value.size()));
        const qint64 at = end_;
        writeAt(at, block);
        end_ += block.size();
        // The low byte tells the two kinds of pointer apart: 0xFF means the value has the block to
        // itself, while addShared puts the entry's index there.
        return static_cast<quint32>(at) | 0xFF;
    }

    // Must be called after the last add, because the shared block being filled is held in memory
    // and reaches the file only here or when the next one is started.
    void finish()
    {
        flushShared();
        if (!file_.flush())
            fault(path_, QStringLiteral("cannot write the file: %1").arg(file_.errorString()));
        file_.close();
    }

private:
    // Puts a small value into the current shared block and answers the block's offset combined
    // with the entry's index. The table entry records where the value starts and how long it is,
    // both in units of 16 bytes, plus the bytes used in the last unit.
    quint32 addShared(const QByteArray& value)
    {
        // Rounded up to units of 16 bytes: a value of 20 bytes takes (20 + 15) / 16 = 2 units.
        const int units = static_cast<int>((value.size() + 15) / 16);
        // A new block is started when there is none yet, when the entries are used up or when the
        // value would run past the end of the block. Space left in the old block is not used
        // again.
        if (shared_.isEmpty() || nextEntry_ < 0 || nextUnit_ + units > mbChunk / 16)
            startShared();
        uchar* b = reinterpret_cast<uchar*>(shared_.data());
        // Entries are handed out from the highest index down to 0, while the data units grow
        // upwards from the end of the table.
        const int index = nextEntry_--;
        uchar* entry = b + mbSubTable + 5 * index;
        entry[0] = static_cast<uchar>(nextUnit_);
        entry[1] = static_cast<uchar>(units);
        putLe16(entry + 2, 1);
        // Bytes used in the last unit, from 1 to 16: for 20 bytes in 2 units it is 20 - 16 = 4,
        // and for 32 bytes it is 16, not 0. Together with the unit count it gives the exact length
        // back.
        entry[4] = static_cast<uchar>(value.size() - (units - 1) * 16);
        std::memcpy(b + nextUnit_ * 16, value.constData(), static_cast<size_t>(value.size()));
        nextUnit_ += units;
        return static_cast<quint32>(sharedAt_) | static_cast<quint32>(index);
    }

    // Opens an empty shared block after writing out the one before. Its place in the file is
    // reserved now, though its bytes follow later, so large values added in the meantime go behind
    // it and pointers into it are already final.
    void startShared()
    {
        // Has to come first, as it writes to sharedAt_, which is about to be given the new block's
        // offset.
        flushShared();
        if (end_ + mbChunk > 0xFFFFFF00ll)
            fault(path_, QStringLiteral("the blob file would pass 4 GB"));
        shared_ = QByteArray(mbChunk, '\0');
        uchar* b = reinterpret_cast<uchar*>(shared_.data());
        b[0] = 3;
        putLe16(b + 1, 1);
        sharedAt_ = end_;
        end_ += mbChunk;
        nextEntry_ = mbSubEntries - 1;
        nextUnit_ = mbSubData / 16;
    }

    // Writes the shared block to its reserved place and clears it. The empty buffer doubles as the
    // sign that no block is open, so a second call does nothing and the next small value starts a
    // new block.
    void flushShared()
    {
        if (!shared_.isEmpty())
            writeAt(sharedAt_, shared_);
        shared_.clear();
    }

    // Seeks before each write, because a shared block is written later than large values that lie
    // behind it in the file.
    void writeAt(qint64 offset, const QByteArray& bytes)
    {
        if (!file_.seek(offset) || file_.write(bytes) != bytes.size())
            fault(path_, QStringLiteral("cannot write the file: %1").arg(file_.errorString()));
    }

    QString path_;
    QFile file_;
    qint64 end_ = 0;
    QByteArray shared_;
    qint64 sharedAt_ = 0;
    // Next free entry of the shared block, counting down; below zero there is none left.
    int nextEntry_ = -1;
    // Next free 16-byte unit, counted from the start of the block and not from the start of its
    // data.
    int nextUnit_ = 0;
};

// Removes a file on destruction unless told the file is complete.
class FileGuard {
public:
    explicit FileGuard(QString path) : path_(std::move(path)) { }
    // Also runs while an exception unwinds, which is how a half-written table disappears when a
    // fault is thrown. An empty path is skipped.
    ~FileGuard()
    {
        if (!kept_ && !path_.isEmpty())
            QFile::remove(path_);
    }
    void keep() { kept_ = true; }

private:
    QString path_;
    bool kept_ = false;
};

// Stores a value of a field that is kept in the record itself (every type
// but memos and blobs) as the bytes at p, which sort as the values do;
// answers why the value cannot be stored, or an empty text.
QString storeInRecord(const OutField& field, const codepages::CodePage& codePage, const QVariant& value, uchar* p)
{
    const quint8 code = field.type->code;
    switch (code) {
    case Alpha: {
        const std::optional<QByteArray> bytes = codePage.encode(value.toString());
        if (!bytes)
            return QStringLiteral("has characters code page %1 lacks").arg(codePage.number());
        // The limit is on encoded bytes, not on characters of the QString, so in a multi-byte code
        // page fewer characters may fit than the field's size suggests.
        if (bytes->size() > field.size)
            return QStringLiteral("is longer than the field's %1 characters").arg(field.size);
        // The unused end of the field is filled with zeros, so a zero inside the text could not be
        // told from its end.
        if (bytes->contains('\0'))
            return QStringLiteral("holds a zero character");
        std::memcpy(p, bytes->constData(), static_cast<size_t>(bytes->size()));
        return {};
    }
    case Short:
    case Long:
    case AutoIncrement: {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        const qint64 low = code == Short ? -32767 : -2147483647ll;
        const qint64 high = code == Short ? 32767 : 2147483647ll;
        // The lowest value of the type is the blank and cannot be stored.
        if (!ok || v < low || v > high)
            return QStringLiteral("is no whole number from %1 to %2").arg(low).arg(high);
        if (code == Short)
            putShort(p, static_cast<qint16>(v));
        else
            putLong(p, static_cast<qint32>(v));
        return {};
    }
    case Money:
    case Number: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return QStringLiteral("is no finite number");
        putDouble(p, v == 0.0 ? 0.0 : v); // -0 would read back as blank-looking bytes
        return {};
    }
    case Logical:
        // False is 0x80 and not 0, as a field of zero bytes is a blank. Compared as bytes, this
        // puts blank before false and false before true.
        p[0] = value.toBool() ? 0x81 : 0x80;
        return {};
    case Date: {
        const QDate date = value.toDate();
        if (!date.isValid() || date.year() < 1)
            return QStringLiteral("is no date from the year 1 on");
        putLong(p, static_cast<qint32>(daysOfDate(date)));
        return {};
    }
    case Time: {
        const QTime time = value.toTime();
        if (!time.isValid())
            return QStringLiteral("is no time of day");
        // Stored as milliseconds since midnight: 01:00:00 is 3600000.
        putLong(p, time.msecsSinceStartOfDay());
        return {};
    }
    case Timestamp: {
        const QDateTime stamp = value.toDateTime();
        if (!stamp.isValid())
            return QStringLiteral("is no date and time");
        // Converting to UTC first lets stamps given in different time zones sort by the moment
        // they stand for. The year is tested after the conversion because the shift can move a
        // stamp near New Year into another year.
        const QDateTime utc = stamp.toUTC();
        if (utc.date().year() < 1)
            return QStringLiteral("is before the year 1");
        // One count of milliseconds over days and time of day, kept as a double. Whole numbers up
        // to 2^53 are exact there, so no millisecond is lost for ordinary dates.
        const qint64 ms = daysOfDate(utc.date()) * msPerDay + utc.time().msecsSinceStartOfDay();
        putDouble(p, static_cast<double>(ms));
        return {};
    }
    case Bcd:
        if (!bcdFromString(value.toString(), field.info.decimals, p))
            return QStringLiteral("does not fit 32 digits with %1 after the point").arg(field.info.decimals);
        return {};
    case Bytes: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() > field.size)
            return QStringLiteral("is longer than the field's %1 bytes").arg(field.size);
        std::memcpy(p, bytes.constData(), static_cast<size_t>(bytes.size()));
        return {};
    }
    default:
        break;
    }
    return QStringLiteral("cannot be kept in the record");
}

// The header of a .DB or .PX file.
struct HeaderSpec {
    bool index = false;
    // The writer sets 0 for a keyed table, 1 for a primary index and 2 for a table without a key.
    int fileType = 0;
    int recordSize = 0;
    int blockSizeKB = 4;
    qint64 records = 0;
    int blocks = 0;
    int keyFields = 0;
    int version = 70;
    int codePage = 1252;
    qint32 nextAutoIncrement = 1;
    int indexRoot = 0;
    int indexLevels = 0;
    QByteArray tableName; // in the code page
    // One pair per field: the type code and a size byte. For BCD fields the callers put the digits
    // after the point in the size byte instead of the stored size.
    std::vector<std::pair<quint8, quint8>> descriptors;
    QList<QByteArray> fieldNames; // in the code page; none for .PX
};

// Builds the part of variable length first, then a header large enough to hold it, and fills in
// the fixed offsets last. The resulting size depends on the fields, the names' lengths and the
// version but not on the counts, so a .DB header can be written with zero counts and later
// overwritten in place.
QByteArray headerBytes(const HeaderSpec& plan)
{
    const bool newLayout = !plan.index && plan.version >= 40;
    const int fieldCount = static_cast<int>(plan.descriptors.size());
    // The table name takes a fixed width that depends on the version; a longer name is cut one
    // byte short of it so that a zero still ends it.
    const int nameSize = plan.version >= 70 ? 261 : 79;
    QByteArray tail;
    for (const auto& [code, size] : plan.descriptors) {
        tail.append(static_cast<char>(code));
        tail.append(static_cast<char>(size));
    }
    tail.append(4, '\0');
    if (!plan.index)
        tail.append(4 * fieldCount, '\0');
    QByteArray name = plan.tableName.left(nameSize - 1);
    name.append(nameSize - name.size(), '\0');
    tail.append(name);
    if (!plan.index) {
        for (const QByteArray& fieldName : plan.fieldNames) {
            tail.append(fieldName);
            tail.append('\0');
        }
        // Field numbers from 1, two bytes each with the low byte first, so field 3 is stored as 03
        // 00.
        for (int i = 1; i <= fieldCount; ++i) {
            tail.append(static_cast<char>(i & 0xFF));
            tail.append(static_cast<char>(i >> 8));
        }
        tail.append("ascii");
        tail.append('\0');
    }
    const int start = newLayout ? dataHeaderFields : oldHeaderFields;
    const int needed = start + static_cast<int>(tail.size());
    // Rounded up to a multiple of 0x800 with at least one such unit: 2048 needed bytes give 2048,
    // and 2049 give 4096. The data blocks start right behind, so this size also goes into the
    // header at offset 2.
    const int headerSize = std::max(0x800, (needed + 0x7FF) / 0x800 * 0x800);
    QByteArray header(headerSize, '\0');
    uchar* h = reinterpret_cast<uchar*>(header.data());
    putLe16(h + 0x00, static_cast<quint16>(plan.recordSize));
    putLe16(h + 0x02, static_cast<quint16>(headerSize));
    h[0x04] = static_cast<uchar>(plan.fileType);
    h[0x05] = static_cast<uchar>(plan.blockSizeKB);
    putLe32(h + 0x06, static_cast<quint32>(plan.records));
    putLe16(h + 0x0A, static_cast<quint16>(plan.blocks));
    putLe16(h + 0x0C, static_cast<quint16>(plan.blocks));
    // Blocks are numbered from 1, so 0 here stands for a table that has none.
    putLe16(h + 0x0E, static_cast<quint16>(plan.blocks > 0 ? 1 : 0));
    putLe16(h + 0x10, static_cast<quint16>(plan.blocks));
    // The root block and the number of levels exist only for an index; they are where a search of
    // the .PX starts and how deep it goes.
    if (plan.index) {
        putLe16(h + 0x1E, static_cast<quint16>(plan.indexRoot));
        h[0x20] = static_cast<uchar>(plan.indexLevels);
    }
    putLe16(h + 0x21, static_cast<quint16>(fieldCount));
    // An index gives its key fields as its field count and leaves the key count itself at 0.
    putLe16(h + 0x23, static_cast<quint16>(plan.index ? 0 : plan.keyFields));
    if (!plan.index && plan.version >= 40)
        putLe32(h + 0x25, 0xFF00FF00u);
    h[0x29] = 0; // ascii
    h[0x2D] = 1;
    h[0x2E] = 1;
    h[0x39] = byteOfVersion(plan.version);
    putLe16(h + 0x3A, static_cast<quint16>(plan.blocks));
    h[0x3E] = 0x1F;
    h[0x3F] = 0x0F;
    putLe32(h + 0x49, static_cast<quint32>(plan.nextAutoIncrement));
    if (newLayout) {
        putLe16(h + 0x58, static_cast<quint16>(0x0100 | byteOfVersion(plan.version)));
        putLe16(h + 0x5A, static_cast<quint16>(0x0100 | byteOfVersion(plan.version)));
        putLe16(h + 0x64, static_cast<quint16>(fieldCount + 1));
        putLe16(h + 0x66, static_cast<quint16>(fieldCount + 1));
        putLe16(h + 0x68, static_cast<quint16>(fieldCount));
        putLe16(h + 0x6A, static_cast<quint16>(plan.codePage));
    }
    std::memcpy(h + start, tail.constData(), static_cast<size_t>(tail.size()));
    return header;
}

// Lays records (or index entries) of one size into blocks chained in order.
QByteArray blockBytes(const std::vector<const char*>& records, size_t from, size_t count, int recordSize, int blockSize,
                      int number, int last)
{
    QByteArray block(blockSize, '\0');
    uchar* b = reinterpret_cast<uchar*>(block.data());
    // The links to the next and the previous block are block numbers, with 0 at either end of the
    // chain: block 2 of 3 gets next 3 and previous 1.
    putLe16(b + 0, static_cast<quint16>(number < last ? number + 1 : 0));
    putLe16(b + 2, static_cast<quint16>(number > 1 ? number - 1 : 0));
    // The offset of the last record from the first, not a count: 3 records of 100 bytes give 200.
    // One record gives 0, so an empty block needs a negative value, here -100.
    putLe16(b + 4, static_cast<quint16>(static_cast<qint16>((static_cast<int>(count) - 1) * recordSize)));
    for (size_t i = 0; i < count; ++i)
        std::memcpy(b + blockHeaderSize + i * static_cast<size_t>(recordSize), records[from + i],
                    static_cast<size_t>(recordSize));
    return block;
}

} // namespace

class ParadoxWriter::Impl {
public:
    // The initialisers run in the order the members are declared: layout_ must have its final code
    // page before codePage_ is made from it. An unknown code page faults there, before any file is
    // touched.
    Impl(const ParadoxOutputPaths& out, const ParadoxLayout& layout)
        : out_(out),
          layout_(withTextCodePage(layout)),
          codePage_(checkedCodePage(out.db, layout_.codePage)),
          nextAutoIncrement_(std::max<qint32>(1, layout.nextAutoIncrement))
    {
        // Checks the whole layout before the first file is created, and sets needsBlobs_, which
        // the next step tests.
        resolveFields();
        if (needsBlobs_) {
            if (out_.mb.isEmpty())
                fault(out_.db, QStringLiteral("the table has memo or blob fields but no blob file was named"));
            // The guard comes before the writer, so a fault from BlobWriter's constructor, or any
            // later one, also removes the .MB file.
            mbGuard_ = std::make_unique<FileGuard>(out_.mb);
            blobs_ = std::make_unique<BlobWriter>(out_.mb);
        }
        if (layout_.keyFieldCount > 0 && out_.px.isEmpty())
            fault(out_.db, QStringLiteral("the table is keyed but no index file was named"));
    }

    const QList<FieldInfo>& fields() const { return written_; }
    qint32 nextAutoIncrement() const { return nextAutoIncrement_; }

    // Encodes one record at the end of store_. Values must come in field order, one for each
    // field; an invalid or null QVariant makes a blank.
    void append(const Record& record)
    {
        if (finished_)
            fault(out_.db, QStringLiteral("records appended after the table was finished"));
        if (record.size() != fields_.size())
            fault(out_.db,
                  QStringLiteral("a record of %1 values for %2 fields").arg(record.size()).arg(fields_.size()));
        const size_t at = store_.size();
        // The zero fill matters: encode leaves blanks untouched, and storeInRecord relies on zeros
        // behind short values.
        store_.resize(at + static_cast<size_t>(recordSize_), '\0');
        for (qsizetype i = 0; i < fields_.size(); ++i)
            encode(fields_[i], record[i], reinterpret_cast<uchar*>(store_.data() + at + fields_[i].offset));
        // Offsets are kept instead of pointers because growing store_ may move it. The offset is
        // noted only after all values are encoded, so a record that faulted does not get into a
        // block.
        records_.push_back(at);
        // An unkeyed table goes to disk a block at a time; a keyed one is
        // sorted first, so it is kept until finish().
        if (keySize_ == 0 && records_.size() == perBlock_)
            streamBlock();
    }

    // Writes what is still held and completes the files; a second call after success does nothing.
    // The guards are released only at the very end, so a fault in any step removes every file of
    // the table when the writer is destroyed, and no .DB is left without its index or blobs.
    void finish()
    {
        if (finished_)
            return;
        if (keySize_ == 0)
            finishStreamed();
        else
            finishKeyed();
        if (blobs_)
            blobs_->finish();
        finished_ = true;
        // Needs no test for null: both ways of finishing go through dbFile(), even for a table
        // without records.
        dbGuard_->keep();
        if (mbGuard_)
            mbGuard_->keep();
        if (pxGuard_)
            pxGuard_->keep();
    }

private:
    HeaderSpec dataHeaderSpec(qint64 records, int blocks) const
    {
        HeaderSpec plan;
        plan.fileType = keySize_ > 0 ? 0 : 2;
        plan.recordSize = recordSize_;
        plan.blockSizeKB = layout_.blockSizeKB;
        plan.records = records;
        plan.blocks = blocks;
        plan.keyFields = layout_.keyFieldCount;
        plan.version = layout_.fileVersion;
        plan.codePage = layout_.codePage;
        plan.nextAutoIncrement = nextAutoIncrement_;
        plan.tableName = tableNameBytes();
        for (const OutField& field : fields_) {
            // The size byte of a BCD field tells its digits after the point, as its stored size is
            // the same for every BCD field.
            const int sizeByte = field.type->code == Bcd ? field.info.decimals : field.size;
            plan.descriptors.emplace_back(field.type->code, static_cast<quint8>(sizeByte));
            // The result is used without a test because resolveFields has already refused names
            // the code page cannot encode.
            plan.fieldNames.append(*codePage_.encode(field.info.name));
        }
        return plan;
    }

    // The .DB file, created with a header of the right size on first use;
    // the header's counts are written last.
    QFile& dbFile()
    {
        if (!dbFile_) {
            dbGuard_ = std::make_unique<FileGuard>(out_.db);
            dbFile_ = std::make_unique<QFile>(out_.db);
            if (!dbFile_->open(QIODevice::WriteOnly | QIODevice::Truncate))
                fault(out_.db, QStringLiteral("cannot create the file: %1").arg(dbFile_->errorString()));
            write(*dbFile_, headerBytes(dataHeaderSpec(0, 0)));
        }
        return *dbFile_;
    }

    // Overwrites the provisional header with the real counts and the final next auto-increment
    // value, then closes the file. Calling dbFile() here also creates the file for a table that
    // never got a block.
    void closeDb(qint64 records, int blocks)
    {
        QFile& db = dbFile();
        if (!db.seek(0))
            fault(out_.db, QStringLiteral("cannot write the file: %1").arg(db.errorString()));
        write(db, headerBytes(dataHeaderSpec(records, blocks)));
        if (!db.flush())
            fault(out_.db, QStringLiteral("cannot write the file: %1").arg(db.errorString()));
        db.close();
    }

    // Turns the records held into the next block. The block before it is
    // written now that its next block is known; the newest waits, as it
    // may be the last.
    void streamBlock()
    {
        // Block numbers are 16 bits wide in the headers and links, so 65535 is the last one
        // possible.
        if (streamedBlocks_ >= 0xFFFF)
            fault(out_.db, QStringLiteral("the records need more than 65535 blocks of %1 KB").arg(layout_.blockSizeKB));
        std::vector<const char*> order;
        for (size_t at : records_)
            order.push_back(store_.data() + at);
        const int number = ++streamedBlocks_;
        // Passing the block's own number as the last leaves its next link at 0, which is right if
        // no block follows; the link is patched below when one does.
        QByteArray block = blockBytes(order, 0, order.size(), recordSize_, layout_.blockSizeKB * 1024, number, number);
        QFile& db = dbFile();
        if (!pendingBlock_.isEmpty()) {
            // Sets the next link in the first two bytes of the waiting block. When block 3 is
            // made, block 2 gets next 3 and is written, and block 3 waits with next 0.
            putLe16(reinterpret_cast<uchar*>(pendingBlock_.data()), static_cast<quint16>(number));
            write(db, pendingBlock_);
        }
        pendingBlock_ = block;
        streamedRecords_ += static_cast<qint64>(records_.size());
        // The records were copied into the block, so their memory can be reused. An unkeyed table
        // thus holds about two blocks of data at a time, whatever its length.
        store_.clear();
        records_.clear();
    }

    // Turns the records left over into a last, partly filled block, then writes the waiting block
    // unchanged, as its next link of 0 now marks the end of the chain.
    void finishStreamed()
    {
        if (!records_.empty())
            streamBlock();
        QFile& db = dbFile();
        if (!pendingBlock_.isEmpty())
            write(db, pendingBlock_);
        pendingBlock_.clear();
        closeDb(streamedRecords_, streamedBlocks_);
    }

    // Sorts pointers to the records rather than the records, checks the keys, writes the blocks in
    // order and then builds the index over them. The .DB file is not created until the sort and
    // both checks have passed.
    void finishKeyed()
    {
        const int blockSize = layout_.blockSizeKB * 1024;
        std::vector<const char*> order;
        order.reserve(records_.size());
        for (size_t at : records_)
            order.push_back(store_.data() + at);
        const size_t keyBytes = static_cast<size_t>(keySize_);
        // Comparing from the start of the record is enough, because the key fields are the first
        // fields and so fill its first keySize_ bytes.
        std::stable_sort(order.begin(), order.end(),
                         [keyBytes](const char* a, const char* b) { return std::memcmp(a, b, keyBytes) < 0; });
        // After sorting, equal keys stand next to each other, so comparing neighbours finds every
        // duplicate. Blank keys count as equal too, since they are all zeros.
        for (size_t i = 1; i < order.size(); ++i)
            if (std::memcmp(order[i - 1], order[i], keyBytes) == 0)
                fault(out_.db, QStringLiteral("two records have the same key"));
        // Rounded up: 25 records at 10 to a block need 3 blocks, the last with 5. No records give
        // 0 blocks.
        const size_t blocks = (order.size() + perBlock_ - 1) / perBlock_;
        if (blocks > 0xFFFF)
            fault(out_.db,
                  QStringLiteral("%1 records need more than 65535 blocks of %2 KB")
                      .arg(order.size())
                      .arg(layout_.blockSizeKB));
        QFile& db = dbFile();
        std::vector<QByteArray> firstKeys;
        std::vector<int> counts;
        for (size_t b = 0; b < blocks; ++b) {
            const size_t from = b * perBlock_;
            const size_t count = std::min(perBlock_, order.size() - from);
            write(db,
                  blockBytes(order, from, count, recordSize_, blockSize, static_cast<int>(b + 1),
                             static_cast<int>(blocks)));
            // The index needs the first key of each block and how many records the block holds.
            // The key is copied out, as writeIndex knows nothing of the records.
            firstKeys.emplace_back(order[from], keySize_);
            counts.push_back(static_cast<int>(count));
        }
        closeDb(static_cast<qint64>(order.size()), static_cast<int>(blocks));
        writeIndex(firstKeys, counts);
    }

    // Tables before version 4 keep no code page; readers take their text
    // as code page 437, so that is what is written.
    static ParadoxLayout withTextCodePage(ParadoxLayout layout)
    {
        if (layout.fileVersion < 40)
            layout.codePage = 437;
        return layout;
    }

    // Passes the number through so that it can be checked inside the initialiser list, before a
    // CodePage is built from it.
    static int checkedCodePage(const QString& name, int codePage)
    {
        if (!codepages::CodePage::isKnown(codePage))
            fault(name, QStringLiteral("code page %1 is not known to this system").arg(codePage));
        return codePage;
    }

    // Falls back to the file's name without its last suffix when the layout names no table. A name
    // the code page cannot encode gives an empty one instead of a fault, unlike field names.
    QByteArray tableNameBytes() const
    {
        QString name = layout_.tableName;
        if (name.isEmpty())
            name = QFileInfo(out_.db).completeBaseName();
        std::optional<QByteArray> bytes = codePage_.encode(name);
        return bytes ? *bytes : QByteArray();
    }

    // Checks the layout and works out for each field its type, stored size and offset, and from
    // these the record size, key size and records per block. fields_ drives the encoding; written_
    // is the same list as callers get it, with the types and sizes actually used.
    void resolveFields()
    {
        const QString& name = out_.db;
        const int version = layout_.fileVersion;
        if (byteOfVersion(version) == 0)
            fault(name, QStringLiteral("%1 is not a Paradox file version (30, 35, 40, 50 or 70)").arg(version));
        const int kb = layout_.blockSizeKB;
        // Blocks of 1 to 4 KB go with every accepted version; 8, 16 and 32 KB need version 70.
        if (!(kb == 1 || kb == 2 || kb == 3 || kb == 4 || ((kb == 8 || kb == 16 || kb == 32) && version >= 70)))
            fault(name, QStringLiteral("blocks of %1 KB are not possible in a version %2 table").arg(kb).arg(version));
        if (layout_.fields.isEmpty() || layout_.fields.size() > 255)
            fault(name, QStringLiteral("a table needs 1 to 255 fields, not %1").arg(layout_.fields.size()));
        if (layout_.keyFieldCount < 0 || layout_.keyFieldCount > layout_.fields.size())
            fault(name,
                  QStringLiteral("%1 key fields of %2 fields").arg(layout_.keyFieldCount).arg(layout_.fields.size()));
        int offset = 0;
        for (qsizetype i = 0; i < layout_.fields.size(); ++i) {
            const FieldInfo& in = layout_.fields[i];
            OutField field;
            field.info = in;
            field.type = typeFor(in);
            if (!field.type)
                fault(name, QStringLiteral("field %1 has a type Paradox does not have").arg(in.name));
            const quint8 code = field.type->code;
            if (in.name.isEmpty() || in.name.size() > 25)
                fault(name, QStringLiteral("field name \"%1\" must have 1 to 25 characters").arg(in.name));
            if (!codePage_.encode(in.name))
                fault(name,
                      QStringLiteral("field name \"%1\" has characters code page %2 lacks")
                          .arg(in.name)
                          .arg(layout_.codePage));
            // Names that differ only in case count as the same, so "Name" and "NAME" are refused
            // together.
            for (qsizetype j = 0; j < i; ++j)
                if (layout_.fields[j].name.compare(in.name, Qt::CaseInsensitive) == 0)
                    fault(name, QStringLiteral("field name \"%1\" occurs twice").arg(in.name));
            if (code == Bcd) {
                // Digits after the point may come in decimals or, if that is 0, in size. A field
                // with size 4 and decimals 0 keeps 4 digits after the point.
                const int places = in.decimals > 0 ? in.decimals : in.size;
                if (places < 0 || places > 32)
                    fault(
                        name,
                        QStringLiteral("BCD field %1 cannot keep %2 digits after the point").arg(in.name).arg(places));
                field.size = bcdSize;
                field.info.size = places;
                field.info.decimals = places;
            } else if (field.type->fixedSize > 0) {
                field.size = field.type->fixedSize;
                field.info.size = field.size;
                field.info.decimals = code == Money ? 2 : 0;
            } else if (isBlob(code)) {
                const int leader = in.size;
                // Memo types must keep at least one leading byte in the record; other blob types
                // may keep none.
                const int least = (code == Memo || code == FormattedMemo) ? 1 : 0;
                if (leader < least || leader > 240)
                    fault(
                        name,
                        QStringLiteral("field %1 cannot keep %2 leading bytes in the record").arg(in.name).arg(leader));
                // The stored size is the leader plus the tail that encodeBlob fills with the
                // pointer, the length and a closing 16-bit number.
                field.size = leader + blobTailSize;
                field.info.size = leader;
                field.info.decimals = 0;
                needsBlobs_ = true;
            } else {
                if (in.size < 1 || in.size > 255)
                    fault(name, QStringLiteral("field %1 cannot have size %2").arg(in.name).arg(in.size));
                field.size = in.size;
                field.info.decimals = 0;
            }
            // The key is made of the first keyFieldCount fields, so its size is their sum. Every
            // stored size is above zero, hence keySize_ is 0 exactly when the table has no key,
            // which the rest of the class uses as its test.
            if (i < layout_.keyFieldCount) {
                if (isBlob(code))
                    fault(name, QStringLiteral("blob field %1 cannot be part of the key").arg(in.name));
                keySize_ += field.size;
            }
            // The type is taken from the Paradox type chosen, not from the request, so fields()
            // tells callers what the table really holds.
            field.info.type = field.type->type;
            field.info.nativeType = QLatin1String(field.type->name);
            field.offset = offset;
            offset += field.size;
            fields_.append(field);
            written_.append(field.info);
        }
        recordSize_ = offset;
        // Records are not split across blocks, so the division rounds down. The check that follows
        // refuses a record larger than the space in a block, which keeps perBlock_ at 1 or more.
        perBlock_ = static_cast<size_t>((layout_.blockSizeKB * 1024 - blockHeaderSize) / std::max(1, recordSize_));
        if (recordSize_ > layout_.blockSizeKB * 1024 - blockHeaderSize || recordSize_ > 0xFFFF)
            fault(name,
                  QStringLiteral("records of %1 bytes do not fit blocks of %2 KB")
                      .arg(recordSize_)
                      .arg(layout_.blockSizeKB));
    }

    [[noreturn]] void badValue(const OutField& field, const QVariant& value, const QString& why) const
    {
        fault(out_.db, QStringLiteral("field %1: the value \"%2\" %3").arg(field.info.name, value.toString(), why));
    }

    // Writes one value at p, which must be zeroed. A blank auto-increment value stays blank: no
    // number is assigned here.
    void encode(const OutField& field, const QVariant& value, uchar* p)
    {
        const quint8 code = field.type->code;
        if (code == AutoIncrement && value.isValid()) {
            bool ok = false;
            const qint64 v = value.toLongLong(&ok);
            // Keeps the counter above the values stored: with next 5, a value of 9 moves it to 10
            // and a value of 3 leaves it. The largest 32-bit value is left out because adding 1 to
            // it would overflow.
            if (ok && v >= nextAutoIncrement_ && v < 0x7FFFFFFF)
                nextAutoIncrement_ = static_cast<qint32>(v + 1);
        }
        if (!value.isValid() || value.isNull())
            return; // blank: zero bytes
        if (isBlob(code)) {
            encodeBlob(field, value, p);
            return;
        }
        const QString why = storeInRecord(field, codePage_, value, p);
        if (!why.isEmpty())
            badValue(field, value, why);
    }

    // Stores the beginning of the value in the record, and the whole value in the .MB file if it
    // is longer than the leader. Text is encoded in the table's code page first, so the lengths
    // count bytes.
    void encodeBlob(const OutField& field, const QVariant& value, uchar* p)
    {
        QByteArray bytes;
        if (isTextBlob(field.type->code)) {
            const std::optional<QByteArray> text = codePage_.encode(value.toString());
            if (!text)
                badValue(field, value, QStringLiteral("has characters code page %1 lacks").arg(layout_.codePage));
            bytes = *text;
        } else {
            bytes = value.toByteArray();
        }
        // An empty value leaves the field all zeros and so is stored just like a blank.
        if (bytes.isEmpty())
            return;
        if (field.type->code == Graphic) {
            QByteArray prefix(graphicPrefixSize, '\0');
            // The prefix tells the size of the picture alone, so it is taken before the prefix is
            // added; the length kept in the record below counts both.
            qToLittleEndian<quint32>(static_cast<quint32>(bytes.size()), prefix.data() + 4);
            bytes.prepend(prefix);
        }
        const int leader = field.size - blobTailSize;
        std::memcpy(p, bytes.constData(), static_cast<size_t>(std::min<qsizetype>(leader, bytes.size())));
        // A value that fits the leader needs no pointer. With a leader of 10, a value of 8 bytes
        // stays in the record, while one of 300 has its first 10 bytes there and all 300 in the
        // blob file.
        const quint32 pointer = bytes.size() <= leader ? 0 : blobs_->add(bytes);
        putLe32(p + leader, pointer);
        putLe32(p + leader + 4, static_cast<quint32>(bytes.size()));
        putLe16(p + leader + 8, 1);
    }

    // Builds the whole .PX body in memory, since its header needs totals known only at the end.
    // With 25 data blocks and 10 entries to a block, the lowest level takes blocks 1 to 3 and the
    // next one block 4, giving 2 levels, root 4 and 28 entries.
    void writeIndex(const std::vector<QByteArray>& firstKeys, const std::vector<int>& counts)
    {
        pxGuard_ = std::make_unique<FileGuard>(out_.px);
        const int blockSize = layout_.blockSizeKB * 1024;
        // An entry is the key followed by three 16-bit numbers: the block it points at, a record
        // count and a zero.
        const int entrySize = keySize_ + 6;
        const size_t perBlock = static_cast<size_t>((blockSize - blockHeaderSize) / entrySize);
        // Level by level: the lowest points at data blocks, each higher one at
        // the blocks of the level below, until one block holds the level.
        std::vector<QByteArray> entries;
        for (size_t i = 0; i < firstKeys.size(); ++i)
            entries.push_back(indexEntry(firstKeys[i], static_cast<int>(i + 1), counts[i]));
        QByteArray body;
        int blocksWritten = 0;
        int levels = 0;
        qint64 entryCount = 0;
        do {
            ++levels;
            // At least one block, so a table without records still gets an index with one empty
            // block as its root.
            const size_t blocks = std::max<size_t>(1, (entries.size() + perBlock - 1) / perBlock);
            if (blocksWritten + blocks > 0xFFFF)
                fault(out_.px, QStringLiteral("the index needs more than 65535 blocks"));
            // These point into entries, so entries must stay unchanged until the blocks of this
            // level have been copied into body.
            std::vector<const char*> pointers;
            for (const QByteArray& entry : entries)
                pointers.push_back(entry.constData());
            std::vector<QByteArray> upper;
            for (size_t b = 0; b < blocks; ++b) {
                const size_t from = b * perBlock;
                // The inner minimum keeps the unsigned subtraction from going below zero.
                const size_t count = std::min(perBlock, entries.size() - std::min(entries.size(), from));
                const int number = blocksWritten + static_cast<int>(b) + 1;
                QByteArray block = blockBytes(pointers, from, count, entrySize, blockSize, number,
                                              blocksWritten + static_cast<int>(blocks));
                // Each level is a chain of its own.
                uchar* h = reinterpret_cast<uchar*>(block.data());
                // Replaces the links blockBytes set, which run on across levels: for block 4 alone
                // above blocks 1 to 3, it would name 3 as the previous block, where 0 is wanted.
                putLe16(h + 0, static_cast<quint16>(b + 1 < blocks ? number + 1 : 0));
                putLe16(h + 2, static_cast<quint16>(b > 0 ? number - 1 : 0));
                body.append(block);
                if (count > 0) {
                    int sum = 0;
                    // An entry in a higher level carries the sum of the counts below it, read back
                    // from the entries themselves. indexEntry caps a count at 32767, so in large
                    // tables the higher counts stop there.
                    for (size_t i = 0; i < count; ++i)
                        sum += getShort(reinterpret_cast<const uchar*>(entries[from + i].constData()) + keySize_ + 2);
                    upper.push_back(indexEntry(entries[from].left(keySize_), number, sum));
                }
            }
            entryCount += static_cast<qint64>(entries.size());
            blocksWritten += static_cast<int>(blocks);
            entries = std::move(upper);
        } while (entries.size() > 1);

        HeaderSpec plan;
        plan.index = true;
        plan.fileType = 1;
        plan.recordSize = entrySize;
        plan.blockSizeKB = layout_.blockSizeKB;
        plan.records = entryCount;
        plan.blocks = blocksWritten;
        plan.version = layout_.fileVersion;
        plan.codePage = layout_.codePage;
        // The loop ends with a level of a single block, and that block was written last, so its
        // number equals the count of blocks.
        plan.indexRoot = blocksWritten;
        plan.indexLevels = levels;
        plan.tableName = tableNameBytes();
        for (int i = 0; i < layout_.keyFieldCount; ++i) {
            const OutField& field = fields_[i];
            const int sizeByte = field.type->code == Bcd ? field.info.decimals : field.size;
            plan.descriptors.emplace_back(field.type->code, static_cast<quint8>(sizeByte));
        }
        QFile px(out_.px);
        if (!px.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fault(out_.px, QStringLiteral("cannot create the file: %1").arg(px.errorString()));
        write(px, headerBytes(plan));
        write(px, body);
        if (!px.flush())
            fault(out_.px, QStringLiteral("cannot write the file: %1").arg(px.errorString()));
    }

    // key must be exactly keySize_ bytes long, because the numbers are placed at that offset.
    QByteArray indexEntry(const QByteArray& key, int block, int count) const
    {
        QByteArray entry = key;
        entry.append(6, '\0');
        uchar* tail = reinterpret_cast<uchar*>(entry.data()) + keySize_;
        putShort(tail, static_cast<qint16>(block));
        putShort(tail + 2, static_cast<qint16>(std::min(count, 32767)));
        putShort(tail + 4, 0);
        return entry;
    }

    // A short write counts as a failure too, so a full disk ends in a fault.
    static void write(QFile& file, const QByteArray& bytes)
    {
        if (file.write(bytes) != bytes.size())
            fault(file.fileName(), QStringLiteral("cannot write the file: %1").arg(file.errorString()));
    }

    ParadoxOutputPaths out_;
    ParadoxLayout layout_;
    codepages::CodePage codePage_;
    qint32 nextAutoIncrement_;
    // Declared before dbFile_, and so destroyed after it: the file is closed by the time the guard
    // removes it. mbGuard_ and blobs_ stand in the same order for the same reason.
    std::unique_ptr<FileGuard> dbGuard_;
    std::unique_ptr<QFile> dbFile_;
    QByteArray pendingBlock_; // the newest block of an unkeyed table, not yet written
    int streamedBlocks_ = 0;
    qint64 streamedRecords_ = 0;
    size_t perBlock_ = 1;
    std::unique_ptr<FileGuard> mbGuard_;
    std::unique_ptr<FileGuard> pxGuard_;
    QList<OutField> fields_;
    QList<FieldInfo> written_;
    int recordSize_ = 0;
    int keySize_ = 0;
    bool needsBlobs_ = false;
    bool finished_ = false;
    std::unique_ptr<BlobWriter> blobs_;
    // Encoded records one after another, recordSize_ bytes each: at most one block's worth for an
    // unkeyed table, all of them for a keyed one.
    std::vector<char> store_;
    // Where each record starts in store_, in the order appended.
    std::vector<size_t> records_;
};

ParadoxWriter::ParadoxWriter(const ParadoxOutputPaths& out, const ParadoxLayout& layout)
    : impl_(std::make_unique<Impl>(out, layout))
{
}

// Destroying a writer without a successful finish() removes the files it has created, through the
// guards held by Impl.
ParadoxWriter::~ParadoxWriter() = default;

void ParadoxWriter::append(const engine::Record& record)
{
    impl_->append(record);
}
void ParadoxWriter::finish()
{
    impl_->finish();
}
const QList<FieldInfo>& ParadoxWriter::fields() const
{
    return impl_->fields();
}
qint32 ParadoxWriter::nextAutoIncrement() const
{
    return impl_->nextAutoIncrement();
}

// Writes a complete table in one call. The records of a keyed table may come in any order, as
// finish() sorts them. If a value or a file operation faults, the exception leaves nothing of the
// table behind.
void writeParadoxTable(const ParadoxOutputPaths& out, const ParadoxLayout& layout, const QList<engine::Record>& records)
{
    ParadoxWriter writer(out, layout);
    for (const Record& record : records)
        writer.append(record);
    writer.finish();
}

class ParadoxValueOrder::Impl {
public:
    // Works out the sizes as the writer does but does not check the layout: a field without a
    // Paradox type is kept, so that field indexes still match, and simply gets no stored bytes.
    explicit Impl(const ParadoxLayout& layout) : codePage_(layout.codePage)
    {
        for (const FieldInfo& info : layout.fields) {
            OutField field;
            field.info = info;
            field.type = typeFor(info);
            if (field.type && field.type->code == Bcd) {
                field.size = bcdSize;
                // The same choice as in the writer, so that BCD values are encoded with the same
                // number of digits after the point.
                field.info.decimals = info.decimals > 0 ? info.decimals : info.size;
            } else if (field.type && field.type->fixedSize > 0) {
                field.size = field.type->fixedSize;
            } else {
                field.size = info.size;
            }
            fields_.append(field);
        }
    }

    // Answers the bytes the value would have in a record, or nothing if the index is out of range,
    // the type is unknown or the value cannot be stored. A blank gives zeros of the full field
    // size, but an empty array for a memo or blob.
    std::optional<QByteArray> storedBytes(int field, const QVariant& value) const
    {
        if (field < 0 || field >= fields_.size() || !fields_[field].type)
            return std::nullopt;
        const OutField& out = fields_[field];
        const bool blank = !value.isValid() || value.isNull();
        // Memos and blobs are no keys in the file; an index over one in
        // memory follows the bytes of the whole value.
        if (isBlob(out.type->code)) {
            if (blank)
                return QByteArray();
            if (isTextBlob(out.type->code))
                return codePage_.encode(value.toString());
            return value.toByteArray();
        }
        QByteArray bytes(out.size, '\0');
        if (!blank && !storeInRecord(out, codePage_, value, reinterpret_cast<uchar*>(bytes.data())).isEmpty())
            return std::nullopt;
        return bytes;
    }

    // Values kept in the record take at most 255 bytes, so the common case
    // compares them in buffers on the stack; nothing when it does not apply.
    std::optional<int> compareInRecord(int field, const QVariant& a, const QVariant& b) const
    {
        if (field < 0 || field >= fields_.size() || !fields_[field].type)
            return std::nullopt;
        const OutField& out = fields_[field];
        constexpr int largest = 256;
        if (isBlob(out.type->code) || out.size <= 0 || out.size > largest)
            return std::nullopt;
        // Both buffers start as zeros, which stands for a blank and pads short values, so all
        // out.size bytes can be compared.
        std::array<uchar, largest> x{};
        std::array<uchar, largest> y{};
        const bool xStored = store(out, a, x.data());
        const bool yStored = store(out, b, y.data());
        // If either value cannot be stored, the caller has to find out which one and order them by
        // other means.
        if (!xStored || !yStored)
            return std::nullopt;
        const int order = std::memcmp(x.data(), y.data(), static_cast<size_t>(out.size));
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }

private:
    // A blank succeeds without writing, leaving the zeros of the buffer. It therefore sorts before
    // every other value except one stored as zeros itself, such as an empty text, which compares
    // as equal.
    bool store(const OutField& out, const QVariant& value, uchar* p) const
    {
        return !value.isValid() || value.isNull() || storeInRecord(out, codePage_, value, p).isEmpty();
    }

    codepages::CodePage codePage_;
    QList<OutField> fields_;
};

ParadoxValueOrder::ParadoxValueOrder(const ParadoxLayout& layout) : impl_(std::make_unique<Impl>(layout)) { }

ParadoxValueOrder::~ParadoxValueOrder() = default;

std::optional<QByteArray> ParadoxValueOrder::storedBytes(int field, const QVariant& value) const
{
    return impl_->storedBytes(field, value);
}

// Tries three ways in turn: the stored bytes on the stack, then the stored bytes as arrays, which
// also covers memos and blobs, and last the text of the values. The answer is -1, 0 or 1.
int ParadoxValueOrder::compare(int field, const QVariant& a, const QVariant& b) const
{
    if (const std::optional<int> order = impl_->compareInRecord(field, a, b))
        return *order;
    const std::optional<QByteArray> x = storedBytes(field, a);
    const std::optional<QByteArray> y = storedBytes(field, b);
    if (x && y) {
        const int order = x->compare(*y);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // A value that can be stored goes before one that cannot, which keeps the order consistent
    // when sorting a mixture of both.
    if (x || y)
        return x ? -1 : 1;
    // Reached when neither value has stored bytes, for instance for a field of unknown type; their
    // text still gives them a fixed order.
    const int byText = QString::compare(a.toString(), b.toString());
    return byText < 0 ? -1 : (byText > 0 ? 1 : 0);
}

} // namespace engine::paradox
