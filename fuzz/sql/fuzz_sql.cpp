// Feeds arbitrary text to the local SQL as a statement over two small
// tables in memory: parsing, the name and type passes, the translation and
// SQLite's run of it. Any EngineError is a proper answer; a crash, a hang,
// or translated SQL that SQLite refuses to prepare is a fault.
#include "engine/engineerror.h"
#include "engine/sql/localsql.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace engine;
using namespace engine::sql;

namespace {

FieldInfo field(const char* name, FieldType type)
{
    FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    return info;
}

const MemoryTableSource& source()
{
    static MemoryTableSource tables = [] {
        MemoryTableSource made;
        made.setTable(QStringLiteral("CUSTOMER"),
                      {field("CUSTNO", FieldType::Integer), field("NAME", FieldType::String),
                       field("BORN", FieldType::Date), field("ACTIVE", FieldType::Logical),
                       field("RATING", FieldType::BCD), field("NOTES", FieldType::Memo)},
                      {Record{qint64(1), QStringLiteral("Cohen"), QDate(1996, 1, 15), true, QStringLiteral("2.50"),
                              QStringLiteral("tea")},
                       Record{qint64(2), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}});
        made.setTable(QStringLiteral("ORDERS"),
                      {field("ORDERNO", FieldType::Integer), field("CUSTNO", FieldType::Integer),
                       field("AMOUNT", FieldType::Float), field("SHIPAT", FieldType::Time),
                       field("ENTERED", FieldType::DateTime), field("PIC", FieldType::Graphic)},
                      {Record{qint64(10), qint64(1), 112.5, QTime(9, 30), QVariant(), QByteArray("\x01", 1)}});
        return made;
    }();
    return tables;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LocalSql sql;
    const QString statement = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        // A cross join of many tables is a proper statement of endless work:
        // it is stopped as the program's Cancel button would stop it.
        qint64 budget = 200;
        const auto result = sql.run(statement, source(), [&budget](const QueryProgress&) { return --budget > 0; });
        result->readRows(0, 100);
    } catch (const EngineError& e) {
        // Errors of SQLite's own mean the translation wrote SQL it should not have.
        if (e.message().startsWith(QLatin1String("Local SQL:"))) {
            std::fprintf(stderr, "translation fault: %s\n", e.message().toUtf8().constData());
            std::abort();
        }
    }
    return 0;
}
