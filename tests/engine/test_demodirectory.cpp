// fillDemoDirectory: the DEMO directory appears whole or not at all, so a
// copy that failed halfway is made again, whole, the next time.
#include "engine/demodirectory.h"
#include "engine/engineerror.h"
#include "support/tablebuilders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

using testsupport::writeFile;

// A file that cannot be opened reads as "(missing)", which matches none of the sample contents, so
// a comparison with a sample fails instead of passing on two empty arrays.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Files larger than the limit cannot be written while it holds: a disk that
// fills up in the middle of the copy. Root is bound by it too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process when a write goes over the limit. Ignored, it
        // lets the write fail with an error that the copying code can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Just the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

struct Samples {
    // Must be declared first: samples and demo are initialised from it in order of declaration.
    QTemporaryDir root;
    QString samples = root.filePath(QStringLiteral("samples"));
    QString demo = root.filePath(QStringLiteral("data/demo"));

    Samples()
    {
        QDir().mkpath(samples);
        writeFile(samples + QStringLiteral("/A.DB"), "first");
        // 64 KiB, four times the limit the failing test sets, while the other two files fit well
        // below it.
        writeFile(samples + QStringLiteral("/B.DB"), QByteArray(64 * 1024, 'b'));
        writeFile(samples + QStringLiteral("/C.DBF"), "last");
    }

    void verifyWhole() const
    {
        QCOMPARE(QDir(demo).entryList(QDir::Files), (QStringList{"A.DB", "B.DB", "C.DBF"}));
        for (const QString& name : {QStringLiteral("A.DB"), QStringLiteral("B.DB"), QStringLiteral("C.DBF")})
            QCOMPARE(readFile(demo + QLatin1Char('/') + name), readFile(samples + QLatin1Char('/') + name));
    }

    // Only the directory itself, no folder of a fill in progress.
    QStringList besideDemo() const
    {
        return QDir(root.filePath(QStringLiteral("data")))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

} // namespace

// Runs fillDemoDirectory against a fresh Samples each time and compares the demo folder with its
// source. The states tried are absent, empty, holding a user's file, and interrupted by a
// FileSizeLimit.
class TestDemoDirectory : public QObject {
    Q_OBJECT

private slots:
    void fillCopiesEveryFile()
    {
        Samples s;
        engine::fillDemoDirectory(s.demo, s.samples);
        s.verifyWhole();
        QCOMPARE(s.besideDemo(), QStringList{"demo"});
    }

    void copyFailingHalfwayIsMadeWholeNextTime()
    {
        Samples s;
        {
            // The inner block ends the limit before the second fill, which could not write B.DB
            // otherwise.
            const FileSizeLimit limit(16 * 1024);
            QVERIFY_THROWS_EXCEPTION(engine::EngineError, engine::fillDemoDirectory(s.demo, s.samples));
        }
        QVERIFY(!QFileInfo::exists(s.demo));
        // The failed fill must also clear away its working folder, hidden or not.
        QCOMPARE(s.besideDemo(), QStringList());
        engine::fillDemoDirectory(s.demo, s.samples);
        s.verifyWhole();
    }

    void emptyDirectoryIsFilled()
    {
        Samples s;
        QVERIFY(QDir().mkpath(s.demo));
        engine::fillDemoDirectory(s.demo, s.samples);
        s.verifyWhole();
    }

    void directoryHoldingFilesIsLeftAsItIs()
    {
        Samples s;
        QVERIFY(QDir().mkpath(s.demo));
        writeFile(s.demo + QStringLiteral("/MINE.TXT"), "mine");
        engine::fillDemoDirectory(s.demo, s.samples);
        QCOMPARE(QDir(s.demo).entryList(QDir::Files), QStringList{"MINE.TXT"});
    }

    void withoutSamplesTheDirectoryIsMadeEmpty()
    {
        Samples s;
        engine::fillDemoDirectory(s.demo, QString());
        QVERIFY(QDir(s.demo).exists());
        QVERIFY(QDir(s.demo).isEmpty());
        // An empty directory counts as not yet filled, so samples that turn up later are still
        // copied.
        engine::fillDemoDirectory(s.demo, s.samples);
        s.verifyWhole();
    }
};

QTEST_GUILESS_MAIN(TestDemoDirectory)
#include "test_demodirectory.moc"
