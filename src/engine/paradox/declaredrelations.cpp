// Naming the fields of the rules in a .VAL: a rule keeps the other table's
// fields as numbers, so that table's header is read (from the same folder,
// its name without regard to case) to name them.
#include "declaredrelations.h"

#include "engine/tables/tableservices.h"
#include "paradoxtable.h"
#include "validityfile.h"

#include <QFileInfo>

namespace engine::paradox {
namespace {

QString baseName(const QString& fileName)
{
    // A rule may keep a path written on another system ("C:\DATA\two.db").
    QString name = fileName.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QStringList namesOf(const QString& directory, const QString& tableFile, const QList<int>& numbers)
{
    QList<FieldInfo> fields;
    const QString path = findFileIgnoringCase(directory, baseName(tableFile) + QStringLiteral(".db"));
    if (!path.isEmpty())
        fields = readParadoxHeader(path).layout.fields;
    QStringList names;
    for (const int number : numbers)
        names.append(number <= fields.size() ? fields[number - 1].name : QStringLiteral("#%1").arg(number));
    return names;
}

} // namespace

QList<DeclaredRelation> declaredRelations(const QString& dbPath)
{
    const QString valPath = findValidityFile(dbPath);
    if (valPath.isEmpty())
        return {};
    return declaredRelations(dbPath, valPath);
}

QList<DeclaredRelation> declaredRelations(const QString& dbPath, const QString& valPath)
{
    const QFileInfo info(dbPath);
    const QString directory = info.absolutePath();
    const QString self = info.completeBaseName();
    const ValidityFile val = readValidityFile(valPath, readParadoxHeader(dbPath).layout.codePage);
    QList<DeclaredRelation> relations;
    for (const ReferentialRule& rule : val.rules)
        relations.append({rule.name, self, namesOf(directory, info.fileName(), rule.fields),
                          baseName(rule.referredTable), namesOf(directory, rule.referredTable, rule.referredFields),
                          rule.cascade ? UpdateRule::Cascade : UpdateRule::Restrict, self});
    for (const ReferringTable& referring : val.referringTables)
        relations.append({referring.rule, baseName(referring.table),
                          namesOf(directory, referring.table, referring.fields), self,
                          namesOf(directory, info.fileName(), val.referredKey), UpdateRule::NotKept, self});
    return relations;
}

} // namespace engine::paradox
