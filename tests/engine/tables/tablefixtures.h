// Small tables made by the tests themselves, through the engine (the
// builders of tests/support), and columnTexts, one field over all records.
#pragma once

#include "engine/tables/table.h"
#include "support/tablebuilders.h"

#include <QString>
#include <QStringList>

namespace tablefixtures {

using testsupport::field;
using testsupport::makeTable;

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
