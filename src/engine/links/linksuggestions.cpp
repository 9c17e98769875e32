// Making the suggestions from a description of the tables: declared
// relations first, then keys matched by name and type, then the sampled
// values of same-name fields. Names are compared without regard to case,
// as the link file compares them; a suggestion uses the names the tables
// give.
#include "linksuggestions.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace engine::links {
namespace {

QString fold(const QString& text)
{
    return text.toCaseFolded();
}

struct FieldRef {
    const SuggestionTable* table = nullptr;
    const FieldInfo* field = nullptr;
};

class TableIndex {
public:
    explicit TableIndex(const QList<SuggestionTable>& tables)
    {
        for (const SuggestionTable& table : tables)
            if (!tables_.contains(fold(table.name)))
                tables_.insert(fold(table.name), &table);
    }

    std::optional<FieldRef> find(const QString& table, const QString& field) const
    {
        const SuggestionTable* found = tables_.value(fold(table));
        if (!found)
            return std::nullopt;
        for (const FieldInfo& info : found->fields)
            if (info.name.compare(field, Qt::CaseInsensitive) == 0)
                return FieldRef{found, &info};
        return std::nullopt;
    }

private:
    QHash<QString, const SuggestionTable*> tables_;
};

bool linkable(const FieldInfo& field)
{
    return field.type != FieldType::Unknown && !isBlobLike(field.type);
}

QString pairKey(const FieldRef& a, const FieldRef& b)
{
    QString first = fold(a.table->name) + QLatin1Char('.') + fold(a.field->name);
    QString second = fold(b.table->name) + QLatin1Char('.') + fold(b.field->name);
    if (second < first)
        std::swap(first, second);
    return first + QLatin1Char('|') + second;
}

class Collector {
public:
    // False when the pair is suggested already (by a stronger source).
    bool add(SuggestionKind kind, const FieldRef& from, const FieldRef& to, const QString& why)
    {
        if (from.table == to.table || from.field->type != to.field->type || !linkable(*from.field))
            return false;
        const QString key = pairKey(from, to);
        if (seen_.contains(key))
            return false;
        seen_.insert(key);
        found_.append({kind, from.table->name, from.field->name, to.table->name, to.field->name,
                       QStringLiteral("%1.%2 refers to %3.%4: %5")
                           .arg(from.table->name, from.field->name, to.table->name, to.field->name, why)});
        return true;
    }
    bool has(const FieldRef& a, const FieldRef& b) const { return seen_.contains(pairKey(a, b)); }

    QList<LinkSuggestion> result()
    {
        std::stable_sort(found_.begin(), found_.end(),
                         [](const LinkSuggestion& a, const LinkSuggestion& b) { return a.kind < b.kind; });
        return found_;
    }

private:
    QSet<QString> seen_;
    QList<LinkSuggestion> found_;
};

void addDeclared(const SuggestionInput& input, const TableIndex& index, Collector& out)
{
    for (const DeclaredLink& link : input.declared) {
        const std::optional<FieldRef> from = index.find(link.table, link.field);
        const std::optional<FieldRef> to = index.find(link.referredTable, link.referredField);
        if (!from || !to)
            continue;
        const QString why = link.kind == SuggestionKind::ForeignKey
            ? QStringLiteral("a foreign key of %1 (%2)").arg(from->table->name, link.rule)
            : QStringLiteral("a referential rule of %1").arg(from->table->name);
        out.add(link.kind, *from, *to, why);
    }
}

bool isSoleKey(const FieldRef& ref)
{
    return ref.table->keyFields.size() == 1 &&
        ref.table->keyFields[0].compare(ref.field->name, Qt::CaseInsensitive) == 0;
}

// A key of one field names what other tables refer to more surely than a
// field of a longer key, so those come first.
void addKeys(const QList<SuggestionTable>& tables, Collector& out)
{
    QList<const SuggestionTable*> keyed;
    for (const SuggestionTable& table : tables)
        if (!table.keyFields.isEmpty())
            keyed.append(&table);
    std::stable_sort(keyed.begin(), keyed.end(), [](const SuggestionTable* a, const SuggestionTable* b) {
        return a->keyFields.size() < b->keyFields.size();
    });
    const TableIndex index(tables);
    for (const SuggestionTable* table : keyed) {
        for (const QString& key : table->keyFields) {
            const std::optional<FieldRef> to = index.find(table->name, key);
            if (!to)
                continue;
            for (const SuggestionTable& other : tables) {
                const std::optional<FieldRef> from = index.find(other.name, key);
                // Two tables each keyed by one field of the same name ("Id"
                // and "Id") are mostly not one the other's part.
                if (from && from->table != to->table && !(table->keyFields.size() == 1 && isSoleKey(*from)))
                    out.add(
                        SuggestionKind::PrimaryKey, *from, *to,
                        QStringLiteral("the key of %1, matched by a field of the same name and type").arg(table->name));
            }
        }
    }
}

struct Sampled {
    QSet<QString> first; // distinct values of the first sampledRecords records
    QSet<QString> all; // of the first searchedRecords records
};

void addContainedValues(const SuggestionInput& input, Collector& out)
{
    if (!input.sample)
        return;
    // Fields of one name and type in more than one table, by table.
    QHash<QString, QList<FieldRef>> groups;
    QStringList groupOrder;
    for (const SuggestionTable& table : input.tables)
        for (const FieldInfo& field : table.fields) {
            if (!linkable(field))
                continue;
            const QString key = fold(field.name) + QLatin1Char('/') + QString::number(int(field.type));
            if (!groups.contains(key))
                groupOrder.append(key);
            groups[key].append({&table, &field});
        }
    QHash<const SuggestionTable*, QStringList> wanted;
    for (const QString& key : groupOrder) {
        const QList<FieldRef>& group = groups[key];
        if (group.size() < 2)
            continue;
        for (const FieldRef& ref : group)
            if (!wanted[ref.table].contains(ref.field->name))
                wanted[ref.table].append(ref.field->name);
    }
    // One read of each table serves all its fields.
    QHash<const FieldInfo*, Sampled> samples;
    for (const SuggestionTable& table : input.tables) {
        const QStringList fields = wanted.value(&table);
        if (fields.isEmpty())
            continue;
        const std::optional<QList<QStringList>> values = input.sample(table.name, fields, searchedRecords);
        if (!values || values->size() != fields.size())
            continue;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const FieldInfo* field = nullptr;
            for (const FieldInfo& info : table.fields)
                if (info.name == fields[i])
                    field = &info;
            Sampled& sampled = samples[field];
            const QStringList& list = values->at(i);
            for (qsizetype row = 0; row < list.size(); ++row) {
                if (row < sampledRecords)
                    sampled.first.insert(list[row]);
                sampled.all.insert(list[row]);
            }
        }
    }
    const auto contained = [&](const FieldRef& from, const FieldRef& to) {
        const auto a = samples.constFind(from.field);
        const auto b = samples.constFind(to.field);
        if (a == samples.cend() || b == samples.cend() || a->first.size() < fewestSampledValues)
            return false;
        for (const QString& value : a->first)
            if (!b->all.contains(value))
                return false;
        return true;
    };
    for (const QString& key : groupOrder) {
        const QList<FieldRef>& group = groups[key];
        for (qsizetype i = 0; i < group.size(); ++i)
            for (qsizetype j = i + 1; j < group.size(); ++j) {
                FieldRef a = group[i];
                FieldRef b = group[j];
                if (a.table == b.table || out.has(a, b))
                    continue;
                const bool aInB = contained(a, b);
                const bool bInA = contained(b, a);
                if (!aInB && !bInA)
                    continue;
                // Found both ways, the fields hold the same values: a key of
                // either would have been suggested as such, so any way serves.
                if (bInA && !aInB)
                    std::swap(a, b);
                const int count = int(samples.value(a.field).first.size());
                out.add(SuggestionKind::ContainedValues, a, b,
                        QStringLiteral("the same name and type, and all %1 values read of %2.%3 are in %4.%5")
                            .arg(count)
                            .arg(a.table->name, a.field->name, b.table->name, b.field->name));
            }
    }
}

} // namespace

QString suggestionKindName(SuggestionKind kind)
{
    switch (kind) {
    case SuggestionKind::ReferentialRule:
        return QStringLiteral("referential rules");
    case SuggestionKind::ForeignKey:
        return QStringLiteral("foreign keys");
    case SuggestionKind::PrimaryKey:
        return QStringLiteral("keys matched by name");
    case SuggestionKind::ContainedValues:
        break;
    }
    return QStringLiteral("fields with the same values");
}

QList<LinkSuggestion> suggestLinks(const SuggestionInput& input)
{
    const TableIndex index(input.tables);
    Collector out;
    addDeclared(input, index, out);
    addKeys(input.tables, out);
    addContainedValues(input, out);
    return out.result();
}

} // namespace engine::links
