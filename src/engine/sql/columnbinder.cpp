// ColumnBinder and bindColumns: the fields of the statement bound to the
// tables of FROM.
#include "columnbinder.h"

#include "compilerpasses.h"
#include "syntaxwalk.h"

namespace engine::sql {
namespace {

// The field of the exact name, else the one field of the name in another
// case; several of those are refused, naming them (a server tells "Name"
// and "name" apart).
int fieldOf(const BoundTable& table, const QString& name, const SourcePosition& position)
{
    const QList<FieldInfo>& fields = table.source.fields;
    QList<int> namesakes;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // An exact match wins at once, even after namesakes were collected. With fields "name" and
        // "Name", asking for Name gives the second, while NAME matches neither exactly and is
        // refused below.
        if (fields[i].name == name)
            return static_cast<int>(i);
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            namesakes.append(static_cast<int>(i));
    }
    if (namesakes.size() > 1) {
        QStringList names;
        for (int i : namesakes)
            names.append(QLatin1Char('"') + fields[i].name + QLatin1Char('"'));
        failAt(QStringLiteral("The field %1 of table %2 could be %3; write the one meant in its own case, in double "
                              "quotes,")
                   .arg(name, table.writtenName, names.join(QLatin1String(" or "))),
               position);
    }
    // A missing field is no error here: bindBare goes on to the next table, and bindQualified
    // words its own message.
    return namesakes.isEmpty() ? -1 : namesakes.first();
}

} // namespace

void ColumnBinder::bind(Expr& expr) const
{
    // bindColumns passes every node of an expression tree, so operators, literals and the like
    // arrive here too.
    if (expr.kind != ExprKind::Column)
        return;
    if (expr.qualifier.isEmpty())
        bindBare(expr);
    else
        bindQualified(expr);
}

// Letters are searched first and names second, because a clash between the two can be seen only
// once the letter is known. The result is always a valid index into tables_, since every other
// outcome goes through failAt.
int ColumnBinder::tableOf(const QString& qualifier, const SourcePosition& position) const
{
    int byLetter = -1;
    for (size_t i = 0; i < tables_.size(); ++i) {
        if (tables_[i].correlation.compare(qualifier, Qt::CaseInsensitive) == 0)
            byLetter = static_cast<int>(i);
    }
    int byName = -1;
    for (size_t i = 0; i < tables_.size(); ++i) {
        // In "FROM orders b, b c" the qualifier b is the letter of table 0 and the name of table
        // 1, so it is refused. In "FROM b b" both searches land on table 0 and it is accepted.
        if (tables_[i].writtenName.compare(qualifier, Qt::CaseInsensitive) != 0)
            continue;
        // Choosing either the letter or the name would read the other
        // table's values without a word.
        if (byLetter >= 0 && byLetter != static_cast<int>(i))
            failAt(QStringLiteral("%1 is both a table and the letter of table %2")
                       .arg(qualifier, tables_[byLetter].writtenName),
                   position);
        // The same table listed twice, as in "FROM orders o, orders p", cannot be reached by the
        // name orders, only by o or p.
        if (byName >= 0 && byLetter < 0)
            failAt(QStringLiteral("Ambiguous table \"%1\", give its letter").arg(qualifier), position);
        byName = static_cast<int>(i);
    }
    if (byLetter >= 0)
        return byLetter;
    if (byName < 0)
        failAt(QStringLiteral("Unknown table \"%1\"").arg(qualifier), position);
    return byName;
}

// Both indexes must be valid, as they are used unchecked; callers turn away -1 first.
void ColumnBinder::setField(Expr& expr, int table, int field) const
{
    expr.tableIndex = table;
    expr.fieldIndex = field;
    expr.fieldType = tables_[table].source.fields[field].type;
}

void ColumnBinder::bindQualified(Expr& expr) const
{
    const int table = tableOf(expr.qualifier, expr.position);
    const int field = fieldOf(tables_[table], expr.text, expr.position);
    if (field < 0)
        failAt(QStringLiteral("Unknown field \"%1\" in table %2").arg(expr.text, tables_[table].writtenName),
               expr.position);
    setField(expr, table, field);
}

// The search goes through all tables even after a hit, since a second table with the field makes
// the bare name ambiguous. A table whose own fields clash in case stops the search too, through
// fieldOf, even if another table has the exact name.
void ColumnBinder::bindBare(Expr& expr) const
{
    int foundTable = -1;
    int foundField = -1;
    for (size_t i = 0; i < tables_.size(); ++i) {
        const int field = fieldOf(tables_[i], expr.text, expr.position);
        if (field < 0)
            continue;
        if (foundTable >= 0)
            failAt(QStringLiteral("Ambiguous field \"%1\" (in tables %2 and %3)")
                       .arg(expr.text, tables_[foundTable].writtenName, tables_[i].writtenName),
                   expr.position);
        foundTable = static_cast<int>(i);
        foundField = field;
    }
    if (foundTable < 0)
        failAt(QStringLiteral("Unknown field \"%1\"").arg(expr.text), expr.position);
    setField(expr, foundTable, foundField);
}

void bindColumns(CompiledStatement& compiled)
{
    const ColumnBinder binder(compiled.tables);
    for (SelectItem& item : compiled.syntax.items) {
        // A bare * belongs to no single table, so only a qualified one is resolved.
        if (item.star && !item.starQualifier.isEmpty())
            item.starTable = binder.tableOf(item.starQualifier, item.position);
    }
    // ORDER BY is skipped because its keys may name result columns instead of fields;
    // bindOrderKeys resolves them in a later pass.
    forEachRoot(compiled.syntax, [&binder](ExprPtr& root, Place place) {
        if (place != Place::OrderBy)
            forEachNode(*root, [&binder](Expr& expr) { binder.bind(expr); });
    });
    // An ON condition sees its own table and those before it, as in SQL.
    for (size_t i = 0; i < compiled.syntax.tables.size(); ++i) {
        TableRef& table = compiled.syntax.tables[i];
        if (!table.on)
            continue;
        // This compares table indexes, so it must follow the binding above. In "FROM a JOIN b ON
        // a.x = c.y JOIN c ..." the condition sits at index 1 and c is table 2, so it is refused.
        forEachNode(*table.on, [&](Expr& expr) {
            if (expr.kind == ExprKind::Column && expr.tableIndex > static_cast<int>(i))
                failAt(QStringLiteral("The ON condition of table %1 cannot use table %2, which follows it")
                           .arg(compiled.tables[i].writtenName, compiled.tables[expr.tableIndex].writtenName),
                       expr.position);
        });
    }
}

} // namespace engine::sql
