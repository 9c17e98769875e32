// bench_tables: builds a Paradox table and a dBASE table of the same
// 1,000,000 records, then times scanning every record and field of each
// against reading the files' bytes (through the record interface and the
// typed path), and the Paradox scan against pxlib's reading of the same
// table. Prints "name: value" ratios (our time / the anchor's time, the
// median of rounds that time both one after the other); smaller is better.
#include "engine/dbase/dbasereader.h"
#include "engine/dbase/dbasewriter.h"
#include "engine/engineerror.h"
#include "engine/paradox/paradoxtable.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#ifdef BENCH_WITH_PXLIB
extern "C" {
#include <paradox.h>
}
#endif

using namespace engine;

namespace {

constexpr int recordCount = 1000000;

FieldInfo field(const QString& name, FieldType type, const QString& nativeType, int size = 0, int decimals = 0)
{
    FieldInfo info;
    info.name = name;
    info.type = type;
    info.nativeType = nativeType;
    info.size = size;
    info.decimals = decimals;
    return info;
}

// Builds record i from i alone, so the Paradox and dBASE tables get the same values. The order
// must match both field lists in main. For i = 100001: Amount 0.01, a date 20001 days after 1
// January 1900, Active false, Delta 10001 - 15000 = -4999, and Ratio 347 * 1.5 = 520.5.
Record recordNumber(int i)
{
    return {qint64(i),           QStringLiteral("Customer %1").arg(i),
            (i % 100000) * 0.01, QDate(1900, 1, 1).addDays(i % 40000),
            i % 3 == 0,          qint64(i % 30000 - 15000),
            (i % 977) * 1.5};
}

double millisecondsOf(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Sorts its own copy, so the caller's times keep their round order. The list must not be empty;
// with seven values the result is the one at index 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each scan against the raw read, run one after the other in each of
// several rounds, so that both see the machine as it is at that moment; the
// median of the rounds' ratios. The median times go to the error output.
std::vector<double> medianRatios(const char* name, const std::function<void()>& anchor,
                                 const std::vector<std::function<void()>>& scans)
{
    // An odd count, so that the median is the true middle value.
    constexpr int rounds = 7;
    std::vector<double> anchorTimes;
    // times[i] and ratios[i] belong to scans[i], with one entry added per round.
    std::vector<std::vector<double>> times(scans.size());
    std::vector<std::vector<double>> ratios(scans.size());
    for (int round = 0; round < rounds; ++round) {
        anchorTimes.push_back(millisecondsOf(anchor));
        for (size_t i = 0; i < scans.size(); ++i) {
            times[i].push_back(millisecondsOf(scans[i]));
            // Divides by the anchor time of this same round. If the machine slows so that the
            // anchor goes from 100 to 120 ms and a scan from 200 to 240 ms, the ratio stays at 2.
            ratios[i].push_back(times[i].back() / anchorTimes.back());
        }
    }
    std::fprintf(stderr, "%s: anchor %.1f ms", name, median(anchorTimes));
    std::vector<double> medians;
    for (size_t i = 0; i < scans.size(); ++i) {
        std::fprintf(stderr, ", scan %zu %.1f ms", i + 1, median(times[i]));
        // The results keep the order of the scans, which is how main tells the record scan [0]
        // from the typed scan [1].
        medians.push_back(median(ratios[i]));
    }
    std::fprintf(stderr, "\n");
    return medians;
}

qint64 sink = 0; // keeps the scans' work from being optimised away

// The raw-read anchor: it goes through the files in pieces of up to 1 MiB and adds the last byte
// of each piece to the sink, without decoding anything.
void readBytes(const QStringList& paths)
{
    std::vector<char> buffer(1 << 20);
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EngineError(path + ": cannot open");
        qint64 got;
        while ((got = file.read(buffer.data(), qint64(buffer.size()))) > 0)
            sink += buffer[static_cast<size_t>(got - 1)];
    }
}

// Takes over the reader, so closing it falls within the timed call. One Record is reused for the
// whole table, and a null field adds nothing to the sink.
void scan(std::unique_ptr<TableReader> reader)
{
    Record record;
    while (reader->next(record))
        for (const QVariant& value : record)
            sink += value.isValid() ? value.typeId() : 0;
}

// The typed path: kinds and numbers, texts as views, no QVariant a field.
void scanTyped(std::unique_ptr<TableReader> reader)
{
    FieldValues values;
    while (reader->nextValues(values))
        for (const FieldValue& value : values)
            sink += int(value.kind) + value.integer + value.text.size();
}

#ifdef BENCH_WITH_PXLIB
// Reads every field of every record through pxlib, converting each by its type, so that the work
// compares with that of scan().
void scanWithPxlib(const QString& path)
{
    pxdoc_t* doc = PX_new();
    if (PX_open_file(doc, path.toLocal8Bit().constData()) < 0)
        throw EngineError(path + ": pxlib cannot open it");
    const int fields = PX_get_num_fields(doc);
    const int records = PX_get_num_records(doc);
    pxfield_t* info = PX_get_fields(doc);
    // The field lengths add up to the length of one record, which is the size of the buffer that
    // PX_get_record fills.
    int size = 0;
    for (int i = 0; i < fields; ++i)
        size += info[i].px_flen;
    std::vector<char> data(static_cast<size_t>(size));
    for (int r = 0; r < records; ++r) {
        if (!PX_get_record(doc, r, data.data()))
            throw EngineError(path + ": pxlib cannot read a record");
        // Walks through the record field by field, moving on by each field's length. Id takes 4
        // bytes and Name 20, so Amount is read at offset 24.
        char* at = data.data();
        for (int i = 0; i < fields; ++i) {
            const int len = info[i].px_flen;
            switch (info[i].px_ftype) {
            case pxfAlpha: {
                char* text = nullptr;
                // A result above 0 means that the field holds a value; a null field is passed over
                // here and in the cases below. pxlib allocates the text, so it is given back
                // through the document's own free function.
                if (PX_get_data_alpha(doc, at, len, &text) > 0 && text) {
                    sink += text[0];
                    doc->free(doc, text);
                }
                break;
            }
            case pxfShort: {
                short value;
                if (PX_get_data_short(doc, at, len, &value) > 0)
                    sink += value;
                break;
            }
            // Paradox stores a date as a whole number of days, so it is read with the same call as
            // a Long.
            case pxfLong:
            case pxfDate: {
                long value;
                if (PX_get_data_long(doc, at, len, &value) > 0)
                    sink += value;
                break;
            }
            case pxfLogical: {
                char value;
                if (PX_get_data_byte(doc, at, len, &value) > 0)
                    sink += value;
                break;
            }
            // Of this table's fields, Amount (Money) and Ratio (Number) come here; both are stored
            // as doubles.
            default: {
                double value;
                if (PX_get_data_double(doc, at, len, &value) > 0)
                    sink += static_cast<qint64>(value);
                break;
            }
            }
            at += len;
        }
    }
    PX_close(doc);
    PX_delete(doc);
}
#endif

} // namespace

int main()
{
    // An EngineError from any step below ends the program with 1. The temporary directory is
    // declared inside the try block, so it and the tables are removed before the handler runs.
    try {
        QTemporaryDir dir;
        const QString db = dir.filePath("BIG.DB");
        const QString dbf = dir.filePath("BIG.DBF");
        const QList<FieldInfo> fields{
            field("Id", FieldType::Integer, "Long"),        field("Name", FieldType::String, "Alpha", 20),
            field("Amount", FieldType::Currency, "Money"),  field("Born", FieldType::Date, "Date"),
            field("Active", FieldType::Logical, "Logical"), field("Delta", FieldType::SmallInt, "Short"),
            field("Ratio", FieldType::Float, "Number"),
        };
        {
            // The block ends the writer's life before the table is read. Records are made and
            // appended one at a time, so the million are never held here as a list.
            paradox::ParadoxLayout layout;
            layout.fields = fields;
            paradox::ParadoxWriter writer({db, QString(), QString()}, layout);
            for (int i = 0; i < recordCount; ++i)
                writer.append(recordNumber(i));
            writer.finish();
        }
        {
            // The same seven fields in dBASE's types. Numbers are stored as text, so the widths
            // must hold the longest value: Delta's 6 fits "-15000". Amount needs two decimals, and
            // Ratio, a multiple of 1.5, needs one.
            QList<FieldInfo> dbaseFields{
                field("ID", FieldType::Integer, "N", 10),      field("NAME", FieldType::String, "C", 20),
                field("AMOUNT", FieldType::Float, "N", 12, 2), field("BORN", FieldType::Date, "D", 8),
                field("ACTIVE", FieldType::Logical, "L", 1),   field("DELTA", FieldType::SmallInt, "N", 6),
                field("RATIO", FieldType::Float, "N", 12, 1),
            };
            dbase::DbaseWriter writer(dbf, dbaseFields);
            for (int i = 0; i < recordCount; ++i)
                writer.append(recordNumber(i));
            writer.finish();
        }
        readBytes({db, dbf}); // warm the page cache for every timing below

        // Each lambda opens a new reader, because a scan uses its reader up and is run again in
        // every round.
        const std::vector<double> paradox = medianRatios(
            "paradox", [&] { readBytes({db}); },
            {[&] { scan(paradox::openParadoxReader(db)); }, [&] { scanTyped(paradox::openParadoxReader(db)); }});
        std::printf("paradox_scan_vs_raw_read: %.2f\n", paradox[0]);
        std::printf("paradox_typed_scan_vs_raw_read: %.2f\n", paradox[1]);
        const std::vector<double> dbase =
            medianRatios("dbase", [&] { readBytes({dbf}); },
                         {[&] { scan(dbase::openDbaseReader(dbf)); }, [&] { scanTyped(dbase::openDbaseReader(dbf)); }});
        std::printf("dbase_scan_vs_raw_read: %.2f\n", dbase[0]);
        std::printf("dbase_typed_scan_vs_raw_read: %.2f\n", dbase[1]);
#ifdef BENCH_WITH_PXLIB
        // pxlib must be started before its first call and shut down after its last. Here its scan
        // is the anchor, so a ratio below 1 means that this program's reader was the faster.
        PX_boot();
        const std::vector<double> pxlib =
            medianRatios("pxlib", [&] { scanWithPxlib(db); }, {[&] { scan(paradox::openParadoxReader(db)); }});
        PX_shutdown();
        std::printf("paradox_scan_vs_pxlib: %.2f\n", pxlib[0]);
#endif
        std::fflush(stdout);
        // Printing the sink makes its value part of the program's output, so the compiler has to
        // keep the additions.
        std::fprintf(stderr, "checksum %lld\n", static_cast<long long>(sink));
        return 0;
    } catch (const EngineError& error) {
        std::fprintf(stderr, "bench_tables: %s\n", qPrintable(error.message()));
        return 1;
    }
}
