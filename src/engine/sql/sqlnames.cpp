// reservedWords and quoteIdentifier.
#include "sqlnames.h"

namespace engine::sql {

// Holds the words that cannot be bare names, and quotes a name so that it is read back unchanged;
// the set is built on first use and holds capitals, so callers look up the upper-case form.
const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("DISTINCT"), QStringLiteral("ALL"),   QStringLiteral("FROM"),
        QStringLiteral("WHERE"),  QStringLiteral("AND"),      QStringLiteral("OR"),    QStringLiteral("NOT"),
        QStringLiteral("LIKE"),   QStringLiteral("BETWEEN"),  QStringLiteral("IN"),    QStringLiteral("IS"),
        QStringLiteral("NULL"),   QStringLiteral("AS"),       QStringLiteral("ORDER"), QStringLiteral("BY"),
        QStringLiteral("ASC"),    QStringLiteral("DESC"),     QStringLiteral("GROUP"), QStringLiteral("HAVING"),
        QStringLiteral("JOIN"),   QStringLiteral("INNER"),    QStringLiteral("LEFT"),  QStringLiteral("OUTER"),
        QStringLiteral("ON"),     QStringLiteral("TRUE"),     QStringLiteral("FALSE"),
    };
    return words;
}

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // MY"T becomes "MY""T". Without the doubling, the inner quote would end the name early and the
    // rest would be read as SQL.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace engine::sql
