// The fixture aliases of the builder's tests: the same small tables as
// Paradox files (alias PDX) and as dBASE files (alias DBF), and condition
// rows written into ASKPRM.DB as the designer leaves them.
#pragma once

#include "support/testenvironment.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {
class Table;
}

namespace builderfixtures {

inline const QString paradoxAlias = QStringLiteral("PDX");
inline const QString dbaseAlias = QStringLiteral("DBF");

// Tables T1, T2 ... of one field ID holding 1.
inline constexpr int chainLength = 28;

// CUSTOMER, ORDERS, ITEMS, A, B and the chain T1 ... in both aliases; STAMPS (times, timestamps and
// BCD, which dBASE tables do not hold) in PDX only. Writes the alias file.
void writeFixtureAliases(const testsupport::TestEnvironment& environment);

// One condition row: FldName, FVal, TVal, NotVal, Sign, InCon, ExtCon.
struct ConditionRow {
    QString field;
    QString from;
    QString to;
    QString value;
    QString sign;
    QString inCon;
    QString extCon = QStringLiteral("AND");
};

// Empties the rows and appends these, in this order.
void fillConditionRows(engine::Table& rows, const QList<ConditionRow>& conditions);

} // namespace builderfixtures
