// Makes the seed inputs of fuzz_paradox with our own writer: small tables
// of every field type, keyed and unkeyed, with blobs in each of the .MB
// file's kinds of block, in several versions and block sizes, and two of
// them protected by the fuzzer's password (scrambled by pxlib's routines).
#include "paradoxfuzzinput.h"

#include "engine/engineerror.h"
#include "engine/paradox/paradoxtable.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

using namespace engine;
using namespace engine::paradox;

// Exported by libpx without a declaration in its public header.
extern "C" {
// C linkage carries no parameter types, so these three declarations must match the library's
// definitions by hand; a wrong type would still link and then pass garbage.
long px_passwd_checksum(const char* password);
void px_encrypt_db_block(unsigned char* src, unsigned char* dest, unsigned long encryption, unsigned long blocksize,
                         unsigned long blockno);
void px_encrypt_mb_block(unsigned char* src, unsigned char* dest, unsigned long encryption, unsigned long blocksize);
}

namespace {

// Overwrites four bytes in place, low byte first, so offset + 3 must lie inside the array.
// 0xFF00FF00 is stored as 00 FF 00 FF.
void putLe32(QByteArray& bytes, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Protects a table of ours as Paradox does: the checksum in the header
// (in the fixed part before version 4, further on from version 4), every
// data block and the whole blob file scrambled.
void protect(QByteArray& db, QByteArray& mb)
{
    // The same 32-bit key is stored in the header and drives the scrambling below, so a reader
    // that accepts the password can also undo the blocks.
    const auto key = static_cast<quint32>(px_passwd_checksum(paradoxfuzz::password));
    // The casts to uchar stop bytes from 0x80 up from turning negative where char is signed. Bytes
    // 00 08 give 2048.
    const int headerSize = static_cast<uchar>(db[2]) | (static_cast<uchar>(db[3]) << 8);
    const int blockSize = static_cast<uchar>(db[5]) * 1024;
    if (static_cast<uchar>(db[0x39]) >= 5) {
        // In this layout 0x25 holds a fixed marker and the checksum itself goes to 0x5C.
        putLe32(db, 0x25, 0xFF00FF00u);
        putLe32(db, 0x5C, key);
    } else {
        putLe32(db, 0x25, key);
    }
    auto* bytes = reinterpret_cast<unsigned char*>(db.data());
    // Blocks count from 1, and the number goes into the scrambling. Only whole blocks are taken:
    // with a header of 2048, blocks of 2048 and a file of 6144 bytes, numbers 1 and 2 pass and 3
    // would end at 8192. The block size must not be zero, or the end would not move.
    for (qsizetype number = 1; headerSize + number * blockSize <= db.size(); ++number) {
        unsigned char* block = bytes + headerSize + (number - 1) * blockSize;
        px_encrypt_db_block(block, block, key, static_cast<unsigned long>(blockSize),
                            static_cast<unsigned long>(number));
    }
    // The blob file goes through in one call with its full length as the block size, and is
    // skipped for a table without blobs.
    if (!mb.isEmpty())
        px_encrypt_mb_block(reinterpret_cast<unsigned char*>(mb.data()), reinterpret_cast<unsigned char*>(mb.data()),
                            key, static_cast<unsigned long>(mb.size()));
}

FieldInfo field(const QString& name, const QString& nativeType, int size = 0)
{
    FieldInfo info;
    info.name = name;
    info.nativeType = nativeType;
    info.size = size;
    // For BCD the one size argument also sets the decimals, so field("B", "BCD", 2) has two; other
    // types get 0.
    info.decimals = nativeType == QLatin1String("BCD") ? size : 0;
    return info;
}

// A file that cannot be opened reads as empty, which is how a table without a .MB file gets an
// empty blob part.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the last record of a table's last block ends (1 KB blocks or any: the block size is in the header).
int endOfLastRecord(const QByteArray& db)
{
    const auto le16 = [&](int at) { return int(uchar(db[at])) | (int(uchar(db[at + 1])) << 8); };
    // Start of the last block: with a header of 2048, a count of 3 and 1 KB blocks it is 2048 + 2
    // * 1024 = 4096.
    const int offset = le16(2) + (le16(0x10) - 1) * uchar(db[5]) * 1024;
    // The word at offset + 4 places the last record relative to the end of the 6-byte block head,
    // and the word at 0 adds one record length. With 100 and 50 the end is offset + 156. It is
    // read as signed, so minus one record length gives the end of the head itself.
    return offset + 6 + qint16(le16(offset + 4)) + le16(0);
}

using Patch = std::function<void(QByteArray& db)>;

// Returns false when the seed cannot be written in full; an EngineError from the table writer
// passes through to main.
bool makeSeed(const QString& seedDir, const QString& name, const ParadoxLayout& layout, const QList<Record>& records,
              bool isProtected = false, const Patch& patch = {})
{
    // A fresh directory for each seed, so no T.MB of an earlier table can be picked up.
    QTemporaryDir work;
    const ParadoxOutputPaths out{work.filePath("T.DB"), work.filePath("T.MB"), work.filePath("T.PX")};
    writeParadoxTable(out, layout, records);
    QFile seed(QDir(seedDir).filePath(name));
    QByteArray db = readFile(out.db);
    QByteArray mb = readFile(out.mb);
    if (patch)
        patch(db);
    // Protection comes after the patch, because patches find and edit plain bytes.
    if (isProtected)
        protect(db, mb);
    const QByteArray bytes = paradoxfuzz::join(db, mb);
    return seed.open(QIODevice::WriteOnly | QIODevice::Truncate) && seed.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_paradox_seeds DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    try {
        ParadoxLayout types;
        types.blockSizeKB = 1;
        types.fields = {field("A", "Alpha", 8),      field("D", "Date"),   field("S", "Short"),
                        field("I", "Long"),          field("M", "Money"),  field("N", "Number"),
                        field("L", "Logical"),       field("T", "Time"),   field("TS", "Timestamp"),
                        field("P", "Autoincrement"), field("B", "BCD", 2), field("Y", "Bytes", 3)};
        // Values match the fields by position. The rows cross zero and 1900: Short runs from -15
        // to 14, the dates from 1890 to 1919, and the BCD text from -10.25 to 19.25. The Bytes
        // value needs its explicit length to keep the zero byte.
        QList<Record> rows;
        for (int i = 0; i < 30; ++i)
            rows.append({QString("r%1").arg(i), QDate(1890 + i, 1, 1), i - 15, i * 1000, i * 1.5, -i * 0.25, i % 2 == 0,
                         QTime(i % 24, 0), QDateTime(QDate(2000, 1, 1), QTime(0, i), Qt::UTC), i + 1,
                         QString("%1.25").arg(i - 10), QByteArray("x\0y", 3)});
        // One row of twelve null values, one for each field.
        rows.append(Record(12));
        bool ok = makeSeed(dir, "types", types, rows);

        ParadoxLayout keyed = types;
        keyed.keyFieldCount = 2;
        keyed.fileVersion = 40;
        keyed.codePage = 866;
        // The first 30 rows only, which leaves out the row of nulls. After a failed seed, the &&
        // chain skips the rest.
        ok = ok && makeSeed(dir, "keyed", keyed, rows.mid(0, 30));

        ParadoxLayout blobs;
        blobs.fileVersion = 50;
        blobs.blockSizeKB = 2;
        blobs.fields = {field("Id", "Short"),      field("Memo", "Memo", 4),
                        field("Bin", "Binary", 0), field("Fmt", "Formatted Memo", 1),
                        field("Ole", "OLE", 0),    field("Pic", "Graphic", 2)};
        QList<Record> blobRows;
        for (int i = 0; i < 6; ++i) {
            // Memo lengths grow as 0, 150, 600, 1350, 2400 and 3750, so the rows range from an
            // empty blob to ones larger than the 2 KB data block.
            const int length = i * i * 150;
            blobRows.append({i, QString(length, QChar('m')), QByteArray(length + 3, char(i)), QString(i, QChar('f')),
                             QByteArray(i * 500, 'o'), QByteArray(3, 'g')});
        }
        ok = ok && makeSeed(dir, "blobs", blobs, blobRows);
        // Same rows as the seed before, so the two differ only by the protection.
        ok = ok && makeSeed(dir, "blobs-protected", blobs, blobRows, true);

        ParadoxLayout old;
        old.fileVersion = 30;
        old.codePage = 437;
        old.fields = {field("Name", "Alpha", 12), field("Amount", "Number")};
        ok = ok && makeSeed(dir, "version3", old, {{QString("one"), 1.0}, {QString("two"), 2.0}});
        ok = ok && makeSeed(dir, "version3-protected", old, {{QString("one"), 1.0}, {QString("two"), 2.0}}, true);

        // Tables as other programs wrote them.
        ok = ok && makeSeed(dir, "last-block-cut", types, rows, false, [](QByteArray& db) {
                 // The file then ends right after its last record instead of at a block boundary.
                 db.truncate(endOfLastRecord(db));
             });
        ParadoxLayout roman8;
        roman8.codePage = 1051;
        roman8.fields = {field("A\u00f1o", "Alpha", 10), field("N", "Short")};
        ok = ok &&
            makeSeed(dir, "sort-order-roman8", roman8, {{QString("\u00e9\u00f1\u00df"), 1}}, false, [](QByteArray& db) {
                 db[0x6A] = 0;
                 db[0x6B] = 0;
                 const int at = int(db.indexOf(QByteArray("ascii\0", 6)));
                 // Nine bytes replace nine, so nothing after the name moves. If the name is not
                 // found, the seed is still written without this change.
                 if (at > 0)
                     db.replace(at, 9, QByteArray("BLROM800\0", 9));
             });
        ParadoxLayout bcd;
        bcd.fields = {field("Amount", "BCD", 14)};
        ok = ok &&
            makeSeed(dir, "bcd-unwritten-digits", bcd, {{QString("123.45")}, {QString("-0.5")}}, false,
                     [](QByteArray& db) {
                         // Header size plus the 6-byte block head is the first record of the first
                         // block, for example 2048 + 6 = 2054.
                         const int first = (int(uchar(db[2])) | (int(uchar(db[3])) << 8)) + 6;
                         // Two digits share a byte, so 19 to 31 map to bytes first + 10 to first +
                         // 16; the second record stays as written.
                         for (int digit = 19; digit < 32; ++digit)
                             db[first + 1 + digit / 2] = char(0xAA);
                     });
        ParadoxLayout picture;
        picture.fields = {field("Pic", "Graphic", 10)};
        // One picture of 62 bytes, beyond the field size of 10, and one of 4 bytes that has little
        // more than the "BM" start.
        ok = ok &&
            makeSeed(dir, "graphic-bmp", picture, {{QByteArray("BM") + QByteArray(60, 'p')}, {QByteArray("BMxy")}});
        // A seed that could not be written ends here with status 1 and no message; only engine
        // errors are printed.
        return ok ? 0 : 1;
    } catch (const EngineError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
