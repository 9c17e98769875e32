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

// The stored column name of a table's field by its position.
QString storedColumnName(int fieldIndex);

// The SQLite function the translation calls for LIKE: likeFunctionName(pattern, value).
inline constexpr const char* likeFunctionName = "brindor_like";

} // namespace engine::sql
