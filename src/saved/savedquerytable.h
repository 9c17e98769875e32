// The saved queries' table SAVLOD.DB in the working directory: its fixed
// layout and the positions of its fields, shared by the designer's save and
// load and by the dialog that names, picks and deletes queries.
#pragma once

#include "engine/tables/tablelayout.h"

#include <QString>

namespace saved {

// The fields of a saved query, by position: the order is part of the format.
enum SavedQueryField {
    SqlName = 0, // the query's name, the key
    TblNames = 1, // memo: the chosen tables, a line each
    ViewFields = 2, // memo: the fields to view
    CutFields = 3, // memo: the condition lines
    Alias = 4, // the designer alias
    Conect = 5, // memo: the joins
    SortFields = 6, // memo: the sort fields
    SortIndx = 7, // the sort direction's item index
};

inline constexpr int queryNameWidth = 50; // characters of SqlName
inline constexpr int aliasWidth = 30; // characters of Alias

const engine::TableLayout& savedQueryTableLayout();

// The path of SAVLOD.DB in the directory, created empty when missing.
QString ensureSavedQueryTable(const QString& directory);

} // namespace saved
