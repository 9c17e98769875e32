// DesignerState, what one query designer holds besides its condition rows:
// the alias, the chosen tables, their joins, the fields to view and sort,
// the sort direction and the two options. A plain value without widgets, so
// the statement builder and saved queries read and write it without a
// window; the window only shows it.
#pragma once

#include <QString>
#include <QStringList>

namespace designer {

struct DesignerState {
    // The sort direction is the item index of the "Order direction" group.
    static constexpr int descending = 0;
    static constexpr int ascending = 1;
    static constexpr int noDirection = -1;

    QString alias;
    QStringList tables; // table names without extension, in order
    QStringList joins; // join texts, TABLE."FIELD"=TABLE."FIELD"
    QStringList viewFields; // field references, in column order
    QStringList sortFields; // field references, in sort key order
    int sortDirection = ascending;
    bool showDuplicates = false; // "Show duplicate": SELECT without DISTINCT
    bool advancedMode = false; // connectors chosen by the user
};

} // namespace designer
