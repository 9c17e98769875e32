// Small aliases for the link editor's tests: dBASE III tables of a list of
// fields (header only, no records), text fields F0, F1 ..., and link sets
// over groups of tables.
#pragma once

#include "support/dbfbuilder.h"
#include "support/tablebuilders.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace linkfixtures {

// A dBASE III table without records at path (NAME.dbf); a memo field brings
// an empty NAME.dbt.
inline void writeDbfTable(const QString& path, const QList<testsupport::FieldSpec>& fields)
{
    bool hasMemo = false;
    for (const testsupport::FieldSpec& field : fields)
        hasMemo = hasMemo || field.letter == 'M';
    testsupport::DbfBuilder table(hasMemo ? 0x83 : 0x03);
    for (const testsupport::FieldSpec& field : fields)
        table.field(field.name, field.letter, field.length);
    testsupport::writeFile(path, table.bytes());
    if (hasMemo) {
        QString memoPath = path;
        memoPath.replace(memoPath.size() - 4, 4, QStringLiteral(".dbt"));
        testsupport::writeFile(memoPath, testsupport::dbase3Memo({}));
    }
}

// Text fields F0 .. F<count-1>, ten characters each.
inline QList<testsupport::FieldSpec> textFields(int count)
{
    QList<testsupport::FieldSpec> fields;
    for (int i = 0; i < count; ++i)
        fields.append({QByteArray("F") + QByteArray::number(i), 'C', 10});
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

} // namespace linkfixtures
