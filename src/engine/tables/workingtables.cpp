// The layouts of ASKPRM.DB and SAVLOD.DB, their creation when missing and
// the check of a table found in the working directory.

#include "workingtables.h"

#include "filesetcommit.h"
#include "tableformats.h"
#include "tablelock.h"
#include "tableservices.h"

#include "engine/engineerror.h"

#include <QDir>
#include <QFileInfo>

namespace engine {
namespace {

// The order of the entries is part of the layout: the key, the index and the check all go by
// position, so moving one changes more than its place.
WorkingTableLayout askPrmLayout()
{
    WorkingTableLayout layout;
    layout.fileName = QStringLiteral("ASKPRM.DB");
    layout.fields = {
        {"MainIndex", FieldType::Integer, 0}, {"FldName", FieldType::String, 35}, {"Index", FieldType::Integer, 0},
        {"FVal", FieldType::String, 20},      {"TVal", FieldType::String, 20},    {"NotVal", FieldType::String, 20},
        {"Sign", FieldType::String, 1},       {"InCon", FieldType::String, 3},    {"ExtCon", FieldType::String, 3},
    };
    // The key is the first three entries, MainIndex, FldName and Index together.
    layout.keyFieldCount = 3;
    // Positions count from 0, so {1} is FldName.
    layout.secondaryIndexes = {{QStringLiteral("ByFldName"), {1}}};
    return layout;
}

WorkingTableLayout savLodLayout()
{
    WorkingTableLayout layout;
    layout.fileName = QStringLiteral("SAVLOD.DB");
    layout.fields = {
        {"SqlName", FieldType::String, 50},  {"TblNames", FieldType::Memo, 40},    {"ViewFields", FieldType::Memo, 40},
        {"CutFields", FieldType::Memo, 40},  {"Alias", FieldType::String, 30},     {"Conect", FieldType::Memo, 40},
        {"SortFields", FieldType::Memo, 40}, {"SortIndx", FieldType::SmallInt, 0},
    };
    // SqlName alone is the key.
    layout.keyFieldCount = 1;
    return layout;
}

// Turns the layout's entries into the field descriptions stageNewTable takes, keeping their order,
// which decides the key fields.
QList<FieldInfo> fieldInfos(const WorkingTableLayout& layout)
{
    QList<FieldInfo> fields;
    for (const WorkingField& field : layout.fields) {
        FieldInfo info;
        info.name = QLatin1String(field.name);
        info.type = field.type;
        info.size = field.size;
        fields.append(info);
    }
    return fields;
}

} // namespace

const WorkingTableLayout& workingTableLayout(WorkingTable table)
{
    // Both layouts are built on the first call and live until the program ends, so callers may
    // keep the returned reference.
    static const WorkingTableLayout askPrm = askPrmLayout();
    static const WorkingTableLayout savLod = savLodLayout();
    return table == WorkingTable::AskPrm ? askPrm : savLod;
}

// Compares the count, then each field's name, type and size in turn, then the key, and stops at
// the first mismatch.
QString workingLayoutDifference(const WorkingTableLayout& layout, const QList<FieldInfo>& fields, int keyFieldCount)
{
    // Equal counts keep layout.fields[i] within range in the loop below.
    if (fields.size() != layout.fields.size())
        return QStringLiteral("it has %1 fields, %2 are expected").arg(fields.size()).arg(layout.fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const WorkingField& expected = layout.fields[i];
        const FieldInfo& found = fields[i];
        const QString name = QLatin1String(expected.name);
        if (found.name.compare(name, Qt::CaseInsensitive) != 0)
            return QStringLiteral("field %1 is %2, %3 is expected").arg(i + 1).arg(found.name, name);
        if (found.type != expected.type)
            return QStringLiteral("field %1 is of type %2, %3 is expected")
                .arg(name, fieldTypeName(found.type), fieldTypeName(expected.type));
        // A size of 0 in the layout is not compared, so an integer field passes with whatever size
        // was read; FVal read with size 25 gives "field FVal has size 25, 20 is expected".
        if (expected.size != 0 && found.size != expected.size)
            return QStringLiteral("field %1 has size %2, %3 is expected").arg(name).arg(found.size).arg(expected.size);
    }
    if (keyFieldCount != layout.keyFieldCount)
        return QStringLiteral("its key has %1 fields, %2 are expected").arg(keyFieldCount).arg(layout.keyFieldCount);
    return {};
}

QString ensureWorkingTable(WorkingTable table, const QString& directory)
{
    const WorkingTableLayout& layout = workingTableLayout(table);
    QString path = findFileIgnoringCase(directory, layout.fileName);
    if (path.isEmpty()) {
        const QString target = QDir(directory).absoluteFilePath(layout.fileName);
        // Two programs starting at once must not both create it.
        TableLock lock(target, TableLock::Use::Shared);
        TableLock::ChangeGuard guard(lock);
        // Recovery comes before the second search, so that a table it brings back is found and not
        // created anew.
        FileSetCommit::recover(target);
        // Another program may have created the table between the first search and the lock.
        path = findFileIgnoringCase(directory, layout.fileName);
        if (path.isEmpty()) {
            FileSetCommit commit(target);
            tableformats::stageNewTable(target, fieldInfos(layout), layout.keyFieldCount, commit);
            commit.commit();
            // Reached only when the commit did not throw.
            path = target;
        }
    }
    // A table created just now goes through the same check as one found.
    const tableformats::TableHeader header = tableformats::readHeader(path);
    const QString difference = workingLayoutDifference(layout, header.fields, header.keyFieldCount);
    if (!difference.isEmpty())
        throw EngineError(QStringLiteral("The working table %1 does not have the layout the program needs: %2")
                              .arg(path, difference));
    return QFileInfo(path).absoluteFilePath();
}

QList<WorkingIndex> workingTableIndexes(const QString& path, const QList<FieldInfo>& fields)
{
    const QString fileName = QFileInfo(path).fileName();
    for (const WorkingTable table : {WorkingTable::AskPrm, WorkingTable::SavLod}) {
        const WorkingTableLayout& layout = workingTableLayout(table);
        // The layout's own key count is passed in, so the key never causes a difference here: name
        // and fields alone decide, and the directory plays no part.
        if (fileName.compare(layout.fileName, Qt::CaseInsensitive) == 0 &&
            workingLayoutDifference(layout, fields, layout.keyFieldCount).isEmpty())
            return layout.secondaryIndexes;
    }
    return {};
}

} // namespace engine
