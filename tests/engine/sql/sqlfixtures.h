// Small sample tables for the local SQL's tests: CUSTOMER and ORDERS of the
// Paradox kind, PARTS of the dBASE kind, with blanks, dates, times,
// timestamps, logical values, money, BCD and memos; MEASURES of very small
// and very large numbers; and small tables whose
// names are reserved words or no words (ORDER, 2019SALES, MY SALES, a Hebrew
// name, ...), of both kinds. The same rows serve as
// tables in memory and, written by the engine's writers, as table files.
// Also how a statement's run ended, as the tests compare it (runOutcome).
#pragma once

#include "engine/sql/queryresult.h"
#include "engine/sql/tablesource.h"
#include "support/tablebuilders.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace sqlfixtures {

using testsupport::FixtureTable;

QList<FixtureTable> sampleTables();

// The sample tables in memory.
void fillMemorySource(engine::sql::MemoryTableSource& source);

// The sample tables as files in the directory: CUSTOMER.DB and ORDERS.DB by
// the Paradox writer, PARTS.DBF by the dBASE writer.
void writeFixtureFiles(const QString& directory);

// Every row of the result, all of it fetched, each as its values' texts
// joined by "|".
QStringList resultRows(engine::sql::QueryResult& result);

// How a statement's run ended: its rows as resultRows gives them and the
// count the result gave, or the engine's message when the run or the fetch
// failed.
struct RunOutcome {
    bool ran = false;
    QString error;
    QStringList rows;
    qint64 rowCount = 0;
};
RunOutcome runOutcome(const std::function<std::shared_ptr<engine::sql::QueryResult>()>& run);

// What is wrong with how the run ended, for a test's failure; empty when it
// failed with exactly the expected message, or ran when none was expected.
QString wrongEnd(const RunOutcome& outcome, const QString& expectedError);

} // namespace sqlfixtures
