// The engine's local SQL: runs one SELECT statement over the tables of a
// source (an alias's directory, or tables in memory) and answers an open
// result. It keeps its SQLite copies of the tables between runs (only the
// fields and, where a table is filtered by conditions of its own, the rows a
// statement uses), so running again over unchanged tables loads nothing.
//
// Statement text is parsed, checked and translated by the passes of
// sqlcompiler.h and sqltranslator.h; only a SELECT is ever run. A LocalSql
// and its results are used by one thread at a time.
#pragma once

#include "queryprogress.h"
#include "queryresult.h"
#include "statementfootprint.h"
#include "tablesource.h"

#include <QString>
#include <memory>

namespace engine::sql {

class SqliteDatabase;
class TableStore;
struct CompiledStatement;
struct TableLoad;
struct TranslatedQuery;
class TableScan;

class LocalSql {
public:
    LocalSql();
    ~LocalSql();
    LocalSql(const LocalSql&) = delete;
    LocalSql& operator=(const LocalSql&) = delete;

    // Throws EngineError (with line and column for a fault of the
    // statement) or CancelledError when progress answers false.
    std::shared_ptr<QueryResult> run(const QString& statement, const TableSource& source,
                                     const ProgressCallback& progress = {});

    // Runs over the tables of an alias of the engine's registry.
    std::shared_ptr<QueryResult> runOnAlias(const QString& statement, const QString& alias,
                                            const ProgressCallback& progress = {});

    // How many table copies were loaded so far, and how many are kept.
    int tableLoads() const;
    int tableCopies() const;

    // The memory the kept copies may take, about; past it the least
    // recently used copies are dropped.
    void setCopyMemoryBound(qint64 bytes);
    // How many threads read a large table's copy; 0, the default, as many as the machine has cores for.
    void setLoadThreads(int threads);
    // The bytes past which a copy is large, so that sorting it spills
    // (statementfootprint.h), and a statement over that one table alone
    // reads it straight instead of through a copy.
    void setLargeCopyBytes(qint64 bytes) { largeCopyBytes_ = bytes; }
    // The footprint the last statement ran with.
    StatementFootprint lastFootprint() const;

private:
    // Answers a count of every record of one table from its reader.
    std::shared_ptr<QueryResult> countRecords(const CompiledStatement& compiled);
    // Runs a statement of one table over its records as they are read, no copy kept.
    std::shared_ptr<QueryResult> runStreamed(const CompiledStatement& compiled, TableScan& scan,
                                             const ProgressCallback& progress);
    std::shared_ptr<QueryResult> fillResult(const TranslatedQuery& query, const ProgressCallback& progress);

    std::shared_ptr<SqliteDatabase> database_;
    std::unique_ptr<TableStore> store_;
    qint64 largeCopyBytes_ = defaultLargeCopyBytes;
    int nextStream_ = 0;
};

// The program's one local SQL, whose table copies serve every query of the
// session.
LocalSql& sessionLocalSql();

} // namespace engine::sql
