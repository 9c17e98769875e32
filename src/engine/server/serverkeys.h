// The keys a server alias's schema declares in its catalog: each table's
// primary key and its foreign keys to tables of the same schema, field by
// field in the key's order. What the link suggestions read of a server.
#pragma once

#include "engine/server/serveralias.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace engine::server {

struct ServerForeignKey {
    QString name; // the constraint's name
    QString table;
    QStringList fields;
    QString referredTable;
    QStringList referredFields; // in the order of `fields`
};

struct ServerKeys {
    QList<ServerForeignKey> foreignKeys; // by table, then name
    QList<std::pair<QString, QStringList>> primaryKeys; // table, its key's fields
};

ServerKeys serverKeys(const ServerAlias& alias);

} // namespace engine::server
