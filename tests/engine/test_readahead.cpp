// engine::ReadAhead over files of known bytes: the chunks make up the range
// exactly, a file that ends early gives what it has, a file that cannot be
// read is an error naming it, and letting go of it mid-way ends its thread.
#include "support/tablebuilders.h"

#include "engine/engineerror.h"
#include "engine/readahead.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using engine::ReadAhead;

namespace {

QByteArray numberedBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// A file descriptor closed when it goes out of scope.
class OpenFile {
public:
    explicit OpenFile(const QString& path) : descriptor_(::open(QFile::encodeName(path).constData(), O_RDONLY)) { }
    ~OpenFile()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

} // namespace

class TestReadAhead : public QObject {
    Q_OBJECT

private slots:
    void chunksMakeUpTheRange_data();
    void chunksMakeUpTheRange();
    void unreadableFileIsAnError();
    void lettingGoMidwayEndsTheThread();

private:
    QTemporaryDir dir_;
};

void TestReadAhead::chunksMakeUpTheRange_data()
{
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("chunkSize");

    QTest::newRow("whole chunks") << 4096 << 0 << 4096 << 1024;
    QTest::newRow("a short last chunk") << 5000 << 0 << 5000 << 1024;
    QTest::newRow("from within the file") << 9000 << 321 << 7000 << 1000;
    QTest::newRow("one chunk") << 100 << 10 << 50 << 1024;
    QTest::newRow("many small chunks") << 20000 << 3 << 19990 << 7;
    QTest::newRow("nothing") << 100 << 0 << 0 << 64;
    QTest::newRow("the file ends early") << 3000 << 500 << 10000 << 1024;
    QTest::newRow("starting past the end") << 100 << 200 << 50 << 16;
}

void TestReadAhead::chunksMakeUpTheRange()
{
    QFETCH(int, fileSize);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, chunkSize);

    const QByteArray bytes = numberedBytes(fileSize);
    const QString path = dir_.filePath(QStringLiteral("range.bin"));
    testsupport::writeFile(path, bytes);
    const OpenFile file(path);
    QVERIFY(file.descriptor() >= 0);

    const QByteArray expected = bytes.mid(start, length);
    ReadAhead reading(path, file.descriptor(), start, length, chunkSize, 8);
    QByteArray got;
    for (;;) {
        const QByteArrayView chunk = reading.next();
        if (chunk.isEmpty())
            break;
        const bool last = got.size() + chunk.size() >= expected.size();
        // Every chunk is whole but the last; the file's early end shortens it.
        QVERIFY2(last || chunk.size() == chunkSize, qPrintable(QString::number(chunk.size())));
        got += chunk.toByteArray();
        QVERIFY(got.size() <= expected.size());
    }
    QCOMPARE(got, expected);
    QVERIFY(reading.next().isEmpty()); // and stays at the end
    QVERIFY(reading.next().isEmpty());
}

void TestReadAhead::unreadableFileIsAnError()
{
    const OpenFile folder(dir_.path());
    QVERIFY(folder.descriptor() >= 0);
    ReadAhead reading(dir_.path(), folder.descriptor(), 0, 4096, 1024, 0);
    try {
        reading.next();
        QFAIL("a folder was read as a file");
    } catch (const engine::EngineError& error) {
        QVERIFY2(error.message().startsWith(dir_.path() + QStringLiteral(": cannot be read: ")),
                 qPrintable(error.message()));
    }
    QVERIFY(reading.next().isEmpty()); // nothing is read after the fault
}

void TestReadAhead::lettingGoMidwayEndsTheThread()
{
    const QString path = dir_.filePath(QStringLiteral("long.bin"));
    testsupport::writeFile(path, numberedBytes(1 << 20));
    const OpenFile file(path);
    for (int taken = 0; taken < 4; ++taken) {
        // The thread waits for a free buffer while the chunks are held; the
        // end of the reading must wake it and wait for it.
        ReadAhead reading(path, file.descriptor(), 0, 1 << 20, 4096, 0);
        for (int i = 0; i < taken; ++i)
            QCOMPARE(reading.next().size(), 4096);
    }
}

QTEST_APPLESS_MAIN(TestReadAhead)
#include "test_readahead.moc"
