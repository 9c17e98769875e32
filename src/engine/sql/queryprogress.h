// What long work of the local SQL tells its caller, and how the caller
// stops it: the callback answers false to cancel, and the work then ends
// with engine::CancelledError ("cancelled").
#pragma once

#include <QString>
#include <functional>

namespace engine::sql {

struct QueryProgress {
    enum class Stage { Loading, Running };
    Stage stage = Stage::Loading;
    QString table; // the table being loaded; empty while running
    qint64 done = 0; // records loaded so far; steps taken while running
    qint64 total = -1; // records of the table; -1 when not known
};

using ProgressCallback = std::function<bool(const QueryProgress&)>;

} // namespace engine::sql
