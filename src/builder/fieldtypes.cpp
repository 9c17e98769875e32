// FieldTypes, read once a build.
#include "fieldtypes.h"

#include "engine/namehelpers.h"

#include "engine/engineerror.h"
#include "engine/tables/tableservices.h"
#include "query/fieldreference.h"

#include <QFileInfo>
#include <QSet>

namespace builder {
namespace {

QString missingTableMessage(const QString& alias, const QString& table)
{
    return QStringLiteral("The alias %1 holds no table %2").arg(alias, table);
}

} // namespace

FieldTypes FieldTypes::read(const QString& alias, const QStringList& tables)
{
    FieldTypes types;
    types.alias_ = alias;
    if (tables.isEmpty())
        return types;
    for (const QString& table : tables) {
        const QString key = engine::upperAscii(table);
        // Names that differ only in the case of a to z share one entry, so customer after CUSTOMER
        // is not read again, even when the first reading failed.
        if (types.tables_.contains(key))
            continue;
        // The entry is made before the lookup, so that a failure has a place to be stored. The
        // reference stays good because nothing else is inserted during this pass.
        Table& entry = types.tables_[key];
        const std::optional<QString> path = engine::tablePathOf(alias, table);
        if (!path) {
            entry.error = missingTableMessage(alias, table);
            continue;
        }
        try {
            entry.path = *path;
            entry.fields = engine::readTableFields(entry.path);
        } catch (const engine::EngineError& error) {
            // The message is kept for type() to throw, and the remaining tables are still read.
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
    // Checked before the fields: a table that could not be read would otherwise be reported as
    // lacking the field.
    if (found->error)
        throw engine::EngineError(*found->error);
    for (const engine::FieldInfo& info : found->fields)
        if (info.name.compare(field, Qt::CaseInsensitive) == 0)
            return info.type;
    throw engine::EngineError(QStringLiteral("Field %1 does not exist in table %2").arg(field, found->path));
}

void FieldTypes::add(const QString& table, const QString& path, const QList<engine::FieldInfo>& fields)
{
    // Replaces an entry of the same folded name, along with any error stored in it.
    tables_[engine::upperAscii(table)] = Table{path, fields, std::nullopt};
}

QStringList conditionTables(const QList<query::ConditionRow>& rows)
{
    QStringList tables;
    QSet<QString> seen;
    for (const query::ConditionRow& row : rows) {
        const std::optional<query::FieldReference> reference = query::FieldReference::parse(row.field);
        // Text that names no field is passed over here; AddConditions throws for it when it makes
        // the row's literal.
        if (!reference)
            continue;
        const QString key = engine::upperAscii(reference->table);
        if (!seen.contains(key)) {
            seen.insert(key);
            // The first spelling is kept: rows on Orders and then ORDERS give Orders alone.
            tables.append(reference->table);
        }
    }
    return tables;
}

QString FindTableFile(const QString& alias, const QString& table)
{
    const std::optional<QString> path = engine::tablePathOf(alias, table);
    if (!path)
        throw engine::EngineError(missingTableMessage(alias, table));
    return QFileInfo(*path).fileName();
}

} // namespace builder
