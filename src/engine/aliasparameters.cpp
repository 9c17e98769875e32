// parameterName and parameterValue.
#include "aliasparameters.h"

namespace engine {

QStringView parameterName(const QString& line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return (equals < 0 ? QStringView(line) : QStringView(line).first(equals)).trimmed();
}

std::optional<QString> parameterValue(const QStringList& parameters, QStringView name)
{
    for (const QString& line : parameters) {
        if (parameterName(line).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        return equals < 0 ? QString() : QStringView(line).sliced(equals + 1).trimmed().toString();
    }
    return std::nullopt;
}

} // namespace engine
