// RowBatch: a run of a table's records as a copy takes them, each field
// already in the form SQLite is handed (sqlvalues.h): whole numbers, dates and
// times as integers, texts as UTF-8. A batch is made on one thread and read
// on others, so it keeps its own bytes, not views into the reader's.
#pragma once

#include "engine/fieldtype.h"
#include "engine/tablereader.h"

#include <QtGlobal>

#include <string>
#include <vector>

struct sqlite3_context;

namespace engine::sql {

struct RowBatch {
    enum class Kind : quint8 { Null, Integer, Double, Text, Text16, Blob };

    struct Cell {
        Kind kind = Kind::Null;
        bool endsAtNul = false; // a UTF-8 text with no NUL byte, followed by one
        quint32 length = 0; // bytes of a text or blob
        union {
            qint64 integer = 0;
            double number;
            size_t offset; // of a text or blob in `bytes`
        };
    };

    // Appends a record: the fields `fields` (of the record's numbering) of
    // `values`, as columns of these types. `bytesRead` grows by the room the
    // row's values take, about.
    void append(const FieldValues& values, const std::vector<int>& fields, const std::vector<FieldType>& types);
    // Hands the cell of `row` and `column` to SQLite as a virtual table
    // column's result. Unless `copy`, texts and blobs are not copied: the
    // batch must stay as it is while the statement can still read the row.
    void setResult(sqlite3_context* context, int row, int column, bool copy = false) const;

    void clear();

    int rows = 0;
    int columns = 0;
    std::vector<Cell> cells; // row by row
    std::string bytes; // the texts and blobs of the cells, in its first `used` bytes
    size_t used = 0;
    qint64 bytesRead = 0;
    // The rows a load keeps, ascending; all of them when `filtered` is false.
    std::vector<int> kept;
    bool filtered = false;

private:
    // Where `length` bytes more go in `bytes`, made room for.
    char* room(size_t length);
    void appendText(Cell& cell, QStringView text, FieldType type);
};

} // namespace engine::sql
