// engine::server::ServerAlias: a server alias's parameters read and checked.
#include "serveralias.h"

#include "engine/aliasparameters.h"
#include "engine/engineerror.h"
#include "engine/sql/sqlnames.h"

namespace engine::server {
namespace {

// A parameter that is missing and one given without a value both come back empty, so the callers
// need only test isEmpty().
QString valueOf(const QStringList& parameters, const char* name)
{
    return parameterValue(parameters, QString::fromLatin1(name)).value_or(QString());
}

// Both bounds are allowed. Text that is no number and a number too large for an int both leave ok
// false, so they end in the same error as a value out of range.
int numberIn(const QString& alias, const char* parameter, const QString& value, int low, int high)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < low || number > high)
        throw EngineError(QStringLiteral("The alias %1 has %2=%3; a whole number from %4 to %5 is needed")
                              .arg(alias, QLatin1String(parameter), value)
                              .arg(low)
                              .arg(high));
    return number;
}

} // namespace

// Without a DRIVER line the value is empty and matches nothing, so the answer is false; case is
// ignored, so "PostgreSQL" matches too.
bool isServerDriver(const QStringList& parameters)
{
    return valueOf(parameters, "DRIVER").compare(QLatin1String(ServerAlias::driverName), Qt::CaseInsensitive) == 0;
}

ServerAlias ServerAlias::fromParameters(const QString& alias, const QStringList& parameters)
{
    if (!isServerDriver(parameters))
        throw EngineError(QStringLiteral("The alias %1 is not an alias on a server").arg(alias));
    ServerAlias result;
    result.name = alias;
    result.host = valueOf(parameters, "HOST");
    result.port = valueOf(parameters, "PORT");
    // libpq takes a list of hosts and of their ports, tried in turn (a primary, then its standby).
    for (const QString& port : result.port.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = port.trimmed().toInt(&ok);
        if (!ok || number < 1 || number > 65535)
            throw EngineError(QStringLiteral("The alias %1 has PORT=%2; a whole number from 1 to 65535 is needed, or "
                                             "a list of them for a list of hosts")
                                  .arg(alias, result.port));
    }
    result.database = valueOf(parameters, "DATABASE");
    result.user = valueOf(parameters, "USER");
    result.schema = valueOf(parameters, "SCHEMA");
    if (result.schema.isEmpty())
        result.schema = QLatin1String(defaultSchema);
    result.service = valueOf(parameters, "SERVICE");
    const QString timeout = valueOf(parameters, "TIMEOUT");
    // An empty TIMEOUT keeps the member's 0, no limit. The upper bound is a day, 86400 seconds, so
    // 90000 throws.
    if (!timeout.isEmpty())
        result.statementTimeoutSeconds = numberIn(alias, "TIMEOUT", timeout, 0, 24 * 3600);
    result.linkDirectory = valueOf(parameters, "PATH");
    return result;
}

// Each part brings its own separator, so a missing one leaves no stray sign: user clerk and
// database sales alone give "clerk@(local)/sales".
QString ServerAlias::describe() const
{
    QString text;
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    // "(local)" says only that the alias names no HOST; libpq may still take one from PGHOST or
    // the service file.
    text += host.isEmpty() ? QStringLiteral("(local)") : host;
    if (!port.isEmpty())
        text += QLatin1Char(':') + port;
    if (!database.isEmpty())
        text += QLatin1Char('/') + database;
    if (!service.isEmpty())
        text += QStringLiteral(" (service %1)").arg(service);
    return text;
}

// Names need this because a $n parameter can stand for a value but not for a table or column. A
// change to the local quoting rule reaches the server's statements too.
QString quotedIdentifier(const QString& name)
{
    // PostgreSQL reads a quoted name as the local SQL does.
    return sql::quoteIdentifier(name);
}

} // namespace engine::server
