// engine::ReadAhead: two buffers, one being read by the thread while the
// scan works on the other; each chunk's number picks its buffer.
#include "readahead.h"

#include "engineerror.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace engine {

ReadAhead::ReadAhead(const QString& path, int descriptor, qint64 start, qint64 length, qint64 chunkSize, qint64 slack)
    : path_(path), descriptor_(descriptor), start_(start), length_(length), chunkSize_(chunkSize)
{
    for (Chunk& chunk : chunks_)
        chunk.bytes.resize(size_t(chunkSize + slack));
    reader_ = std::thread([this] { readChunks(); });
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
}

void ReadAhead::readInto(Chunk& chunk, qint64 offset, qint64 wanted) const
{
    qint64 done = 0;
    while (done < wanted) {
        const ssize_t got =
            ::pread(descriptor_, chunk.bytes.data() + done, size_t(wanted - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            chunk.fault = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        if (got == 0)
            break; // the file ends before the range does
        done += got;
    }
    chunk.size = done;
}

void ReadAhead::readChunks()
{
    for (qint64 number = 0; number * chunkSize_ < length_; ++number) {
        Chunk& chunk = chunks_[number % 2];
        {
            // The buffer is free once the scan has let go of the chunk it held.
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !chunk.filled; });
            if (stopping_)
                break;
        }
        const qint64 offset = number * chunkSize_;
        const qint64 wanted = std::min(chunkSize_, length_ - offset);
        chunk.fault.clear();
        readInto(chunk, start_ + offset, wanted);
        {
            const std::lock_guard lock(mutex_);
            chunk.filled = true;
        }
        changed_.notify_all();
        if (!chunk.fault.isEmpty() || chunk.size < wanted)
            break; // nothing after a fault or the file's early end is read
    }
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
}

QByteArrayView ReadAhead::next()
{
    std::unique_lock lock(mutex_);
    if (taken_ > 0)
        chunks_[(taken_ - 1) % 2].filled = false; // the scan is done with the chunk before
    changed_.notify_all();
    if (taken_ * chunkSize_ >= length_)
        return {};
    Chunk& chunk = chunks_[taken_ % 2];
    changed_.wait(lock, [&] { return chunk.filled || done_; });
    if (!chunk.filled)
        return {}; // past a fault or an early end, already handed on
    ++taken_;
    if (!chunk.fault.isEmpty())
        throw EngineError(QStringLiteral("%1: cannot be read: %2").arg(path_, chunk.fault));
    return QByteArrayView(chunk.bytes.data(), chunk.size);
}

} // namespace engine
