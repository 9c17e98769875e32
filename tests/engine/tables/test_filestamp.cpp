// FileStamp: a file changed or replaced gets another stamp, even when its
// size and modification time are what they were.
#include "engine/tables/filestamp.h"
#include "support/tablebuilders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using engine::FileStamp;

namespace {

using testsupport::writeFile;

// Sets the file's access and modification times to the same instant.
void setTimes(const QString& path, const timespec& when)
{
    // utimensat takes the access time first and the modification time second.
    const timespec times[2] = {when, when};
    // A failed QCOMPARE returns from this helper only: the test is marked as failed, but its
    // remaining lines still run.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

} // namespace

class TestFileStamp : public QObject {
    Q_OBJECT

private slots:
    void unchangedFileKeepsItsStamp()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("T.DB"));
        writeFile(path, "table");
        QCOMPARE(FileStamp::of(path), FileStamp::of(path));
        QCOMPARE(FileStamp::of(path).text(), FileStamp::of(path).text());
        QVERIFY(FileStamp::of(path).exists());
    }

    // "old table" and "new table" are both nine bytes long and get the same times, so size and
    // modification time cannot tell the files apart.
    void replacedFileOfSameSizeAndTimeGetsAnotherStamp()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("T.DB"));
        const QString replacement = directory.filePath(QStringLiteral(".T.DB.new.T.DB"));
        const timespec when{1700000000, 123456789};
        writeFile(path, "old table");
        setTimes(path, when);
        // Taken before the rename, because afterwards the path leads to the other file.
        const FileStamp before = FileStamp::of(path);
        writeFile(replacement, "new table");
        setTimes(replacement, when);
        QCOMPARE(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(path).constData()), 0);
        // Sets the times once more after the rename, so that a difference in the stamps cannot
        // come from the modification time.
        setTimes(path, when);
        QVERIFY(FileStamp::of(path) != before);
        QVERIFY(FileStamp::of(path).text() != before.text());
    }

    // Two writes within one millisecond differ in the nanoseconds only.
    void changeWithinAMillisecondGetsAnotherStamp()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("T.DB"));
        writeFile(path, "table");
        setTimes(path, timespec{1700000000, 100000000});
        const FileStamp before = FileStamp::of(path);
        // 500 nanoseconds later: cut to milliseconds, both times would end in .100 and look equal.
        setTimes(path, timespec{1700000000, 100000500});
        QVERIFY(FileStamp::of(path) != before);
        QVERIFY(FileStamp::of(path).text() != before.text());
    }

    void missingFileHasTheStampOfNoFile()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("T.DB"));
        QVERIFY(!FileStamp::of(path).exists());
        // A default-made stamp stands for "no file", so a caller can compare with it instead of
        // asking exists().
        QCOMPARE(FileStamp::of(path), FileStamp());
        writeFile(path, "table");
        QVERIFY(FileStamp::of(path) != FileStamp());
    }
};

QTEST_GUILESS_MAIN(TestFileStamp)
#include "test_filestamp.moc"
