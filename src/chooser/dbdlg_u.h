// The table chooser and the query naming dialog.
#pragma once

#include <QString>
#include <QStringList>

namespace chooser {

// Lets the user choose tables of the alias; fills the list with the chosen
// names and answers false when the user cancelled.
bool ChooseTables(const QString& alias, QStringList& tables);

} // namespace chooser
