// bench_tablecomponent: what the table component costs over a keyed Paradox
// table of 100,000 records with memos: opening it (all records are read)
// against a plain scan with the table reader, and posting one change (the
// whole file set is rewritten and committed at once) against writing the
// same records with the Paradox writer alone.
#include "engine/paradox/paradoxtable.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The scan, the opening, the lone writer and the post all work on this many records, so their
// times can be divided by one another.
constexpr int recordCount = 100000;
constexpr int rounds = 3;

engine::FieldInfo field(const char* name, engine::FieldType type, int size = 0)
{
    engine::FieldInfo info;
    info.name = QLatin1String(name);
    info.type = type;
    info.size = size;
    return info;
}

// Runs the work once per round and keeps the shortest time, since other load on the machine can
// only add to it. The work must therefore be repeatable, with each run leaving things ready for
// the next.
template <typename Work> double bestMilliseconds(Work work)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main()
{
    QTemporaryDir directory;
    engine::paradox::ParadoxLayout layout;
    layout.fields = {field("Id", engine::FieldType::Integer), field("Name", engine::FieldType::String, 20),
                     field("Amount", engine::FieldType::Currency), field("Notes", engine::FieldType::Memo, 10)};
    // The first field, Id, is the key; the records below are made in rising key order with no
    // duplicates.
    layout.keyFieldCount = 1;
    QList<engine::Record> records;
    records.reserve(recordCount);
    // For i = 10 this gives Id 11, "Customer 10", 12.5 and a note. Every tenth record has a note,
    // 10,000 in all, and the others hold a null there.
    for (int i = 0; i < recordCount; ++i)
        records.append({i + 1, QStringLiteral("Customer %1").arg(i), i * 1.25,
                        i % 10 == 0 ? QVariant(QStringLiteral("a note that is longer than the record keeps %1").arg(i))
                                    : QVariant()});
    const QString path = directory.filePath(QStringLiteral("BIG.DB"));
    const engine::paradox::ParadoxOutputPaths out{path, directory.filePath(QStringLiteral("BIG.MB")),
                                                  directory.filePath(QStringLiteral("BIG.PX"))};
    engine::paradox::writeParadoxTable(out, layout, records);

    // The reader is opened and destroyed inside the timed work, as the table is in the next
    // measurement, so both times include opening the files.
    const double scan = bestMilliseconds([&] {
        std::unique_ptr<engine::TableReader> reader = engine::openTableReader(path);
        engine::Record record;
        while (reader->next(record)) { }
    });
    const double open = bestMilliseconds([&] {
        engine::Table table;
        table.setDatabaseName(directory.path());
        table.setTableName(QStringLiteral("BIG.DB"));
        table.open();
    });

    const QString copyDirectory = directory.filePath(QStringLiteral("raw"));
    QDir().mkpath(copyDirectory);
    const double rawWrite = bestMilliseconds([&] {
        const engine::paradox::ParadoxOutputPaths copy{copyDirectory + QStringLiteral("/BIG.DB"),
                                                       copyDirectory + QStringLiteral("/BIG.MB"),
                                                       copyDirectory + QStringLiteral("/BIG.PX")};
        // Clears the files of the round before, so that each write starts with none present. In
        // the first round there is nothing to remove and QFile::remove just returns false.
        for (const QString& file : {copy.db, copy.mb, copy.px})
            QFile::remove(file);
        engine::paradox::writeParadoxTable(copy, layout, records);
    });
    // Opened once, outside the timed work, so that the post time does not include reading the
    // records in.
    engine::Table table;
    table.setDatabaseName(directory.path());
    table.setTableName(QStringLiteral("BIG.DB"));
    table.open();
    int round = 0;
    const double post = bestMilliseconds([&] {
        table.last();
        table.edit();
        // The counter makes the text differ in each round ("changed 1", "changed 2", "changed 3"),
        // so every post carries a real change.
        table.setFieldAsString(1, QStringLiteral("changed %1").arg(++round));
        table.post();
    });

    std::printf("records: %d\n", recordCount);
    std::printf("reader_scan_ms: %.1f\n", scan);
    std::printf("open_ms: %.1f\n", open);
    std::printf("open_vs_reader_scan: %.2f\n", open / scan);
    std::printf("writer_alone_ms: %.1f\n", rawWrite);
    std::printf("post_ms: %.1f\n", post);
    std::printf("post_vs_writer_alone: %.2f\n", post / rawWrite);
    return 0;
}
