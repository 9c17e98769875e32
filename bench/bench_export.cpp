// bench_export: a result of 1,000,000 rows (a dBASE table of five fields:
// whole numbers, texts, fractions, dates) exported by the windows' code
// (resultexport::exportResult on the open result, as Export Rows runs it),
// against brindor-query writing the CSV of the same statement, in the same
// run; and the workbook against the CSV.
//
// Prints, each the median of three runs:
//   window_csv_vs_query_csv: the window's CSV export of the open result
//     divided by brindor-query's whole run (statement and CSV, to a file);
//   window_run_and_csv_vs_query_csv: the same with the statement's first run
//     in this process (the table loaded) counted in;
//   xlsx_vs_csv: the window's xlsx export divided by its CSV export;
//   the milliseconds behind them; csv_same_as_query (1 when the two CSV
//   files are byte for byte the same); and the growth of the resident memory
//   during each export (the peak from just before it, in MiB), which stays
//   small because the rows are read a thousand at a time, never held whole.
#include "engine/dbase/dbasewriter.h"
#include "engine/engineerror.h"
#include "engine/sql/localsql.h"
#include "export/resultexport.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int rowCount = 1000000;
const QString statement = QStringLiteral("SELECT * FROM SALES");

engine::FieldInfo field(const char* name, engine::FieldType type, int size = 0, int decimals = 0)
{
    engine::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.size = size;
    info.decimals = decimals;
    return info;
}

void writeTable(const QString& folder)
{
    engine::dbase::DbaseWriter writer(
        folder + QStringLiteral("/SALES.DBF"),
        {field("SALENO", engine::FieldType::Integer, 9), field("CUSTOMER", engine::FieldType::String, 24),
         field("AMOUNT", engine::FieldType::Float, 12, 2), field("SOLD", engine::FieldType::Date, 8),
         field("REMARK", engine::FieldType::String, 40)});
    std::mt19937 random(20270105);
    const QDate first(1995, 1, 1);
    const char* const remarks[] = {"", "Paid in cash", "Delivered, signed \"R.\"", "Call before delivery"};
    for (int n = 1; n <= rowCount; ++n) {
        writer.append(engine::Record{qint64(n), QStringLiteral("Customer %1").arg(random() % 100000),
                                     (random() % 1000000) / 100.0, first.addDays(random() % 10000),
                                     QString::fromLatin1(remarks[random() % 4])});
    }
    writer.finish();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The peak resident memory is counted again from now (Linux: clear_refs 5).
void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double peakMemoryMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

struct Export {
    double milliseconds = 0;
    double growthMiB = 0;
};

Export exportOnce(const engine::sql::QueryResult& result, const QString& path, resultexport::Format format)
{
    QFile::remove(path);
    resultexport::ExportOptions options;
    options.format = format;
    resetPeakMemory();
    const double before = residentMiB();
    QElapsedTimer clock;
    clock.start();
    resultexport::exportResult(result, path, options);
    Export done;
    done.milliseconds = double(clock.nsecsElapsed()) / 1e6;
    done.growthMiB = peakMemoryMiB() - before;
    return done;
}

double queryOnce(const QString& path)
{
    QFile::remove(path);
    QProcess tool;
    tool.setStandardOutputFile(path);
    QElapsedTimer clock;
    clock.start();
    tool.start(QStringLiteral(BRINDOR_QUERY_PATH), {QStringLiteral("--alias"), QStringLiteral("BENCH"), statement});
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
        throw engine::EngineError(QStringLiteral("brindor-query failed: ") +
                                  QString::fromLocal8Bit(tool.readAllStandardError()));
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    try {
        testsupport::TestEnvironment environment;
        const QString folder = environment.makeDirectory(QStringLiteral("bench"));
        environment.writeAliasFile(QStringLiteral("[BENCH]\nPATH=%1\n").arg(folder));
        writeTable(folder);
        const QString windowCsv = environment.root() + QStringLiteral("/window.csv");
        const QString windowXlsx = environment.root() + QStringLiteral("/window.xlsx");
        const QString queryCsv = environment.root() + QStringLiteral("/query.csv");

        std::vector<double> query, csv, xlsx, runAndCsv;
        double csvGrowth = 0;
        double xlsxGrowth = 0;
        for (int run = 0; run < 3; ++run) {
            query.push_back(queryOnce(queryCsv));
            // A LocalSql of its own each time: the table is loaded anew, as brindor-query loads it.
            engine::sql::LocalSql sql;
            QElapsedTimer clock;
            clock.start();
            const auto result = sql.runOnAlias(statement, QStringLiteral("BENCH"));
            const double ran = double(clock.nsecsElapsed()) / 1e6;
            const Export csvExport = exportOnce(*result, windowCsv, resultexport::Format::Csv);
            csv.push_back(csvExport.milliseconds);
            runAndCsv.push_back(ran + csvExport.milliseconds);
            csvGrowth = std::max(csvGrowth, csvExport.growthMiB);
            const Export xlsxExport = exportOnce(*result, windowXlsx, resultexport::Format::Xlsx);
            xlsx.push_back(xlsxExport.milliseconds);
            xlsxGrowth = std::max(xlsxGrowth, xlsxExport.growthMiB);
        }
        QFile a(windowCsv);
        QFile b(queryCsv);
        const bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
        std::printf("rows: %d\n", rowCount);
        std::printf("window_csv_vs_query_csv: %.3f\n", median(csv) / median(query));
        std::printf("window_run_and_csv_vs_query_csv: %.3f\n", median(runAndCsv) / median(query));
        std::printf("xlsx_vs_csv: %.3f\n", median(xlsx) / median(csv));
        std::printf("window_csv_ms: %.0f\n", median(csv));
        std::printf("window_run_and_csv_ms: %.0f\n", median(runAndCsv));
        std::printf("query_csv_ms: %.0f\n", median(query));
        std::printf("window_xlsx_ms: %.0f\n", median(xlsx));
        std::printf("csv_same_as_query: %d\n", same ? 1 : 0);
        std::printf("csv_export_memory_growth_mib: %.1f\n", csvGrowth);
        std::printf("xlsx_export_memory_growth_mib: %.1f\n", xlsxGrowth);
        std::printf("csv_bytes: %lld\n", static_cast<long long>(QFile(windowCsv).size()));
        std::printf("xlsx_bytes: %lld\n", static_cast<long long>(QFile(windowXlsx).size()));
    } catch (const engine::EngineError& error) {
        std::fprintf(stderr, "bench_export: %s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
