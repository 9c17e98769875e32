// Exporting a query's result: its rows read from the engine's result a
// piece at a time and handed to the writer of the chosen format, to a
// device (the command line's standard output) or to a file written aside
// and renamed when whole. Nothing here holds more than one piece of rows,
// so a result of a million rows exports in the memory of a thousand.
#pragma once

#include "exportoptions.h"

#include "engine/sql/queryresult.h"

#include <QIODevice>
#include <QString>
#include <functional>

namespace resultexport {

class RowWriter;

// Told the number of rows written after each piece; answering false stops
// the export with engine::CancelledError.
using ExportProgress = std::function<bool(qint64 rowsWritten)>;

// Rows read from the result at a time.
constexpr int rowsPerPiece = 1024;

// The columns and every row of the result to the writer, in the result's
// order; answers the number of rows. A server's result is read until no
// more rows come.
qint64 writeRows(const engine::sql::QueryResult& result, RowWriter& writer, const ExportProgress& progress = {});

// The result in a text format (CSV, TSV, JSON) to the device; `name` is
// what a message calls it. A workbook cannot be written to a device: an
// EngineError says so.
qint64 writeResult(const engine::sql::QueryResult& result, QIODevice& device, const QString& name,
                   const ExportOptions& options, const ExportProgress& progress = {});

// The result to the file of that path, in any format, written aside and
// renamed once whole. Throws EngineError (the folder or the disk refused,
// a value the format cannot hold) or CancelledError; either way the path
// holds what it held before.
qint64 exportResult(const engine::sql::QueryResult& result, const QString& path, const ExportOptions& options,
                    const ExportProgress& progress = {});

} // namespace resultexport
