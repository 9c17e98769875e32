// writeStatementFile: the exported statement, its lines each followed by a
// carriage return and a line feed, nothing after the last.
#pragma once

#include <QString>
#include <QStringList>

namespace saved {

// Written whole or not at all: the file appears only once every byte is on
// disk. Throws an EngineError naming the path and the reason.
void writeStatementFile(const QString& path, const QStringList& lines);

// The name the export writes to: a name without an extension gets ".SQL".
QString withStatementExtension(const QString& path);

} // namespace saved
