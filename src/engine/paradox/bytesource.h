// Where the reader gets a file's bytes from: a file opened read-only, or
// bytes in memory (for the fuzzer). Every read names its range; a range
// outside the source is refused, never read.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

namespace engine::paradox {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual qint64 size() const = 0;
    // Exactly `count` bytes at `offset`; false when the range is not all inside.
    virtual bool read(qint64 offset, void* target, qint64 count) = 0;
};

class FileSource final : public ByteSource {
public:
    // Raises EngineError when the file cannot be opened for reading.
    explicit FileSource(const QString& path);
    qint64 size() const override { return size_; }
    bool read(qint64 offset, void* target, qint64 count) override;

private:
    QFile file_;
    qint64 size_ = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(QByteArray bytes) : bytes_(std::move(bytes)) { }
    qint64 size() const override { return bytes_.size(); }
    bool read(qint64 offset, void* target, qint64 count) override;

private:
    QByteArray bytes_;
};

} // namespace engine::paradox
