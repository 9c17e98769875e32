// Small tables made by the tests themselves, through the engine.
#pragma once

#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"

#include <QDir>
#include <QString>
#include <QVariantList>

namespace tablefixtures {

inline engine::FieldInfo field(const QString& name, engine::FieldType type, int size = 0, int decimals = 0)
{
    engine::FieldInfo info;
    info.name = name;
    info.type = type;
    info.size = size;
    info.decimals = decimals;
    return info;
}

// Creates the table in the directory and fills it with the rows.
inline QString makeTable(const QString& directory, const QString& fileName, const QList<engine::FieldInfo>& fields,
                         int keyFieldCount, const QList<QVariantList>& rows = {})
{
    const QString path = QDir(directory).filePath(fileName);
    engine::createTable(path, fields, keyFieldCount);
    if (!rows.isEmpty()) {
        engine::Table table;
        table.setDatabaseName(directory);
        table.setTableName(fileName);
        table.open();
        for (const QVariantList& row : rows)
            table.appendRecord(row);
    }
    return path;
}

// The texts of one field over all records in the active order.
inline QStringList columnTexts(engine::Table& table, int field)
{
    QStringList texts;
    const engine::Table::Bookmark mark = table.bookmark();
    for (table.first(); !table.eof(); table.next())
        texts.append(table.fieldAsString(field));
    if (mark.isValid())
        table.gotoBookmark(mark);
    return texts;
}

} // namespace tablefixtures
