// The plain SaveLinks: recorded pairs, levels of "TABLE=path" entries and
// pending pairs kept as lists of texts and searched from the start each time.
#include "referencelinks.h"

#include "engine/profilefile.h"

#include <algorithm>

namespace linksreference {
namespace {

// Only A to Z are folded, by adding 32 to the code: "Ab" and "aB" agree, while letters outside
// ASCII must match exactly.
QString lowerAscii(const QString& s)
{
    QString out;
    for (QChar c : s)
        out.append((c >= u'A' && c <= u'Z') ? QChar(char16_t(c.unicode() + 32)) : c);
    return out;
}

// The table before the first point, and the one after the first "@" up to
// the next point. False when the text has no "@".
bool tablesOf(const QString& link, QString& first, QString& second)
{
    const int at = int(link.indexOf(u'@'));
    if (at < 0)
        return false;
    const int point = int(link.indexOf(u'.'));
    first = point < 0 ? link : link.left(point);
    // The search starts after the "@", so points on the first side do not count: A."F1"@B."F2"
    // gives A and B.
    const int next = int(link.indexOf(u'.', at + 1));
    second = next < 0 ? link.mid(at + 1) : link.mid(at + 1, next - at - 1);
    return true;
}

// Keys are built as table, point, number, so cutting at the last point gives the table back:
// "B.12" yields "B".
QString tableOfKey(const QString& key)
{
    return key.left(key.lastIndexOf(u'.'));
}

// Zero tells that the table has not been reached; otherwise the result plus one is the next free
// number for its keys.
int countFor(const std::vector<std::pair<QString, QString>>& pairs, const QString& table)
{
    int n = 0;
    for (const auto& pair : pairs)
        if (tableOfKey(pair.first) == table)
            ++n;
    return n;
}

// Whether the table is that of some field reference of the path.
bool pathRunsThrough(const QString& path, const QString& table)
{
    for (const QString& piece : path.split(u'#')) {
        QString first, second;
        if (tablesOf(piece, first, second) && (first == table || second == table))
            return true;
    }
    return false;
}

} // namespace

std::vector<std::pair<QString, QString>> sectionPairs(const QString& table, const QStringList& sortedLinks)
{
    std::vector<std::pair<QString, QString>> recorded;
    QStringList next;

    // Direct links: the section's table on either side, letters a..z folded.
    for (const QString& t : sortedLinks) {
        QString first, second;
        if (!tablesOf(t, first, second))
            continue;
        QString partner;
        if (lowerAscii(first) == lowerAscii(table))
            partner = second;
        else if (lowerAscii(second) == lowerAscii(table))
            partner = first;
        else
            continue;
        // Two direct links to B become B.1 and B.2, but only the first is carried on, so longer
        // paths through B start with that one.
        const int n = countFor(recorded, partner) + 1;
        recorded.emplace_back(partner + QLatin1Char('.') + QString::number(n), t);
        if (n == 1)
            next.append(partner + QLatin1Char('=') + t);
    }

    // Longer paths, one link more each step; tables compared exactly.
    while (!next.isEmpty()) {
        const QStringList current = next;
        next.clear();
        std::vector<std::pair<QString, QString>> pending;
        for (const QString& entry : current) {
            const int equals = int(entry.indexOf(u'='));
            const QString p = entry.left(equals);
            const QString path = entry.mid(equals + 1);
            for (const QString& t : sortedLinks) {
                QString first, second;
                if (!tablesOf(t, first, second))
                    continue;
                QString q;
                if (first == p)
                    q = second;
                else if (second == p)
                    q = first;
                else
                    continue;
                // A table reached on an earlier level gets no longer path. This also ends the
                // outer loop, since a table can enter the next level only once.
                if (q == table || countFor(recorded, q) > 0)
                    continue;
                int reached = -1;
                for (int i = 0; i < next.size() && reached < 0; ++i)
                    if (next.at(i).left(next.at(i).indexOf(u'=')) == q)
                        reached = i;
                if (reached < 0) {
                    next.append(q + QLatin1Char('=') + path + QLatin1Char('#') + t);
                    pending.emplace_back(q + QStringLiteral(".1"), path + QLatin1Char('#') + t);
                } else {
                    const QString& firstPath = next.at(reached);
                    // A further path to q on this level counts only if its first path runs through
                    // p too. With A to B and two links B to C, C.1 and C.2 are both kept; a path
                    // to C by another table is dropped.
                    if (!pathRunsThrough(firstPath.mid(firstPath.indexOf(u'=') + 1), p))
                        continue;
                    const int m = countFor(pending, q) + 1;
                    pending.emplace_back(q + QLatin1Char('.') + QString::number(m), path + QLatin1Char('#') + t);
                }
            }
        }
        // The level is added only when it is finished. Added at once, C.1 would make the test on
        // recorded pairs skip the second link that gives C.2.
        recorded.insert(recorded.end(), pending.begin(), pending.end());
    }
    return recorded;
}

void saveLinks(const QString& path, const QStringList& tables, QStringList& links)
{
    // Texts equal but for case are ordered by exact comparison, so numbering does not depend on
    // the incoming order. The caller's list stays sorted.
    std::sort(links.begin(), links.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    engine::ProfileFile file = engine::ProfileFile::load(path);
    for (const QString& table : tables) {
        // Without the erase, a key such as B.3 from an earlier save would outlive a section that
        // now ends at B.2.
        file.eraseSection(table);
        for (const auto& [key, value] : sectionPairs(table, links))
            file.writeString(table, key, value);
    }
    file.save(path);
}

} // namespace linksreference
