// The table letters of a statement's FROM list.
#include "tableletters.h"

#include "engine/sql/sqlnames.h"

namespace builder {

// Counts in base 26 with the digits 1 to 26 and no zero, hence the rest - 1 in both steps:
// position 26 starts with rest 27, gives A, goes on with rest 1 and gives AA.
QString letterAt(int position)
{
    QString letters;
    for (int rest = position + 1; rest > 0; rest = (rest - 1) / 26)
        letters.prepend(QChar('A' + (rest - 1) % 26));
    return letters;
}

QStringList tableLetters(const QStringList& tables)
{
    const auto usable = [&tables](const QString& letter) {
        if (engine::sql::reservedWords().contains(letter))
            return false;
        for (const QString& table : tables)
            if (table.compare(letter, Qt::CaseInsensitive) == 0)
                return false;
        return true;
    };
    QStringList letters;
    // Starts past the list's own positions, so a replacement never collides with a later table's
    // letter: CUSTOMER and A get C and B.
    int spare = static_cast<int>(tables.size());
    for (int position = 0; position < tables.size(); ++position) {
        QString letter = letterAt(position);
        if (!usable(letter)) {
            while (!usable(letterAt(spare)))
                ++spare;
            letter = letterAt(spare++);
        }
        letters.append(letter);
    }
    return letters;
}

} // namespace builder
