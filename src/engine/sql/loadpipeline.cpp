// LoadPipeline: a load's reading and testing threads; see loadpipeline.h.
#include "loadpipeline.h"

#include "likematcher.h"
#include "sqlitedatabase.h"
#include "sqltranslator.h"

#include "engine/engineerror.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace engine::sql {
namespace {

// One batch at a time, for a tester's statement.
class OneBatch final : public BatchStream {
public:
    void set(const RowBatch* batch) { batch_ = batch; }
    bool restart() override
    {
        given_ = false;
        return true;
    }
    const RowBatch* next() override
    {
        if (given_)
            return nullptr;
        given_ = true;
        return batch_;
    }

private:
    const RowBatch* batch_ = nullptr;
    bool given_ = false;
};

// A tester's own connection: the batch as the copy's source table, and the
// statement that picks the rows passing the condition.
class Tester {
public:
    explicit Tester(const LoadPipeline::Plan& plan)
        : source_(database_.handle(), QStringLiteral("batch"), plan.fields, batch_), tableName_(plan.tableName)
    {
        registerLikeFunction(database_.handle(), likeFunctionName);
        statement_.emplace(database_.prepare(QStringLiteral("SELECT rowid FROM %1 AS %2 WHERE %3")
                                                 .arg(source_.qualifiedName(), plan.alias, plan.condition)));
        for (qsizetype i = 0; i < plan.parameters.size(); ++i)
            statement_->bind(static_cast<int>(i + 1), plan.parameters[i]);
    }

    void test(RowBatch& batch)
    {
        batch.kept.clear();
        batch_.set(&batch);
        sqlite3_stmt* const statement = statement_->handle();
        sqlite3_reset(statement);
        int code;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW)
            batch.kept.push_back(int(sqlite3_column_int64(statement, 0)));
        if (source_.fault())
            std::rethrow_exception(source_.fault());
        if (code != SQLITE_DONE)
            throw EngineError(QStringLiteral("Local SQL: cannot load the table %1: %2")
                                  .arg(tableName_, QString::fromUtf8(sqlite3_errmsg(database_.handle()))));
        batch.filtered = true;
    }

private:
    SqliteDatabase database_;
    OneBatch batch_;
    BatchTable source_;
    std::optional<SqliteStatement> statement_;
    QString tableName_;
};

} // namespace

int LoadPipeline::testersAvailable()
{
    // The reading thread and the storing one keep a core each.
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 2, 1, qEnvironmentVariableIntValue("TESTERS") ? qEnvironmentVariableIntValue("TESTERS") : 3);
}

LoadPipeline::LoadPipeline(Plan plan)
    : plan_(std::move(plan)), batchLimit_(size_t(plan_.condition.isEmpty() ? 4 : 2 * plan_.testers + 3))
{
    threads_.emplace_back(&LoadPipeline::read, this);
    if (!plan_.condition.isEmpty())
        for (int i = 0; i < std::max(1, plan_.testers); ++i)
            threads_.emplace_back(&LoadPipeline::test, this);
}

LoadPipeline::~LoadPipeline()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void LoadPipeline::fail(std::exception_ptr fault)
{
    {
        const std::lock_guard lock(mutex_);
        if (!fault_)
            fault_ = std::move(fault);
    }
    changed_.notify_all();
}

RowBatch* LoadPipeline::freeBatch()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || !free_.empty() || batches_.size() < batchLimit_; });
    if (stopping_)
        return nullptr;
    if (!free_.empty()) {
        RowBatch* batch = free_.back();
        free_.pop_back();
        return batch;
    }
    return batches_.emplace_back(std::make_unique<RowBatch>()).get();
}

void LoadPipeline::read()
{
    const bool tested = !plan_.condition.isEmpty();
    qint64 place = 0;
    qint64 records = 0;
    try {
        FieldValues values;
        for (bool more = true; more; ++place) {
            RowBatch* const batch = freeBatch();
            if (!batch)
                return;
            batch->clear();
            batch->first = records;
            batch->columns = int(plan_.fields.size());
            while (batch->rows < plan_.batchRows && (more = plan_.reader->nextValues(values)))
                batch->append(values, plan_.fields, plan_.types);
            records += batch->rows;
            {
                const std::lock_guard lock(mutex_);
                if (tested)
                    untested_.emplace_back(place, batch);
                else
                    done_.emplace(place, batch);
                made_ = place + 1;
                readingEnded_ = !more;
            }
            changed_.notify_all();
        }
    } catch (...) {
        fail(std::current_exception());
        const std::lock_guard lock(mutex_);
        readingEnded_ = true;
    }
    changed_.notify_all();
}

void LoadPipeline::test()
{
    std::unique_ptr<Tester> tester;
    try {
        tester = std::make_unique<Tester>(plan_);
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    for (;;) {
        RowBatch* batch = nullptr;
        qint64 place = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !untested_.empty() || readingEnded_; });
            if (stopping_ || untested_.empty())
                return;
            place = untested_.front().first;
            batch = untested_.front().second;
            untested_.pop_front();
        }
        try {
            tester->test(*batch);
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            done_.emplace(place, batch);
        }
        changed_.notify_all();
    }
}

bool LoadPipeline::restart()
{
    if (started_)
        return false;
    started_ = true;
    return true;
}

const RowBatch* LoadPipeline::next()
{
    RowBatch* batch = nullptr;
    {
        std::unique_lock lock(mutex_);
        // The batch before the current one may still be read by the statement.
        if (previous_)
            free_.push_back(previous_);
        previous_ = current_;
        current_ = nullptr;
        changed_.notify_all();
        changed_.wait(lock, [this] { return fault_ || done_.count(nextPlace_) || (readingEnded_ && nextPlace_ >= made_); });
        // The load fails as a whole, so a failure is raised as soon as it is seen.
        if (fault_)
            std::rethrow_exception(fault_);
        const auto found = done_.find(nextPlace_);
        if (found == done_.end())
            return nullptr;
        batch = found->second;
        done_.erase(found);
    }
    ++nextPlace_;
    current_ = batch;
    recordsRead_ += batch->rows;
    bytesRead_ += batch->bytesRead;
    if (plan_.proceed && batch->rows > 0 && !plan_.proceed(recordsRead_))
        throw CancelledError();
    return batch;
}

} // namespace engine::sql
