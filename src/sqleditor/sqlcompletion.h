// CompletionWords: the names the SQL editor offers as the user types, the
// tables of an alias and their fields, each in the form a statement writes
// it (quoted where the local SQL needs quotes).
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace sqleditor {

class CompletionWords {
public:
    // Adds a table (its bare name, as the engine lists it) with its fields.
    void addTable(const QString& table, const QStringList& fields);

    // The words that complete prefix, ignoring case, in a sorted list with
    // each once. After "TABLE." (qualifier TABLE) the table's fields; after
    // another qualifier (a table's letter) every field; else tables and fields.
    QStringList completions(const QString& prefix, const QString& qualifier = {}) const;

    bool isEmpty() const { return tables_.isEmpty(); }

private:
    QStringList tables_;
    QHash<QString, QStringList> fieldsByTable_; // key: the table's name in capitals
    QStringList allFields_;
};

// The tables of the alias and their fields, read from the tables' headers
// (or the server's catalogue). A table whose fields cannot be read is offered
// without them. Throws EngineError for an unknown alias.
CompletionWords aliasCompletionWords(const QString& alias);

} // namespace sqleditor
