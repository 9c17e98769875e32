// Running saved work without the designer: the names of the saved queries
// of a working directory, and a saved query's statement built exactly as
// the designer builds it, with its joins from the alias's current link file.
#pragma once

#include <QString>
#include <QStringList>

namespace saved {

struct SavedStatement {
    QString alias; // the query's own alias
    QStringList lines;
};

// The names of SAVLOD.DB in the directory, in key order; none when it has no such table.
QStringList savedQueryNames(const QString& workingDirectory);

// Throws an EngineError when there is no query of that name, when its record
// cannot be read whole, when its tables are no longer all connected, or when
// the builder refuses its conditions (with the builder's own words).
SavedStatement savedQueryStatement(const QString& workingDirectory, const QString& name);

} // namespace saved
