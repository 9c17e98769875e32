/*
 * Rejects each request: whatever the alias, the caller gets an EngineError.
 */
#include "link.h"

#include "engine/engineerror.h"

namespace links {

void OpenLinkEditor(const QString& alias)
{
    throw engine::EngineError(QStringLiteral("The link editor is not available in this version."));
}

} // namespace links
