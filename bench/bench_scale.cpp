// bench_scale: how the local SQL's cost grows with the table. For dBASE and
// Paradox tables of 10,000, 100,000 and 1,000,000 records (and on to
// 10,000,000 when the largest size is given as the argument), each of four
// statements over one table — a scan of every field, a filter keeping one
// record in ten, a grouping by a text field and a sort of every field by a
// text field — runs in a fresh process of this program, every row of its
// result read, as a user's first Execute is.
//
// Prints for each format, statement and size the time per record of the
// table in nanoseconds and the peak memory above the process's own at rest
// just before the statement, in MiB; then for each format and statement the
// largest time per record divided by the smallest (1.0 is linear), the time
// per record of the largest table divided by that of the smallest, and the
// largest peak. The tables are written under TMPDIR, one size at a time, and
// SQLite's temporary files go to SQLITE_TMPDIR (or TMPDIR).
#include "engine/dbase/dbasewriter.h"
#include "engine/engineerror.h"
#include "engine/paradox/paradoxtable.h"
#include "engine/sql/localsql.h"
#include "support/tablebuilders.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace engine;

namespace {

const char* const cities[] = {"Haifa", "Tel Aviv", "Jerusalem", "Acre",    "Eilat",
                              "Safed", "Hadera",   "Ashdod",    "Netanya", "Afula"};

struct Statement {
    const char* kind;
    const char* text;
};

const Statement statements[] = {
    {"scan", "SELECT * FROM BIG"},
    {"filter", "SELECT * FROM BIG WHERE \"AMOUNT\" > 900"},
    {"group", "SELECT \"CITY\", COUNT(*) FROM BIG GROUP BY \"CITY\""},
    {"sort", "SELECT * FROM BIG ORDER BY \"NAME\""},
};

QList<FieldInfo> tableFields()
{
    using testsupport::field;
    return {field(QStringLiteral("ID"), FieldType::Integer, 8), field(QStringLiteral("NAME"), FieldType::String, 30),
            field(QStringLiteral("CITY"), FieldType::String, 20),
            field(QStringLiteral("AMOUNT"), FieldType::Float, 10, 2), field(QStringLiteral("DAY"), FieldType::Date)};
}

// Record n of a table of `count`: names in a scrambled order, ten cities in turn.
Record recordOf(qint64 n, qint64 count)
{
    static const QDate first(1990, 1, 1);
    return {n + 1, QStringLiteral("Customer %1").arg(n * 7919 % count), QString::fromLatin1(cities[n % 10]),
            double(n * 37 % 100000) / 100.0, first.addDays(n % 9000)};
}

void writeTable(const QString& directory, const QString& format, qint64 count)
{
    if (format == QLatin1String("dbase")) {
        dbase::DbaseWriter writer(directory + QStringLiteral("/BIG.DBF"), tableFields());
        for (qint64 n = 0; n < count; ++n)
            writer.append(recordOf(n, count));
        writer.finish();
        return;
    }
    paradox::ParadoxOutputPaths paths;
    paths.db = directory + QStringLiteral("/BIG.DB");
    paradox::ParadoxLayout layout;
    layout.fields = tableFields();
    // Blocks of 4 KB hold no more than about 3,000,000 records of this size.
    layout.blockSizeKB = 32;
    paradox::ParadoxWriter writer(paths, layout);
    for (qint64 n = 0; n < count; ++n)
        writer.append(recordOf(n, count));
    writer.finish();
}

// Linux: the peak resident memory is counted again from now.
void resetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double statusMiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The child's part: one statement on a fresh engine; prints its
// milliseconds, its peak above rest in MiB and its rows.
void runOnce(const QString& directory, const QString& kind)
{
    const auto statement = std::find_if(std::begin(statements), std::end(statements),
                                        [&kind](const Statement& each) { return kind == QLatin1String(each.kind); });
    if (statement == std::end(statements))
        throw EngineError(QStringLiteral("no statement is called %1").arg(kind));
    const sql::DirectoryTableSource source(directory);
    sql::LocalSql localSql;
    resetPeakMemory();
    const double rest = statusMiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const auto result = localSql.run(QString::fromLatin1(statement->text), source);
    qint64 values = 0;
    for (qint64 first = 0; first < result->rowCount(); first += 4096)
        for (const Record& record : result->readRows(first, 4096))
            values += record.size();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.3f %.2f %lld\n", elapsed, statusMiB("VmHWM:") - rest, static_cast<long long>(result->rowCount()));
}

struct Figures {
    double nanosecondsPerRecord = 0;
    double peakMiB = 0;
};

Figures measure(const QString& directory, const QString& kind, qint64 count)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), directory, kind});
    child.waitForFinished(-1);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || parts.size() != 3)
        throw EngineError(
            QStringLiteral("the %1 failed: %2").arg(kind, QString::fromLocal8Bit(child.readAllStandardError())));
    return {parts[0].toDouble() * 1e6 / double(count), parts[1].toDouble()};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    try {
        const QStringList arguments = application.arguments();
        if (arguments.size() == 4 && arguments[1] == QLatin1String("--run")) {
            runOnce(arguments[2], arguments[3]);
            return 0;
        }
        const qint64 largest = arguments.size() > 1 ? arguments[1].toLongLong() : 1000000;
        if (largest < 10000)
            throw EngineError(QStringLiteral("the largest size is 10000 records or more"));
        std::map<QString, std::vector<Figures>> figures; // by "format_kind", in the order of the sizes
        for (qint64 count = 10000; count <= largest; count *= 10) {
            for (const QString& format : {QStringLiteral("dbase"), QStringLiteral("paradox")}) {
                QTemporaryDir directory;
                writeTable(directory.path(), format, count);
                for (const Statement& statement : statements) {
                    const QString kind = QLatin1String(statement.kind);
                    const Figures each = measure(directory.path(), kind, count);
                    const QByteArray name = (format + QLatin1Char('_') + kind).toLatin1();
                    std::printf("%s_ns_per_record_%lld: %.1f\n", name.constData(), static_cast<long long>(count),
                                each.nanosecondsPerRecord);
                    std::printf("%s_peak_above_rest_mib_%lld: %.1f\n", name.constData(), static_cast<long long>(count),
                                each.peakMiB);
                    std::fflush(stdout);
                    figures[format + QLatin1Char('_') + kind].push_back(each);
                }
            }
        }
        for (const auto& [name, sizes] : figures) {
            const auto [fastest, slowest] =
                std::minmax_element(sizes.begin(), sizes.end(), [](const Figures& a, const Figures& b) {
                    return a.nanosecondsPerRecord < b.nanosecondsPerRecord;
                });
            const double peak = std::max_element(sizes.begin(), sizes.end(), [](const Figures& a, const Figures& b) {
                                    return a.peakMiB < b.peakMiB;
                                })->peakMiB;
            std::printf("%s_per_record_largest_vs_smallest: %.2f\n", qPrintable(name),
                        slowest->nanosecondsPerRecord / fastest->nanosecondsPerRecord);
            // Above 1 when a record costs more in a larger table; below, when
            // the costs of a statement that do not grow weigh on the small ones.
            std::printf("%s_per_record_largest_table_vs_smallest_table: %.2f\n", qPrintable(name),
                        sizes.back().nanosecondsPerRecord / sizes.front().nanosecondsPerRecord);
            std::printf("%s_peak_above_rest_mib_max: %.1f\n", qPrintable(name), peak);
        }
        return 0;
    } catch (const EngineError& e) {
        std::fprintf(stderr, "bench_scale: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}
