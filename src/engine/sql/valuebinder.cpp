// HeldRows: typed binding of reader values; see valuebinder.h.
#include "valuebinder.h"

#include "engine/engineerror.h"

#include <QString>

#include <sqlite3.h>

namespace engine::sql {
namespace {

// The Julian day of 1970-01-01, where stored date-times count from.
constexpr qint64 epochJulianDay = 2440588;

// Turns a failed bind into an EngineError. The message comes from the connection, which is reached
// through the statement, so callers pass only the statement and the result code.
void check(sqlite3_stmt* statement, int code)
{
    if (code != SQLITE_OK)
        throw EngineError(QStringLiteral("Local SQL: cannot bind a value: %1")
                              .arg(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)))));
}

// The text appended as UTF-8; false, with nothing appended, for a lone surrogate.
bool appendUtf8(std::string& out, QStringView text)
{
    // The buffer already holds the bytes of earlier values, so the failure path must cut back to
    // this point and no further.
    const size_t start = out.size();
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    // The common case, plain ASCII, a byte a character.
    out.resize(start + size_t(text.size()));
    // Taken only after the resize, which may move the string's storage.
    char* write = out.data() + start;
    while (at != end && *at < 0x80)
        *write++ = char(*at++);
    if (at == end)
        return true;
    // Drops the room reserved for characters not yet written and keeps the ASCII prefix; the rest
    // is appended. For "aé" one byte stays, then U+00E9 adds C3 A9.
    out.resize(size_t(write - out.data()));
    for (; at != end; ++at) {
        const char32_t c = *at;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0xDC00 && at + 1 != end && at[1] >= 0xDC00 && at[1] <= 0xDFFF) {
            // Joins a surrogate pair and steps over its second half. D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
            const char32_t full = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*++at) - 0xDC00);
            out += char(0xF0 | (full >> 18));
            out += char(0x80 | ((full >> 12) & 0x3F));
            out += char(0x80 | ((full >> 6) & 0x3F));
            out += char(0x80 | (full & 0x3F));
        } else {
            // A surrogate without its partner has no UTF-8 form; the part already written goes
            // too, so the caller can reuse the same offset.
            out.resize(start);
            return false;
        }
    }
    return true;
}

} // namespace

// The kind of the value picks the stored form; the field type matters only for text, where it
// tells BCD from the rest. Texts and bytes are appended to buffer_ and remembered by offset, not
// by pointer, because the buffer may move as later values are added.
HeldRows::Held HeldRows::stored(const FieldValue& value, FieldType type)
{
    Held held{Stored::Null, 0, 0, buffer_.size(), 0};
    switch (value.kind) {
    case ValueKind::Blank:
        return held;
    case ValueKind::Integer:
    case ValueKind::Logical:
    case ValueKind::Date:
    case ValueKind::Time:
        held.stored = Stored::Integer;
        held.integer = value.integer;
        return held;
    case ValueKind::DateTime:
        held.stored = Stored::Integer;
        // Shifts the count from Julian day 0 to 1970. Midnight of 1970-01-02 is 2440589 *
        // 86400000, which leaves 86400000; earlier moments become negative.
        held.integer = value.integer - epochJulianDay * msPerDay;
        return held;
    case ValueKind::Double:
        held.stored = Stored::Real;
        held.real = value.number;
        return held;
    case ValueKind::Bytes:
        held.stored = Stored::Blob;
        buffer_.append(value.bytes.data(), size_t(value.bytes.size()));
        held.size = size_t(value.bytes.size());
        return held;
    case ValueKind::Text:
    case ValueKind::Decimal:
        break;
    }
    // A BCD field's exact decimal is kept as a number, so it compares as one.
    if (type == FieldType::BCD) {
        bool ok = false;
        // "12.50" is held as 12.5. Text that does not convert is held as NULL and raises no error.
        held.real = value.text.toDouble(&ok);
        held.stored = ok ? Stored::Real : Stored::Null;
        return held;
    }
    // On failure the buffer is back at held.offset, so the UTF-16 bytes below start exactly where
    // the record says.
    if (appendUtf8(buffer_, value.text)) {
        held.stored = Stored::Utf8;
    } else {
        // Left to SQLite's own conversion, as it stands.
        held.stored = Stored::Utf16;
        buffer_.append(reinterpret_cast<const char*>(value.text.utf16()), size_t(value.text.size()) * 2);
    }
    // Measured from the growth of the buffer, since the encoded length is known only after the
    // encoding.
    held.size = buffer_.size() - held.offset;
    return held;
}

// Appends one Held for each field, so held_ is a flat list, row after row, in parameter order.
// fields[i] is paired with types_[i]: the list must not be longer than the types given to the
// constructor, and must keep their order.
qint64 HeldRows::hold(const FieldValues& record, const std::vector<int>& fields)
{
    static const FieldValue blank;
    ++rows_;
    if (fields.empty()) {
        // Keeps one parameter for the row, so that a table of no kept fields still gets its rows
        // inserted.
        held_.push_back(Held{Stored::Null, 0, 0, 0, 0});
        return 0;
    }
    qint64 bytes = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t field = size_t(fields[i]);
        const FieldValue& value = field < record.size() ? record[field] : blank;
        held_.push_back(stored(value, types_[i]));
        switch (held_.back().stored) {
        case Stored::Null:
            break;
        case Stored::Integer:
        case Stored::Real:
            bytes += 8;
            break;
        case Stored::Blob:
            bytes += qint64(held_.back().size);
            break;
        case Stored::Utf8:
        case Stored::Utf16:
            // Counts UTF-16 units plus one, not encoded bytes, which is close enough for an
            // estimate: "abc" counts 4.
            bytes += value.text.size() + 1;
            break;
        }
    }
    return bytes;
}

int HeldRows::rowCount() const
{
    return rows_;
}

// Parameters are numbered without gaps: with two fields and first = 1, the second row starts at 3.
// The statement therefore needs a parameter for each held value, or SQLite refuses the index and
// check() throws.
void HeldRows::bindAll(sqlite3_stmt* statement, int first)
{
    // The buffer no longer grows: its bytes stay where they are until the next batch.
    const char* base = buffer_.data();
    int index = first;
    for (const Held& held : held_) {
        const char* data = base + held.offset;
        switch (held.stored) {
        case Stored::Null:
            check(statement, sqlite3_bind_null(statement, index));
            break;
        case Stored::Integer:
            check(statement, sqlite3_bind_int64(statement, index, held.integer));
            break;
        case Stored::Real:
            check(statement, sqlite3_bind_double(statement, index, held.real));
            break;
        case Stored::Utf8:
            // SQLITE_STATIC makes SQLite read from buffer_ itself, so hold() must not run either
            // while the statement still uses these bindings.
            check(statement, sqlite3_bind_text64(statement, index, data, held.size, SQLITE_STATIC, SQLITE_UTF8));
            break;
        case Stored::Utf16:
            // The length is in bytes here too, not in characters.
            check(statement, sqlite3_bind_text16(statement, index, data, int(held.size), SQLITE_STATIC));
            break;
        case Stored::Blob:
            check(statement, sqlite3_bind_blob64(statement, index, data, held.size, SQLITE_STATIC));
            break;
        }
        ++index;
    }
}

// The field types stay, so the same object can take the next batch of the same fields.
void HeldRows::clear()
{
    held_.clear();
    buffer_.clear();
    rows_ = 0;
}

} // namespace engine::sql
