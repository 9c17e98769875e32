// writeRows, writeResult and exportResult: the reading loop and the choice
// of writer.
#include "resultexport.h"

#include "asidefile.h"
#include "byteoutput.h"
#include "delimitedwriter.h"
#include "jsonwriter.h"
#include "workbookwriter.h"

#include "engine/engineerror.h"

#include <memory>

namespace resultexport {
namespace {

// Moves a query's result into a file or device. exportResult opens the file aside and picks the
// workbook writer or, through writeResult and textWriter, a text writer; both ways meet in
// writeRows, which drives the writer from begin to end. An error or a cancellation leaves as an
// exception, so the commit that follows the writing is not reached.
std::unique_ptr<RowWriter> textWriter(ByteOutput& out, const ExportOptions& options)
{
    switch (options.format) {
    case Format::Csv:
        return std::make_unique<DelimitedWriter>(out, options.separator, options.headingRow, options.codePage);
    case Format::Tsv:
        return std::make_unique<DelimitedWriter>(out, QLatin1Char('\t'), options.headingRow, options.codePage);
    case Format::Json:
        return std::make_unique<JsonWriter>(out);
    case Format::Xlsx:
        break;
    }
    throw engine::EngineError(QStringLiteral("A workbook is written to a file, not to %1").arg(out.name()));
}

} // namespace

qint64 writeRows(const engine::sql::QueryResult& result, RowWriter& writer, const ExportProgress& progress)
{
    writer.begin(result.columns());
    qint64 written = 0;
    for (;;) {
        // The count written so far is also the next offset. A result of 2,500 rows is read at 0,
        // 1024 and 2048; the last piece has 452 rows and ends the loop. One of exactly 1,024 rows
        // needs a second, empty read to find its end.
        const QList<engine::Record> records = result.readRows(written, rowsPerPiece);
        for (const engine::Record& record : records)
            writer.row(record);
        written += records.size();
        // Asked after the last piece too, so a refusal there still cancels before the writer's
        // end().
        if (progress && !progress(written))
            throw engine::CancelledError();
        if (records.size() < rowsPerPiece)
            break;
    }
    writer.end();
    return written;
}

qint64 writeResult(const engine::sql::QueryResult& result, QIODevice& device, const QString& name,
                   const ExportOptions& options, const ExportProgress& progress)
{
    ByteOutput out(device, name);
    const std::unique_ptr<RowWriter> writer = textWriter(out, options);
    return writeRows(result, *writer, progress);
}

qint64 exportResult(const engine::sql::QueryResult& result, const QString& path, const ExportOptions& options,
                    const ExportProgress& progress)
{
    AsideFile aside(path);
    qint64 rows = 0;
    if (options.format == Format::Xlsx) {
        // The row count is used only when the result is complete; otherwise WorkbookWriter::row
        // enforces the limit as the rows come.
        if (result.complete() && result.rowCount() > WorkbookWriter::maximumRows)
            throw engine::EngineError(QStringLiteral("A worksheet holds at most %1 rows besides its heading; the "
                                                     "result has %2")
                                          .arg(WorkbookWriter::maximumRows)
                                          .arg(result.rowCount()));
        // The library writes the file itself, by its name.
        aside.file().close();
        // The writer gets the final path only as the name for its messages. It is destroyed at the
        // end of this branch, before the commit.
        WorkbookWriter writer(aside.asidePath(), aside.folder(), path);
        rows = writeRows(result, writer, progress);
    } else {
        rows = writeResult(result, aside.file(), path, options, progress);
    }
    aside.commit();
    return rows;
}

} // namespace resultexport
