// The last pass: a checked syntax tree written as SQLite SQL over the
// engine's copies of the tables. Every literal becomes a numbered bound
// parameter and every name a generated, quoted identifier, so nothing the
// user wrote is ever pasted into SQLite's text.
#pragma once

#include "sqlcompiler.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

namespace engine::sql {

struct ResultColumn {
    QString name; // the heading: the field's name or its AS name
    FieldType type; // how its stored values are turned back into engine values
};

struct TranslatedQuery {
    QString sql;
    QList<QVariant> parameters; // bound as ?1, ?2, ... in this order
    std::vector<ResultColumn> columns;
};

// The stored name of a table's copy, by its FROM position.
TranslatedQuery translateStatement(const CompiledStatement& compiled, const std::vector<QString>& storedTableNames);

struct TranslatedCondition {
    QString sql; // over "s<table>"."c<field>", the names translateStatement gives them
    QList<QVariant> parameters; // bound as ?1, ?2, ... in this order
};

// Conditions of the statement joined by AND, written exactly as
// translateStatement writes them, for the load of one table's copy.
TranslatedCondition translateCondition(const CompiledStatement& compiled, const std::vector<const Expr*>& terms);

// The quoted name by which the statement and its conditions call the table
// of that FROM position ("s2").
QString loadAlias(int tableIndex);

// The stored column name of a table's field by its position.
QString storedColumnName(int fieldIndex);

// The SQLite function the translation calls for LIKE: likeFunctionName(pattern, value).
inline constexpr const char* likeFunctionName = "brindor_like";

} // namespace engine::sql
