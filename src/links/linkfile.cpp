// LoadLinks and SaveLinks, the shared reader of the link file, and the
// computation of the sections SaveLinks writes.
#include "linkfile.h"

#include "engine/engineerror.h"
#include "engine/tables/tableservices.h"
#include "shell/namehelpers.h"

#include <QSet>

#include <algorithm>

namespace links {
namespace {

// Translates between a flat list of links and the table sections of a profile file. Loading goes
// through the pairs of listed tables, cuts each stored path at "#" and collects each well-formed
// piece once, with "=" in place of its "@". Saving sorts the list, builds a LinkGraph from it and
// replaces each listed table's section with the paths a breadth-first walk finds from that table.
// The two directions use different forms: loading yields join texts with "=", while saving needs
// link texts with "@", since a text without "@" gives no entries.
QString asciiLower(QStringView s)
{
    QString out = s.toString();
    for (QChar& c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return out;
}

// The key FindInList compares by: a..z folded to capitals, nothing else.
QString asciiUpper(QStringView s)
{
    QString out = s.toString();
    for (QChar& c : out)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    return out;
}

// TABLE."FIELD"
bool parseFieldReference(QStringView text, QString& table, QString& field)
{
    // The first point is the split, so a field name may itself hold points: A."B.C" gives table A
    // and field B.C. A point at position 0 would mean an empty table name.
    const qsizetype point = text.indexOf(u'.');
    if (point <= 0)
        return false;
    const QStringView quoted = text.sliced(point + 1);
    // Three characters is the shortest quoted name, such as "X"; the pair "" alone is refused.
    if (quoted.size() < 3 || quoted.front() != u'"' || quoted.back() != u'"')
        return false;
    const QStringView name = quoted.sliced(1, quoted.size() - 2);
    table = text.left(point).toString();
    field = name.toString();
    // Both outputs are already filled here even when the answer is false, so callers may use them
    // only after true.
    return isLinkableTableName(table) && isLinkableFieldName(field);
}

// The table part of each field reference of a link text, as SaveLinks
// matches links to tables: before the first point, and after the first "@"
// up to the next point.
void tableParts(const QString& link, QString& first, QString& second)
{
    // Nothing is validated here: a text without a point is taken whole as the first table.
    const qsizetype point = link.indexOf(u'.');
    first = point < 0 ? link : link.left(point);
    const qsizetype at = link.indexOf(u'@');
    if (at < 0) {
        second.clear();
        return;
    }
    const qsizetype next = link.indexOf(u'.', at + 1);
    // For CUSTOMER."ID"@ORDERS."NO" the "@" is at 13 and the next point at 20, so 20 - 13 - 1 = 6
    // characters, ORDERS, are taken. A length of -1 takes the rest of the text.
    second = link.mid(at + 1, next < 0 ? -1 : next - at - 1);
}

} // namespace

QString linkFilePath(const QString& alias)
{
    const QString directory = shell::AliasPath(alias);
    const QString name = alias + QStringLiteral(".INI");
    const QString existing = engine::findFileIgnoringCase(directory, name);
    // The parts are joined without a separator, so the alias directory has to end in one already.
    return existing.isEmpty() ? directory + name : existing;
}

bool isLinkableFieldName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (c == u'@' || c == u'#' || c == u'=' || c == u'"' || c == u'\r' || c == u'\n')
            return false;
    return true;
}

bool isLinkableTableName(const QString& name)
{
    // The field name test must come first: it refuses the empty name, for which front() and back()
    // below would be invalid.
    if (!isLinkableFieldName(name) || name.contains(u'.') || name.startsWith(u'[') || name.startsWith(u';'))
        return false;
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; };
    return !blank(name.front()) && !blank(name.back());
}

// Splits at the first separator. A further one falls into the second reference, whose field name
// then holds a forbidden character and fails. On false, ends may be partly overwritten.
bool parseLinkText(QStringView text, QChar separator, LinkEnds& ends)
{
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return false;
    return parseFieldReference(text.left(at), ends.firstTable, ends.firstField) &&
        parseFieldReference(text.sliced(at + 1), ends.secondTable, ends.secondField);
}

LinkFileReader::LinkFileReader(const QString& path) : file_(platform::ProfileFile::load(path)) { }

LinkFileReader::LinkFileReader(platform::ProfileFile file) : file_(std::move(file)) { }

bool LinkFileReader::hasKeys(const QString& table) const
{
    return file_.hasKeys(table);
}

QStringList LinkFileReader::paths(const QString& table, const QString& other) const
{
    QStringList values;
    const QString prefix = other + QLatin1Char('.');
    for (int n = 1;; ++n) {
        // An empty value ends the numbering, so with keys B.1 and B.3 only B.1 is read. The
        // numbers sectionEntries gives out therefore run without gaps.
        QString value = file_.readString(table, prefix + QString::number(n));
        if (value.isEmpty())
            break;
        values.append(std::move(value));
    }
    return values;
}

QStringList LinkFileReader::joinTexts(QStringView value)
{
    QStringList joins;
    LinkEnds ends;
    for (QStringView piece : value.tokenize(u'#')) {
        if (!parseLinkText(piece, u'@', ends))
            continue;
        QString join = piece.toString();
        // parseLinkText has accepted the piece, so an "@" is certain to be found and the index is
        // valid.
        join[join.indexOf(u'@')] = u'=';
        joins.append(std::move(join));
    }
    return joins;
}

bool linkTextLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    // The exact comparison settles texts that differ only in case, so their order does not depend
    // on how the list was arranged before the sort.
    return folded != 0 ? folded < 0 : a < b;
}

LinkGraph::LinkGraph(const QStringList& sortedLinks)
{
    links_.reserve(size_t(sortedLinks.size()));
    for (const QString& text : sortedLinks) {
        Link link{text, {}, {}};
        tableParts(text, link.firstTable, link.secondTable);
        // Links are referred to by position in links_. The positions are added in sorted order, so
        // every table's lookup list is sorted too, and that order decides which path is found
        // first.
        const qsizetype index = qsizetype(links_.size());
        // A link without "@" has no second table and belongs to none.
        if (text.contains(u'@')) {
            const QString lowerFirst = asciiLower(link.firstTable);
            const QString lowerSecond = asciiLower(link.secondTable);
            byLowerTable_[lowerFirst].push_back(index);
            // A link of a table to itself is listed once, otherwise the walk would meet it twice.
            if (lowerSecond != lowerFirst)
                byLowerTable_[lowerSecond].push_back(index);
            byTable_[link.firstTable].push_back(index);
            if (link.secondTable != link.firstTable)
                byTable_[link.secondTable].push_back(index);
        }
        links_.push_back(std::move(link));
    }
}

// Walks outward from the table one link at a time. With links A-B and B-C, the section of A gets
// B.1 with the text of A-B, then C.1 with both texts joined by "#". The section's table is matched
// without regard to ASCII case on the first step, later tables exactly.
std::vector<SectionEntry> LinkGraph::sectionEntries(const QString& table) const
{
    // A level entry: a table reached in this many steps and its first path.
    // The tables a path passes through are its start (the section's table as
    // the first link writes it), the tables of earlier levels, its
    // predecessor and itself; a table of the current level can only be one
    // of start, predecessor or itself, so those three answer whether a path
    // "runs through" it.
    struct Entry {
        QString table;
        QString path;
        QString predecessor;
        QString start;
    };
    std::vector<SectionEntry> recorded;
    QHash<QString, int> recordedCount;
    std::vector<Entry> next;

    const QString lowerTable = asciiLower(table);
    if (const auto direct = byLowerTable_.constFind(lowerTable); direct != byLowerTable_.cend()) {
        for (qsizetype index : *direct) {
            const Link& link = links_[size_t(index)];
            const bool atStart = asciiLower(link.firstTable) == lowerTable;
            const QString& partner = atStart ? link.secondTable : link.firstTable;
            const QString& start = atStart ? link.firstTable : link.secondTable;
            // Two links to the same partner become B.1 and B.2. Only the first is carried on, so
            // longer paths through B all begin with it.
            const int n = ++recordedCount[partner];
            recorded.push_back({partner + QLatin1Char('.') + QString::number(n), link.text});
            if (n == 1)
                next.push_back({partner, link.text, start, start});
        }
    }

    std::vector<SectionEntry> pending;
    QHash<QString, qsizetype> nextIndex;
    QHash<QString, int> pendingCount;
    // Ends because a table name enters next at most once: after its level it stands in
    // recordedCount and is skipped.
    while (!next.empty()) {
        const std::vector<Entry> current = std::move(next);
        // A moved-from vector has no promised content, so it is cleared before the new level is
        // filled.
        next.clear();
        nextIndex.clear();
        pending.clear();
        pendingCount.clear();
        for (const Entry& entry : current) {
            const auto found = byTable_.constFind(entry.table);
            if (found == byTable_.cend())
                continue;
            for (qsizetype index : *found) {
                const Link& link = links_[size_t(index)];
                const QString& other = link.firstTable == entry.table ? link.secondTable : link.firstTable;
                // Tables recorded on earlier levels are passed over, which keeps only the shortest
                // paths.
                if (other == table || recordedCount.contains(other))
                    continue;
                const auto reached = nextIndex.constFind(other);
                if (reached == nextIndex.cend()) {
                    QString path = entry.path + QLatin1Char('#') + link.text;
                    nextIndex.insert(other, qsizetype(next.size()));
                    pendingCount.insert(other, 1);
                    // The path is copied here before the next statement moves it away.
                    pending.push_back({other + QStringLiteral(".1"), path});
                    next.push_back({other, std::move(path), entry.table, entry.start});
                    continue;
                }
                const Entry& first = next[size_t(*reached)];
                // Further paths of equal length count only when they come from one of these
                // tables. If C was first reached through B, a second B-C link gives C.2, but a
                // path through D, also linked to A, is dropped.
                if (entry.table != first.predecessor && entry.table != first.start && entry.table != first.table)
                    continue;
                const int m = ++pendingCount[other];
                pending.push_back(
                    {other + QLatin1Char('.') + QString::number(m), entry.path + QLatin1Char('#') + link.text});
            }
        }
        // The counts are updated only after the whole level; done earlier, the test above would
        // refuse the second path to a table of this level.
        for (SectionEntry& pair : pending) {
            ++recordedCount[pair.key.left(pair.key.lastIndexOf(u'.'))];
            recorded.push_back(std::move(pair));
        }
    }
    return recorded;
}

void LoadLinksFromFile(const QString& path, const QStringList& tables, QStringList& links)
{
    LoadLinksFromReader(LinkFileReader(path), tables, links);
}

void LoadLinksFromReader(const LinkFileReader& reader, const QStringList& tables, QStringList& links)
{
    QSet<QString> seen;
    // Links already in the list count as seen, so they are not appended again.
    for (const QString& link : links)
        seen.insert(asciiUpper(link));
    LinkEnds ends;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& section = tables.at(i);
        if (!reader.hasKeys(section))
            continue;
        for (qsizetype j = 0; j < tables.size(); ++j) {
            if (j == i)
                continue;
            for (const QString& value : reader.paths(section, tables.at(j))) {
                // The same links stand in many paths: the duplicate test
                // comes first, so each link is taken apart only once.
                for (QStringView piece : QStringView(value).tokenize(u'#')) {
                    QString join = piece.toString();
                    const qsizetype at = join.indexOf(u'@');
                    if (at < 0)
                        continue;
                    join[at] = u'=';
                    QString folded = asciiUpper(join);
                    // A link stands in the sections of both its tables and in longer paths; the
                    // first spelling met is kept.
                    if (seen.contains(folded) || !parseLinkText(piece, u'@', ends))
                        continue;
                    seen.insert(std::move(folded));
                    links.append(std::move(join));
                }
            }
        }
    }
}

void LoadLinks(const QString& alias, const QStringList& tables, QStringList& links)
{
    LoadLinksFromFile(linkFilePath(alias), tables, links);
}

void SaveLinksToFile(const QString& path, const QStringList& tables, QStringList& links)
{
    // The caller's list is reordered, and this must precede the graph, whose numbering follows the
    // order.
    std::sort(links.begin(), links.end(), linkTextLess);
    platform::ProfileFile file = platform::ProfileFile::load(path);
    const LinkGraph graph(links);
    try {
        for (const QString& table : tables) {
            // Erasing first removes stale keys; a table that has lost its last link ends up with
            // none.
            file.eraseSection(table);
            for (const SectionEntry& entry : graph.sectionEntries(table))
                file.writeString(table, entry.key, entry.value);
        }
    } catch (const engine::EngineError& error) {
        throw engine::EngineError(QStringLiteral("Cannot write the link file %1: %2").arg(path, error.message()));
    }
    // Reached only when every section was built, so an error above leaves the file on disk
    // untouched.
    file.save(path);
}

void SaveLinks(const QString& alias, const QStringList& tables, QStringList& links)
{
    SaveLinksToFile(linkFilePath(alias), tables, links);
}

} // namespace links
