// TableLayout and ensureTable: a table whose fields the program reaches by
// position, so its layout is fixed. A directory without the table gets it
// created empty with that layout; a table found there is used as it is when
// it has that layout, and refused naming the first difference otherwise.
#pragma once

#include "engine/tablereader.h"

#include <QList>
#include <QString>

namespace engine {

struct LayoutField {
    const char* name;
    FieldType type;
    int size; // characters of a string; characters kept in the record of a memo; 0 otherwise
};

struct TableLayout {
    QString fileName; // such as "ASKPRM.DB"
    QList<LayoutField> fields;
    int keyFieldCount = 0; // leading fields forming the primary key
    int codePage = 0; // of the text of a Paradox table made anew; 0: the engine's default
};

// The path of the table in the directory: created empty when missing;
// checked when present. Throws EngineError naming the file and the first
// difference when its layout is another one.
QString ensureTable(const TableLayout& layout, const QString& directory);

// The first difference between the layout and a table's fields and key, as
// a sentence; empty when there is none.
QString layoutDifference(const TableLayout& layout, const QList<FieldInfo>& fields, int keyFieldCount);

} // namespace engine
