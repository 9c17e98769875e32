// ServerTableSource: the tables of a server alias's schema as the compiler
// finds them, with their fields typed as the engine's field types. Its
// tables are read where they are, so they have no reader of their own.
#pragma once

#include "tablesource.h"

#include "engine/server/pgconnection.h"

#include <memory>

namespace engine::sql {

class ServerTableSource : public TableSource {
public:
    ServerTableSource(const server::ServerAlias& alias, std::shared_ptr<server::PgConnection> connection);
    std::optional<SourceTable> findTable(const QString& name) const override;

private:
    server::PgResult fieldsOf(const QString& name) const;

    const server::ServerAlias& alias_;
    std::shared_ptr<server::PgConnection> connection_;
};

} // namespace engine::sql
