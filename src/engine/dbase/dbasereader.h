// Reading dBASE tables: dBASE III, IV, 5 and 7, FoxPro and Visual FoxPro
// .dbf files with their memo files (.dbt, .fpt), found beside the table
// without regard to case. Deleted records are left out; text is decoded
// from the code page of the table's language driver byte.
//
// Every byte of the files is treated as hostile: a fault in a header, a
// record or a memo raises EngineError naming the file and the fault. The
// files are opened read-only and never changed.
#pragma once

#include "engine/tablereader.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

namespace engine::dbase {

// The file's own description of itself, from its header alone.
struct DbaseHeader {
    quint8 versionByte = 0; // first byte of the file (0x03, 0x83, 0x8B, 0x30, 0xF5 ...)
    QString versionName; // "dBASE III", "dBASE IV", "Visual FoxPro" ...
    quint8 languageDriver = 0; // byte 29
    int codePage = 0; // Windows / DOS code page number the text is decoded from
    QDate lastUpdate; // invalid when the header's date is not a date
    qint64 storedRecordCount = 0; // records in the file, deleted ones included
    int headerSize = 0;
    int recordSize = 0;
    bool needsMemoFile = false; // some field keeps its value in the memo file
    QList<FieldInfo> fields; // the visible fields, in order (no _NullFlags)
};

// The header and field list, without reading records or memos. A code page
// other than 0 is the one the table's texts are read in, whatever its mark
// says (an alias's CODEPAGE, for tables marked wrongly); 0 takes the mark.
DbaseHeader readDbaseHeader(const QString& dbfPath, int codePage = 0);
QList<FieldInfo> readDbaseFields(const QString& dbfPath, int codePage = 0);

// The memo file of a table (same base name, .dbt or .fpt, any case), or
// an empty string when there is none.
QString findMemoFile(const QString& dbfPath);

// The records of a table, deleted ones left out.
std::unique_ptr<engine::TableReader> openDbaseReader(const QString& dbfPath, int codePage = 0);

// The code page of a language driver byte; 0 for the bytes no program
// gave a meaning (such tables are read as code page 437 for dBASE and
// 1252 for Visual FoxPro).
int codePageOfLanguageDriver(quint8 languageDriver);
// The language driver byte written for a code page; 0 when none is known.
quint8 languageDriverOfCodePage(int codePage);

} // namespace engine::dbase
