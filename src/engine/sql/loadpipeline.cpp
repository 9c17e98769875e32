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
        // A plan of several scans (an OR of bounds) may give the rows out of order, or twice.
        if (!std::is_sorted(batch.kept.begin(), batch.kept.end()) ||
            std::adjacent_find(batch.kept.begin(), batch.kept.end()) != batch.kept.end()) {
            std::sort(batch.kept.begin(), batch.kept.end());
            batch.kept.erase(std::unique(batch.kept.begin(), batch.kept.end()), batch.kept.end());
        }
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

int LoadPipeline::threadsAvailable()
{
    // The caller stores the rows on a core of its own.
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 4);
}

LoadPipeline::LoadPipeline(Plan plan)
    : plan_(std::move(plan)), workers_(qint64(plan_.readers.size())), batchLimit_(size_t(3 * workers_ + 4))
{
    for (size_t worker = 0; worker < plan_.readers.size(); ++worker)
        threads_.emplace_back(&LoadPipeline::work, this, worker);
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

RowBatch* LoadPipeline::freeBatch(qint64 place)
{
    // Room for every place up to the window's end, and for each thread's next one.
    const qint64 window = 2 * workers_ + 2;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return stopping_ || fault_ || (place < taken_ + window && (!free_.empty() || batches_.size() < batchLimit_));
    });
    if (stopping_ || fault_)
        return nullptr;
    if (!free_.empty()) {
        RowBatch* batch = free_.front();
        free_.pop_front();
        return batch;
    }
    return batches_.emplace_back(std::make_unique<RowBatch>()).get();
}

void LoadPipeline::publish(qint64 place, RowBatch* batch)
{
    {
        const std::lock_guard lock(mutex_);
        done_.emplace(place, batch);
    }
    changed_.notify_all();
}

// A thread's share of the scan: the places worker, worker + n, worker + 2n ...
// With one thread, a place is a batch of about batchRows records; with
// several, a place is one run of the readers' parts.
void LoadPipeline::work(size_t worker)
{
    try {
        TableReader& reader = *plan_.readers[worker];
        const bool parted = workers_ > 1;
        std::unique_ptr<Tester> tester;
        if (!plan_.condition.isEmpty())
            tester = std::make_unique<Tester>(plan_);
        FieldValues values;
        bool pending = false; // `values` holds the first record of a later place
        qint64 pendingPlace = 0;
        bool more = true;
        for (qint64 place = qint64(worker);; place += workers_) {
            {
                const std::lock_guard lock(mutex_);
                if (places_ >= 0 && place >= places_)
                    return;
            }
            RowBatch* const batch = freeBatch(place);
            if (!batch)
                return;
            batch->clear();
            batch->columns = int(plan_.fields.size());
            if (pending && pendingPlace == place) {
                batch->append(values, plan_.fields, plan_.types);
                pending = false;
            }
            while (!pending && more && (more = reader.nextValues(values))) {
                const qint64 run = parted ? reader.currentRun() : place;
                if (run != place) {
                    // A run of another thread, or one gone by, would never come out.
                    if (run < place || (run - place) % workers_ != 0)
                        throw EngineError(
                            QStringLiteral("The table %1 changed while it was read").arg(plan_.tableName));
                    pending = true;
                    pendingPlace = run;
                    break;
                }
                batch->append(values, plan_.fields, plan_.types);
                if (!parted && batch->rows >= plan_.batchRows)
                    break;
            }
            if (tester)
                tester->test(*batch);
            if (!more) {
                const qint64 places = parted ? reader.runCount() : place + 1;
                const std::lock_guard lock(mutex_);
                if (places_ < 0)
                    places_ = places;
            }
            publish(place, batch);
        }
    } catch (...) {
        fail(std::current_exception());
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
        changed_.wait(lock, [this] { return fault_ || done_.count(taken_) || (places_ >= 0 && taken_ >= places_); });
        // The load fails as a whole, so a failure is raised as soon as it is seen.
        if (fault_)
            std::rethrow_exception(fault_);
        const auto found = done_.find(taken_);
        if (found == done_.end())
            return nullptr;
        batch = found->second;
        done_.erase(found);
        ++taken_;
    }
    changed_.notify_all();
    current_ = batch;
    recordsRead_ += batch->rows;
    bytesRead_ += batch->bytesRead;
    if (plan_.proceed && batch->rows > 0 && !plan_.proceed(recordsRead_))
        throw CancelledError();
    return batch;
}

} // namespace engine::sql
