// designOfStatement: a statement's text read back into the design it was
// built from, the inverse of BuildSelect over the statements a design can
// give, or the first part of the text that no design can show ("a LEFT
// JOIN", "a total", "a condition between two fields" ...), so the designer
// keeps such a query as text.
//
// The text is read by the local SQL's tokens, so blanks, line breaks, the
// case of keywords and a closing ";" are free. What it reads:
//   SELECT [DISTINCT | ALL] T."F" {, T."F"}          DISTINCT: no "Show duplicate"
//   FROM TABLE [letter] {, TABLE [letter]}
//   [WHERE [T."F"=T."F" {AND T."F"=T."F"} AND] (rows) {AND|OR (rows)}]
//   [ORDER BY letter."F" [dir] {, letter."F" [dir]} ;]  one direction for all
// A field's qualifier is its table's name or its letter. A row is
// (F = v), (F <> v), (F LIKE "%v%"), (F LIKE "v%"), (F LIKE "%v"),
// (F >= v), (F <= v) or ((F >= v) And (F <= w)); its values come back in the
// statement's forms (a number as written, a date M/D/YYYY, a text without
// its quotes).
//
// The rows come back in the form BuildSelect writes the same text from:
// one parenthesis of rows joined by AND is the simple mode, every row its
// own field group (MainIndex 1, 2 ...) with the connector AND to the next
// group (ExtCon), as the designer adds them. Anything else is advanced mode:
// a run of rows on one field inside a parenthesis is one field group, its
// rows joined by their InCon; the connector after a group's last row is its
// ExtCon when a parenthesis closes there, else its InCon; the last row has
// none.
#pragma once

#include "query/conditionrow.h"
#include "query/querydesign.h"

#include <QList>
#include <QString>
#include <optional>

namespace builder {

struct StatementDesign {
    query::QueryDesign design; // without an alias: the caller's
    QList<query::ConditionRow> rows;
};

struct DesignReading {
    std::optional<StatementDesign> design;
    // When no design shows the text: the part that does not fit, as a
    // phrase ("a LEFT JOIN"), and where it starts (from 1).
    QString unfit;
    int line = 0;
    int column = 0;

    bool fits() const { return design.has_value(); }
};

// Throws EngineError, with the line and column, for a text that is no
// statement of the local SQL at all (an unclosed quote ...).
DesignReading designOfStatement(const QString& text);

} // namespace builder
