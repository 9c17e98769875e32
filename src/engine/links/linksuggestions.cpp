// Making the suggestions from a description of the tables: declared
// relations first, then keys matched by name and type, then the sampled
// values of same-name fields. Names are compared without regard to case,
// as the link file compares them; a suggestion uses the names the tables
// give.
#include "linksuggestions.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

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

// A pair of fields either way round; a field is known by its one FieldInfo
// in the input, however a relation spelled its name.
using FieldPair = std::pair<const FieldInfo*, const FieldInfo*>;
FieldPair pairOf(const FieldRef& a, const FieldRef& b)
{
    return std::less<const FieldInfo*>()(a.field, b.field) ? FieldPair{a.field, b.field} : FieldPair{b.field, a.field};
}

class Collector {
public:
    // False when the pair is suggested already (by a stronger source).
    bool add(SuggestionKind kind, const FieldRef& from, const FieldRef& to, const QString& why)
    {
        if (from.table == to.table || from.field->type != to.field->type || !linkable(*from.field))
            return false;
        if (!seen_.insert(pairOf(from, to)).second)
            return false;
        found_.append({kind, from.table->name, from.field->name, to.table->name, to.field->name,
                       QStringLiteral("%1.%2 refers to %3.%4: %5")
                           .arg(from.table->name, from.field->name, to.table->name, to.field->name, why)});
        return true;
    }
    bool has(const FieldRef& a, const FieldRef& b) const { return seen_.count(pairOf(a, b)) > 0; }

    QList<LinkSuggestion> result()
    {
        std::stable_sort(found_.begin(), found_.end(),
                         [](const LinkSuggestion& a, const LinkSuggestion& b) { return a.kind < b.kind; });
        return found_;
    }

private:
    std::set<FieldPair> seen_;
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

// Every linkable field by its folded name, in the tables' order.
QHash<QString, QList<FieldRef>> fieldsByName(const QList<SuggestionTable>& tables)
{
    QHash<QString, QList<FieldRef>> byName;
    for (const SuggestionTable& table : tables)
        for (const FieldInfo& field : table.fields)
            if (linkable(field))
                byName[fold(field.name)].append({&table, &field});
    return byName;
}

// A key of one field names what other tables refer to more surely than a
// field of a longer key, so those come first.
void addKeys(const QList<SuggestionTable>& tables, const QHash<QString, QList<FieldRef>>& byName, Collector& out)
{
    QList<const SuggestionTable*> keyed;
    for (const SuggestionTable& table : tables)
        if (!table.keyFields.isEmpty())
            keyed.append(&table);
    std::stable_sort(keyed.begin(), keyed.end(), [](const SuggestionTable* a, const SuggestionTable* b) {
        return a->keyFields.size() < b->keyFields.size();
    });
    for (const SuggestionTable* table : keyed) {
        for (const QString& key : table->keyFields) {
            const QList<FieldRef> named = byName.value(fold(key));
            const auto to =
                std::find_if(named.begin(), named.end(), [&](const FieldRef& ref) { return ref.table == table; });
            if (to == named.end())
                continue;
            for (const FieldRef& from : named) {
                // Two tables each keyed by one field of the same name ("Id"
                // and "Id") are mostly not one the other's part.
                if (from.table != table && !(table->keyFields.size() == 1 && isSoleKey(from)))
                    out.add(
                        SuggestionKind::PrimaryKey, from, *to,
                        QStringLiteral("the key of %1, matched by a field of the same name and type").arg(table->name));
            }
        }
    }
}

// A set's values as bits of their hashes: a set holds another only when its
// bits hold the other's, which rules out most pairs without a lookup.
class ValueBits {
public:
    void add(quint64 value)
    {
        const size_t bit = (value >> 7) % (64 * words_.size());
        words_[bit / 64] |= quint64(1) << (bit % 64);
    }
    bool mayHold(const ValueBits& other) const
    {
        for (size_t i = 0; i < words_.size(); ++i)
            if (other.words_[i] & ~words_[i])
                return false;
        return true;
    }

private:
    std::array<quint64, 16> words_{};
};

struct Sampled {
    // Values by their hashes (valueHash).
    QSet<quint64> first; // distinct values of the first sampledRecords records
    QSet<quint64> all; // of the first searchedRecords records
    ValueBits firstBits;
    ValueBits allBits;
    qsizetype read = 0; // values read (blanks left out)
    // No value read twice: the field could be a key. A reference points at a
    // key, so only such a field is referred to.
    bool unique() const { return all.size() == read; }
};

void addContainedValues(const SuggestionInput& input, const QHash<QString, QList<FieldRef>>& byName, Collector& out)
{
    if (!input.sample)
        return;
    // Fields of one name and type in more than one table, in the tables' order.
    QList<QList<FieldRef>> groups;
    QHash<const SuggestionTable*, QStringList> wanted;
    for (const SuggestionTable& table : input.tables)
        for (const FieldInfo& field : table.fields) {
            const QList<FieldRef> named = byName.value(fold(field.name));
            if (named.isEmpty() || named.first().field != &field)
                continue; // not linkable, or its name was met before
            QHash<int, QList<FieldRef>> byType;
            QList<int> typeOrder;
            for (const FieldRef& ref : named) {
                if (!byType.contains(int(ref.field->type)))
                    typeOrder.append(int(ref.field->type));
                byType[int(ref.field->type)].append(ref);
            }
            for (const int type : typeOrder)
                if (byType[type].size() > 1) {
                    groups.append(byType[type]);
                    for (const FieldRef& ref : byType[type])
                        wanted[ref.table].append(ref.field->name);
                }
        }
    // One read of each table serves all its fields.
    QHash<const FieldInfo*, Sampled> samples;
    for (const SuggestionTable& table : input.tables) {
        const QStringList fields = wanted.value(&table);
        if (fields.isEmpty())
            continue;
        const std::optional<SampledValues> values = input.sample(table.name, fields, searchedRecords);
        if (!values || values->size() != fields.size())
            continue;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const FieldInfo* field = nullptr;
            for (const FieldInfo& info : table.fields)
                if (info.name == fields[i])
                    field = &info;
            Sampled& sampled = samples[field];
            const QList<quint64>& list = values->at(i);
            sampled.all.reserve(list.size());
            for (qsizetype row = 0; row < list.size(); ++row) {
                const quint64 value = list[row];
                if (row < sampledRecords) {
                    sampled.first.insert(value);
                    sampled.firstBits.add(value);
                }
                sampled.all.insert(value);
                sampled.allBits.add(value);
            }
            sampled.read = list.size();
        }
    }
    for (const QList<FieldRef>& group : groups) {
        std::vector<const Sampled*> sampled(size_t(group.size()), nullptr);
        std::vector<qsizetype> referable; // holding each value once: could be a key
        for (qsizetype t = 0; t < group.size(); ++t) {
            const auto found = samples.constFind(group[t].field);
            if (found == samples.cend())
                continue;
            sampled[size_t(t)] = &found.value();
            if (found->unique())
                referable.push_back(t);
        }
        for (qsizetype a = 0; a < group.size(); ++a) {
            const Sampled* from = sampled[size_t(a)];
            if (!from || from->first.size() < fewestSampledValues)
                continue;
            for (const qsizetype b : referable) {
                const Sampled* to = sampled[size_t(b)];
                if (group[b].table == group[a].table || !to->allBits.mayHold(from->firstBits))
                    continue;
                const bool contained = std::all_of(from->first.cbegin(), from->first.cend(),
                                                   [&](quint64 value) { return to->all.contains(value); });
                if (!contained || out.has(group[a], group[b]))
                    continue;
                // Found both ways (both fields hold the same keys), the
                // earlier table refers to the later one.
                const bool back = from->unique() && from->allBits.mayHold(to->firstBits) &&
                    std::all_of(to->first.cbegin(), to->first.cend(),
                                [&](quint64 value) { return from->all.contains(value); });
                const FieldRef& referring = back && b < a ? group[b] : group[a];
                const FieldRef& referred = back && b < a ? group[a] : group[b];
                const int count = int((back && b < a ? to : from)->first.size());
                out.add(
                    SuggestionKind::ContainedValues, referring, referred,
                    QStringLiteral("the same name and type, and all %1 values read of %2.%3 are in %4.%5")
                        .arg(count)
                        .arg(referring.table->name, referring.field->name, referred.table->name, referred.field->name));
            }
        }
    }
}

} // namespace

quint64 valueHash(QStringView text)
{
    quint64 hash = 14695981039346656037ull;
    for (const QChar c : text)
        hash = (hash ^ c.unicode()) * 1099511628211ull;
    return hash;
}

quint64 valueHash(const FieldValue& value)
{
    const auto mixed = [](quint64 kind, quint64 bits) {
        quint64 hash = 14695981039346656037ull;
        for (int i = 0; i < 8; ++i)
            hash = (hash ^ ((bits >> (8 * i)) & 0xFF)) * 1099511628211ull;
        return (hash ^ kind) * 1099511628211ull;
    };
    switch (value.kind) {
    case ValueKind::Blank:
        return 0;
    case ValueKind::Text:
    case ValueKind::Decimal:
        return valueHash(value.text);
    case ValueKind::Bytes: {
        quint64 hash = 14695981039346656037ull;
        for (const char c : value.bytes)
            hash = (hash ^ quint8(c)) * 1099511628211ull;
        return hash;
    }
    case ValueKind::Double: {
        const double number = value.number == 0 ? 0.0 : value.number; // -0 is 0
        quint64 bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        return mixed(quint64(value.kind), bits);
    }
    default:
        return mixed(quint64(value.kind), quint64(value.integer));
    }
}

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
    const QHash<QString, QList<FieldRef>> byName = fieldsByName(input.tables);
    addKeys(input.tables, byName, out);
    addContainedValues(input, byName, out);
    return out.result();
}

} // namespace engine::links

namespace engine::links {
namespace {

// Tables as parts joined by links; names compared case-folded.
class Parts {
public:
    QString find(const QString& table)
    {
        QString name = table.toCaseFolded();
        while (parent_.contains(name) && parent_.value(name) != name)
            name = parent_.value(name);
        return name;
    }
    // False when the two were one part already.
    bool join(const QString& a, const QString& b)
    {
        const QString first = find(a);
        const QString second = find(b);
        if (first == second)
            return false;
        parent_.insert(first, second);
        return true;
    }
    bool together(const QStringList& tables)
    {
        for (const QString& table : tables)
            if (find(table) != find(tables.first()))
                return false;
        return true;
    }

private:
    QHash<QString, QString> parent_;
};

bool connects(const QList<LinkSuggestion>& taken, const QList<std::pair<QString, QString>>& linkedTables,
              const QStringList& chosen)
{
    Parts parts;
    for (const auto& [a, b] : linkedTables)
        parts.join(a, b);
    for (const LinkSuggestion& s : taken)
        parts.join(s.table, s.referredTable);
    return parts.together(chosen);
}

} // namespace

QList<LinkSuggestion> connectingSuggestions(const QList<LinkSuggestion>& suggestions,
                                            const QList<std::pair<QString, QString>>& linkedTables,
                                            const QStringList& chosen)
{
    if (chosen.size() < 2)
        return {};
    Parts parts;
    for (const auto& [a, b] : linkedTables)
        parts.join(a, b);
    QList<LinkSuggestion> taken;
    for (const LinkSuggestion& s : suggestions) {
        if (parts.together(chosen))
            break;
        if (parts.join(s.table, s.referredTable))
            taken.append(s);
    }
    if (!parts.together(chosen))
        return {};
    // The weakest first: what joins only tables outside the way between
    // the chosen ones goes.
    for (qsizetype i = taken.size() - 1; i >= 0; --i) {
        QList<LinkSuggestion> without = taken;
        without.removeAt(i);
        if (connects(without, linkedTables, chosen))
            taken = without;
    }
    return taken;
}

} // namespace engine::links
