// One run of the local SQL: compile the statement, load the tables it
// reads, translate it, and fill a result table with its rows.
#include "localsql.h"

#include "likematcher.h"
#include "loadplan.h"
#include "resulttable.h"
#include "serverrun.h"
#include "sqlcompiler.h"
#include "sqlitedatabase.h"
#include "sqlnames.h"
#include "sqltranslator.h"
#include "tablestore.h"

#include "engine/aliasregistry.h"
#include "engine/engineerror.h"
#include "engine/server/serveralias.h"

#include <QStringList>

namespace engine::sql {

LocalSql::LocalSql() : database_(std::make_shared<SqliteDatabase>()), store_(std::make_unique<TableStore>(*database_))
{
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
    store_->beginStatement();
    // A load builds nothing temporary, and its pages beyond the cache go to the file.
    database_->setFootprint(StatementFootprint::inMemory());
    std::vector<QString> storedNames;
    std::vector<qint64> copyBytes;
    for (size_t i = 0; i < compiled.tables.size(); ++i) {
        storedNames.push_back(store_->ensureLoaded(compiled.tables[i].source, loads[i], progress));
        copyBytes.push_back(store_->bytesOf(storedNames.back()));
    }
    database_->setFootprint(footprintOf(compiled.syntax, copyBytes, largeCopyBytes_));
    const TranslatedQuery query = translateStatement(compiled, storedNames);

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
    static LocalSql localSql;
    return localSql;
}

} // namespace engine::sql
