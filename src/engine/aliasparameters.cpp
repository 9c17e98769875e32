// parameterName, sameParameterName and parameterValue.
#include "aliasparameters.h"

#include "profilefile.h"

namespace engine {

// Splits NAME=VALUE lines at the first equals sign and finds values by folded name. The view
// returned here points into the line, which must outlive it.
QStringView parameterName(const QString& line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return (equals < 0 ? QStringView(line) : QStringView(line).first(equals)).trimmed();
}

bool sameParameterName(QStringView first, QStringView second)
{
    return ProfileFile::foldName(first) == ProfileFile::foldName(second);
}

std::optional<QString> parameterValue(const QStringList& parameters, QStringView name)
{
    for (const QString& line : parameters) {
        if (!sameParameterName(parameterName(line), name))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without "=" counts as present with an empty value, unlike nullopt; "PATH=/a=b"
        // gives "/a=b".
        return equals < 0 ? QString() : QStringView(line).sliced(equals + 1).trimmed().toString();
    }
    return std::nullopt;
}

} // namespace engine
