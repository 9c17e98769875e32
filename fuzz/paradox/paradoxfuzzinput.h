// How one fuzz input holds a table: a 4-byte little-endian length, that
// many bytes of the .DB file, and the rest the .MB file (none when empty).
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace paradoxfuzz {

// The fuzzer answers every password question with this; the protected
// seeds are protected by it, so that their blocks are unscrambled.
inline constexpr char password[] = "fuzz";

struct Files {
    QByteArray db;
    QByteArray mb;
};

inline Files split(const uint8_t* data, size_t size)
{
    Files files;
    if (size < 4)
        return files;
    size_t dbSize = size_t(data[0]) | (size_t(data[1]) << 8) | (size_t(data[2]) << 16) | (size_t(data[3]) << 24);
    if (dbSize > size - 4)
        dbSize = size - 4;
    files.db = QByteArray(reinterpret_cast<const char*>(data + 4), static_cast<qsizetype>(dbSize));
    files.mb = QByteArray(reinterpret_cast<const char*>(data + 4 + dbSize), static_cast<qsizetype>(size - 4 - dbSize));
    return files;
}

inline QByteArray join(const QByteArray& db, const QByteArray& mb)
{
    QByteArray input(4, '\0');
    const quint32 size = static_cast<quint32>(db.size());
    for (int i = 0; i < 4; ++i)
        input[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return input + db + mb;
}

} // namespace paradoxfuzz
