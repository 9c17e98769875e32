// TableLayout and ensureTable: creating a table of a fixed layout when it is
// missing, and checking one found in its directory.

#include "tablelayout.h"

#include "filesetcommit.h"
#include "tableformats.h"
#include "tablelock.h"
#include "tableservices.h"

#include "engine/engineerror.h"

#include <QDir>
#include <QFileInfo>

namespace engine {
namespace {

// Makes sure a table with a fixed layout exists, or refuses the one found. ensureTable looks for
// the file without a lock, and only when it is missing takes the locks, looks again, and stages
// and commits an empty table. Either way it then reads the header from disk and passes it to
// layoutDifference, so a table just created goes through the same check as one found.
QList<FieldInfo> fieldInfos(const TableLayout& layout)
{
    QList<FieldInfo> fields;
    for (const LayoutField& field : layout.fields) {
        FieldInfo info;
        info.name = QLatin1String(field.name);
        info.type = field.type;
        info.size = field.size;
        fields.append(info);
    }
    return fields;
}

} // namespace

QString layoutDifference(const TableLayout& layout, const QList<FieldInfo>& fields, int keyFieldCount)
{
    // The counts are compared first because the loop below uses one index for both lists.
    if (fields.size() != layout.fields.size())
        return QStringLiteral("it has %1 fields, %2 are expected").arg(fields.size()).arg(layout.fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const LayoutField& expected = layout.fields[i];
        const FieldInfo& found = fields[i];
        const QString name = QLatin1String(expected.name);
        if (found.name.compare(name, Qt::CaseInsensitive) != 0)
            return QStringLiteral("field %1 is %2, %3 is expected").arg(i + 1).arg(found.name, name);
        if (found.type != expected.type)
            return QStringLiteral("field %1 is of type %2, %3 is expected")
                .arg(name, fieldTypeName(found.type), fieldTypeName(expected.type));
        // A size of 0 in the layout accepts whatever the header says; with 20 expected, a field of
        // 25 is reported.
        if (expected.size != 0 && found.size != expected.size)
            return QStringLiteral("field %1 has size %2, %3 is expected").arg(name).arg(found.size).arg(expected.size);
    }
    if (keyFieldCount != layout.keyFieldCount)
        return QStringLiteral("its key has %1 fields, %2 are expected").arg(keyFieldCount).arg(layout.keyFieldCount);
    return {};
}

QString ensureTable(const TableLayout& layout, const QString& directory)
{
    QString path = findFileIgnoringCase(directory, layout.fileName);
    if (path.isEmpty()) {
        const QString target = QDir(directory).absoluteFilePath(layout.fileName);
        // Two programs starting at once must not both create it.
        TableLock lock(target, TableLock::Use::Shared);
        TableLock::ChangeGuard guard(lock);
        // Recovery runs under the change guard and before the second search: it settles a change
        // that a dead process left half done, so the search sees the final files. The same search
        // finds a table that another program created while this one waited for the guard.
        FileSetCommit::recover(target);
        path = findFileIgnoringCase(directory, layout.fileName);
        if (path.isEmpty()) {
            FileSetCommit commit(target);
            tableformats::stageNewTable(target, fieldInfos(layout), layout.keyFieldCount, commit, layout.codePage);
            commit.commit();
            // Both searches came back empty, so the path has to be set by hand for the header
            // check below.
            path = target;
        }
    }
    const tableformats::TableHeader header = tableformats::readHeader(path);
    const QString difference = layoutDifference(layout, header.fields, header.keyFieldCount);
    if (!difference.isEmpty())
        throw EngineError(
            QStringLiteral("The table %1 does not have the layout the program needs: %2").arg(path, difference));
    return QFileInfo(path).absoluteFilePath();
}

} // namespace engine
