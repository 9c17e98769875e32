// The recovery of a table from a change journal of any bytes: whatever the
// journal says, recovery never crashes, never touches another table's files
// or anything outside the table's folder, and leaves the table whole (old or
// new), with the journal and stage files gone.
#include "engine/engineerror.h"
#include "engine/session.h"
#include "engine/tables/filesetcommit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void put(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(content);
}

QByteArray take(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Almost every input is a damaged journal, and each is said as a warning.
class QuietWarnings : public engine::WarningSink {
public:
    void warn(const QString&) override { }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietWarnings quiet;
    engine::session().setWarningSink(&quiet);
    static QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/d");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString table = folder + QStringLiteral("/T.DB");
    put(table, "old table");
    put(folder + QStringLiteral("/T.MB"), "old memos");
    put(folder + QStringLiteral("/OTHER.DB"), "other table");
    put(root.path() + QStringLiteral("/OUT.DB"), "outside");
    put(folder + QStringLiteral("/.T.DB.new.T.DB"), "new table");
    put(folder + QStringLiteral("/.T.DB.new.T.MB"), "new memos");
    put(engine::FileSetCommit::journalPath(table),
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    try {
        engine::FileSetCommit::recover(table);
    } catch (const engine::EngineError&) {
        std::abort(); // nothing here can fail but the journal, and it must not make recovery fail
    }

    const QByteArray main = take(table);
    if (main != "old table" && main != "new table")
        std::abort();
    if (take(folder + QStringLiteral("/OTHER.DB")) != "other table" ||
        take(root.path() + QStringLiteral("/OUT.DB")) != "outside")
        std::abort();
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(QLatin1Char('.')))
            std::abort(); // a journal or stage file was left
    }
    return 0;
}
