// The designer's offer when the chosen tables are not connected: the
// suggested links that would connect them, to accept and go on, or to see
// in the link editor; nothing is written unless the user accepts.
#pragma once

#include <QString>
#include <QStringList>

namespace designer {

// Asks about the links that would connect the chosen tables; answers true
// when links were written (accepted here, or "&Ok" in the link editor), so
// the designer may try the tables again. Nothing is asked when no
// suggestions connect them.
bool OfferConnectingLinks(const QString& alias, const QStringList& chosen);

} // namespace designer
