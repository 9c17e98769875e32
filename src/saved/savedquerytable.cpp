// The layout of SAVLOD.DB.
#include "savedquerytable.h"

namespace saved {

const engine::TableLayout& savedQueryTableLayout()
{
    using engine::FieldType;
    static const engine::TableLayout layout{
        QStringLiteral("SAVLOD.DB"),
        {
            {"SqlName", FieldType::String, queryNameWidth},
            {"TblNames", FieldType::Memo, 40},
            {"ViewFields", FieldType::Memo, 40},
            {"CutFields", FieldType::Memo, 40},
            {"Alias", FieldType::String, aliasWidth},
            {"Conect", FieldType::Memo, 40},
            {"SortFields", FieldType::Memo, 40},
            {"SortIndx", FieldType::SmallInt, 0},
        },
        1,
        // The program's texts are those of the Windows Hebrew code page:
        // queries may name Hebrew tables and fields.
        1255,
    };
    return layout;
}

QString ensureSavedQueryTable(const QString& directory)
{
    return engine::ensureTable(savedQueryTableLayout(), directory);
}

} // namespace saved
