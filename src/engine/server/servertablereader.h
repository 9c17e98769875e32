// engine::server::ServerTableReader: the rows of a server alias's table as
// a TableReader gives records, streamed from the server a row at a time
// inside one read-only snapshot, so the count and the rows agree.
#pragma once

#include "engine/server/pgrowstream.h"
#include "engine/server/serveralias.h"
#include "engine/tablereader.h"

#include <memory>

namespace engine::server {

class ServerTableReader final : public TableReader {
public:
    // Opens the table on the session's connection to the alias's server; the
    // connection runs nothing else while the reader lives.
    ServerTableReader(const ServerAlias& alias, const QString& table);
    ~ServerTableReader() override;

    const QList<FieldInfo>& fields() const override { return fields_; }
    qint64 recordCount() const override { return count_; }
    bool next(Record& record) override;

private:
    PgConnection* connection_ = nullptr;
    QList<FieldInfo> fields_;
    qint64 count_ = 0;
    std::unique_ptr<PgRowStream> stream_;
    PgResult row_;
};

// A value in the server's text form as the engine's readers give it (see
// tablereader.h) for a field of this type; the text form of a time with a
// zone is taken in UTC, as the connection sets it.
QVariant variantOfServerText(FieldType type, const QString& text);

} // namespace engine::server
