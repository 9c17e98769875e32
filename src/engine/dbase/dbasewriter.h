// Writing dBASE III and dBASE IV tables with their .dbt memo files, to
// paths the caller names (so that the table part can write stage files).
//
// Field types written: String (C), Float and Currency (N, or F when the
// field's nativeType says "F"), SmallInt, Integer and Word (N without
// decimals), Date (D), Logical (L), Memo (M); dBASE IV also Blob (B, or G
// when nativeType says "G") and Graphic (G, OLE), kept in the memo file. Any other type is refused with
// an EngineError before anything is written.
#pragma once

#include "engine/tablereader.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

namespace engine::dbase {

enum class DbaseFormat {
    DBase3, // version byte 0x03 / 0x83, memo blocks of 512 bytes, text ends with 0x1A 0x1A
    DBase4, // version byte 0x03 / 0x8B, memo blocks with a length header
};

struct DbaseWriteOptions {
    DbaseFormat format = DbaseFormat::DBase4;
    int codePage = 1252; // text is encoded in this code page; its language driver byte is written
    // Where the memo file goes; empty: beside the table, same base name, ".dbt"
    // (".DBT" when the table's extension is upper case). Written only when
    // some field needs it.
    QString memoPath;
    int memoBlockSize = 512; // dBASE IV only: a multiple of 64, 64 to 32768; dBASE III always uses 512
    QDate lastUpdate; // the header's date of last update; invalid: today
};

// Writes a table record by record; finish() completes the files. Without
// finish() (an error, or destruction first) the partly written files are
// removed again.
class DbaseWriter {
public:
    DbaseWriter(const QString& dbfPath, const QList<FieldInfo>& fields, const DbaseWriteOptions& options = {});
    ~DbaseWriter();
    DbaseWriter(const DbaseWriter&) = delete;
    DbaseWriter& operator=(const DbaseWriter&) = delete;

    // Values follow the conventions of tablereader.h; an invalid QVariant
    // is written as a blank. A value that does not fit its field raises
    // EngineError naming the field.
    void append(const Record& record);
    void finish();

    // The fields as they are written (names cut to 10 characters, sizes
    // set), which is what a reader gives back.
    const QList<FieldInfo>& fields() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// A whole table in one call.
void writeDbaseTable(const QString& dbfPath, const QList<FieldInfo>& fields, const QList<Record>& records,
                     const DbaseWriteOptions& options = {});

} // namespace engine::dbase
