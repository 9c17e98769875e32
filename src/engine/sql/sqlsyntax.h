// The syntax tree of one SELECT statement of the local SQL, as the parser
// builds it. The later passes fill in the bound names and the types, so a
// tree is read top to bottom by every pass and owns all of its nodes.
#pragma once

#include "engine/fieldtype.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace engine::sql {

// Where a token starts in the statement text; both counted from 1.
struct SourcePosition {
    int line = 1;
    int column = 1;
};

enum class ExprKind {
    Column, // [qualifier.]field; a bare double-quoted word may still be a value
    String, // a literal text: 'single quoted', or "double quoted" in a value's place
    Number, // whole or decimal number as written
    Boolean, // TRUE / FALSE
    Null, // NULL
    Compare, // args[0] op args[1]
    Like, // args[0] [NOT] LIKE args[1]
    Between, // args[0] [NOT] BETWEEN args[1] AND args[2]
    In, // args[0] [NOT] IN (args[1..])
    IsNull, // args[0] IS [NOT] NULL
    Not, // NOT args[0]
    And,
    Or,
    Aggregate, // COUNT/SUM/MIN/MAX/AVG(args[0]), or COUNT(*) with no args
};

// The kinds of value a typed expression has; comparisons need equal kinds.
enum class ValueKind { Unknown, Null, Number, Text, Logical, Date, Time, DateTime, Binary, Condition };

struct Expr {
    ExprKind kind = ExprKind::Null;
    SourcePosition position;
    QString text; // literal as written, operator, function name, or field name
    QString qualifier; // table name or letter of a column; empty when bare
    bool quotedName = false; // a column written as a bare "word": a value in a value's place
    bool negated = false; // NOT LIKE, NOT BETWEEN, NOT IN, IS NOT NULL
    bool distinct = false; // COUNT(DISTINCT x)
    std::vector<std::unique_ptr<Expr>> args;
    int height = 1; // levels of this subtree; kept small so every pass may recurse

    // Filled by the passes.
    int tableIndex = -1; // index into the statement's tables
    int fieldIndex = -1; // index into that table's fields
    FieldType fieldType = FieldType::Unknown;
    ValueKind valueKind = ValueKind::Unknown;
    QVariant storedValue; // a literal as it is bound for SQLite
};

using ExprPtr = std::unique_ptr<Expr>;

enum class JoinKind { Comma, Inner, Left };

struct TableRef {
    SourcePosition position;
    QString name; // as written, perhaps with an extension
    QString correlation; // the table letter or AS name; may be empty
    JoinKind join = JoinKind::Comma; // how it meets the tables before it
    ExprPtr on; // the ON condition of a JOIN
};

struct SelectItem {
    SourcePosition position;
    ExprPtr expr; // null for * and qualifier.*
    bool star = false;
    QString starQualifier; // the table of qualifier.*; empty for *
    int starTable = -1; // set by the passes for qualifier.*
    QString alias; // AS name
};

struct OrderItem {
    SourcePosition position;
    ExprPtr expr;
    bool descending = false;
    int resultColumn = -1; // set when it names an output column (AS name or position)
};

struct SelectStatement {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRef> tables;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    std::vector<OrderItem> orderBy;
};

} // namespace engine::sql
