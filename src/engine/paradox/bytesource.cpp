/*
 * Serves byte ranges from a file or from memory under one contract: a read either fills the whole
 * range and returns true, or returns false. Both sources test the range against their size before
 * touching any bytes; the file's size is taken once, when it is opened.
 */
#include "bytesource.h"

#include "engine/engineerror.h"

#include <QFileInfo>
#include <cstring>

namespace engine::paradox {

FileSource::FileSource(const QString& path) : file_(path)
{
    // A pipe or device under a table's name would block the open or never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw EngineError(QStringLiteral("%1: not a regular file").arg(path));
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EngineError(QStringLiteral("%1: cannot open the file: %2").arg(path, file_.errorString()));
    size_ = file_.size();
}

bool FileSource::read(qint64 offset, void* target, qint64 count)
{
    // Written as a subtraction so that offset + count cannot overflow: with size 100, offset 90
    // and count 20, 20 > 10 is refused.
    if (offset < 0 || count < 0 || offset > size_ || count > size_ - offset)
        return false;
    if (count == 0)
        return true;
    if (!file_.seek(offset))
        return false;
    // A short read counts as a failure, though part of the target may then be overwritten.
    return file_.read(static_cast<char*>(target), count) == count;
}

bool MemorySource::read(qint64 offset, void* target, qint64 count)
{
    const qint64 size = bytes_.size();
    if (offset < 0 || count < 0 || offset > size || count > size - offset)
        return false;
    if (count > 0)
        std::memcpy(target, bytes_.constData() + offset, static_cast<size_t>(count));
    return true;
}

} // namespace engine::paradox
