// ServerTableSource: the tables of a server alias's schema as the compiler
// finds them, through the server's catalog (server/servercatalog.h), with
// their fields typed as the engine's field types. A name is found without
// regard to case, and with a table file's extension left off, as a folder's
// tables are. Its tables are read where they are, so they have no reader.
#pragma once

#include "tablesource.h"

#include "engine/server/serveralias.h"

namespace engine::sql {

class ServerTableSource : public TableSource {
public:
    explicit ServerTableSource(const server::ServerAlias& alias);
    std::optional<SourceTable> findTable(const QString& name) const override;
    QString whereTablesAre() const override;

private:
    const server::ServerAlias& alias_;
    mutable QStringList names_; // the schema's tables, read on the first look-up
    mutable bool namesRead_ = false;
};

} // namespace engine::sql
