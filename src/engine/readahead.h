// engine::ReadAhead: a range of an open file read in chunks on a thread of
// its own, one chunk ahead of the scan that takes them, so that the kernel's
// copy of the bytes overlaps the scan's work on the chunk before.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ReadAhead {
public:
    // Reads `length` bytes of the file `path`, open as `descriptor`, from
    // `start` on, `chunkSize` bytes a chunk; each chunk is followed by `slack`
    // bytes of its buffer that can be read. The descriptor stays the caller's
    // and is only read with pread, so its position does not change.
    ReadAhead(const QString& path, int descriptor, qint64 start, qint64 length, qint64 chunkSize, qint64 slack);
    // Stops the reading and waits for the thread.
    ~ReadAhead();

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next chunk: `chunkSize` bytes, fewer for the last one and where the
    // file ends early, none past the range. Valid until the next call.
    // Raises EngineError naming the file and the system's reason when it
    // cannot be read.
    QByteArrayView next();

private:
    struct Chunk {
        std::vector<char> bytes;
        qint64 size = 0;
        QString fault; // why the chunk could not be read, or empty
        bool filled = false;
    };

    void readChunks();
    // One chunk from `offset` into `chunk`, outside the lock.
    void readInto(Chunk& chunk, qint64 offset, qint64 wanted) const;

    const QString path_;
    const int descriptor_;
    const qint64 start_;
    const qint64 length_;
    const qint64 chunkSize_;
    Chunk chunks_[2];
    qint64 taken_ = 0; // chunks handed to the scan
    bool stopping_ = false;
    bool done_ = false; // the thread reads no more
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread reader_; // last: it starts once everything it uses is made
};

} // namespace engine
