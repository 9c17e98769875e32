// FieldTypes, read once a build.
#include "fieldtypes.h"

#include "engine/namehelpers.h"

#include "engine/engineerror.h"
#include "engine/tables/tableservices.h"
#include "query/fieldreference.h"

#include <QSet>

namespace builder {
namespace {

QString missingTableMessage(const QString& alias, const QString& table)
{
    return QStringLiteral("The alias %1 holds no table %2").arg(alias, table);
}

// The first file of the list whose name before its first point is the table's.
std::optional<QString> fileOfTable(const QStringList& files, const QString& table)
{
    const QString wanted = engine::upperAscii(table);
    for (const QString& file : files) {
        const qsizetype point = file.indexOf(QLatin1Char('.'));
        if (engine::upperAscii(point < 0 ? file : file.left(point)) == wanted)
            return file;
    }
    return std::nullopt;
}

} // namespace

FieldTypes FieldTypes::read(const QString& alias, const QStringList& tables)
{
    FieldTypes types;
    types.alias_ = alias;
    if (tables.isEmpty())
        return types;
    const QStringList files = engine::listTableNames(alias, true);
    for (const QString& table : tables) {
        const QString key = engine::upperAscii(table);
        if (types.tables_.contains(key))
            continue;
        Table& entry = types.tables_[key];
        const std::optional<QString> file = fileOfTable(files, table);
        if (!file) {
            entry.error = missingTableMessage(alias, table);
            continue;
        }
        try {
            entry.path = engine::tableFilePath(alias, *file);
            entry.fields = engine::readTableFields(entry.path);
        } catch (const engine::EngineError& error) {
            entry.error = error.message();
        }
    }
    return types;
}

engine::FieldType FieldTypes::type(const QString& table, const QString& field) const
{
    const auto found = tables_.constFind(engine::upperAscii(table));
    if (found == tables_.constEnd())
        throw engine::EngineError(missingTableMessage(alias_, table));
    if (found->error)
        throw engine::EngineError(*found->error);
    for (const engine::FieldInfo& info : found->fields)
        if (info.name.compare(field, Qt::CaseInsensitive) == 0)
            return info.type;
    throw engine::EngineError(QStringLiteral("Field %1 does not exist in table %2").arg(field, found->path));
}

void FieldTypes::add(const QString& table, const QString& path, const QList<engine::FieldInfo>& fields)
{
    tables_[engine::upperAscii(table)] = Table{path, fields, std::nullopt};
}

QStringList conditionTables(const QList<query::ConditionRow>& rows)
{
    QStringList tables;
    QSet<QString> seen;
    for (const query::ConditionRow& row : rows) {
        const std::optional<query::FieldReference> reference = query::FieldReference::parse(row.field);
        if (!reference)
            continue;
        const QString key = engine::upperAscii(reference->table);
        if (!seen.contains(key)) {
            seen.insert(key);
            tables.append(reference->table);
        }
    }
    return tables;
}

QString FindTableFile(const QString& alias, const QString& table)
{
    const std::optional<QString> file = fileOfTable(engine::listTableNames(alias, true), table);
    if (!file)
        throw engine::EngineError(missingTableMessage(alias, table));
    return *file;
}

} // namespace builder
