// HeldRows: a batch of a reader's typed records (see engine/tablereader.h),
// the fields a copy keeps, held until the batch is bound to an INSERT's
// parameters in their stored form (see sqlvalues.h). No QVariant a value:
// numbers are kept as they are, texts encoded once to UTF-8 and bytes
// copied once, into one buffer the batch shares.
#pragma once

#include "engine/fieldtype.h"
#include "engine/tablereader.h"

#include <string>
#include <vector>

struct sqlite3_stmt;

namespace engine::sql {

class HeldRows {
public:
    // The types of the fields of a row, in the order they are bound.
    explicit HeldRows(std::vector<FieldType> types) : types_(std::move(types)) { }

    // Holds the given fields of the record (a field past its end is blank);
    // the record's views may change afterwards. Answers the bytes the row
    // takes when stored, about.
    qint64 hold(const FieldValues& record, const std::vector<int>& fields);
    int rowCount() const;

    // Binds the held rows to the parameters from `first` on, row after
    // row. A row of no field binds one NULL. The texts and bytes are bound
    // in place: clear() only once the statement has stepped. Throws
    // EngineError when SQLite refuses a value.
    void bindAll(sqlite3_stmt* statement, int first);
    void clear();

private:
    enum class Stored : quint8 { Null, Integer, Real, Utf8, Utf16, Blob };
    struct Held {
        Stored stored;
        qint64 integer;
        double real;
        size_t offset; // into buffer_, for texts and bytes
        size_t size;
    };
    Held stored(const FieldValue& value, FieldType type);

    std::vector<FieldType> types_;
    std::vector<Held> held_;
    int rows_ = 0;
    std::string buffer_;
};

} // namespace engine::sql
