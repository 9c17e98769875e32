// RowBatch: records in the form a copy takes them; see rowbatch.h.
#include "rowbatch.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace engine::sql {
namespace {

// The Julian day of 1970-01-01, where stored date-times count from.
constexpr qint64 epochJulianDay = 2440588;

// Writes the text as UTF-8 from `out` on, which has room for three bytes a
// unit; gives the end, or null for a lone surrogate. `hasNul` tells whether
// a NUL was among the bytes.
char* writeUtf8(char* out, QStringView text, bool& hasNul)
{
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    char16_t low = 0xFFFF; // the least unit seen, to find a NUL
    for (; at != end; ++at) {
        const char32_t c = *at;
        if (c < 0x80) {
            low = std::min(low, char16_t(c));
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xDC00 && at + 1 != end && at[1] >= 0xDC00 && at[1] <= 0xDFFF) {
            const char32_t full = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*++at) - 0xDC00);
            *out++ = char(0xF0 | (full >> 18));
            *out++ = char(0x80 | ((full >> 12) & 0x3F));
            *out++ = char(0x80 | ((full >> 6) & 0x3F));
            *out++ = char(0x80 | (full & 0x3F));
        } else {
            return nullptr;
        }
    }
    hasNul = low == 0;
    return out;
}

} // namespace

void RowBatch::clear()
{
    rows = 0;
    cells.clear();
    used = 0;
    bytesRead = 0;
    kept.clear();
    filtered = false;
}

void RowBatch::append(const FieldValues& values, const std::vector<int>& fields, const std::vector<FieldType>& types)
{
    const size_t count = fields.size();
    columns = int(count);
    const size_t start = cells.size();
    cells.resize(start + count);
    Cell* const row = cells.data() + start;
    qint64 rowBytes = 16;
    for (size_t column = 0; column < count; ++column) {
        const size_t field = size_t(fields[column]);
        if (field >= values.size())
            continue;
        const FieldValue& value = values[field];
        Cell& cell = row[column];
        switch (value.kind) {
        case ValueKind::Blank:
            break;
        case ValueKind::Integer:
        case ValueKind::Logical:
        case ValueKind::Date:
        case ValueKind::Time:
            cell.kind = Kind::Integer;
            cell.integer = value.integer;
            rowBytes += 8;
            break;
        case ValueKind::DateTime:
            cell.kind = Kind::Integer;
            cell.integer = value.integer - epochJulianDay * msPerDay;
            rowBytes += 8;
            break;
        case ValueKind::Double:
            cell.kind = Kind::Double;
            cell.number = value.number;
            rowBytes += 8;
            break;
        case ValueKind::Bytes:
            // An empty blob is still no blank.
            cell.kind = Kind::Blob;
            cell.length = quint32(value.bytes.size());
            cell.offset = used;
            // The view of no bytes may point nowhere.
            if (cell.length > 0)
                std::memcpy(room(cell.length), value.bytes.data(), cell.length);
            used += cell.length;
            rowBytes += value.bytes.size();
            break;
        case ValueKind::Text:
        case ValueKind::Decimal:
            rowBytes += value.text.size() + 1;
            appendText(cell, value.text, types[column]);
            break;
        }
    }
    bytesRead += rowBytes;
    ++rows;
}

char* RowBatch::room(size_t length)
{
    if (used + length > bytes.size())
        bytes.resize(std::max(bytes.size() * 2, used + length + 4096));
    return bytes.data() + used;
}

void RowBatch::appendText(Cell& cell, QStringView text, FieldType type)
{
    // A BCD field's exact decimal is kept as a number, so it compares as one.
    if (type == FieldType::BCD) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok) {
            cell.kind = Kind::Double;
            cell.number = number;
        }
        return;
    }
    // Room for the longest UTF-8 of the text and a NUL after it.
    char* const start = room(size_t(text.size()) * 3 + 1);
    bool hasNul = false;
    if (char* const end = writeUtf8(start, text, hasNul)) {
        *end = '\0';
        cell.kind = Kind::Text;
        cell.offset = used;
        cell.length = quint32(end - start);
        cell.endsAtNul = !hasNul;
        used += size_t(end - start) + 1;
    } else { // left to SQLite's own conversion
        cell.kind = Kind::Text16;
        cell.offset = used;
        cell.length = quint32(text.size() * 2);
        std::memcpy(start, text.utf16(), cell.length);
        used += cell.length;
    }
}

void RowBatch::setResult(sqlite3_context* context, int row, int column, bool copy) const
{
    const Cell& cell = cells[size_t(row) * size_t(columns) + size_t(column)];
    const sqlite3_destructor_type lifetime = copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
    switch (cell.kind) {
    case Kind::Null:
        sqlite3_result_null(context);
        break;
    case Kind::Integer:
        sqlite3_result_int64(context, cell.integer);
        break;
    case Kind::Double:
        sqlite3_result_double(context, cell.number);
        break;
    case Kind::Text:
        // A text SQLite can see the end of needs no copy to be terminated.
        if (cell.endsAtNul)
            sqlite3_result_text(context, bytes.data() + cell.offset, -1, lifetime);
        else
            sqlite3_result_text64(context, bytes.data() + cell.offset, cell.length, lifetime, SQLITE_UTF8);
        break;
    case Kind::Text16:
        sqlite3_result_text16(context, bytes.data() + cell.offset, int(cell.length), SQLITE_TRANSIENT);
        break;
    case Kind::Blob:
        if (cell.length == 0)
            sqlite3_result_zeroblob(context, 0);
        else
            sqlite3_result_blob64(context, bytes.data() + cell.offset, cell.length, lifetime);
        break;
    }
}

} // namespace engine::sql
