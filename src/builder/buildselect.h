// BuildSelect: a query and its condition rows turned into the lines of one
// SELECT statement for the local SQL, one clause or separator a line, or a
// refusal of the condition rows. A function: it writes nothing, shows
// nothing and asks nothing, and learns the field types from what it is
// given. The designer runs the lines and the export writes them, so both
// give the same statement. AddViewColumns, AddFromTables and AddOrderBy
// write its clauses; AddConditions (conditionclauses.h) the condition part
// of WHERE.
#pragma once

#include "fieldtypes.h"
#include "refusal.h"

#include "query/conditionrow.h"
#include "query/querydesign.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QStringList>

#include <optional>

namespace builder {

struct Statement {
    // The statement's lines; after a refusal, those written all the same,
    // of no use to run.
    QStringList lines;
    std::optional<Refusal> refusal;
    // The leading condition rows whose kind and values were accepted: the
    // designer keeps only the values of their kinds.
    int checkedRows = 0;

    bool built() const { return !refusal.has_value(); }
};

// The statement of the query. Dates, times and numbers of the condition
// values are read in the locale's formats, two-digit years near today. Throws EngineError for a sort
// field whose table is not among the chosen tables and for a condition row
// whose field or connector cannot be written.
Statement BuildSelect(const query::QueryDesign& query, const QList<query::ConditionRow>& rows, const FieldTypes& types,
                      const QLocale& locale = QLocale::system(), const QDate& today = QDate::currentDate());

// The columns, one line each, "TABLE."FIELD" ," but the last.
void AddViewColumns(QStringList& lines, const query::QueryDesign& query);
// The chosen tables with their table letters, "," between them.
void AddFromTables(QStringList& lines, const query::QueryDesign& query);
// ORDER BY, the sort fields by table letter, and the direction.
void AddOrderBy(QStringList& lines, const query::QueryDesign& query);

// The rows as the designer keeps them after the build: the checked rows
// with only the values of their kinds, the others as they were.
QList<query::ConditionRow> rowsAfterBuild(const QList<query::ConditionRow>& rows, const Statement& statement);

// The statement as one text: each line followed by a carriage return and a line feed.
QString statementText(const QStringList& lines);

} // namespace builder
