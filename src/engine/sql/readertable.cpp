// ReaderTable: the virtual table a copy loads from; see readertable.h.
#include "readertable.h"

#include "sqlitedatabase.h"
#include "sqltranslator.h"

#include "engine/engineerror.h"

#include <QStringList>

#include <sqlite3.h>

namespace engine::sql {
namespace {

// The reader's kinds of value, not the SQL's kinds of comparison.
using Kind = engine::ValueKind;

// The name is fixed, so registering it again on the same connection replaces the earlier
// registration.
constexpr const char* moduleName = "brindor_reader";
// The Julian day of 1970-01-01, where stored date-times count from.
constexpr qint64 epochJulianDay = 2440588;

// The text appended as UTF-8; false, with nothing appended, for a lone surrogate.
bool appendUtf8(std::string& out, QStringView text)
{
    // The old length is kept so that a lone surrogate found later can undo the whole append.
    const size_t start = out.size();
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    // The common case, plain ASCII, a byte a character.
    out.resize(start + size_t(text.size()));
    char* write = out.data() + start;
    while (at != end && *at < 0x80)
        *write++ = char(*at++);
    if (at == end)
        return true;
    // The first loop stopped at a non-ASCII unit, so the unwritten tail is cut off here before the
    // second loop appends at the end.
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
            // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600, written as F0 9F 98 80. The `++at` takes the low half, and the loop's own
            // step then moves past it.
            const char32_t full = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*++at) - 0xDC00);
            out += char(0xF0 | (full >> 18));
            out += char(0x80 | ((full >> 12) & 0x3F));
            out += char(0x80 | ((full >> 6) & 0x3F));
            out += char(0x80 | (full & 0x3F));
        } else {
            out.resize(start);
            return false;
        }
    }
    return true;
}

// Made by create and freed by disconnect. SQLite holds only the pointer to `base`, and the casts
// back rely on it lying at the start.
struct Table {
    sqlite3_vtab base{}; // first, as SQLite sees it
    ReaderFeed* feed = nullptr;
    bool scanned = false;
};

struct Cursor {
    sqlite3_vtab_cursor base{}; // first, as SQLite sees it
    ReaderFeed* feed = nullptr;
    FieldValues values;
    std::string text; // the UTF-8 of the last text handed over
    bool atEnd = false;
};

// Declares one column for each entry of `feed->fields`, in the same order, because column() uses
// SQLite's column number as an index into that list.
int create(sqlite3* database, void* aux, int, const char* const*, sqlite3_vtab** result, char** error)
{
    auto* feed = static_cast<ReaderFeed*>(aux);
    // No declared types: the values compare as they are, as bound values do.
    QStringList columns;
    for (const int field : feed->fields)
        columns << quoteIdentifier(storedColumnName(field));
    // SQLite needs at least one column. With no fields the placeholder is column 0, which column()
    // answers with null.
    if (columns.isEmpty())
        columns << QStringLiteral("\"none\"");
    const QByteArray schema = QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(QStringLiteral(", "))).toUtf8();
    const int code = sqlite3_declare_vtab(database, schema.constData());
    // SQLite frees this message with sqlite3_free, so it must come from sqlite3_mprintf.
    if (code != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(database));
        return code;
    }
    auto* table = new Table;
    table->feed = feed;
    *result = &table->base;
    return SQLITE_OK;
}

// A function of its own, as SQLite takes a module whose xCreate and xConnect are the same pointer
// for one usable without CREATE VIRTUAL TABLE.
int connect(sqlite3* database, void* aux, int argc, const char* const* argv, sqlite3_vtab** result, char** error)
{
    return create(database, aux, argc, argv, result, error);
}

// No constraint is marked as used and no order as consumed, so SQLite filters and sorts for
// itself. An empty reader still counts as one record, which keeps the estimate above zero.
int bestIndex(sqlite3_vtab* base, sqlite3_index_info* info)
{
    // One plain scan in the reader's order: SQLite tests every condition itself.
    const auto* table = reinterpret_cast<Table*>(base);
    const double records = double(std::max<qint64>(1, table->feed->reader->recordCount()));
    info->estimatedCost = records;
    info->estimatedRows = sqlite3_int64(records);
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* base)
{
    delete reinterpret_cast<Table*>(base);
    return SQLITE_OK;
}

int openCursor(sqlite3_vtab* base, sqlite3_vtab_cursor** result)
{
    auto* table = reinterpret_cast<Table*>(base);
    // The reader goes through its records once.
    if (table->scanned) {
        table->base.zErrMsg = sqlite3_mprintf("a table is read only once a load");
        return SQLITE_ERROR;
    }
    // Set on opening and not cleared on closing, so a second cursor is refused even after the
    // first is gone.
    table->scanned = true;
    auto* cursor = new Cursor;
    cursor->feed = table->feed;
    *result = &cursor->base;
    return SQLITE_OK;
}

// Only the cursor goes; the feed belongs to the caller, who can still read its counts and its
// fault after the statement.
int closeCursor(sqlite3_vtab_cursor* base)
{
    delete reinterpret_cast<Cursor*>(base);
    return SQLITE_OK;
}

// An estimate for the columns the copy takes: an integer, the text ABC and a blank give 16 + 8 + 4
// + 0 = 28. Text counts UTF-16 units plus one, not its UTF-8 bytes.
qint64 storedBytes(const FieldValues& values, const std::vector<int>& fields)
{
    qint64 bytes = 16;
    for (const int field : fields) {
        if (size_t(field) >= values.size())
            continue;
        const FieldValue& value = values[size_t(field)];
        switch (value.kind) {
        case Kind::Blank:
            break;
        case Kind::Text:
        case Kind::Decimal:
            bytes += value.text.size() + 1;
            break;
        case Kind::Bytes:
            bytes += value.bytes.size();
            break;
        default:
            bytes += 8;
            break;
        }
    }
    return bytes;
}

// The next record; an error ends the statement, the reason kept in the feed.
int next(sqlite3_vtab_cursor* base)
{
    auto* cursor = reinterpret_cast<Cursor*>(base);
    ReaderFeed& feed = *cursor->feed;
    // An exception must not pass through SQLite's C code, so it is kept here and SQLite sees only
    // an error code.
    try {
        if (!feed.reader->nextValues(cursor->values)) {
            cursor->atEnd = true;
            return SQLITE_OK;
        }
    } catch (...) {
        feed.fault = std::current_exception();
        return SQLITE_ERROR;
    }
    // Counted once the record is there, so the first row has `read` at 1, which rowid() hands out.
    // Rows that later fail a condition are counted too.
    ++feed.read;
    feed.bytes += storedBytes(cursor->values, feed.fields);
    // Asked at records 4096, 8192 and so on; an empty `proceed` lets the load run to its end.
    if (feed.read % ReaderFeed::recordsPerCall == 0 && feed.proceed && !feed.proceed(feed.read)) {
        feed.stopped = true;
        return SQLITE_INTERRUPT;
    }
    return SQLITE_OK;
}

// SQLite expects the cursor to stand on a row, or at the end, after xFilter, so a record is read
// here. With no records next() sets `atEnd` at once.
int filter(sqlite3_vtab_cursor* base, int, const char*, int, sqlite3_value**)
{
    return next(base);
}

int atEnd(sqlite3_vtab_cursor* base)
{
    return reinterpret_cast<Cursor*>(base)->atEnd ? 1 : 0;
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index)
{
    auto* cursor = reinterpret_cast<Cursor*>(base);
    const ReaderFeed& feed = *cursor->feed;
    // Null both for the placeholder column and for a record with fewer values than the field's
    // number; storedBytes passes over the latter in the same way.
    if (size_t(index) >= feed.fields.size() || size_t(feed.fields[size_t(index)]) >= cursor->values.size()) {
        sqlite3_result_null(context);
        return SQLITE_OK;
    }
    const FieldValue& value = cursor->values[size_t(feed.fields[size_t(index)])];
    switch (value.kind) {
    case Kind::Blank:
        sqlite3_result_null(context);
        return SQLITE_OK;
    case Kind::Integer:
    case Kind::Logical:
    case Kind::Date:
    case Kind::Time:
        sqlite3_result_int64(context, value.integer);
        return SQLITE_OK;
    case Kind::DateTime:
        // Moves the zero point from Julian day 0 to 1970-01-01: midnight of that day becomes 0,
        // the next midnight `msPerDay`, and earlier times are negative.
        sqlite3_result_int64(context, value.integer - epochJulianDay * msPerDay);
        return SQLITE_OK;
    case Kind::Double:
        sqlite3_result_double(context, value.number);
        return SQLITE_OK;
    case Kind::Bytes:
        // A view's data may be null for no bytes: an empty blob is still no blank.
        if (value.bytes.isEmpty())
            sqlite3_result_zeroblob(context, 0);
        else
            sqlite3_result_blob64(context, value.bytes.data(), sqlite3_uint64(value.bytes.size()), SQLITE_TRANSIENT);
        return SQLITE_OK;
    case Kind::Text:
    case Kind::Decimal:
        break;
    }
    // A BCD field's exact decimal is kept as a number, so it compares as one.
    if (feed.types[size_t(index)] == FieldType::BCD) {
        // The text 12.50 is handed over as 12.5; a text that does not parse becomes null.
        bool ok = false;
        const double number = value.text.toDouble(&ok);
        if (ok)
            sqlite3_result_double(context, number);
        else
            sqlite3_result_null(context);
        return SQLITE_OK;
    }
    // Clearing lets one buffer serve text after text. That works because SQLITE_TRANSIENT makes
    // SQLite copy the bytes before the next text overwrites them.
    cursor->text.clear();
    if (appendUtf8(cursor->text, value.text))
        sqlite3_result_text64(context, cursor->text.data(), cursor->text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    else // left to SQLite's own conversion
        sqlite3_result_text16(context, value.text.utf16(), int(value.text.size() * 2), SQLITE_TRANSIENT);
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* result)
{
    *result = reinterpret_cast<Cursor*>(base)->feed->read;
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    // Methods not set below stay null, which tells SQLite that the module lacks them.
    sqlite3_module module{};
    module.iVersion = 0;
    module.xCreate = create;
    module.xConnect = connect;
    module.xBestIndex = bestIndex;
    module.xDisconnect = disconnect;
    module.xDestroy = disconnect; // nothing is kept outside the object
    module.xOpen = openCursor;
    module.xClose = closeCursor;
    module.xFilter = filter;
    module.xNext = next;
    module.xEof = atEnd;
    module.xColumn = column;
    module.xRowid = rowid;
    return module; // read-only: no xUpdate
}

// SQLite keeps a pointer to this structure rather than a copy, so it must have static lifetime.
const sqlite3_module readerModule = makeModule();

// To be called straight after the SQLite call it judges, since sqlite3_errmsg tells of the latest
// one.
void check(sqlite3* database, int code, const char* what)
{
    if (code != SQLITE_OK)
        throw EngineError(
            QStringLiteral("Local SQL: %1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(database))));
}

} // namespace

// The feed's reader and field lists must be set beforehand: CREATE VIRTUAL TABLE calls create() at
// once, which names the columns from them. SQLite holds the feed's address, so the feed must
// outlive this object.
ReaderTable::ReaderTable(sqlite3* database, const QString& name, ReaderFeed& feed) : database_(database), name_(name)
{
    // The module is registered for this table alone, so it never outlives the feed.
    check(database_, sqlite3_create_module_v2(database_, moduleName, &readerModule, &feed, nullptr),
          "cannot register the reader table");
    const QByteArray create =
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING %2").arg(qualifiedName(), QLatin1String(moduleName)).toUtf8();
    char* error = nullptr;
    if (sqlite3_exec(database_, create.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        // The destructor does not run when a constructor throws, so the module is unregistered
        // here; a null module removes the name.
        sqlite3_create_module_v2(database_, moduleName, nullptr, nullptr, nullptr);
        throw EngineError(QStringLiteral("Local SQL: cannot make the reader table: %1").arg(message));
    }
}

// Undoes the constructor in reverse, the table before its module. Result codes are ignored, as a
// destructor should not throw.
ReaderTable::~ReaderTable()
{
    const QByteArray drop = QStringLiteral("DROP TABLE IF EXISTS %1").arg(qualifiedName()).toUtf8();
    sqlite3_exec(database_, drop.constData(), nullptr, nullptr, nullptr);
    sqlite3_create_module_v2(database_, moduleName, nullptr, nullptr, nullptr);
}

// The temp schema belongs to this connection alone, and naming it keeps a table of the same name
// in the main database from being meant.
QString ReaderTable::qualifiedName() const
{
    return QStringLiteral("temp.") + quoteIdentifier(name_);
}

} // namespace engine::sql
