// The plain form of SaveLinks, kept as the yardstick for the fast one: it
// scans the whole link list for every table it reaches and finds tables by
// searching the texts, step by step as the link file's rules are written.
// Tests and the benchmark compare the files both write.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace linksreference {

// The (key, value) pairs of one table's section, in writing order, computed
// from the sorted link list.
std::vector<std::pair<QString, QString>> sectionPairs(const QString& table, const QStringList& sortedLinks);

// Sorts the link list and rewrites the listed tables' sections of the file.
void saveLinks(const QString& path, const QStringList& tables, QStringList& links);

} // namespace linksreference
