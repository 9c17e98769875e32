// The query designer.
#pragma once

#include <QString>
#include <QStringList>

namespace designer {

// Opens the query designer on the chosen tables; returns when it is closed.
void OpenDesigner(const QString& alias, const QStringList& tables);

} // namespace designer
