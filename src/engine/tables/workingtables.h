// The program's two working tables in its working directory: ASKPRM.DB, the
// condition rows of the query designer, and SAVLOD.DB, the saved queries.
// Other parts reach their fields by position, so their layout is fixed; a
// fresh working directory gets them created empty with that layout, and a
// table found there is used as it is when it has that layout.
#pragma once

#include "engine/tablereader.h"

#include <QList>
#include <QString>

namespace engine {

enum class WorkingTable { AskPrm, SavLod };

struct WorkingField {
    const char* name;
    FieldType type;
    int size; // characters of a string; characters kept in the record of a memo; 0 otherwise
};

struct WorkingIndex {
    QString name;
    QList<int> fields; // by position
};

struct WorkingTableLayout {
    QString fileName; // "ASKPRM.DB"
    QList<WorkingField> fields;
    int keyFieldCount = 0; // leading fields forming the primary key
    QList<WorkingIndex> secondaryIndexes;
};

const WorkingTableLayout& workingTableLayout(WorkingTable table);

// The path of the working table in the directory: created empty when
// missing; checked when present. Throws EngineError naming the file and
// the first difference when its layout is another one.
QString ensureWorkingTable(WorkingTable table, const QString& directory);

// The first difference between the layout and a table's fields and key, as
// a sentence; empty when there is none.
QString workingLayoutDifference(const WorkingTableLayout& layout, const QList<FieldInfo>& fields, int keyFieldCount);

// The secondary indexes a working table is known to have, when the file at
// path is one of them with its layout; none otherwise.
QList<WorkingIndex> workingTableIndexes(const QString& path, const QList<FieldInfo>& fields);

} // namespace engine
