// Link suggestions: links between the tables of an alias that the tables
// themselves point to, strongest first, each with the reason shown to the
// user. Four sources, in this order of strength:
//
//   1. a referential-integrity rule of a Paradox table (its .VAL file);
//   2. a foreign key in a server's catalog;
//   3. a table's primary key matched by a field of the same name and type
//      in another table;
//   4. fields of the same name and type where every value read from one
//      (a sample of its first records) is among the values of the other,
//      and the other holds no value twice (it could be a key).
//
// A pair of fields is suggested once, by its strongest source. Widget-free:
// the link editor and the designer show what this gives.
#pragma once

#include "engine/tablereader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace engine::links {

enum class SuggestionKind { ReferentialRule, ForeignKey, PrimaryKey, ContainedValues };

// The kind's name as the editor's list shows it ("referential rules" ...).
QString suggestionKindName(SuggestionKind kind);

// `table`.`field` refers to `referredTable`.`referredField`.
struct LinkSuggestion {
    SuggestionKind kind = SuggestionKind::ContainedValues;
    QString table;
    QString field;
    QString referredTable;
    QString referredField;
    QString reason; // "ORDERS.CustNo refers to CUSTOMER.CustNo: a referential rule of ORDERS"
};

// A relation a table declares (a referential rule, a foreign key), one
// field pair each.
struct DeclaredLink {
    SuggestionKind kind = SuggestionKind::ReferentialRule;
    QString table;
    QString field;
    QString referredTable;
    QString referredField;
    QString declaredBy; // the table whose file or catalog keeps it
    QString rule; // the rule's or constraint's name
};

// What the suggestions are made from: the tables with their fields and
// primary keys, and the relations they declare.
struct SuggestionTable {
    QString name; // as the alias lists it (no extension)
    QList<FieldInfo> fields;
    QStringList keyFields;
};

// The values of some fields of a table, read from its first records (at
// most `records`), blanks left out: one list a field, in the order asked,
// each value as its hash (valueHash of a text; a reader's typed values are
// hashed by what they are). Nothing when the table cannot be read.
using SampledValues = QList<QList<quint64>>;
using ValueSampler =
    std::function<std::optional<SampledValues>(const QString& table, const QStringList& fields, int records)>;

// A 64-bit hash of a text value (FNV-1a over its UTF-16 units): two values
// share one about once in 2^64 comparisons, far below what a sample tells.
quint64 valueHash(QStringView text);
// The same for a value a reader gives typed; 0 for a blank.
quint64 valueHash(const FieldValue& value);

struct SuggestionInput {
    QList<SuggestionTable> tables;
    QList<DeclaredLink> declared;
    ValueSampler sample; // empty: no value checks
};

// How many records are read for the contained-values check: of the field
// whose values must all be found, and of the field they must be found in.
inline constexpr int sampledRecords = 500;
inline constexpr int searchedRecords = 20000;
// Fewer distinct values than this prove nothing (a flag, a blank column).
inline constexpr int fewestSampledValues = 3;

// Every suggestion between the tables of the input, strongest first; within
// a kind in the order found: declared relations as declared (a rule's fields
// in its order), keys of one field before fields of longer keys, tables and
// fields in the input's order.
QList<LinkSuggestion> suggestLinks(const SuggestionInput& input);

// The suggestions that connect the chosen tables, together with the links
// made already (pairs of tables they link): taken strongest first while
// each joins two parts not yet joined, until the chosen tables are one
// part; then every one that can be left out without parting them again is
// left out. Empty when even all of them do not connect the chosen tables.
QList<LinkSuggestion> connectingSuggestions(const QList<LinkSuggestion>& suggestions,
                                            const QList<std::pair<QString, QString>>& linkedTables,
                                            const QStringList& chosen);

// The input for the tables of an alias (a folder's or a server's): their
// headers, Paradox .VAL files or the server's keys, and a sampler reading
// the table files. A table that cannot be read is passed over.
SuggestionInput suggestionInputOf(const QString& alias, const QStringList& tables);

// Both in one.
QList<LinkSuggestion> suggestAliasLinks(const QString& alias, const QStringList& tables);

} // namespace engine::links
