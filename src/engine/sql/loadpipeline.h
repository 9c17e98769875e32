// LoadPipeline: the records of one table's load, read into batches by
// threads of their own while the caller stores the batches before them.
// Where the table's readers can share a scan (TableReader::readPart), each
// thread reads every n-th run of records through a reader of its own;
// otherwise one thread reads them all. A thread tests the rows it read on the
// load's condition, when there is one, through an SQLite connection of its
// own that sees them as the copy's statement would (the same virtual table,
// condition and values, the engine's LIKE function), so the copy holds the
// same rows as if the condition were tested where they are stored. The
// batches come out in the table's order, each saying which rows passed.
#pragma once

#include "batchtable.h"

#include "engine/tablereader.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::sql {

class LoadPipeline final : public BatchStream {
public:
    struct Plan {
        // The readers: each is used by one thread alone while the pipeline
        // runs. More than one only when they all take readPart.
        std::vector<TableReader*> readers;
        QString tableName; // for messages
        std::vector<int> fields; // the record's field of each column
        std::vector<FieldType> types; // the type of each column
        // SQLite SQL over the row as `alias`, with parameters ?1 ...; empty when every row is kept.
        QString condition;
        QString alias;
        QList<QVariant> parameters;
        int batchRows = 4096; // records a batch, about
        // Called with the records read so far after each batch; false stops the load.
        std::function<bool(qint64)> proceed;
    };

    // Starts the threads.
    explicit LoadPipeline(Plan plan);
    // Stops the threads and waits for them.
    ~LoadPipeline() override;
    LoadPipeline(const LoadPipeline&) = delete;
    LoadPipeline& operator=(const LoadPipeline&) = delete;

    // The threads a load may read with on this machine.
    static int threadsAvailable();

    // One scan only.
    bool restart() override;
    bool scansAgain() const override { return false; }
    // The next batch in order. Raises what a reader or a test raised, as
    // soon as it is seen; raises CancelledError when `proceed` answers false.
    const RowBatch* next() override;

    qint64 recordsRead() const { return recordsRead_; }
    qint64 bytesRead() const { return bytesRead_; }

private:
    void work(size_t worker);
    // A batch to fill for the place, null once the pipeline stops; waits
    // while the place is too far ahead of the caller or too many batches are out.
    RowBatch* freeBatch(qint64 place);
    void publish(qint64 place, RowBatch* batch);
    // Keeps the first failure, which the consumer raises.
    void fail(std::exception_ptr fault);

    const Plan plan_;
    const qint64 workers_;
    const size_t batchLimit_;
    std::vector<std::unique_ptr<RowBatch>> batches_; // every batch made, to own them
    std::deque<RowBatch*> free_; // the longest free first
    std::map<qint64, RowBatch*> done_; // by their place, ready to come out
    qint64 places_ = -1; // how many batches the scan gives, once a reader has seen its end
    qint64 taken_ = 0; // places the consumer has taken
    std::exception_ptr fault_;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;

    // The consumer's side, used by its thread alone.
    bool started_ = false;
    RowBatch* current_ = nullptr;
    RowBatch* previous_ = nullptr;
    qint64 recordsRead_ = 0;
    qint64 bytesRead_ = 0;

    std::vector<std::thread> threads_; // last: they start once everything they use is made
};

} // namespace engine::sql
