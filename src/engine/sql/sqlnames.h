// reservedWords and quoteIdentifier: how a statement writes a name. The
// local SQL, SQLite and PostgreSQL all read a name between double quotes,
// a double quote inside written twice, as the name itself.
#pragma once

#include <QSet>
#include <QString>

namespace engine::sql {

// The reserved words of the local SQL, in capitals: they end an expression
// or a name, so a bare name, a table letter or a bare column is never one.
const QSet<QString>& reservedWords();

// The name in double quotes, a double quote inside written twice.
QString quoteIdentifier(const QString& name);

} // namespace engine::sql
