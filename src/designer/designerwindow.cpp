#include "designerwindow.h"

#include "engine/engineerror.h"

namespace designer {

void OpenDesigner(const QString& alias, const QStringList& tables)
{
    throw engine::EngineError(QStringLiteral("The query designer is not available in this version."));
}

} // namespace designer
