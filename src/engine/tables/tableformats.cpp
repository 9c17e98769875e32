#include "tableformats.h"

#include "filesetcommit.h"

#include "engine/engineerror.h"

namespace engine::tableformats {
namespace {

[[noreturn]] void noFormat(const QString& path)
{
    throw EngineError(QStringLiteral("%1: no reader for this table format is built in").arg(path));
}

} // namespace

QList<FieldInfo> readFields(TableFormat, const QString& path) { noFormat(path); }
std::unique_ptr<TableReader> openReader(TableFormat, const QString& path) { noFormat(path); }
LoadedTable loadTable(const QString& path) { noFormat(path); }
TableHeader readHeader(const QString& path) { noFormat(path); }
void stageTable(const QString& path, const LoadedTable&, const QList<Record>&, FileSetCommit&) { noFormat(path); }
void stageNewTable(const QString& path, const QList<FieldInfo>&, int, FileSetCommit&) { noFormat(path); }

} // namespace engine::tableformats
