// What a change of a table meets on a real disk: files marked read-only, a
// full disk and a read-only mount. The change is refused with one message
// naming the table and what the user can do, the same for Paradox and dBASE,
// and the table's files are left as they were, with nothing beside them.
#include "engine/engineerror.h"
#include "engine/tables/filesetcommit.h"
#include "engine/tables/table.h"
#include "saved/savedquerytable.h"
#include "support/scratchdisk.h"
#include "support/tablebuilders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using engine::FieldType;
using engine::Table;
using testsupport::field;

namespace {

// A table with a memo, so that a change writes two files.
QString makeNotes(const QString& directory, const QString& fileName)
{
    return testsupport::makeTable(
        directory, fileName, {field("NAME", FieldType::String, 10), field("NOTE", FieldType::Memo, 10)}, 0,
        {{QStringLiteral("first"), QStringLiteral("the first memo, long enough for a block")}});
}

QStringList folderFiles(const QString& directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray folderContent(const QString& directory)
{
    QByteArray content;
    for (const QString& name : folderFiles(directory)) {
        if (!name.endsWith(QLatin1String(".lock")) && name != QLatin1String("filler"))
            content += name.toUtf8() + '\n' + testsupport::readFile(directory + QLatin1Char('/') + name) + '\n';
    }
    return content;
}

mode_t modeOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Appends a record with a large memo; answers the refusal, or nothing.
QString appendRefusal(const QString& directory, const QString& fileName)
{
    Table table;
    table.setDatabaseName(directory);
    table.setTableName(fileName);
    table.open();
    try {
        table.appendRecord({QStringLiteral("second"), QString(20000, QLatin1Char('m'))});
    } catch (const engine::EngineError& error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestChangeFaults : public QObject {
    Q_OBJECT

private slots:
    void readOnlyFilesAreRefused_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("readOnly"); // the file marked read-only
        QTest::newRow("Paradox table") << "NOTES.DB"
                                       << "NOTES.DB";
        QTest::newRow("Paradox memo file") << "NOTES.DB"
                                           << "NOTES.MB";
        QTest::newRow("dBASE table") << "NOTES.DBF"
                                     << "NOTES.DBF";
        QTest::newRow("dBASE memo file") << "NOTES.DBF"
                                         << "NOTES.DBT";
        QTest::newRow("saved queries") << "SAVLOD.DB"
                                       << "SAVLOD.DB";
    }
    void readOnlyFilesAreRefused()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, readOnly);
        QTemporaryDir directory;
        const QString path = fileName == QLatin1String("SAVLOD.DB") ? saved::ensureSavedQueryTable(directory.path())
                                                                    : makeNotes(directory.path(), fileName);
        const QString marked = directory.filePath(readOnly);
        QVERIFY(QFile::exists(marked));
        QVERIFY(::chmod(QFile::encodeName(marked).constData(), 0444) == 0);
        const QByteArray before = folderContent(directory.path());
        const QString refusal = appendRefusal(directory.path(), fileName);
        QVERIFY2(refusal.contains(QStringLiteral("Table %1 cannot be changed").arg(path)), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("its file %1 is read-only").arg(marked)), qPrintable(refusal));
        QCOMPARE(folderContent(directory.path()), before);
        QCOMPARE(modeOf(marked), mode_t(0444));
    }

    // A change keeps who may read and write the files it replaces.
    void replacedFilesKeepTheirMode()
    {
        QTemporaryDir directory;
        const QString path = makeNotes(directory.path(), QStringLiteral("NOTES.DB"));
        const QString memo = directory.filePath(QStringLiteral("NOTES.MB"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0664) == 0);
        QVERIFY(::chmod(QFile::encodeName(memo).constData(), 0640) == 0);
        QCOMPARE(appendRefusal(directory.path(), QStringLiteral("NOTES.DB")), QString());
        QCOMPARE(modeOf(path), mode_t(0664));
        QCOMPARE(modeOf(memo), mode_t(0640));
    }

    // Both formats on one full disk: the same message but for the table's
    // name, and the table as it was.
    void fullDiskNamesTheTable()
    {
        testsupport::ScratchDisk disk;
        if (!disk.unavailable().isEmpty())
            QSKIP(qPrintable(disk.unavailable()));
        QStringList refusals;
        for (const QString& fileName : {QStringLiteral("NOTES.DB"), QStringLiteral("NOTES.DBF")}) {
            const QString folder = disk.path() + QLatin1Char('/') + fileName.section(QLatin1Char('.'), 1);
            QVERIFY(QDir().mkdir(folder));
            const QString path = makeNotes(folder, fileName);
            const QByteArray before = folderContent(folder);
            QVERIFY(disk.fill());
            const QString refusal = appendRefusal(folder, fileName);
            disk.release();
            QVERIFY2(
                refusal.startsWith(QStringLiteral("Table %1 cannot be changed: No space left on device").arg(path)),
                qPrintable(refusal));
            QVERIFY2(refusal.contains(QLatin1String("Free some space")), qPrintable(refusal));
            QVERIFY2(!refusal.contains(QLatin1String("/.")), qPrintable(refusal)); // no hidden file
            QCOMPARE(folderContent(folder), before);
            refusals.append(QString(refusal).replace(path, QStringLiteral("TABLE")).replace(folder, "FOLDER"));
        }
        QCOMPARE(refusals.first(), refusals.last());
    }

    // The disk fills up after the new files were written, while the journal
    // is: the table is named, the journal's temporary file is not left.
    void fullDiskWhileTheJournalIsWritten()
    {
        testsupport::ScratchDisk disk;
        if (!disk.unavailable().isEmpty())
            QSKIP(qPrintable(disk.unavailable()));
        const QString path = disk.path() + QStringLiteral("/T.DB");
        testsupport::writeFile(path, "old table");
        {
            engine::FileSetCommit commit(path);
            testsupport::writeFile(commit.stagePath(QStringLiteral("T.DB")), "new table");
            QVERIFY(disk.fill());
            try {
                commit.commit();
                QFAIL("a journal was written on a full disk");
            } catch (const engine::EngineError& error) {
                QVERIFY2(error.message().startsWith(
                             QStringLiteral("Table %1 cannot be changed: No space left on device").arg(path)),
                         qPrintable(error.message()));
            }
        }
        disk.release();
        QCOMPARE(testsupport::readFile(path), QByteArray("old table"));
        QCOMPARE(folderFiles(disk.path()), QStringList{"T.DB"});
    }

    // A change on a read-only mount says the disk is only read, not that a
    // file cannot be removed, and the same for both formats.
    void readOnlyMountIsSaidAsSuch()
    {
        testsupport::ScratchDisk disk;
        if (!disk.unavailable().isEmpty())
            QSKIP(qPrintable(disk.unavailable()));
        const QString paradox = makeNotes(disk.path(), QStringLiteral("P.DB"));
        const QString dbase = makeNotes(disk.path(), QStringLiteral("D.DBF"));
        QVERIFY(disk.makeReadOnly());
        QStringList refusals;
        for (const QString& path : {paradox, dbase}) {
            const QString refusal = appendRefusal(disk.path(), QFileInfo(path).fileName());
            QVERIFY2(refusal.startsWith(QStringLiteral("Table %1 cannot be changed: its folder %2 is on a disk that "
                                                       "is only read")
                                            .arg(path, disk.path())),
                     qPrintable(refusal));
            QVERIFY2(!refusal.contains(QLatin1String("Cannot remove")), qPrintable(refusal));
            refusals.append(QString(refusal).replace(path, QStringLiteral("TABLE")));
        }
        QCOMPARE(refusals.first(), refusals.last());
    }
};

QTEST_GUILESS_MAIN(TestChangeFaults)
#include "test_changefaults.moc"
