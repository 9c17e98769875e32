// The SQLite handle owners; every failure becomes an EngineError.
#include "sqlitedatabase.h"

#include "engine/engineerror.h"

#include <sqlite3.h>

namespace engine::sql {
namespace {

// Opens a private SQLite database, runs statements on it and turns SQLite's result codes into
// exceptions. Text that needs no parameters and returns no rows goes through execute. Other text
// goes through prepare, whose SqliteStatement is bound, stepped until it returns false, and reset
// before it is bound again. A ProgressGuard held during the steps can stop them, and step then
// throws CancelledError instead of EngineError. Guards and transactions keep a reference to the
// database, so it must outlive them.
[[noreturn]] void fail(sqlite3* database, const QString& what)
{
    throw EngineError(QStringLiteral("Local SQL: %1: %2").arg(what, QString::fromUtf8(sqlite3_errmsg(database))));
}

} // namespace

SqliteDatabase::SqliteDatabase()
{
    // One thread uses a database at a time, so SQLite's own locking is not needed.
    const int code = sqlite3_open_v2(
        "", &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX,
        nullptr);
    if (code != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the close. A null handle means there was no memory for
        // one, and closing null does nothing.
        const QString message = handle_ ? QString::fromUtf8(sqlite3_errmsg(handle_)) : QStringLiteral("out of memory");
        sqlite3_close(handle_);
        handle_ = nullptr;
        throw EngineError(QStringLiteral("Local SQL: cannot open the working database: %1").arg(message));
    }
    // Nothing here must survive a crash: the tables are copies of files.
    execute(QStringLiteral("PRAGMA journal_mode=OFF"));
    execute(QStringLiteral("PRAGMA synchronous=OFF"));
    applyFootprint(StatementFootprint::inMemory());
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close_v2(handle_);
}

void SqliteDatabase::execute(const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(handle_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw EngineError(QStringLiteral("Local SQL: %1").arg(message));
    }
}

void SqliteDatabase::setFootprint(const StatementFootprint& footprint)
{
    if (footprint != footprint_)
        applyFootprint(footprint);
}

void SqliteDatabase::applyFootprint(const StatementFootprint& footprint)
{
    // A negative cache_size counts KiB, a positive one pages: a cacheKiB of 2048 sends -2048,
    // which is 2 MiB.
    execute(QStringLiteral("PRAGMA main.cache_size=-%1").arg(footprint.cacheKiB));
    execute(footprint.temporaryInMemory ? QStringLiteral("PRAGMA temp_store=MEMORY")
                                        : QStringLiteral("PRAGMA temp_store=FILE"));
    footprint_ = footprint;
}

SqliteStatement SqliteDatabase::prepare(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle_, text.constData(), static_cast<int>(text.size()), &statement, nullptr) != SQLITE_OK)
        fail(handle_, QStringLiteral("cannot prepare a statement"));
    return SqliteStatement(handle_, statement);
}

qint64 SqliteDatabase::changes() const
{
    return sqlite3_changes64(handle_);
}

SqliteDatabase::ProgressGuard::ProgressGuard(SqliteDatabase& database, std::function<bool()> proceed)
    : database_(database), proceed_(std::move(proceed))
{
    if (proceed_)
        sqlite3_progress_handler(database_.handle_, stepsPerCall, &ProgressGuard::handler, this);
}

SqliteDatabase::ProgressGuard::~ProgressGuard()
{
    // Zero steps removes the handler, which holds a pointer to this guard. A connection has one
    // handler and a second guard would replace it, so keep one guard alive at a time.
    sqlite3_progress_handler(database_.handle_, 0, nullptr, nullptr);
}

int SqliteDatabase::ProgressGuard::handler(void* context)
{
    auto* guard = static_cast<ProgressGuard*>(context);
    if (guard->interrupted_)
        return 1;
    // An exception must not cross SQLite's C frames: it counts as a stop.
    try {
        guard->interrupted_ = !guard->proceed_();
    } catch (...) {
        guard->interrupted_ = true;
    }
    return guard->interrupted_ ? 1 : 0;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(statement_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : database_(other.database_), statement_(other.statement_)
{
    other.statement_ = nullptr;
}

void SqliteStatement::bind(int index, const QVariant& value)
{
    int code = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        code = sqlite3_bind_null(statement_, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            code = sqlite3_bind_int64(statement_, index, value.toLongLong());
            break;
        case QMetaType::Double:
            code = sqlite3_bind_double(statement_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, since the local array
            // is gone before step reads them.
            code = sqlite3_bind_blob64(statement_, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                       SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            code = sqlite3_bind_text64(statement_, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (code != SQLITE_OK)
        fail(database_, QStringLiteral("cannot bind a value"));
}

bool SqliteStatement::step()
{
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    if (code == SQLITE_INTERRUPT)
        throw CancelledError();
    fail(database_, QStringLiteral("the statement failed"));
}

void SqliteStatement::reset()
{
    // sqlite3_reset repeats the error of the last step, which step has already thrown, so its
    // result is not read. It keeps the bound values, hence the separate clearing: a parameter that
    // is not bound again is null.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(statement_);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database)
{
    database_.execute(QStringLiteral("BEGIN"));
}

SqliteTransaction::~SqliteTransaction()
{
    if (open_)
        sqlite3_exec(database_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit()
{
    database_.execute(QStringLiteral("COMMIT"));
    // Cleared after COMMIT has succeeded; if that throws, open_ stays true and the destructor
    // sends ROLLBACK.
    open_ = false;
}

} // namespace engine::sql
