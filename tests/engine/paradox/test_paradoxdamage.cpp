// Damaged Paradox tables: each fault in a header, a block chain, a record
// or the blob file gives an EngineError that names the file and the fault,
// never a crash, a hang or a read outside the file.
#include "paradoxfixture.h"

#include "engine/engineerror.h"

#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace engine;
using namespace engine::paradox;
using namespace paradoxfixture;

namespace {

// A keyed table over several 1 KB blocks, with memos in the .MB file in
// sub-allocated entries and in a block of their own.
struct Sample {
    // Holds the paths of the written files and byte copies of them; faultIsNamed edits the copies
    // and writes them back over the files.
    ParadoxOutputPaths out;
    QByteArray db;
    QByteArray mb;
    // Both sizes are read from the header before any damage, so the offsets below stay right in
    // the cases that overwrite those header fields.
    int headerSize = 0;
    int recordSize = 0;
    // Blocks are numbered from 1 and follow the header directly: block 3 starts at headerSize +
    // 2048. The 1024 must match the blockSizeKB set in makeSample.
    int blockOffset(int block) const { return headerSize + (block - 1) * 1024; }
    // The records of a block start after its 6-byte head; index counts from 0 within the block.
    int recordOffset(int block, int index) const { return blockOffset(block) + 6 + index * recordSize; }
};

// Writes a sound table with the engine's own writer and takes its bytes, so that a case has to
// spoil just the part it is about.
Sample makeSample(const QString& dir)
{
    Sample sample;
    sample.out = pathsIn(dir, "DAMAGE");
    ParadoxLayout layout;
    layout.blockSizeKB = 1;
    layout.keyFieldCount = 1;
    layout.fields = {field("Id", "Long"), field("When", "Time"), field("Text", "Memo", 4)};
    QList<Record> records;
    // Memo 0 has 5000 characters and gets a blob block of its own, the others have 100 and share
    // blocks. None fits the 4 leading bytes kept in the record, so all of them need the .MB file.
    for (int i = 0; i < 100; ++i)
        records.append({qint64(i), QTime(1, 2, 3), QString(i == 0 ? 5000 : 100, QChar('a' + i % 26))});
    writeParadoxTable(sample.out, layout, records);
    sample.db = readFile(sample.out.db);
    sample.mb = readFile(sample.out.mb);
    sample.headerSize = le16(sample.db, 2);
    sample.recordSize = le16(sample.db, 0);
    return sample;
}

// Each value picks one case of the switch in faultIsNamed; a new one needs a case there and a row
// in faultIsNamed_data.
enum class Damage {
    TooShort,
    CutInHeader,
    CutInBlocks,
    RecordSizeLies,
    FieldCountLies,
    RecordCountTooLarge,
    RecordCountTooSmall,
    FirstBlockOutOfRange,
    LinkOutOfRange,
    LinkCycle,
    BlockCountTooLarge,
    LastOffsetUneven,
    HeaderSizeTooSmall,
    NotADataFile,
    BlockSizeCode,
    BlockSizeOfLaterVersion,
    UnknownVersion,
    TimeOutOfRange,
    BlobPointerPastFile,
    BlobLengthLies,
    BlobInLeaderTooLong,
    BlobBlockType,
    BlobEntryEmpty,
    BlobOwnBlockLengthLies,
    BlobFileMissing,
    BlobFileTruncated,
    BlobFileBlockSize,
    BlobFileNotABlobFile,
};

} // namespace

// Lets the enum travel through the test's data columns. The macro specializes a template and has
// to stand at global scope, after the namespace is closed.
Q_DECLARE_METATYPE(Damage)

class TestParadoxDamage : public QObject {
    Q_OBJECT

private slots:
    void faultIsNamed_data();
    void faultIsNamed();
    void notATableFile();
};

void TestParadoxDamage::faultIsNamed_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<bool>("inBlobFile"); // the message names the .MB file, not the .DB
    // A part of the expected message, not the whole of it.
    QTest::addColumn<QString>("fault");

    QTest::newRow("file shorter than a header") << Damage::TooShort << false << "too short";
    QTest::newRow("cut inside the header") << Damage::CutInHeader << false << "header size";
    QTest::newRow("cut inside the blocks") << Damage::CutInBlocks << false << "more than the file's";
    QTest::newRow("record size lies") << Damage::RecordSizeLies << false << "record size";
    QTest::newRow("field count lies") << Damage::FieldCountLies << false << "type code";
    QTest::newRow("record count too large") << Damage::RecordCountTooLarge << false << "more than the file's";
    QTest::newRow("record count too small") << Damage::RecordCountTooSmall << false << "more records than";
    QTest::newRow("first block out of range") << Damage::FirstBlockOutOfRange << false << "first block";
    QTest::newRow("block link out of range") << Damage::LinkOutOfRange << false << "points to block 999";
    QTest::newRow("block links in a cycle") << Damage::LinkCycle << false << "returns to block 1";
    QTest::newRow("block holds too many records") << Damage::BlockCountTooLarge << false << "more than fit";
    QTest::newRow("last record offset uneven") << Damage::LastOffsetUneven << false << "offset of its last record";
    QTest::newRow("header size too small") << Damage::HeaderSizeTooSmall << false << "header size";
    QTest::newRow("an index file, not a table") << Damage::NotADataFile << false << "file type 1";
    QTest::newRow("block size code") << Damage::BlockSizeCode << false << "block size code 5";
    QTest::newRow("16 KB blocks in a version 4 table")
        << Damage::BlockSizeOfLaterVersion << false << "block size code 16";
    QTest::newRow("unknown version") << Damage::UnknownVersion << false << "file version byte";
    QTest::newRow("time past the day") << Damage::TimeOutOfRange << false << "not a time of day";
    QTest::newRow("blob pointer past the blob file") << Damage::BlobPointerPastFile << true << "outside the blob file";
    QTest::newRow("blob length lies") << Damage::BlobLengthLies << true << "its blob entry says";
    // The value lies in the record itself here, so the message names the .DB file.
    QTest::newRow("leading bytes said to hold more") << Damage::BlobInLeaderTooLong << false << "leading bytes";
    QTest::newRow("blob block of the wrong type") << Damage::BlobBlockType << true << "type 4";
    QTest::newRow("blob entry empty") << Damage::BlobEntryEmpty << true << "holds no value";
    QTest::newRow("own blob block length lies") << Damage::BlobOwnBlockLengthLies << true << "the blob block at offset";
    // The .DB file is named, as it is the one that asks for blobs.
    QTest::newRow("blob file missing") << Damage::BlobFileMissing << false << "blob file is missing";
    QTest::newRow("blob file cut short") << Damage::BlobFileTruncated << true << "past the end of the blob file";
    QTest::newRow("blob file of another block size") << Damage::BlobFileBlockSize << true << "blocks of 2048";
    QTest::newRow("blob file without its header") << Damage::BlobFileNotABlobFile << true << "not a blob file header";
}

void TestParadoxDamage::faultIsNamed()
{
    QFETCH(Damage, damage);
    QFETCH(bool, inBlobFile);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    Sample s = makeSample(dir.path());
    QByteArray& db = s.db;
    QByteArray& mb = s.mb;
    // The cases below touch blocks 1 to 3. A record takes 22 bytes, so a 1 KB block holds at most
    // 46 and 100 records need three blocks.
    QVERIFY(le16(db, 0x0C) >= 3);
    const int firstMemo = s.recordOffset(1, 0) + 8; // record 0: Id (4), When (4), Text (4 + 10)
    const int secondMemo = s.recordOffset(1, 1) + 8;
    // After the 4 leading bytes come the blob pointer and then the length, 4 bytes each. The
    // pointer's upper 24 bits are the offset of the blob block, its low byte is the entry number,
    // or 0xFF for a block of its own.
    auto memoPointer = [&](int memo) { return quint32(le16(db, memo + 4)) | (quint32(le16(db, memo + 6)) << 16); };
    switch (damage) {
    case Damage::TooShort:
        db.truncate(40);
        break;
    case Damage::CutInHeader:
        // The header size field at offset 2 survives the cut and now promises more bytes than the
        // file has.
        db.truncate(s.headerSize / 2);
        break;
    case Damage::CutInBlocks:
        // Of block 3 only 100 bytes remain: after the 6-byte head there is room for four whole
        // records.
        db.truncate(s.blockOffset(3) + 100);
        break;
    case Damage::RecordSizeLies:
        // 23 instead of the 22 bytes that the three fields add up to.
        putLe16(db, 0, s.recordSize + 1);
        break;
    case Damage::FieldCountLies:
        // With 200 fields claimed and three described, the reader runs into header bytes that are
        // no field types, hence the "type code" message.
        putLe16(db, 0x21, 200);
        break;
    case Damage::RecordCountTooLarge:
        putLe32(db, 6, 100000);
        break;
    case Damage::RecordCountTooSmall:
        putLe32(db, 6, 10);
        break;
    case Damage::FirstBlockOutOfRange:
        putLe16(db, 0x0E, 500);
        break;
    case Damage::LinkOutOfRange:
        // The first two bytes of a block are the number of the next one.
        putLe16(db, s.blockOffset(1), 999);
        break;
    case Damage::LinkCycle:
        // The chain would run 1, 2, 1, 2 without end if the reader did not notice the return.
        putLe16(db, s.blockOffset(2), 1);
        break;
    case Damage::BlockCountTooLarge:
        // The third 16-bit word of a block is the offset of its last record from its first. 200 *
        // 22 = 4400 means 201 records in a block of 1024 bytes.
        putLe16(db, s.blockOffset(1) + 4, 200 * s.recordSize);
        break;
    case Damage::LastOffsetUneven:
        // 23 is no multiple of the record size 22, so no record can start there.
        putLe16(db, s.blockOffset(1) + 4, s.recordSize + 1);
        break;
    case Damage::HeaderSizeTooSmall:
        putLe16(db, 2, 0x40);
        break;
    case Damage::NotADataFile:
        db[4] = 1;
        break;
    case Damage::BlockSizeCode:
        db[5] = 5;
        break;
    case Damage::BlockSizeOfLaterVersion:
        // Both bytes change together: size code 16 is fine in a version 7 table and becomes a
        // fault once the version byte names an older one.
        db[5] = 16;
        db[0x39] = 9;
        break;
    case Damage::UnknownVersion:
        db[0x39] = 0x42;
        break;
    case Damage::TimeOutOfRange:
        // Times are stored high byte first with the sign bit inverted. 1:02:03 is 3723000 ms; 0x90
        // as the first byte adds 0x10000000, giving 272158456 ms, more than the 86400000 of a day.
        db[s.recordOffset(1, 2) + 4] = char(0x90);
        break;
    case Damage::BlobPointerPastFile:
        // Block offset 0x00A00000 is 10 MB, far behind the end of this small blob file; 0x3F is a
        // plain entry number.
        putLe32(db, secondMemo + 4, 0x00A00000u | 0x3Fu);
        break;
    case Damage::BlobLengthLies:
        // The record now claims 101 bytes while the entry in the blob block still says 100.
        putLe32(db, secondMemo + 8, 101);
        break;
    case Damage::BlobInLeaderTooLong:
        // Pointer 0 means that the value has no blob, so a length of 5 cannot be met by the 4
        // leading bytes.
        putLe32(db, secondMemo + 4, 0);
        putLe32(db, secondMemo + 8, 5);
        break;
    case Damage::BlobBlockType:
        // The mask drops the entry number and leaves the block's offset, where its type byte
        // stands.
        mb[int(memoPointer(secondMemo) & 0xFFFFFF00u)] = 4;
        break;
    case Damage::BlobEntryEmpty: {
        const quint32 pointer = memoPointer(secondMemo);
        // Entries of 5 bytes follow a 12-byte block head; the last byte of this one is cleared.
        // For entry 0x3F that is byte 12 + 315 + 4 = 331 of the block.
        mb[int((pointer & 0xFFFFFF00u) + 12 + 5 * (pointer & 0xFF) + 4)] = 0;
        break;
    }
    case Damage::BlobOwnBlockLengthLies: {
        const quint32 pointer = memoPointer(firstMemo);
        // The case needs the long memo in a block of its own; in a shared block the bytes changed
        // next would mean something else.
        QCOMPARE(pointer & 0xFF, 0xFFu);
        // The length in the blob block's head now disagrees with the 5000 in the record.
        putLe32(mb, int(pointer & 0xFFFFFF00u) + 3, 4999);
        break;
    }
    case Damage::BlobFileMissing:
        QVERIFY(QFile::remove(s.out.mb));
        break;
    case Damage::BlobFileTruncated:
        // Keeps the 4096-byte header block whole and cuts 100 bytes into what follows, so the
        // header check passes and a blob read meets the end.
        mb.truncate(4096 + 100);
        break;
    case Damage::BlobFileBlockSize:
        putLe16(mb, 0x0B, 2048);
        break;
    case Damage::BlobFileNotABlobFile:
        mb[0] = 3;
        break;
    }
    writeFile(s.out.db, db);
    // Writing unconditionally would bring back the file that BlobFileMissing has removed.
    if (QFile::exists(s.out.mb))
        writeFile(s.out.mb, mb);

    try {
        // All records are read, not just the header, because many of these faults show only when a
        // block or a blob is reached.
        const QList<Record> records = readAll(s.out.db);
        QFAIL(qPrintable(QString("the damaged table read as %1 records").arg(records.size())));
    } catch (const EngineError& error) {
        const QString expectedFile = inBlobFile ? s.out.mb : s.out.db;
        QVERIFY2(error.message().startsWith(expectedFile + ": "), qPrintable(error.message()));
        QVERIFY2(error.message().contains(fault), qPrintable(error.message()));
    }
}

void TestParadoxDamage::notATableFile()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("FOLDER.DB");
    // A folder with a table's name exists but cannot be read as a file, unlike the missing path
    // next to it.
    QVERIFY(QDir().mkdir(folder));
    const QString missing = dir.filePath("MISSING.DB");
    for (const QString& path : {folder, missing}) {
        try {
            readAll(path);
            QFAIL("read something that is no table");
        } catch (const EngineError& error) {
            // Just the leading path is checked; the rest of the message is left open.
            QVERIFY2(error.message().startsWith(path + ": "), qPrintable(error.message()));
        }
    }
}

QTEST_GUILESS_MAIN(TestParadoxDamage)
#include "test_paradoxdamage.moc"
