// ColumnBinder: a field of the statement to its table and field, by its
// qualifier (a table's letter or name) or, bare, by the one table that has it.
#pragma once

#include "sqlcompiler.h"

#include <vector>

namespace engine::sql {

class ColumnBinder {
public:
    explicit ColumnBinder(const std::vector<BoundTable>& tables) : tables_(tables) { }

    // Binds a Column expression; other kinds are left alone.
    void bind(Expr& expr) const;

    // The table a qualifier names: its letter or its name, without regard to
    // case. A qualifier that is one table's letter and another's name is refused.
    int tableOf(const QString& qualifier, const SourcePosition& position) const;

private:
    void setField(Expr& expr, int table, int field) const;
    void bindQualified(Expr& expr) const;
    void bindBare(Expr& expr) const;

    const std::vector<BoundTable>& tables_;
};

} // namespace engine::sql
