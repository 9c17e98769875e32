// CompletionWords and aliasCompletionWords.
#include "sqlcompletion.h"

#include "engine/engineerror.h"
#include "engine/sql/sqlparser.h"
#include "engine/tables/tableservices.h"

#include <algorithm>

namespace sqleditor {
namespace {

// Keeps the table and field names of an alias, each quoted or bare as a statement writes it, and
// filters them by what has been typed. aliasCompletionWords hands each table to addTable, which
// fills the table list, the fields by table and the union of the fields. completions only reads
// these three, so it can be asked again and again once they are filled.
QString unquoted(QString name)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

// The prefix is matched with the name as written and without its quotes:
// "ORDER" is offered for both "OR and OR.
bool completes(const QString& word, const QString& prefix)
{
    return word.startsWith(prefix, Qt::CaseInsensitive) || unquoted(word).startsWith(prefix, Qt::CaseInsensitive);
}

void addSortedOnce(QStringList& into, const QStringList& words, const QString& prefix)
{
    for (const QString& word : words) {
        if (completes(word, prefix) && !into.contains(word))
            into.append(word);
    }
}

} // namespace

void CompletionWords::addTable(const QString& table, const QStringList& fields)
{
    const QString written = engine::sql::tableNameForStatement(table);
    if (!tables_.contains(written))
        tables_.append(written);
    // The key is the bare name in capitals, as completions makes it from a qualifier: "Orders".
    // and orders. both look up ORDERS.
    QStringList& known = fieldsByTable_[table.toUpper()];
    for (const QString& field : fields) {
        const QString writtenField = engine::sql::tableNameForStatement(field);
        if (!known.contains(writtenField))
            known.append(writtenField);
        if (!allFields_.contains(writtenField))
            allFields_.append(writtenField);
    }
}

QStringList CompletionWords::completions(const QString& prefix, const QString& qualifier) const
{
    QStringList found;
    if (!qualifier.isEmpty()) {
        // A qualifier that is no known table, such as the C of C.Na, falls back to the fields of
        // every table.
        const auto table = fieldsByTable_.constFind(unquoted(qualifier).toUpper());
        addSortedOnce(found, table != fieldsByTable_.constEnd() ? *table : allFields_, prefix);
    } else {
        addSortedOnce(found, tables_, prefix);
        addSortedOnce(found, allFields_, prefix);
    }
    // Tables and fields were appended one group after the other; sorting mixes them into one list.
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return found;
}

CompletionWords aliasCompletionWords(const QString& alias)
{
    CompletionWords words;
    const engine::DistinctTables tables = engine::listDistinctTables(alias);
    for (qsizetype i = 0; i < tables.names.size(); ++i) {
        // Declared inside the loop, so a failed read leaves it empty and not with the fields of
        // the table before.
        QStringList fields;
        try {
            fields = engine::tableFieldNames(alias, tables.fileNames.at(i));
        } catch (const engine::EngineError&) {
            // One unreadable table leaves the others to complete.
        }
        words.addTable(tables.names.at(i), fields);
    }
    return words;
}

} // namespace sqleditor
