// Paradox tables (.DB with their .MB blob file and .PX primary index):
// reading a table's header, streaming its records, and writing a whole
// new table to paths the caller names.
//
// Reading treats every byte as hostile: a fault in a header, a block, a
// record or a blob raises EngineError naming the file and the fault. The
// files are opened read-only and never changed. A password-protected
// table is recognised from its header (which is not encrypted): its fields
// can be read without a password. Opening its records takes the password
// remembered in engine::session(), or else asks the session's password
// source once; a password that matches the header's checksum is remembered
// and unlocks the blocks and the blob file, anything else (no source, no
// answer, a wrong password) raises EngineError naming the table.
//
// Field sizes (FieldInfo::size) are counted as Paradox counts them: the
// characters of an alpha field, the bytes of a bytes field, the leading
// bytes a memo or blob keeps in the record, the digits after the point of
// a BCD field (also in FieldInfo::decimals), and the stored bytes of the
// fixed-size types. FieldInfo::nativeType is one of "Alpha", "Date",
// "Short", "Long", "Money", "Number", "Logical", "Memo", "Binary",
// "Formatted Memo", "OLE", "Graphic", "Time", "Timestamp", "Autoincrement",
// "BCD", "Bytes".
#pragma once

#include "engine/tablereader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace engine::paradox {

// How a table is laid out on disk: enough to write a table like it.
struct ParadoxLayout {
    // The fields in order. For writing, nativeType picks the Paradox type
    // when it is one of the names above; otherwise the type follows from
    // FieldInfo::type (String → Alpha, SmallInt → Short, Integer and Word →
    // Long, Float → Number, Currency → Money, BCD → BCD, Logical, Date, Time,
    // DateTime → Timestamp, Bytes and VarBytes → Bytes, Blob → Binary,
    // Memo → Memo, Graphic → Graphic).
    QList<FieldInfo> fields;
    int keyFieldCount = 0; // the leading fields that form the primary key
    int codePage = 1252; // text is decoded from / encoded in this code page;
                         // always 437 before version 4, whose files keep none
    int blockSizeKB = 4; // data block size: 1, 2, 3, 4, 8, 16 or 32 (the last three only from version 7)
    int fileVersion = 70; // 30, 35, 40, 50 or 70
    QString tableName; // the name kept in the header; empty: the .DB file's base name
    bool encrypted = false; // read only: the table is password-protected
    // The value the next new record's autoincrement field gets. A writer
    // goes past every value it writes, so numbers are never given twice.
    qint32 nextAutoIncrement = 1;
};

// What the header of a .DB file says, read without touching its records.
struct ParadoxHeader {
    ParadoxLayout layout;
    qint64 recordCount = 0;
    int recordSize = 0;
    int headerSize = 0;
    int fileBlocks = 0; // data blocks in the file
};

// The header alone: fields, key field count, record count, code page.
ParadoxHeader readParadoxHeader(const QString& dbPath);
// The layout of an existing table, so that it can be rewritten as it was.
ParadoxLayout readParadoxLayout(const QString& dbPath);

// The records of a table in the table's order (key order for a keyed
// table), read block by block; blob fields are read from the .MB file found
// beside the table without regard to case. Values follow tablereader.h.
std::unique_ptr<engine::TableReader> openParadoxReader(const QString& dbPath);

// The .MB file beside a table (any case), or an empty string.
QString findBlobFile(const QString& dbPath);

// Where a new table's files go. mb is written only when some field keeps
// its value in the blob file, px only when the table is keyed; a path that
// is not needed may be empty.
struct ParadoxOutputPaths {
    QString db;
    QString mb;
    QString px;
};

// Writes a table record by record; finish() completes the files. A keyed
// table's records are put in key order (an equal key twice is an error).
// Without finish() (an error, or destruction first) the partly written
// files are removed again.
class ParadoxWriter {
public:
    ParadoxWriter(const ParadoxOutputPaths& out, const ParadoxLayout& layout);
    ~ParadoxWriter();
    ParadoxWriter(const ParadoxWriter&) = delete;
    ParadoxWriter& operator=(const ParadoxWriter&) = delete;

    // Values follow tablereader.h; an invalid QVariant is a blank. A value
    // that does not fit its field raises EngineError naming the field.
    void append(const engine::Record& record);
    void finish();

    // The fields as written (types resolved, sizes set): what a reader of
    // the new table gives back.
    const QList<FieldInfo>& fields() const;
    // The header's next autoincrement value: past the layout's and past
    // every value appended.
    qint32 nextAutoIncrement() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// A whole table in one call.
void writeParadoxTable(const ParadoxOutputPaths& out, const ParadoxLayout& layout,
                       const QList<engine::Record>& records);

// The order of a table's values as its file keeps them. A keyed table's
// records lie in the order of their key's stored bytes (code page bytes for
// alpha fields, numbers stored so that their bytes sort as they do), so two
// values of a field compare as the bytes they are stored as. A value the
// field cannot hold sorts after every value it can.
class ParadoxValueOrder {
public:
    explicit ParadoxValueOrder(const ParadoxLayout& layout);
    ~ParadoxValueOrder();
    ParadoxValueOrder(const ParadoxValueOrder&) = delete;
    ParadoxValueOrder& operator=(const ParadoxValueOrder&) = delete;

    // -1, 0 or 1 for two values of the field at this position.
    int compare(int field, const QVariant& a, const QVariant& b) const;
    // The bytes the value is stored as in a record; nothing when the field
    // cannot hold it.
    std::optional<QByteArray> storedBytes(int field, const QVariant& value) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine::paradox
