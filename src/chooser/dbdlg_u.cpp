#include "dbdlg_u.h"

#include "engine/engineerror.h"

namespace chooser {

bool ChooseTables(const QString& alias, QStringList& tables)
{
    throw engine::EngineError(QStringLiteral("The table chooser is not available in this version."));
}

} // namespace chooser
