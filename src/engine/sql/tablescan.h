// TableScan: one read of the records a load of a table needs, through as
// many readers on threads of their own as the table's format and the
// machine allow (LoadPipeline), telling the caller its progress as the
// Loading stage. A copy is filled from it, or a statement reads it straight.
#pragma once

#include "loadpipeline.h"
#include "loadplan.h"
#include "queryprogress.h"
#include "tablesource.h"

#include <memory>
#include <vector>

namespace engine::sql {

class TableScan {
public:
    // Starts reading. `threads` 0 reads with as many as the machine has
    // cores for. Throws EngineError when the table no longer has the
    // fields it was bound with, CancelledError when progress answers false.
    TableScan(const SourceTable& table, const TableLoad& load, int threads, const ProgressCallback& progress);
    TableScan(const TableScan&) = delete;
    TableScan& operator=(const TableScan&) = delete;

    LoadPipeline& pipeline() { return *pipeline_; }
    // The fields read, ascending indexes into the table's.
    const std::vector<int>& fields() const { return fields_; }
    // Tells the progress every record was read; CancelledError when it answers false.
    void finish();

    // The bytes a copy of the load's fields of every record would take, about.
    qint64 estimatedBytes() const { return estimatedBytes_; }

private:
    std::vector<int> fields_;
    qint64 estimatedBytes_ = 0;
    std::vector<std::unique_ptr<TableReader>> readers_;
    ProgressCallback progress_;
    QueryProgress report_;
    std::unique_ptr<LoadPipeline> pipeline_;
};

} // namespace engine::sql
