// BatchTable: the virtual table a copy loads from; see batchtable.h.
#include "batchtable.h"

#include "columnbound.h"
#include "sqlitedatabase.h"
#include "sqlnames.h"
#include "sqltranslator.h"

#include "engine/engineerror.h"

#include <QStringList>

#include <sqlite3.h>

#include <algorithm>

namespace engine::sql {
namespace {

// Presents a stream of row batches to SQLite as a virtual table in the temp schema, so an ordinary
// SELECT can read rows SQLite does not store. The BatchTable constructor registers the module with
// its Source as client data and creates the table; create passes that Source to the Table, and
// openCursor to each Cursor. For a scan, bestIndex chooses the comparisons to hand over, filter
// rebuilds them as bounds and restarts the stream, and advance walks the batches to the next row
// no bound rules out. An exception from the stream is parked in the Source, where fault() finds
// it.
constexpr const char* moduleName = "brindor_batches";

using Source = BatchTable::Source;

// The callbacks cast SQLite's pointer to `base` back to Table. The source is borrowed from the
// BatchTable, so disconnect frees the Table but never the source.
struct Table {
    sqlite3_vtab base{}; // first, as SQLite sees it
    Source* source = nullptr;
};

struct Cursor {
    sqlite3_vtab_cursor base{}; // first, as SQLite sees it
    Source* source = nullptr;
    std::vector<ColumnBound> bounds; // of this scan
    const RowBatch* batch = nullptr;
    // The next candidate, already one past the current row when advance stops: with kept rows 2
    // and 5, stopping on the first leaves place 1 and row 2.
    size_t place = 0; // in the batch's kept rows, or its rows
    int row = 0;
};

int create(sqlite3* database, void* aux, int, const char* const*, sqlite3_vtab** result, char** error)
{
    auto* source = static_cast<Source*>(aux);
    QStringList columns;
    for (const int field : source->fields)
        columns << quoteIdentifier(storedColumnName(field));
    // A copy of no field still has its rows.
    if (columns.isEmpty())
        columns << QStringLiteral("\"none\"");
    const QByteArray schema = QStringLiteral("CREATE TABLE x(%1)").arg(columns.join(QStringLiteral(", "))).toUtf8();
    const int code = sqlite3_declare_vtab(database, schema.constData());
    // SQLite releases the error text with sqlite3_free, so it has to come from sqlite3_mprintf.
    if (code != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(database));
        return code;
    }
    auto* table = new Table;
    table->source = source;
    *result = &table->base;
    return SQLITE_OK;
}

// SQLite tests every condition itself; the comparisons of a column with a
// value are handed to the scan too (as "column:operator," in idxStr), which
// leaves out the rows they rule out before SQLite reads them.
int bestIndex(sqlite3_vtab* base, sqlite3_index_info* info)
{
    const auto* table = reinterpret_cast<Table*>(base);
    QByteArray bounds;
    int arguments = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const sqlite3_index_info::sqlite3_index_constraint& constraint = info->aConstraint[i];
        const std::optional<ColumnBound::Op> op = ColumnBound::ofConstraint(constraint.op);
        // Left to SQLite alone: the rowid (column -1), an IN list, which would otherwise mean one
        // scan for each value, and any collation but BINARY. Bounds compare texts byte by byte, so
        // under NOCASE they would drop 'A' for a search of 'a'.
        if (!constraint.usable || !op || constraint.iColumn < 0 ||
            size_t(constraint.iColumn) >= table->source->fields.size() || sqlite3_vtab_in(info, i, -1) ||
            qstricmp(sqlite3_vtab_collation(info, i), "BINARY") != 0)
            continue;
        // argvIndex counts from 1 and grows in step with the entries of the list, which is how
        // filter pairs argv[i] with entry i. For "column 0 >= x and column 3 = y" the list is
        // "0:5,3:0,", the numbers after the colons being values of ColumnBound::Op.
        info->aConstraintUsage[i].argvIndex = ++arguments;
        info->aConstraintUsage[i].omit = 0;
        bounds += QByteArray::number(constraint.iColumn) + ':' + QByteArray::number(int(*op)) + ',';
    }
    // Without arguments idxStr stays null, which filter reads as a scan without bounds.
    if (arguments > 0) {
        info->idxStr = sqlite3_mprintf("%s", bounds.constData());
        info->needToFreeIdxStr = 1;
    }
    // Over a stream of one scan, bounds make no scan cheaper, so that two
    // scans of an OR never cost less than one of every row.
    const bool cheaper = arguments > 0 && table->source->stream->scansAgain();
    info->estimatedCost = cheaper ? 1e5 : 1e6;
    info->estimatedRows = cheaper ? 100000 : 1000000;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* base)
{
    delete reinterpret_cast<Table*>(base);
    return SQLITE_OK;
}

int openCursor(sqlite3_vtab* base, sqlite3_vtab_cursor** result)
{
    auto* cursor = new Cursor;
    cursor->source = reinterpret_cast<Table*>(base)->source;
    *result = &cursor->base;
    return SQLITE_OK;
}

int closeCursor(sqlite3_vtab_cursor* base)
{
    delete reinterpret_cast<Cursor*>(base);
    return SQLITE_OK;
}

// Moves to the next row, taking batches from the stream as they are used up.
int advance(Cursor& cursor)
{
    // No C++ exception may unwind through SQLite's C code, so whatever the stream or a bound
    // throws is caught here and becomes an error code.
    try {
        for (;;) {
            // Right after filter there is no batch yet, so the first pass goes straight to the
            // stream. A batch with no rows, or with none left after the bounds, simply leads to
            // the next one.
            if (cursor.batch) {
                const RowBatch& batch = *cursor.batch;
                const size_t rows = batch.filtered ? batch.kept.size() : size_t(batch.rows);
                while (cursor.place < rows) {
                    cursor.row = batch.filtered ? batch.kept[cursor.place] : int(cursor.place);
                    ++cursor.place;
                    const auto rulesOut = [&](const ColumnBound& bound) { return bound.rulesOut(batch, cursor.row); };
                    if (std::none_of(cursor.bounds.begin(), cursor.bounds.end(), rulesOut))
                        return SQLITE_OK;
                }
            }
            cursor.batch = cursor.source->stream->next();
            cursor.place = 0;
            if (!cursor.batch)
                return SQLITE_OK;
        }
    } catch (...) {
        cursor.source->fault = std::current_exception();
        cursor.batch = nullptr;
        return SQLITE_ERROR;
    }
}

int filter(sqlite3_vtab_cursor* base, int, const char* boundList, int argc, sqlite3_value** argv)
{
    auto* cursor = reinterpret_cast<Cursor*>(base);
    // SQLite may call filter again on the same cursor, as for the inner table of a join, so
    // everything left from the earlier scan is cleared first.
    cursor->batch = nullptr;
    cursor->place = 0;
    cursor->bounds.clear();
    if (boundList) {
        // The closing comma yields an empty last entry; the limit of argc keeps it from becoming a
        // bound.
        const QList<QByteArray> bounds = QByteArray(boundList).split(',');
        for (int i = 0; i < argc && i < bounds.size(); ++i) {
            const QList<QByteArray> parts = bounds[i].split(':');
            cursor->bounds.emplace_back(parts.value(0).toInt(), ColumnBound::Op(parts.value(1).toInt()), argv[i]);
        }
    }
    if (!cursor->source->stream->restart()) {
        base->pVtab->zErrMsg = sqlite3_mprintf("a table is read only once a load");
        return SQLITE_ERROR;
    }
    // SQLite asks xEof directly after xFilter, so the cursor must already stand on the first row
    // or at the end.
    return advance(*cursor);
}

int next(sqlite3_vtab_cursor* base)
{
    return advance(*reinterpret_cast<Cursor*>(base));
}

int atEnd(sqlite3_vtab_cursor* base)
{
    return reinterpret_cast<Cursor*>(base)->batch ? 0 : 1;
}

int column(sqlite3_vtab_cursor* base, sqlite3_context* context, int index)
{
    const auto* cursor = reinterpret_cast<Cursor*>(base);
    // A copy of no field declares one placeholder column, while its batches have zero columns;
    // that column reads as NULL.
    if (index >= cursor->batch->columns)
        sqlite3_result_null(context);
    else
        cursor->batch->setResult(context, cursor->row, index, cursor->source->copyValues);
    return SQLITE_OK;
}

// Numbers repeat from batch to batch, so a rowid identifies a row only within its batch. The
// tester in loadpipeline.cpp scans one batch at a time and stores these numbers as the batch's
// kept rows.
int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* result)
{
    *result = reinterpret_cast<Cursor*>(base)->row;
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    sqlite3_module module{};
    module.iVersion = 0;
    module.xCreate = create;
    module.xConnect = create;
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

// SQLite keeps the pointer it is given rather than a copy, so the module has to live as long as
// any connection using it.
const sqlite3_module batchModule = makeModule();

void check(sqlite3* database, int code, const char* what)
{
    if (code != SQLITE_OK)
        throw EngineError(
            QStringLiteral("Local SQL: %1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(database))));
}

} // namespace

// SQLite holds the address of source_ from here on, which is why the object can be neither copied
// nor assigned.
BatchTable::BatchTable(sqlite3* database, const QString& name, const std::vector<int>& fields, BatchStream& stream,
                       bool copyValues)
    : database_(database), name_(name), source_{&stream, fields, nullptr, copyValues}
{
    // The module is registered for this table alone, so it never outlives the source.
    check(database_, sqlite3_create_module_v2(database_, moduleName, &batchModule, &source_, nullptr),
          "cannot register the reader table");
    const QByteArray create =
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING %2").arg(qualifiedName(), QLatin1String(moduleName)).toUtf8();
    char* error = nullptr;
    if (sqlite3_exec(database_, create.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        // The destructor does not run when the constructor throws, so the registration pointing at
        // source_ is removed here.
        sqlite3_create_module_v2(database_, moduleName, nullptr, nullptr, nullptr);
        throw EngineError(QStringLiteral("Local SQL: cannot make the reader table: %1").arg(message));
    }
}

// The table goes before its module. Statements reading it must be finalized earlier, or the drop
// is refused; the tester in loadpipeline.cpp ensures this by declaring its statement after its
// table. Result codes are ignored because a destructor has no way to report them.
BatchTable::~BatchTable()
{
    const QByteArray drop = QStringLiteral("DROP TABLE IF EXISTS %1").arg(qualifiedName()).toUtf8();
    sqlite3_exec(database_, drop.constData(), nullptr, nullptr, nullptr);
    sqlite3_create_module_v2(database_, moduleName, nullptr, nullptr, nullptr);
}

QString BatchTable::qualifiedName() const
{
    return QStringLiteral("temp.") + quoteIdentifier(name_);
}

} // namespace engine::sql
