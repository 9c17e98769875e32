// Small helpers shared by the Paradox tests: writing a table into a
// temporary folder, reading all of it back, and patching its bytes (the
// field and file builders are those of tests/support).
#pragma once

#include "engine/paradox/paradoxtable.h"
#include "support/tablebuilders.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

namespace paradoxfixture {

using testsupport::field;

inline engine::paradox::ParadoxOutputPaths pathsIn(const QString& dir, const QString& base)
{
    return {QDir(dir).filePath(base + ".DB"), QDir(dir).filePath(base + ".MB"), QDir(dir).filePath(base + ".PX")};
}

inline QList<engine::Record> readAll(const QString& dbPath)
{
    auto reader = engine::paradox::openParadoxReader(dbPath);
    QList<engine::Record> records;
    engine::Record record;
    while (reader->next(record))
        records.append(record);
    return records;
}

using testsupport::readFile;
using testsupport::writeFile;

inline void putLe16(QByteArray& bytes, int offset, int value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

inline void putLe32(QByteArray& bytes, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline int le16(const QByteArray& bytes, int offset)
{
    return static_cast<uchar>(bytes[offset]) | (static_cast<uchar>(bytes[offset + 1]) << 8);
}

} // namespace paradoxfixture
