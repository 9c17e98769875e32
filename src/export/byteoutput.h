// ByteOutput: the bytes of a text writer gathered and handed to a device in
// large pieces, every failed write raised as EngineError naming the output
// and the system's reason (a full disk among them).
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace resultexport {

class ByteOutput {
public:
    // `name` is what the messages call the output: a file's path, or
    // "the standard output".
    ByteOutput(QIODevice& device, QString name);

    const QString& name() const { return name_; }
    QByteArray& buffer() { return buffer_; }
    // Writes the buffer out once it has grown past a piece.
    void maybeFlush()
    {
        if (buffer_.size() >= pieceSize)
            flush();
    }
    void flush();

    static constexpr qsizetype pieceSize = 1 << 16;

private:
    QIODevice& device_;
    QString name_;
    QByteArray buffer_;
};

} // namespace resultexport
