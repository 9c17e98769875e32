// parameterName and parameterValue: the one reading of an alias's
// NAME=VALUE lines, for the alias registry and the server alias alike.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace engine {

// The name of a line: the text before its first "=", trimmed.
QStringView parameterName(const QString& line);

// Whether two parameter names are the same, by the profile files' case rule
// (ProfileFile::foldName).
bool sameParameterName(QStringView first, QStringView second);

// The value of the parameter `name`: of the first line of that name
// (sameParameterName), the text after its first "=", trimmed. Nothing when
// no line names it.
std::optional<QString> parameterValue(const QStringList& parameters, QStringView name);

} // namespace engine
