// ServerTableSource: a table of the alias's schema and its typed fields.
#include "servertablesource.h"

#include "syntaxwalk.h"

#include "engine/engineerror.h"
#include "engine/server/servercatalog.h"

namespace engine::sql {

ServerTableSource::ServerTableSource(const server::ServerAlias& alias) : alias_(alias) { }

std::optional<SourceTable> ServerTableSource::findTable(const QString& name) const
{
    if (!namesRead_) {
        names_ = server::serverTableNames(alias_);
        namesRead_ = true;
    }
    // The exact name before its namesakes in other cases, of which there
    // must be one only; a name written with a table file's extension names
    // the table without it.
    QString found;
    for (const QString& wanted : {name, baseName(name)}) {
        if (names_.contains(wanted)) {
            found = wanted;
            break;
        }
        QStringList namesakes;
        for (const QString& table : std::as_const(names_)) {
            if (table.compare(wanted, Qt::CaseInsensitive) == 0)
                namesakes.append(table);
        }
        if (namesakes.size() > 1)
            throw EngineError(
                QStringLiteral("The table %1 could be \"%2\" of the schema %3 of the alias %4; write the one meant in "
                               "its own case, in double quotes")
                    .arg(wanted, namesakes.join(QLatin1String("\" or \"")), alias_.schema, alias_.name));
        if (!namesakes.isEmpty()) {
            found = namesakes.first();
            break;
        }
    }
    if (found.isEmpty()) {
        // Every table is unknown in a schema that is not there: that is what to say.
        if (names_.isEmpty() && !server::serverSchemaExists(alias_))
            throw EngineError(QStringLiteral("The schema %1 of the alias %2 does not exist on its server (%3)")
                                  .arg(alias_.schema, alias_.name, alias_.describe()));
        return std::nullopt;
    }
    SourceTable table;
    table.name = found;
    table.fields = server::serverTableFields(alias_, found);
    table.key = QStringLiteral("server:%1/%2.%3").arg(alias_.name, alias_.schema, found);
    table.openReader = []() -> std::unique_ptr<TableReader> {
        throw EngineError(QStringLiteral("A table on a server is read by the server"));
    };
    return table;
}

QString ServerTableSource::whereTablesAre() const
{
    return QStringLiteral("the schema %1 of the alias %2").arg(alias_.schema, alias_.name);
}

} // namespace engine::sql
