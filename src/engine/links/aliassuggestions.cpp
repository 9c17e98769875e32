// What the suggestions of an alias are made from: each table's header (its
// fields and primary key), the rules of Paradox .VAL files or the keys of a
// server's catalog, and the values of table files read through their
// readers. A server's values are not sampled: reading thousands of rows of
// every table from a server is not worth a suggestion.
#include "linksuggestions.h"

#include "engine/aliasregistry.h"
#include "engine/engineerror.h"
#include "engine/paradox/declaredrelations.h"
#include "engine/paradox/paradoxsource.h"
#include "engine/server/servercatalog.h"
#include "engine/server/serverkeys.h"
#include "engine/tables/tableformats.h"
#include "engine/tables/tableservices.h"

#include <QDir>
#include <QHash>

namespace engine::links {
namespace {

void addServerTables(const QString& alias, const QStringList& tables, SuggestionInput& input)
{
    const server::ServerAlias server = serverAlias(alias);
    const server::ServerKeys keys = server::serverKeys(server);
    for (const QString& table : tables) {
        SuggestionTable entry{table, server::serverTableFields(server, table), {}};
        for (const auto& [keyed, fields] : keys.primaryKeys)
            if (keyed == table)
                entry.keyFields = fields;
        input.tables.append(entry);
    }
    for (const server::ServerForeignKey& key : keys.foreignKeys)
        for (qsizetype i = 0; i < key.fields.size() && i < key.referredFields.size(); ++i)
            input.declared.append({SuggestionKind::ForeignKey, key.table, key.fields[i], key.referredTable,
                                   key.referredFields[i], key.table, key.name});
}

std::optional<SampledValues> sampleFile(const QString& path, const QList<FieldInfo>& fields, const QStringList& wanted,
                                        int records)
{
    try {
        // Without the table's lock: a sample read while another program
        // rewrites the table gives at worst one suggestion more or less.
        // No blob file is looked for: blob fields are never sampled.
        const std::unique_ptr<TableReader> reader = tableFormatOf(path) == TableFormat::Paradox
            ? paradox::openReaderFrom(std::make_unique<paradox::FileSource>(path), path, {}, path)
            : tableformats::openReader(TableFormat::Dbase, path);
        std::vector<int> indexes;
        for (const QString& name : wanted)
            for (qsizetype i = 0; i < fields.size(); ++i)
                if (fields[i].name == name)
                    indexes.push_back(int(i));
        if (indexes.size() != size_t(wanted.size()))
            return std::nullopt;
        std::vector<int> ascending = indexes;
        std::sort(ascending.begin(), ascending.end());
        reader->readOnly(ascending);
        SampledValues values(wanted.size());
        FieldValues record;
        for (int read = 0; read < records && reader->nextValues(record); ++read)
            for (size_t i = 0; i < indexes.size(); ++i) {
                const FieldValue& value = record[size_t(indexes[i])];
                if (value.kind != ValueKind::Blank)
                    values[qsizetype(i)].append(valueHash(value));
            }
        return values;
    } catch (const EngineError&) {
        return std::nullopt;
    }
}

void addFolderTables(const QString& alias, const QStringList& tables, SuggestionInput& input)
{
    // One listing of the folder finds every table's file and .VAL.
    const QDir directory(aliasDirectory(alias));
    QHash<QString, QString> files; // case-folded name -> as on disk
    for (const QString& file : directory.entryList(QDir::Files | QDir::Hidden))
        files.insert(file.toCaseFolded(), file);
    const auto find = [&](const QString& name) { return files.value(name.toCaseFolded()); };
    QHash<QString, QString> paths; // table -> its file
    QHash<QString, QList<FieldInfo>> fieldsOf;
    for (const QString& table : tables) {
        QString file = find(table + QStringLiteral(".db"));
        if (file.isEmpty())
            file = find(table + QStringLiteral(".dbf"));
        if (file.isEmpty())
            continue;
        const QString path = directory.filePath(file);
        tableformats::TableHeader header;
        try {
            header = tableformats::readHeader(path);
        } catch (const EngineError&) {
            continue; // the editor shows it as unreadable
        }
        SuggestionTable entry{table, header.fields, {}};
        for (int i = 0; i < header.keyFieldCount && i < header.fields.size(); ++i)
            entry.keyFields.append(header.fields[i].name);
        input.tables.append(entry);
        paths.insert(table, path);
        fieldsOf.insert(table, header.fields);
        const QString val = find(table + QStringLiteral(".val"));
        if (val.isEmpty() || !file.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
            continue;
        try {
            for (const paradox::DeclaredRelation& relation : paradox::declaredRelations(path, directory.filePath(val)))
                for (qsizetype i = 0; i < relation.fields.size() && i < relation.referredFields.size(); ++i)
                    input.declared.append({SuggestionKind::ReferentialRule, relation.table, relation.fields[i],
                                           relation.referredTable, relation.referredFields[i], relation.declaredBy,
                                           relation.rule});
        } catch (const EngineError&) {
            // A damaged .VAL declares nothing; the table itself is still linked by hand.
        }
    }
    input.sample = [paths, fieldsOf](const QString& table, const QStringList& fields, int records) {
        if (!paths.contains(table))
            return std::optional<SampledValues>();
        return sampleFile(paths.value(table), fieldsOf.value(table), fields, records);
    };
}

} // namespace

SuggestionInput suggestionInputOf(const QString& alias, const QStringList& tables)
{
    SuggestionInput input;
    if (isServerAlias(alias))
        addServerTables(alias, tables, input);
    else
        addFolderTables(alias, tables, input);
    return input;
}

QList<LinkSuggestion> suggestAliasLinks(const QString& alias, const QStringList& tables)
{
    return suggestLinks(suggestionInputOf(alias, tables));
}

} // namespace engine::links
