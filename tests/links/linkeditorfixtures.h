// Small aliases for the link editor's tests: dBASE III tables written here
// from a list of fields (header only, no records), and the alias file that
// names their folder.
#pragma once

#include "support/testenvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace linkfixtures {

struct FixtureField {
    QString name; // at most 10 ASCII characters
    char type; // 'C' text, 'N' number, 'M' memo, 'D' date, 'L' logical
    int length;
};

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
}

inline void putLittleEndian(QByteArray& bytes, int at, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A dBASE III table without records; a memo field brings an empty .dbt.
inline void writeDbfTable(const QString& path, const QList<FixtureField>& fields)
{
    bool hasMemo = false;
    int recordLength = 1;
    for (const FixtureField& field : fields) {
        hasMemo = hasMemo || field.type == 'M';
        recordLength += field.length;
    }
    const int headerLength = 32 + 32 * int(fields.size()) + 1;
    QByteArray bytes(headerLength, '\0');
    bytes[0] = char(hasMemo ? 0x83 : 0x03);
    bytes[1] = char(126); // 2026
    bytes[2] = char(12);
    bytes[3] = char(22);
    putLittleEndian(bytes, 8, quint32(headerLength), 2);
    putLittleEndian(bytes, 10, quint32(recordLength), 2);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int at = 32 + 32 * int(i);
        const QByteArray name = fields.at(i).name.toLatin1().left(10);
        for (qsizetype k = 0; k < name.size(); ++k)
            bytes[at + int(k)] = name.at(k);
        bytes[at + 11] = fields.at(i).type;
        bytes[at + 16] = char(fields.at(i).length);
    }
    bytes[headerLength - 1] = char(0x0D);
    bytes.append(char(0x1A));
    writeFile(path, bytes);
    if (hasMemo) {
        QByteArray memo(512, '\0');
        putLittleEndian(memo, 0, 1, 4); // the next free block
        QString memoPath = path;
        memoPath.replace(memoPath.size() - 4, 4, QStringLiteral(".dbt"));
        writeFile(memoPath, memo);
    }
}

// Text fields F0 .. F<count-1>, ten characters each.
inline QList<FixtureField> textFields(int count)
{
    QList<FixtureField> fields;
    for (int i = 0; i < count; ++i)
        fields.append({QStringLiteral("F%1").arg(i), 'C', 10});
    return fields;
}

// Link texts joining tables T000, T001 ... in groups of ten: two links a
// table, each to another table of its group, over fields F0 .. F<fields-1>.
inline QString groupTableName(int i)
{
    return QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'));
}
inline QStringList groupLinks(int tableCount, int fieldCount)
{
    QStringList links;
    for (int i = 0; i < tableCount; ++i) {
        const int group = i / 10 * 10;
        const int size = qMin(10, tableCount - group);
        for (int k = 1; k <= 2 && size > 1; ++k) {
            const int j = group + (i - group + k) % size;
            const int field = (i + k) % fieldCount;
            links << QStringLiteral("%1.\"F%2\"@%3.\"F%2\"")
                         .arg(groupTableName(qMin(i, j)))
                         .arg(field)
                         .arg(groupTableName(qMax(i, j)));
        }
    }
    links.removeDuplicates();
    return links;
}

// An alias ALIAS over a new folder of the environment; answers the folder.
inline QString makeAlias(const testsupport::TestEnvironment& environment,
                         const QString& alias = QStringLiteral("ALIAS"))
{
    const QString directory = environment.makeDirectory(QStringLiteral("tables-") + alias);
    environment.writeAliasFile(QStringLiteral("[%1]\nPATH=%2\n").arg(alias, directory));
    return directory;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace linkfixtures
