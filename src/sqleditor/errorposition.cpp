// errorPosition: the last " at line L, column C" of the message, where the
// engine puts it; a message may quote the statement's text before it.
#include "errorposition.h"

#include <QRegularExpression>

namespace sqleditor {

std::optional<TextPosition> errorPosition(const QString& message)
{
    static const QRegularExpression place(QStringLiteral(" at line (\\d+), column (\\d+)"));
    QRegularExpressionMatch match;
    for (QRegularExpressionMatchIterator it = place.globalMatch(message); it.hasNext();)
        match = it.next();
    if (!match.hasMatch())
        return std::nullopt;
    bool lineOk = false;
    bool columnOk = false;
    const int line = match.captured(1).toInt(&lineOk);
    const int column = match.captured(2).toInt(&columnOk);
    if (!lineOk || !columnOk || line < 1 || column < 1)
        return std::nullopt;
    return TextPosition{line, column};
}

} // namespace sqleditor
