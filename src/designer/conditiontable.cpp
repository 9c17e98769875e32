// The layout of ASKPRM.DB and opening it for the designer.
#include "conditiontable.h"

#include "engine/engineerror.h"
#include "engine/tables/table.h"

#include <QDir>

namespace designer {

// Describes the condition table's fields once, as a static built on the first call, and uses that
// one layout both to create the file in a directory and to open it with its secondary index.
const engine::TableLayout& conditionTableLayout()
{
    using engine::FieldType;
    static const engine::TableLayout layout{
        QStringLiteral("ASKPRM.DB"),
        {
            {"MainIndex", FieldType::Integer, 0},
            {"FldName", FieldType::String, fieldReferenceWidth},
            {"Index", FieldType::Integer, 0},
            {"FVal", FieldType::String, valueWidth},
            {"TVal", FieldType::String, valueWidth},
            {"NotVal", FieldType::String, valueWidth},
            {"Sign", FieldType::String, 1},
            {"InCon", FieldType::String, 3},
            {"ExtCon", FieldType::String, 3},
        },
        3,
        // The program's texts are those of the Windows Hebrew code page:
        // field references may name Hebrew tables.
        1255,
    };
    return layout;
}

void openConditionTable(engine::Table& table, const QString& directory)
{
    QString path;
    try {
        path = engine::ensureTable(conditionTableLayout(), directory);
    } catch (const engine::EngineError& error) {
        throw engine::EngineError(QStringLiteral("The condition rows cannot be kept in the folder %1: %2")
                                      .arg(QDir::toNativeSeparators(directory), QString::fromUtf8(error.what())));
    }
    // A table that is already open is closed first, so the new directory, name and exclusive mode
    // take effect at the next open.
    if (table.isOpen())
        table.close();
    // An absolute path keeps the table on this directory even if the process changes its current
    // directory later.
    table.setDatabaseName(QDir(directory).absolutePath());
    table.setTableName(conditionTableLayout().fileName);
    table.setExclusive(true);
    table.open();
    // A file that already lists the index keeps it, so opening the same table repeatedly adds it
    // once.
    if (!table.indexNames().contains(byFldName))
        table.addIndex(byFldName, {FldName});
}

} // namespace designer
