// The layout of one fuzz input for the dBASE reader: a table file and its
// memo file packed into one byte string, shared by the fuzz target and the
// tool that makes its seeds.
//   byte 0      memo file: 0 none, 1 ".dbt", 2 ".fpt", 3 ".DBT" (other bits ignored)
//   bytes 1-4   length of the table file, little-endian
//   then        the table file, then the memo file
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace dbasefuzz {

struct FuzzFiles {
    QByteArray table;
    QByteArray memo;
    int memoKind = 0;
};

inline FuzzFiles unpack(const QByteArray& input)
{
    FuzzFiles files;
    if (input.size() < 5) {
        files.table = input;
        return files;
    }
    files.memoKind = quint8(input[0]) & 0x03;
    const quint32 tableSize =
        qMin<quint32>(qFromLittleEndian<quint32>(input.constData() + 1), quint32(input.size() - 5));
    files.table = input.mid(5, tableSize);
    files.memo = input.mid(5 + tableSize);
    return files;
}

inline QByteArray pack(const QByteArray& table, const QByteArray& memo, int memoKind)
{
    QByteArray out(5, '\0');
    out[0] = char(memoKind);
    qToLittleEndian<quint32>(quint32(table.size()), out.data() + 1);
    return out + table + memo;
}

} // namespace dbasefuzz
