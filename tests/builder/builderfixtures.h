// The fixture aliases of the builder's tests: the same small tables as
// Paradox files (alias PDX) and as dBASE files (alias DBF), and condition
// rows written into ASKPRM.DB as the designer leaves them.
#pragma once

#include "query/conditionrow.h"
#include "query/querydesign.h"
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

// Tables of names the statement writes in double quotes (ORDER, 2019SALES,
// MY-TABLE, MY TABLE) and one of Hebrew letters, each of the fields ID and
// NAME and the rows (1, label-1) and (2, label-2).
QStringList oddTableNames();
// The text of their NAME values: the table's name, SUPPLIERS for the Hebrew one.
QString oddTableLabel(const QString& name);

// CUSTOMER, ORDERS, ITEMS, A, B, the chain T1 ... and the odd names in both aliases; STAMPS (times, timestamps and
// BCD, which dBASE tables do not hold) in PDX only. Writes the alias file.
void writeFixtureAliases(const testsupport::TestEnvironment& environment);

// A query as the statement tables write it: its lists as texts.
struct DesignerState {
    static constexpr int descending = 0;
    static constexpr int ascending = 1;
    static constexpr int noDirection = -1;

    QString alias;
    QStringList tables;
    QStringList joins; // TABLE."FIELD"=TABLE."FIELD"
    QStringList viewFields; // TABLE."FIELD"
    QStringList sortFields;
    int sortDirection = ascending;
    bool showDuplicates = false;
    bool advancedMode = false;
};

// The query the texts describe; throws std::invalid_argument for a text that
// is no field reference or join.
query::QueryDesign designOf(const DesignerState& state);

// A condition row of the tables below by its texts; fillConditionRows
// numbers it.
query::ConditionRow conditionRow(const QString& field, const QString& from, const QString& to, const QString& value,
                                 const QString& sign, const QString& inCon = {},
                                 const QString& extCon = QStringLiteral("AND"));

// Empties the rows and appends these, in this order, each its own group:
// MainIndex 1, 2 ... and Index 1.
void fillConditionRows(engine::Table& rows, const QList<query::ConditionRow>& conditions);

} // namespace builderfixtures
