// Small owners of SQLite handles: the engine's own database, prepared
// statements and transactions, each released by its destructor. Failures
// become EngineError with SQLite's message.
#pragma once

#include "statementfootprint.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace engine::sql {

class SqliteStatement;

class SqliteDatabase {
public:
    // A private temporary database: its pages stay in memory while they
    // fit the cache and go to a temporary file after that. It is used by
    // one thread at a time, and starts with StatementFootprint::inMemory().
    SqliteDatabase();
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void execute(const QString& sql);
    SqliteStatement prepare(const QString& sql);
    sqlite3* handle() const { return handle_; }
    qint64 changes() const;

    // Sets the page cache and where temporary structures go, between
    // statements (changing the latter drops the temp schema's objects).
    void setFootprint(const StatementFootprint& footprint);
    const StatementFootprint& footprint() const { return footprint_; }

    // Calls `proceed` every few thousand steps of the running statement
    // while the guard lives; a false answer interrupts the statement.
    class ProgressGuard {
    public:
        ProgressGuard(SqliteDatabase& database, std::function<bool()> proceed);
        ~ProgressGuard();
        ProgressGuard(const ProgressGuard&) = delete;
        ProgressGuard& operator=(const ProgressGuard&) = delete;
        bool interrupted() const { return interrupted_; }
        // The steps of the statement between two calls of `proceed`.
        static constexpr int stepsPerCall = 10000;

    private:
        static int handler(void* context);
        SqliteDatabase& database_;
        std::function<bool()> proceed_;
        bool interrupted_ = false;
    };

private:
    void applyFootprint(const StatementFootprint& footprint);

    sqlite3* handle_ = nullptr;
    StatementFootprint footprint_;
};

class SqliteStatement {
public:
    SqliteStatement(sqlite3* database, sqlite3_stmt* statement) : database_(database), statement_(statement) { }
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;

    // Binds a stored value (null, qint64, double, QString or QByteArray) to
    // the parameter of that number, counted from 1.
    void bind(int index, const QVariant& value);
    // True while there is a row; false when the statement is done.
    bool step();
    void reset();
    int columnCount() const;
    sqlite3_stmt* handle() const { return statement_; }

private:
    sqlite3* database_;
    sqlite3_stmt* statement_;
};

// Begins on construction; rolls back on destruction unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& database);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void commit();

private:
    SqliteDatabase& database_;
    bool open_ = true;
};

} // namespace engine::sql
