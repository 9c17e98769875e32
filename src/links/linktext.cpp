// Field references, link texts and join texts of the link editor.
#include "linktext.h"

namespace links {

QString tableOfFileName(const QString& fileName)
{
    const qsizetype point = fileName.indexOf(QLatin1Char('.'));
    return point < 0 ? fileName : fileName.left(point);
}

QString fieldReference(const QString& tableFileName, const QString& fieldName)
{
    return tableOfFileName(tableFileName) + QStringLiteral(".\"") + fieldName + QLatin1Char('"');
}

QString linkTextOf(const QString& firstFileName, const QString& firstField, const QString& secondFileName,
                   const QString& secondField)
{
    const QString first = fieldReference(firstFileName, firstField);
    const QString second = fieldReference(secondFileName, secondField);
    // QString::compare without a locale compares UTF-16 code units, the
    // character codes, the shorter first when one begins the other.
    if (QString::compare(firstFileName, secondFileName, Qt::CaseSensitive) < 0)
        return first + QLatin1Char('@') + second;
    return second + QLatin1Char('@') + first;
}

} // namespace links
