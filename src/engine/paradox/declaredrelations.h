// The relations a Paradox table declares in its .VAL file, with every field
// named: the rules it makes on its own fields, and the rules other tables
// make on its key (their field numbers named from those tables' headers).
// What the link suggestions and `brindor-table --schema` show.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace engine::paradox {

// What a change of the referred key does to the referring records; the
// referred table's .VAL does not keep it.
enum class UpdateRule { Cascade, Restrict, NotKept };

struct DeclaredRelation {
    QString rule;
    QString table; // base name of the table whose fields refer ("ORDERS")
    QStringList fields;
    QString referredTable; // base name of the table referred to
    QStringList referredFields;
    UpdateRule update = UpdateRule::NotKept;
    QString declaredBy; // base name of the table whose .VAL keeps the rule
};

// The relations in the .VAL beside `dbPath`, none when it has no .VAL.
// A field number that the other table's header does not name is written
// "#n". Raises EngineError for a damaged .VAL or table header.
QList<DeclaredRelation> declaredRelations(const QString& dbPath);
// The same from the .VAL file at valPath, found by the caller.
QList<DeclaredRelation> declaredRelations(const QString& dbPath, const QString& valPath);

} // namespace engine::paradox
