// libFuzzer target of the dBASE reader: header, records and memos of a
// table and its memo file made from each input. Every input must end in
// records or an EngineError, never a crash, a hang or a read outside.
#include "fuzzinput.h"

#include "engine/dbase/dbasereader.h"
#include "engine/engineerror.h"
#include "engine/session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

const QTemporaryDir& workDirectory()
{
    static const QTemporaryDir dir;
    return dir;
}

// Warnings (a missing memo file, an unknown code page) are part of a normal read; they are dropped.
class SilentWarnings : public engine::WarningSink {
public:
    void warn(const QString&) override { }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const dbasefuzz::FuzzFiles files =
        dbasefuzz::unpack(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QDir dir(workDirectory().path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    const QString table = dir.filePath(QStringLiteral("fuzz.dbf"));
    writeFile(table, files.table);
    static const char* const memoNames[] = {nullptr, "fuzz.dbt", "fuzz.fpt", "FUZZ.DBT"};
    if (files.memoKind != 0)
        writeFile(dir.filePath(QString::fromLatin1(memoNames[files.memoKind])), files.memo);

    static SilentWarnings silent;
    engine::session().setWarningSink(&silent);
    engine::session().forgetWarnings();
    try {
        (void)engine::dbase::readDbaseFields(table);
        auto reader = engine::dbase::openDbaseReader(table);
        const qint64 count = reader->recordCount();
        engine::Record record;
        qint64 delivered = 0;
        qsizetype touched = 0;
        while (reader->next(record)) {
            for (const QVariant& value : record)
                touched += value.toString().size();
            ++delivered;
        }
        if (delivered != count)
            __builtin_trap(); // recordCount() promises what next() delivers
        (void)touched;
    } catch (const engine::EngineError&) {
    }
    return 0;
}
