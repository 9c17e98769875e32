// bench_query: the local SQL on a three-table join as the statement builder
// writes it (a range condition, a LIKE condition, ORDER BY), over Paradox
// tables of 1,000,000 orders, 100,000 customers and 10,000 parts. The anchor
// is the sqlite3 command-line shell running the equivalent statement on the
// same rows kept in an SQLite file without indexes, in the same run.
//
// Prints: first_run_vs_sqlite3 (loading the tables included: the median of
// the ratios of five pairs, each a first run in a fresh process of this
// program and then a run of the shell), repeat_run_vs_sqlite3 (the tables
// already loaded), and the median times behind them in milliseconds; then the
// same with the prefix broad_ (three pairs) for a statement whose conditions
// keep most rows, so that filtering the tables as they load cannot help.
// Every run reads all result rows, as the shell prints all of them.
// Then server_vs_psql: the first statement on a server alias of a PostgreSQL
// server the run starts, against psql running it on the same server; and
// server_large_vs_psql the same for a join of 20,000 customers, 100,000
// orders and 5,000 parts giving all 100,000 orders, where reading the rows
// is the work.
// An argument "builder", "broad" or "server" runs that statement alone (for a profile).
#include "engine/engineerror.h"
#include "engine/paradox/paradoxtable.h"
#include "engine/sql/localsql.h"
#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace engine;

namespace {

constexpr int customerCount = 100000;
constexpr int partCount = 10000;
constexpr int orderCount = 1000000;

const char* const cities[] = {"Haifa", "Tel Aviv", "Jerusalem", "Acre",    "Eilat",
                              "Safed", "Hadera",   "Ashdod",    "Netanya", "Afula"};

FieldInfo field(const char* name, FieldType type, int size = 0)
{
    FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.size = size;
    return info;
}

struct Tables {
    QList<FieldInfo> customerFields{field("CUSTNO", FieldType::Integer), field("NAME", FieldType::String, 30),
                                    field("CITY", FieldType::String, 20)};
    QList<FieldInfo> partFields{field("PARTNO", FieldType::Integer), field("DESCR", FieldType::String, 30),
                                field("PRICE", FieldType::Float)};
    QList<FieldInfo> orderFields{field("ORDERNO", FieldType::Integer), field("CUSTNO", FieldType::Integer),
                                 field("PARTNO", FieldType::Integer),  field("QTY", FieldType::SmallInt),
                                 field("AMOUNT", FieldType::Float),    field("SOLD", FieldType::Date)};
    QList<Record> customers, parts, orders;
};

Tables makeTables()
{
    Tables tables;
    std::mt19937 random(20261222);
    for (int n = 1; n <= customerCount; ++n)
        tables.customers.append(Record{qint64(n),
                                       QStringLiteral("Customer %1").arg(random() % 1000000, 6, 10, QLatin1Char('0')),
                                       QString::fromLatin1(cities[random() % 10])});
    for (int n = 1; n <= partCount; ++n)
        tables.parts.append(Record{qint64(n), QStringLiteral("Part %1").arg(n), (random() % 100000) / 100.0});
    const QDate first(1995, 1, 1);
    for (int n = 1; n <= orderCount; ++n)
        tables.orders.append(Record{qint64(n), qint64(random() % customerCount + 1), qint64(random() % partCount + 1),
                                    qint64(random() % 100 + 1), (random() % 100000) / 100.0,
                                    first.addDays(random() % 3650)});
    return tables;
}

void writeParadox(const QString& directory, const QString& name, const QList<FieldInfo>& fields,
                  const QList<Record>& records)
{
    paradox::ParadoxOutputPaths paths;
    paths.db = directory + QLatin1Char('/') + name + QStringLiteral(".DB");
    paradox::ParadoxLayout layout;
    layout.fields = fields;
    paradox::writeParadoxTable(paths, layout, records);
}

// The same rows in an SQLite file: dates as ISO text, no index.
void writeSqlite(const QString& path, const Tables& tables)
{
    sqlite3* database = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &database) != SQLITE_OK)
        throw EngineError(QStringLiteral("cannot create %1").arg(path));
    auto exec = [database](const char* sql) {
        if (sqlite3_exec(database, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EngineError(QString::fromUtf8(sqlite3_errmsg(database)));
    };
    exec(
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
        "CREATE TABLE CUSTOMER (CUSTNO INTEGER, NAME TEXT, CITY TEXT);"
        "CREATE TABLE PARTS (PARTNO INTEGER, DESCR TEXT, PRICE REAL);"
        "CREATE TABLE ORDERS (ORDERNO INTEGER, CUSTNO INTEGER, PARTNO INTEGER, QTY INTEGER, AMOUNT REAL, SOLD TEXT);");
    auto fill = [database](const char* sql, const QList<Record>& records) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
        for (const Record& record : records) {
            for (qsizetype i = 0; i < record.size(); ++i) {
                const QVariant& value = record[i];
                const int index = static_cast<int>(i + 1);
                if (value.typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(statement, index, value.toLongLong());
                else if (value.typeId() == QMetaType::Double)
                    sqlite3_bind_double(statement, index, value.toDouble());
                else {
                    const QByteArray text =
                        (value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate) : value.toString())
                            .toUtf8();
                    sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()),
                                      SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(statement);
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
    };
    fill("INSERT INTO CUSTOMER VALUES (?1, ?2, ?3)", tables.customers);
    fill("INSERT INTO PARTS VALUES (?1, ?2, ?3)", tables.parts);
    fill("INSERT INTO ORDERS VALUES (?1, ?2, ?3, ?4, ?5, ?6)", tables.orders);
    exec("COMMIT;");
    sqlite3_close(database);
}

const char* const builderStatement =
    "SELECT DISTINCT   \r\n"
    "CUSTOMER.\"NAME\" ,\r\n"
    "ORDERS.\"ORDERNO\" ,\r\n"
    "PARTS.\"DESCR\" ,\r\n"
    "ORDERS.\"AMOUNT\"\r\n"
    "FROM\r\n"
    "CUSTOMER A\r\n"
    ",\r\n"
    "ORDERS B\r\n"
    ",\r\n"
    "PARTS C\r\n"
    "WHERE\r\n"
    "CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"\r\n"
    "AND ORDERS.\"PARTNO\"=PARTS.\"PARTNO\"\r\n"
    "And (\r\n"
    "((ORDERS.\"AMOUNT\" >= 100) And (ORDERS.\"AMOUNT\" <= 200))\r\n"
    " AND \r\n"
    "(CUSTOMER.\"CITY\" LIKE \"%fa%\")\r\n"
    ")\r\n"
    "ORDER BY\r\n"
    "A.\"NAME\"\r\n"
    "ASC ;\r\n";

// GLOB, as LIKE is case-sensitive in the local SQL and not in SQLite.
const char* const sqliteStatement =
    "SELECT DISTINCT CUSTOMER.NAME, ORDERS.ORDERNO, PARTS.DESCR, ORDERS.AMOUNT "
    "FROM CUSTOMER, ORDERS, PARTS "
    "WHERE CUSTOMER.CUSTNO = ORDERS.CUSTNO AND ORDERS.PARTNO = PARTS.PARTNO "
    "AND ORDERS.AMOUNT >= 100 AND ORDERS.AMOUNT <= 200 AND CUSTOMER.CITY GLOB '*fa*' "
    "ORDER BY CUSTOMER.NAME ASC;\n";

// The second statement: its conditions keep most rows (nine in ten orders,
// every city but one), so filtering the copies as they load saves little.
const char* const broadStatement =
    "SELECT      \r\n"
    "CUSTOMER.\"CITY\" ,\r\n"
    "ORDERS.\"QTY\" ,\r\n"
    "PARTS.\"PRICE\"\r\n"
    "FROM\r\n"
    "CUSTOMER A\r\n"
    ",\r\n"
    "ORDERS B\r\n"
    ",\r\n"
    "PARTS C\r\n"
    "WHERE\r\n"
    "CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"\r\n"
    "AND ORDERS.\"PARTNO\"=PARTS.\"PARTNO\"\r\n"
    "And (\r\n"
    "(ORDERS.\"AMOUNT\" >= 100)\r\n"
    " AND \r\n"
    "(CUSTOMER.\"CITY\" <> \"Eilat\")\r\n"
    ")\r\n";

const char* const broadSqliteStatement =
    "SELECT CUSTOMER.CITY, ORDERS.QTY, PARTS.PRICE FROM CUSTOMER, ORDERS, PARTS "
    "WHERE CUSTOMER.CUSTNO = ORDERS.CUSTNO AND ORDERS.PARTNO = PARTS.PARTNO "
    "AND ORDERS.AMOUNT >= 100 AND CUSTOMER.CITY <> 'Eilat';\n";

qint64 readAll(const sql::QueryResult& result)
{
    qint64 values = 0;
    for (qint64 first = 0; first < result.rowCount(); first += 4096)
        for (const Record& record : result.readRows(first, 4096))
            values += record.size();
    return values;
}

double shellMilliseconds(const QString& databasePath, const char* anchorStatement, qint64& rows)
{
    QProcess shell;
    shell.setStandardOutputFile(QStringLiteral("/dev/null"));
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), databasePath});
    if (!shell.waitForStarted())
        throw EngineError(QStringLiteral("cannot start sqlite3 (Debian package sqlite3)"));
    shell.write(anchorStatement);
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (shell.exitCode() != 0)
        throw EngineError(QStringLiteral("sqlite3 failed: %1").arg(QString::fromUtf8(shell.readAllStandardError())));
    // The row count comes from a second, untimed run.
    QProcess count;
    count.start(QStringLiteral("sqlite3"),
                {QStringLiteral("-batch"), databasePath,
                 QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(QString::fromLatin1(anchorStatement).chopped(2))});
    count.waitForFinished(-1);
    rows = count.readAllStandardOutput().trimmed().toLongLong();
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Case {
    const char* name; // as an argument names it
    const char* prefix; // of its figures
    const char* ours;
    const char* anchor;
    int firstRuns;
};

const Case cases[] = {{"builder", "", builderStatement, sqliteStatement, 5},
                      {"broad", "broad_", broadStatement, broadSqliteStatement, 3}};

const Case& caseNamed(const QString& name)
{
    for (const Case& bench : cases)
        if (name == QLatin1String(bench.name))
            return bench;
    throw EngineError(QStringLiteral("no statement is called %1").arg(name));
}

// The child's part: one first run of a fresh engine over the tables of
// `directory`, every row read; prints its milliseconds and its rows.
void firstRunOnce(const QString& directory, const QString& caseName)
{
    const sql::DirectoryTableSource source(directory);
    sql::LocalSql localSql;
    QElapsedTimer timer;
    timer.start();
    const auto result = localSql.run(QString::fromLatin1(caseNamed(caseName).ours), source);
    readAll(*result);
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("%.3f %lld\n", elapsed, static_cast<long long>(result->rowCount()));
}

// One first run, timed by a child process of this program.
double firstRunMilliseconds(const QString& directory, const QString& caseName, qint64& rows)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-run"), directory, caseName});
    child.waitForFinished(-1);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || parts.size() != 2)
        throw EngineError(
            QStringLiteral("the first run failed: %1").arg(QString::fromLocal8Bit(child.readAllStandardError())));
    rows = parts[1].toLongLong();
    return parts[0].toDouble();
}

// The three-table join on a PostgreSQL server of the run's own (the tests'
// server, started here): our time for the builder's statement on a server
// alias, every row read, divided by psql's for the same statement written
// by hand, its output thrown away. The server's tables are made there from
// generate_series, of the sizes above.
void benchServer()
{
    testsupport::TestServer& server = testsupport::TestServer::shared();
    const testsupport::TestEnvironment environment;
    server.recreateSchema(QStringLiteral("bench"));
    server.userExec(QStringLiteral("CREATE TABLE bench.\"CUSTOMER\" AS SELECT n AS \"CUSTNO\", "
                                   "'Customer ' || lpad(((n * 7919) % 1000000)::text, 6, '0') AS \"NAME\", "
                                   "(ARRAY['Haifa','Tel Aviv','Jerusalem','Acre','Eilat','Safed','Hadera','Ashdod',"
                                   "'Netanya','Afula'])[1 + (n * 31) % 10]::varchar(20) AS \"CITY\" "
                                   "FROM generate_series(1::bigint, %1) n")
                        .arg(customerCount));
    server.userExec(
        QStringLiteral("CREATE TABLE bench.\"PARTS\" AS SELECT n AS \"PARTNO\", 'Part ' || n AS \"DESCR\", "
                       "((n * 104729) % 100000) / 100.0::float8 AS \"PRICE\" FROM generate_series(1::bigint, %1) n")
            .arg(partCount));
    server.userExec(QStringLiteral("CREATE TABLE bench.\"ORDERS\" AS SELECT n AS \"ORDERNO\", "
                                   "1 + (n * 48271) % %2 AS \"CUSTNO\", 1 + (n * 69621) % %3 AS \"PARTNO\", "
                                   "(1 + n % 100)::smallint AS \"QTY\", ((n * 16807) % 100000) / 100.0::float8 AS "
                                   "\"AMOUNT\", DATE '1995-01-01' + ((n * 13) % 3650)::integer AS \"SOLD\" "
                                   "FROM generate_series(1::bigint, %1) n")
                        .arg(orderCount)
                        .arg(customerCount)
                        .arg(partCount));
    server.userExec(QStringLiteral("ANALYZE bench.\"CUSTOMER\", bench.\"PARTS\", bench.\"ORDERS\""));
    environment.writeAliasFile(server.aliasSection(QStringLiteral("BENCH"), QStringLiteral("bench"),
                                                   environment.makeDirectory(QStringLiteral("links"))));
    qputenv("PGPASSWORD", server.password().toUtf8());

    const char* const psqlStatement =
        "SELECT DISTINCT C.\"NAME\", O.\"ORDERNO\", P.\"DESCR\", O.\"AMOUNT\" "
        "FROM bench.\"CUSTOMER\" C, bench.\"ORDERS\" O, bench.\"PARTS\" P "
        "WHERE C.\"CUSTNO\" = O.\"CUSTNO\" AND O.\"PARTNO\" = P.\"PARTNO\" "
        "AND O.\"AMOUNT\" >= 100 AND O.\"AMOUNT\" <= 200 AND C.\"CITY\" LIKE '%fa%' ORDER BY C.\"NAME\"";
    const QStringList psqlArguments{QStringLiteral("-X"), QStringLiteral("-q"),           QStringLiteral("-A"),
                                    QStringLiteral("-t"), QStringLiteral("-h"),           server.host(),
                                    QStringLiteral("-p"), QString::number(server.port()), QStringLiteral("-U"),
                                    server.user(),        QStringLiteral("-d"),           server.database()};
    const auto psqlMilliseconds = [&psqlArguments](const QString& statement, QByteArray* output) {
        QProcess psql;
        if (!output)
            psql.setStandardOutputFile(QStringLiteral("/dev/null"));
        QElapsedTimer timer;
        timer.start();
        psql.start(QStringLiteral("psql"), psqlArguments + QStringList{QStringLiteral("-c"), statement});
        if (!psql.waitForStarted())
            throw EngineError(QStringLiteral("cannot start psql (Debian package postgresql-client)"));
        psql.waitForFinished(-1);
        const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (psql.exitCode() != 0)
            throw EngineError(QStringLiteral("psql failed: %1").arg(QString::fromUtf8(psql.readAllStandardError())));
        if (output)
            *output = psql.readAllStandardOutput();
        return elapsed;
    };

    // Ours and psql's, one after the other, three times; their medians and the rows.
    const auto timePair = [&psqlMilliseconds](const char* prefix, const QString& statement, const char* psqlStatement) {
        sql::LocalSql localSql;
        qint64 ourRows = 0;
        std::vector<double> ours, anchors;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            const auto result = localSql.runOnAlias(statement, QStringLiteral("BENCH"));
            ourRows = sql::fetchAll(*result);
            readAll(*result);
            ours.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            anchors.push_back(psqlMilliseconds(QString::fromLatin1(psqlStatement), nullptr));
        }
        QByteArray counted;
        psqlMilliseconds(QStringLiteral("SELECT COUNT(*) FROM (%1) AS rows").arg(QLatin1String(psqlStatement)),
                         &counted);
        if (counted.trimmed().toLongLong() != ourRows)
            throw EngineError(QStringLiteral("the server alias gave %1 rows, psql %2")
                                  .arg(ourRows)
                                  .arg(QString::fromLatin1(counted.trimmed())));
        const double our = median(ours);
        const double anchor = median(anchors);
        std::printf("%sresult_rows: %lld\n", prefix, static_cast<long long>(ourRows));
        std::printf("%srun_ms: %.1f\n", prefix, our);
        std::printf("%spsql_ms: %.1f\n", prefix, anchor);
        std::printf("%svs_psql: %.2f\n", prefix, our / anchor);
        std::fflush(stdout);
    };
    timePair("server_", QString::fromLatin1(builderStatement), psqlStatement);

    server.userExec(
        QStringLiteral("CREATE TABLE bench.\"LCUSTOMER\" AS SELECT * FROM bench.\"CUSTOMER\" "
                       "WHERE \"CUSTNO\" <= 20000"));
    server.userExec(
        QStringLiteral("CREATE TABLE bench.\"LPARTS\" AS SELECT * FROM bench.\"PARTS\" "
                       "WHERE \"PARTNO\" <= 5000"));
    server.userExec(
        QStringLiteral("CREATE TABLE bench.\"LORDERS\" AS SELECT \"ORDERNO\", 1 + \"ORDERNO\" % 20000 "
                       "AS \"CUSTNO\", 1 + \"ORDERNO\" % 5000 AS \"PARTNO\", \"QTY\", \"AMOUNT\", "
                       "\"SOLD\" FROM bench.\"ORDERS\" WHERE \"ORDERNO\" <= 100000"));
    server.userExec(QStringLiteral("ANALYZE bench.\"LCUSTOMER\", bench.\"LPARTS\", bench.\"LORDERS\""));
    timePair("server_large_",
             QStringLiteral("SELECT C.\"NAME\", O.\"ORDERNO\", P.\"DESCR\", O.\"AMOUNT\", O.\"SOLD\" "
                            "FROM LCUSTOMER C, LORDERS O, LPARTS P "
                            "WHERE C.\"CUSTNO\" = O.\"CUSTNO\" AND O.\"PARTNO\" = P.\"PARTNO\""),
             "SELECT C.\"NAME\", O.\"ORDERNO\", P.\"DESCR\", O.\"AMOUNT\", O.\"SOLD\" "
             "FROM bench.\"LCUSTOMER\" C, bench.\"LORDERS\" O, bench.\"LPARTS\" P "
             "WHERE C.\"CUSTNO\" = O.\"CUSTNO\" AND O.\"PARTNO\" = P.\"PARTNO\"");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    try {
        const QStringList arguments = application.arguments();
        if (arguments.size() == 4 && arguments[1] == QLatin1String("--first-run")) {
            firstRunOnce(arguments[2], arguments[3]);
            return 0;
        }
        QTemporaryDir directory;
        const Tables tables = makeTables();
        writeParadox(directory.path(), QStringLiteral("CUSTOMER"), tables.customerFields, tables.customers);
        writeParadox(directory.path(), QStringLiteral("PARTS"), tables.partFields, tables.parts);
        writeParadox(directory.path(), QStringLiteral("ORDERS"), tables.orderFields, tables.orders);
        const QString databasePath = directory.filePath(QStringLiteral("anchor.sqlite"));
        writeSqlite(databasePath, tables);

        const sql::DirectoryTableSource source(directory.path());
        const QStringList only = arguments.mid(1);
        for (const Case& bench : cases) {
            const QString caseName = QLatin1String(bench.name);
            if (!only.isEmpty() && !only.contains(caseName))
                continue;
            // Each first run in a process of its own, as a user's first Execute
            // is, followed by a run of the shell.
            qint64 shellRows = 0;
            qint64 ourRows = 0;
            std::vector<double> firsts, pairedAnchors, firstRatios;
            for (int i = 0; i < bench.firstRuns; ++i) {
                firsts.push_back(firstRunMilliseconds(directory.path(), caseName, ourRows));
                pairedAnchors.push_back(shellMilliseconds(databasePath, bench.anchor, shellRows));
                firstRatios.push_back(firsts.back() / pairedAnchors.back());
            }

            // The repeated runs on an engine that has loaded the tables once.
            sql::LocalSql localSql;
            const QString statement = QString::fromLatin1(bench.ours);
            readAll(*localSql.run(statement, source));
            QElapsedTimer timer;
            std::vector<double> repeats;
            for (int i = 0; i < 3; ++i) {
                timer.restart();
                const auto result = localSql.run(statement, source);
                readAll(*result);
                repeats.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            }
            std::vector<double> anchors = pairedAnchors;
            for (int i = 0; i < 3; ++i)
                anchors.push_back(shellMilliseconds(databasePath, bench.anchor, shellRows));
            if (shellRows != ourRows)
                throw EngineError(QStringLiteral("the local SQL gave %1 rows, sqlite3 %2").arg(ourRows).arg(shellRows));

            const double anchor = median(anchors);
            const double repeat = median(repeats);
            std::printf("%sresult_rows: %lld\n", bench.prefix, static_cast<long long>(ourRows));
            std::printf("%sfirst_run_ms: %.1f\n", bench.prefix, median(firsts));
            std::printf("%srepeat_run_ms: %.1f\n", bench.prefix, repeat);
            std::printf("%ssqlite3_shell_ms: %.1f\n", bench.prefix, anchor);
            std::printf("%sfirst_run_vs_sqlite3: %.2f\n", bench.prefix, median(firstRatios));
            std::printf("%srepeat_run_vs_sqlite3: %.2f\n", bench.prefix, repeat / anchor);
            std::fflush(stdout);
        }
        if (only.isEmpty() || only.contains(QStringLiteral("server")))
            benchServer();
        return 0;
    } catch (const EngineError& e) {
        std::fprintf(stderr, "bench_query: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        // The server of the run could not be started.
        std::fprintf(stderr, "bench_query: %s\n", e.what());
        return 1;
    }
}
