// TableScan: the readers and pipeline of one read of a table; see tablescan.h.
#include "tablescan.h"

#include "sqltranslator.h"

#include "engine/engineerror.h"

#include <algorithm>

namespace engine::sql {
namespace {

// The readers of a load: `first` alone, or where its format allows and
// there are threads for it, `threads` readers of a part each.
std::vector<std::unique_ptr<TableReader>> partReaders(const SourceTable& table, std::unique_ptr<TableReader> first,
                                                      int threads, int runRecords)
{
    std::vector<std::unique_ptr<TableReader>> readers;
    // When the format refuses parts, the first reader stays the only one and no other is opened.
    const bool parted = threads > 1 && first->readPart(0, threads, runRecords);
    readers.push_back(std::move(first));
    // The count of readers so far is the next part's number: with 4 threads the loop opens parts
    // 1, 2 and 3.
    while (parted && int(readers.size()) < threads) {
        std::unique_ptr<TableReader> part = table.openReader();
        // Each part opens the table anew, so its field count is checked again; load.fields holds
        // indexes that fit only the fields the table was bound with.
        if (part->fields().size() != table.fields.size() || !part->readPart(int(readers.size()), threads, runRecords))
            throw EngineError(QStringLiteral("The table %1 changed while it was read").arg(table.name));
        readers.push_back(std::move(part));
    }
    return readers;
}

// The room one value of the field takes in a copy, about.
qint64 valueBytes(const FieldInfo& field)
{
    switch (field.type) {
    case FieldType::String:
        return std::max(field.size, 1);
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::Bytes:
    case FieldType::VarBytes:
        return std::max(field.size, 16);
    default:
        return 8;
    }
}

} // namespace

TableScan::TableScan(const SourceTable& table, const TableLoad& load, int threads, const ProgressCallback& progress)
    : fields_(load.fields), progress_(progress)
{
    std::unique_ptr<TableReader> reader = table.openReader();
    if (reader->fields().size() != table.fields.size())
        throw EngineError(QStringLiteral("The table %1 changed while it was read").arg(table.name));

    LoadPipeline::Plan plan;
    plan.tableName = table.name;
    plan.fields = load.fields;
    plan.condition = load.condition;
    plan.alias = loadAlias(load.tableIndex);
    plan.parameters = load.parameters;
    qint64 rowBytes = 0;
    for (const int field : load.fields) {
        plan.types.push_back(table.fields[field].type);
        rowBytes += valueBytes(table.fields[field]);
    }

    const qint64 recordCount = reader->recordCount();
    // At least one byte a record is counted, so a load of no fields still grows with the table.
    estimatedBytes_ = recordCount * std::max<qint64>(rowBytes, 1);
    // One reader for each full batch of records, up to the thread limit: 8 threads over three and
    // a half batches give 3 readers. Below two batches the result is 0 or 1, and partReaders keeps
    // the single reader.
    const int readerCount =
        int(std::min<qint64>(threads > 0 ? threads : LoadPipeline::threadsAvailable(), recordCount / plan.batchRows));
    readers_ = partReaders(table, std::move(reader), readerCount, plan.batchRows);
    for (const std::unique_ptr<TableReader>& each : readers_) {
        // The plan gets plain pointers; readers_ owns the readers and is declared before
        // pipeline_, so they outlive it.
        each->readOnly(load.fields);
        plan.readers.push_back(each.get());
    }

    report_ = QueryProgress{QueryProgress::Stage::Loading, table.name, 0, recordCount};
    // Reported before the pipeline is made, so a cancel here comes before it starts.
    if (progress_ && !progress_(report_))
        throw CancelledError();
    if (progress_) {
        // The callback keeps this object's address, which holds because a scan can't be copied.
        plan.proceed = [this](qint64 done) {
            report_.done = done;
            return progress_(report_);
        };
    }
    pipeline_ = std::make_unique<LoadPipeline>(std::move(plan));
}

void TableScan::finish()
{
    // The closing report carries the records really read, which may differ from the total the
    // reader gave at the start.
    report_.done = pipeline_->recordsRead();
    if (progress_ && !progress_(report_))
        throw CancelledError();
}

} // namespace engine::sql
