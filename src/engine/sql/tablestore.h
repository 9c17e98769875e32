// The engine's SQLite copies of the tables a statement reads. A table is
// copied once and used again while its source stamp (for a file: its
// FileStamp) is unchanged; a changed table is copied afresh.
#pragma once

#include "queryprogress.h"
#include "sqlitedatabase.h"
#include "tablesource.h"

#include <QHash>
#include <QString>

namespace engine::sql {

class TableStore {
public:
    explicit TableStore(SqliteDatabase& database) : database_(database) { }

    // The stored name of the table's copy, loading it first when it is new
    // or changed. Throws CancelledError when progress answers false; a table
    // whose load was stopped or failed is not kept.
    QString ensureLoaded(const SourceTable& table, const ProgressCallback& progress);

    // How many times a table was copied in; lets tests see the reuse.
    int loadCount() const { return loads_; }

private:
    struct Copy {
        QString storedName;
        QString stamp;
    };

    void load(const SourceTable& table, const QString& storedName, const ProgressCallback& progress);

    SqliteDatabase& database_;
    QHash<QString, Copy> copies_; // by source key
    int nextTable_ = 0;
    int loads_ = 0;
};

} // namespace engine::sql
