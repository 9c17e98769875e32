// Placeholder bodies of the Paradox interface while its reader and writer
// are being built; each raises EngineError saying so.
#include "paradoxtable.h"

#include "engine/engineerror.h"

namespace engine::paradox {
namespace {
[[noreturn]] void notYet(const QString& path)
{
    throw EngineError(QStringLiteral("%1: Paradox tables are not yet supported").arg(path));
}
} // namespace

ParadoxHeader readParadoxHeader(const QString& dbPath) { notYet(dbPath); }
ParadoxLayout readParadoxLayout(const QString& dbPath) { notYet(dbPath); }
std::unique_ptr<engine::TableReader> openParadoxReader(const QString& dbPath) { notYet(dbPath); }
QString findBlobFile(const QString& dbPath) { notYet(dbPath); }

class ParadoxWriter::Impl {};
ParadoxWriter::ParadoxWriter(const ParadoxOutputPaths& out, const ParadoxLayout&) { notYet(out.db); }
ParadoxWriter::~ParadoxWriter() = default;
void ParadoxWriter::append(const engine::Record&) {}
void ParadoxWriter::finish() {}
const QList<FieldInfo>& ParadoxWriter::fields() const
{
    static const QList<FieldInfo> none;
    return none;
}
void writeParadoxTable(const ParadoxOutputPaths& out, const ParadoxLayout&, const QList<engine::Record>&)
{
    notYet(out.db);
}

} // namespace engine::paradox
