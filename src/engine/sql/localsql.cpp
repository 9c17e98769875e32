// One run of the local SQL: compile the statement, load the tables it
// reads, translate it, and fill a result table with its rows.
#include "localsql.h"

#include "batchtable.h"
#include "likematcher.h"
#include "loadplan.h"
#include "resulttable.h"
#include "serverrun.h"
#include "sqlcompiler.h"
#include "sqlitedatabase.h"
#include "sqlnames.h"
#include "sqltranslator.h"
#include "tablecount.h"
#include "tablescan.h"
#include "tablestore.h"

#include "engine/aliasregistry.h"
#include "engine/engineerror.h"
#include "engine/server/serveralias.h"

#include <QStringList>

#include <limits>
#include <optional>

namespace engine::sql {

// Runs a SELECT over local tables through one SQLite connection, which the table copies and the
// result tables share. A run compiles the statement, plans and loads the copies, translates the
// statement against their stored names and fills a result table. A statement on a server alias
// leaves this path and does not touch the table store.
LocalSql::LocalSql() : database_(std::make_shared<SqliteDatabase>()), store_(std::make_unique<TableStore>(*database_))
{
    // SQLite looks functions up when it prepares a statement, so this one is registered before any
    // run.
    registerLikeFunction(database_->handle(), likeFunctionName);
}

LocalSql::~LocalSql() = default;

int LocalSql::tableLoads() const
{
    return store_->loadCount();
}

int LocalSql::tableCopies() const
{
    return store_->copyCount();
}

void LocalSql::setCopyMemoryBound(qint64 bytes)
{
    store_->setMemoryBound(bytes);
}

void LocalSql::setLoadThreads(int threads)
{
    store_->setLoadThreads(threads);
}

StatementFootprint LocalSql::lastFootprint() const
{
    return database_->footprint();
}

std::shared_ptr<QueryResult> LocalSql::run(const QString& statement, const TableSource& source,
                                           const ProgressCallback& progress)
{
    const CompiledStatement compiled = compileStatement(statement, source);
    const std::vector<TableLoad> loads = planLoads(compiled);
    if (countsWholeTable(compiled.syntax))
        return countRecords(compiled);
    store_->beginStatement();
    // A load builds nothing temporary, and its pages beyond the cache go to the file.
    database_->setFootprint(StatementFootprint::inMemory());
    // A large table read by a statement alone is not worth a copy: its
    // rows go straight into the statement, which reads them once.
    std::optional<TableScan> opened;
    if (compiled.tables.size() == 1 && !store_->holds(compiled.tables[0].source, loads[0])) {
        opened.emplace(compiled.tables[0].source, loads[0], store_->loadThreads(), progress);
        if (opened->estimatedBytes() > largeCopyBytes_)
            return runStreamed(compiled, *opened, progress);
    }
    std::vector<QString> storedNames;
    std::vector<qint64> copyBytes;
    for (size_t i = 0; i < compiled.tables.size(); ++i) {
        storedNames.push_back(
            store_->ensureLoaded(compiled.tables[i].source, loads[i], progress, opened ? &*opened : nullptr));
        copyBytes.push_back(store_->bytesOf(storedNames.back()));
    }
    database_->setFootprint(footprintOf(compiled.syntax, copyBytes, largeCopyBytes_));
    return fillResult(translateStatement(compiled, storedNames), progress);
}

std::shared_ptr<QueryResult> LocalSql::countRecords(const CompiledStatement& compiled)
{
    const qint64 count = compiled.tables[0].source.openReader()->recordCount();
    // The statement is translated for its result's column alone; it reads no table.
    const TranslatedQuery query = translateStatement(compiled, {QStringLiteral("none")});
    auto table = std::make_unique<ResultTable>(database_, query.columns);
    table->append({QList<QVariant>{QVariant(count)}});
    return std::make_shared<SqliteQueryResult>(std::move(table), 1);
}

std::shared_ptr<QueryResult> LocalSql::runStreamed(const CompiledStatement& compiled, TableScan& scan,
                                                   const ProgressCallback& progress)
{
    // Set first: a change of where temporary structures go drops the temp schema, the stream's table with it.
    database_->setFootprint(footprintOf(compiled.syntax, {std::numeric_limits<qint64>::max()}, largeCopyBytes_));
    const QString name = QStringLiteral("stream%1").arg(nextStream_++);
    // A total may keep a text of a batch the stream has already reused.
    const BatchTable stream(database_->handle(), name, scan.fields(), scan.pipeline(), true);
    std::shared_ptr<QueryResult> result;
    try {
        // The statement names the stream's table unqualified; the temp schema comes first.
        result = fillResult(translateStatement(compiled, {name}), progress);
    } catch (...) {
        // What stopped the scan inside SQLite is raised here, outside it.
        if (stream.fault())
            std::rethrow_exception(stream.fault());
        throw;
    }
    scan.finish();
    return result;
}

std::shared_ptr<QueryResult> LocalSql::fillResult(const TranslatedQuery& query, const ProgressCallback& progress)
{
    // The result table is dropped with its owner, also when the run fails.
    auto table = std::make_unique<ResultTable>(database_, query.columns);
    SqliteStatement fill =
        database_->prepare(QStringLiteral("INSERT INTO %1 %2").arg(quoteIdentifier(table->name()), query.sql));
    for (qsizetype i = 0; i < query.parameters.size(); ++i)
        fill.bind(static_cast<int>(i + 1), query.parameters[i]);
    qint64 steps = 0;
    SqliteDatabase::ProgressGuard guard(
        *database_,
        progress ? std::function<bool()>([&progress, &steps] {
            steps += SqliteDatabase::ProgressGuard::stepsPerCall;
            return progress(QueryProgress{QueryProgress::Stage::Running, QString(), steps, -1});
        })
                 : std::function<bool()>());
    fill.step();
    return std::make_shared<SqliteQueryResult>(std::move(table), database_->changes());
}

std::shared_ptr<QueryResult> LocalSql::runOnAlias(const QString& statement, const QString& alias,
                                                  const ProgressCallback& progress)
{
    if (isServerAlias(alias))
        return runOnServer(statement, serverAlias(alias), database_, progress);
    const DirectoryTableSource source = aliasTableSource(alias);
    return run(statement, source, progress);
}

LocalSql& sessionLocalSql()
{
    // Built at the first call and kept until the program ends, so copies loaded by one query can
    // serve later ones.
    static LocalSql localSql;
    return localSql;
}

} // namespace engine::sql
