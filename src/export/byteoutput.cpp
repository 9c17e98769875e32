// ByteOutput: pieces of bytes to a device, a failure named.
#include "byteoutput.h"

#include "engine/engineerror.h"

#include <QFileDevice>

namespace resultexport {

ByteOutput::ByteOutput(QIODevice& device, QString name) : device_(device), name_(std::move(name))
{
    buffer_.reserve(pieceSize + pieceSize / 4);
}

void ByteOutput::flush()
{
    qsizetype done = 0;
    while (done < buffer_.size()) {
        const qint64 written = device_.write(buffer_.constData() + done, buffer_.size() - done);
        if (written <= 0)
            throw engine::EngineError(
                QStringLiteral("The rows cannot be written to %1: %2").arg(name_, device_.errorString()));
        done += written;
    }
    buffer_.clear();
    // A file device keeps its own buffer: its failure shows only when that is written.
    if (auto* file = qobject_cast<QFileDevice*>(&device_); file != nullptr && !file->flush())
        throw engine::EngineError(
            QStringLiteral("The rows cannot be written to %1: %2").arg(name_, file->errorString()));
}

} // namespace resultexport
