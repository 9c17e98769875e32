// Text queries: statements saved by name as the user wrote them, beside the
// designed queries of SAVLOD.DB. They live in a companion table SAVTXT.DB in
// the same working directory, so SAVLOD.DB keeps its layout and its records
// as every reader of it expects them. A Paradox table, like SAVLOD.DB, so a
// save is crash-safe and locked against another program's by the engine, and
// the tools that read tables read it too:
//   SqlName    A50, the key: the name, in its first 50 characters
//   Alias      A30: the alias the statement runs on
//   Statement  memo: the statement, a line each
#pragma once

#include "engine/tables/tablelayout.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace saved {

struct TextQuery {
    QString name;
    QString alias;
    QString statement; // its lines joined by "\n"

    friend bool operator==(const TextQuery&, const TextQuery&) = default;
};

const engine::TableLayout& textQueryTableLayout();

// The names of the directory's text queries in key order; none without a SAVTXT.DB.
QStringList textQueryNames(const QString& workingDirectory);

// The names of those saved on the alias (compared without regard to case).
QStringList textQueryNamesOn(const QString& workingDirectory, const QString& alias);

// The text query of the name (compared in its first 50 characters); nothing when none.
std::optional<TextQuery> findTextQuery(const QString& workingDirectory, const QString& name);

// Writes the query over the one of its name, or as a new one, creating
// SAVTXT.DB when missing. Refuses (EngineError) an empty name, an alias
// longer than the table keeps, and a name a designed query of SAVLOD.DB
// has, since the command line finds a query by its name alone.
void writeTextQuery(const QString& workingDirectory, const TextQuery& query);

// False when there was none of the name.
bool deleteTextQuery(const QString& workingDirectory, const QString& name);

} // namespace saved
