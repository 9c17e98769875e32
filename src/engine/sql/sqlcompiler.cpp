// compileStatement: the passes from statement text to a checked tree, in
// their fixed order; each pass lives in a file of its own (compilerpasses.h).
#include "sqlcompiler.h"

#include "compilerpasses.h"
#include "sqlparser.h"

namespace engine::sql {

CompiledStatement compileStatement(const QString& statement, const TableSource& source)
{
    CompiledStatement compiled;
    // The form first: nothing is looked up for a statement that does not parse.
    compiled.syntax = parseStatement(statement);
    // The tables before any name, since every field and letter is one of theirs.
    compiled.tables = bindTables(compiled.syntax, source);
    // Before binding, so a double-quoted value is never looked up as a field.
    markQuotedValues(compiled.syntax);
    // The fields outside ORDER BY, whose keys may name result columns instead.
    bindColumns(compiled);
    // Once the fields are bound, as a column's heading is its field's own name.
    buildResultColumns(compiled);
    // ORDER BY reads the result columns for its AS names and numbers.
    bindOrderKeys(compiled);
    // Types need every field bound, ORDER BY's included.
    typeExpressions(compiled);
    // Last: it reads the bound fields and the result columns.
    checkGrouping(compiled);
    return compiled;
}

} // namespace engine::sql
