#include "tableformats.h"

#include "engine/engineerror.h"

namespace engine::tableformats {

// Filled in as the format readers land; until then a clear refusal.
QList<FieldInfo> readFields(TableFormat, const QString& path)
{
    throw EngineError(QStringLiteral("%1: no reader for this table format is built in").arg(path));
}

std::unique_ptr<TableReader> openReader(TableFormat, const QString& path)
{
    throw EngineError(QStringLiteral("%1: no reader for this table format is built in").arg(path));
}

} // namespace engine::tableformats
