// Where the local SQL finds the tables of a statement: a source answers a
// table by name with its fields, a reader of its records, and a stamp that
// changes whenever the table may have changed. The engine reads tables only
// through this seam, so the SQL can run over table files or over tables a
// test or a fuzzer builds in memory.
#pragma once

#include "engine/tablereader.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace engine::sql {

struct SourceTable {
    QString name; // the table's name as the source knows it
    QString key; // the table's identity (its file), the same every time it is found
    QString stamp; // differs whenever the contents may differ
    QList<FieldInfo> fields;
    std::function<std::unique_ptr<TableReader>()> openReader;
};

class TableSource {
public:
    virtual ~TableSource() = default;
    // The table of that name (without regard to case; a name may carry its
    // file's extension), or nothing when there is none.
    virtual std::optional<SourceTable> findTable(const QString& name) const = 0;
    // Where a table not found was looked for, for the message ("the schema
    // S of the alias A"); empty where the statement's text says enough.
    virtual QString whereTablesAre() const { return {}; }
};

// The Paradox and dBASE tables of one directory; a table's stamp is its
// file's FileStamp, the one the table component uses.
class DirectoryTableSource : public TableSource {
public:
    explicit DirectoryTableSource(QString directory);
    std::optional<SourceTable> findTable(const QString& name) const override;

private:
    QString directory_;
};

// The tables of an alias: those of its directory. Throws EngineError for an
// unknown alias.
DirectoryTableSource aliasTableSource(const QString& alias);

// Tables held in memory; each change of a table gives it a new stamp.
class MemoryTableSource : public TableSource {
public:
    MemoryTableSource();
    void setTable(const QString& name, const QList<FieldInfo>& fields, const QList<Record>& records);
    std::optional<SourceTable> findTable(const QString& name) const override;

private:
    struct Table {
        QString name;
        QList<FieldInfo> fields;
        std::shared_ptr<const QList<Record>> records;
        int version = 0;
    };
    QString identity_;
    QList<Table> tables_;
    int nextVersion_ = 1;
};

} // namespace engine::sql
