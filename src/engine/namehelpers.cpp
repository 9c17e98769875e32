// AliasPath, FindInList and upperAscii.
#include "namehelpers.h"

#include "aliasregistry.h"

#include <QDir>

namespace engine {

QString AliasPath(const QString& alias)
{
    QString path = aliasDirectory(alias);
    const QChar separator = QDir::separator();
    if (!path.endsWith(separator))
        path += separator;
    return path;
}

bool FindInList(const QStringList& list, const QString& item, int& index)
{
    if (list.isEmpty()) {
        index = -1;
        return false;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString& candidate = list.at(i);
        if (candidate.size() != item.size())
            continue;
        bool equal = true;
        for (qsizetype k = 0; k < item.size() && equal; ++k)
            equal = upperAscii(candidate.at(k)) == upperAscii(item.at(k));
        if (equal) {
            index = int(i);
            return true;
        }
    }
    return false;
}

QString upperAscii(QStringView text)
{
    QString upper = text.toString();
    for (QChar& c : upper)
        c = upperAscii(c);
    return upper;
}

} // namespace engine
