// LoadPipeline: the records of one table's load, read into batches on a
// thread of its own and, when the load has a condition, tested on it by a
// few threads that each have an SQLite connection of their own, so that
// reading, testing and storing the rows overlap. Each batch says which of its
// rows passed; the batches come out in the reader's order. A tester sees the
// rows as the copy's statement would (the same virtual table, the same
// condition and values, the engine's LIKE function), so the copy holds the
// same rows as if the condition were tested where they are stored.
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
        TableReader* reader = nullptr; // used by the reading thread alone while the pipeline runs
        QString tableName; // for messages
        std::vector<int> fields; // the record's field of each column
        std::vector<FieldType> types; // the type of each column
        // SQLite SQL over the row as `alias`, with parameters ?1 ...; empty when every row is kept.
        QString condition;
        QString alias;
        QList<QVariant> parameters;
        int testers = 1; // threads testing the condition
        int batchRows = 4096;
        // Called with the records read so far after each batch; false stops the load.
        std::function<bool(qint64)> proceed;
    };

    // Starts the threads.
    explicit LoadPipeline(Plan plan);
    // Stops the threads and waits for them.
    ~LoadPipeline() override;
    LoadPipeline(const LoadPipeline&) = delete;
    LoadPipeline& operator=(const LoadPipeline&) = delete;

    // The threads a load can use to test its rows on this machine.
    static int testersAvailable();

    // One scan only.
    bool restart() override;
    // The next batch in order. Raises what the reader or a test raised, as
    // soon as it is seen; raises CancelledError when `proceed` answers false.
    const RowBatch* next() override;

    qint64 recordsRead() const { return recordsRead_; }
    qint64 bytesRead() const { return bytesRead_; }

private:
    void read();
    void test();
    // A batch to fill, null once the pipeline stops; waits while too many are out.
    RowBatch* freeBatch();
    // Keeps the first failure, which the consumer raises.
    void fail(std::exception_ptr fault);

    const Plan plan_;
    const size_t batchLimit_;
    std::vector<std::unique_ptr<RowBatch>> batches_; // every batch made, to own them
    std::vector<RowBatch*> free_;
    std::deque<std::pair<qint64, RowBatch*>> untested_; // by their place, in order
    std::map<qint64, RowBatch*> done_; // by their place, ready to come out
    qint64 made_ = 0; // batches the reader has handed on
    bool readingEnded_ = false;
    std::exception_ptr fault_;
    bool stopping_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;

    // The consumer's side, used by its thread alone.
    bool started_ = false;
    qint64 nextPlace_ = 0;
    RowBatch* current_ = nullptr;
    RowBatch* previous_ = nullptr;
    qint64 recordsRead_ = 0;
    qint64 bytesRead_ = 0;

    std::vector<std::thread> threads_; // last: they start once everything they use is made
};

} // namespace engine::sql
