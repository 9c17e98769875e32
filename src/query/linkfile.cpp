// LoadLinks and SaveLinks, the shared reader of the link file, and the
// computation of the sections SaveLinks writes.
#include "linkfile.h"

#include "engine/engineerror.h"
#include "engine/namehelpers.h"
#include "engine/tables/tableservices.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace links {
namespace {

// The table part of each field reference of a link text, as SaveLinks
// matches links to tables: before the first point, and after the first "@"
// up to the next point.
void tableParts(const QString& link, QString& first, QString& second)
{
    const qsizetype point = link.indexOf(u'.');
    first = point < 0 ? link : link.left(point);
    const qsizetype at = link.indexOf(u'@');
    if (at < 0) {
        second.clear();
        return;
    }
    const qsizetype next = link.indexOf(u'.', at + 1);
    second = link.mid(at + 1, next < 0 ? -1 : next - at - 1);
}

} // namespace

QString linkFilePath(const QString& alias)
{
    const QString directory = engine::AliasPath(alias);
    const QString name = alias + QStringLiteral(".INI");
    const QString existing = engine::findFileIgnoringCase(directory, name);
    return existing.isEmpty() ? directory + name : existing;
}

LinkFileReader::LinkFileReader(const QString& path) : file_(engine::ProfileFile::load(path)) { }

LinkFileReader::LinkFileReader(engine::ProfileFile file) : file_(std::move(file)) { }

bool LinkFileReader::hasKeys(const QString& table) const
{
    return file_.hasKeys(table);
}

QStringList LinkFileReader::paths(const QString& table, const QString& other) const
{
    QStringList values;
    const QString prefix = other + QLatin1Char('.');
    for (int n = 1;; ++n) {
        QString value = file_.readString(table, prefix + QString::number(n));
        if (value.isEmpty())
            break;
        values.append(std::move(value));
    }
    return values;
}

StoredLink storedLinkOf(const QString& linkText)
{
    StoredLink link{linkText, linkText};
    if (const qsizetype at = linkText.indexOf(u'@'); at >= 0)
        link.joinText[at] = u'=';
    return link;
}

QString linkFoldOf(QStringView text)
{
    return engine::upperAscii(text);
}

std::vector<StoredLink> LinkFileReader::storedLinks(QStringView value)
{
    std::vector<StoredLink> links;
    for (QStringView piece : value.tokenize(u'#')) {
        if (query::LinkText::parseLink(piece))
            links.push_back(storedLinkOf(piece.toString()));
    }
    return links;
}

namespace {

// A name as the user can read it: control characters as \xNN.
QString escapedName(QStringView name)
{
    QString shown;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

bool holdsControl(QStringView name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

QString LinkFileReader::pathFault(QStringView value, const QString& table, const QString& other)
{
    QString reached = linkFoldOf(table);
    bool anyLink = false;
    for (QStringView piece : value.tokenize(u'#')) {
        const std::optional<query::LinkText> link = query::LinkText::parseLink(piece);
        if (!link)
            continue;
        anyLink = true;
        for (const QString* name : {&link->first.table, &link->second.table}) {
            if (holdsControl(*name))
                return QStringLiteral("the table name \"%1\" holds a control character").arg(escapedName(*name));
        }
        if (linkFoldOf(link->first.table) == reached)
            reached = linkFoldOf(link->second.table);
        else if (linkFoldOf(link->second.table) == reached)
            reached = linkFoldOf(link->first.table);
        else
            return QStringLiteral("its link %1 does not go on from table %2").arg(piece.toString(), reached);
    }
    if (anyLink && reached != linkFoldOf(other))
        return QStringLiteral("its links end at table %1, not at %2").arg(reached, other);
    return {};
}

QStringList LinkFileReader::joinTexts(QStringView value)
{
    QStringList joins;
    for (StoredLink& link : storedLinks(value))
        joins.append(std::move(link.joinText));
    return joins;
}

namespace {

// The keys' table parts are short, and one is looked up for every key of a
// section read.
struct ViewHash {
    size_t operator()(QStringView view) const { return engine::unitHash(view); }
};

// A hash of bytes taken eight at a time: pieces are link texts of some
// tens of bytes, hashed once for every place they stand in.
size_t hashBytes(QByteArrayView bytes)
{
    constexpr quint64 multiplier = 0xff51afd7ed558ccdULL;
    quint64 hash = 0x9e3779b97f4a7c15ULL ^ quint64(bytes.size());
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    for (; left >= 8; p += 8, left -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 32;
    }
    if (left > 0) {
        // The last eight bytes, overlapping the words before; fewer one by one.
        quint64 word = 0;
        if (bytes.size() >= 8)
            std::memcpy(&word, p + left - 8, 8);
        else
            for (qsizetype i = 0; i < left; ++i)
                word = word << 8 | uchar(p[i]);
        hash = (hash ^ word) * multiplier;
    }
    hash ^= hash >> 29;
    hash *= 0xc4ceb9fe1a85ec53ULL;
    return size_t(hash ^ (hash >> 32));
}

// The pieces of the values read, each distinct byte sequence once: the same
// links stand in many paths, so each is decoded and taken apart only once.
// Open addressing on the pieces' hashes.
class PieceTable {
public:
    int idOf(QByteArrayView bytes, engine::ProfileFile::Encoding encoding)
    {
        const size_t hash = hashBytes(bytes) ^ size_t(encoding);
        if (2 * (pieces_.size() + 1) > slots_.size())
            grow();
        const size_t mask = slots_.size() - 1;
        size_t i = hash & mask;
        for (; slots_[i] >= 0; i = (i + 1) & mask) {
            const Piece& piece = pieces_[size_t(slots_[i])];
            if (piece.hash == hash && piece.encoding == encoding && piece.bytes.size() == bytes.size() &&
                std::memcmp(piece.bytes.constData(), bytes.data(), size_t(bytes.size())) == 0)
                return slots_[i];
        }
        const int id = int(pieces_.size());
        slots_[i] = id;
        pieces_.push_back({bytes.toByteArray(), encoding, hash, false});
        return id;
    }
    // The link of a piece the first time it is asked for, std::nullopt after
    // that or when the piece is no link.
    std::optional<QString> firstLinkText(int id)
    {
        Piece& piece = pieces_[size_t(id)];
        if (piece.done)
            return std::nullopt;
        piece.done = true;
        return engine::ProfileFile::decodeValue(piece.bytes, piece.encoding);
    }

private:
    struct Piece {
        QByteArray bytes;
        engine::ProfileFile::Encoding encoding;
        size_t hash;
        bool done;
    };
    void grow()
    {
        slots_.assign(std::max<size_t>(64, 2 * slots_.size()), -1);
        const size_t mask = slots_.size() - 1;
        for (size_t id = 0; id < pieces_.size(); ++id) {
            size_t i = pieces_[id].hash & mask;
            while (slots_[i] >= 0)
                i = (i + 1) & mask;
            slots_[i] = int(id);
        }
    }
    std::vector<int> slots_; // piece ids, -1 where empty
    std::vector<Piece> pieces_;
};

// The canonical decimal of a key's number (as QString::number writes it), or 0.
int keyNumber(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 9 || digits.front() == u'0')
        return 0;
    int n = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

} // namespace

std::vector<StoredLink> LinkFileReader::links(const QStringList& tables, const QSet<QString>& known) const
{
    // The folded key of OTHER.n is the folded OTHER (blanks before it
    // trimmed, as a key's are) with ".n": the listed tables are found by that
    // prefix, so no key is made for a number the section does not hold.
    std::vector<QString> prefixes;
    prefixes.reserve(size_t(tables.size()));
    for (const QString& table : tables) {
        qsizetype begin = 0;
        while (begin < table.size() &&
               (table[begin] == u' ' || table[begin] == u'\t' || table[begin] == u'\r' || table[begin] == u'\v' ||
                table[begin] == u'\f'))
            ++begin;
        prefixes.push_back(QStringView(table).sliced(begin).toString().toCaseFolded() + QLatin1Char('.'));
    }
    std::unordered_map<QStringView, std::vector<int>, ViewHash> byPrefix;
    for (size_t j = 0; j < prefixes.size(); ++j)
        byPrefix[prefixes[j]].push_back(int(j));

    PieceTable pieces;
    QSet<QString> seen = known;
    std::vector<StoredLink> found;
    // Per other table: its numbered values as (number, first piece, end of
    // pieces or -1 for an empty value). The numbers come from the file, so
    // nothing is sized by them: a path is walked from 1 while the numbers
    // follow on, and a number past the section's count of values can never
    // be reached, as it needs a value for each number before it.
    struct NumberedValue {
        int number;
        qsizetype start, end;
    };
    std::vector<std::vector<NumberedValue>> values(size_t(tables.size()));
    std::vector<int> pieceIds;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        for (auto& list : values)
            list.clear();
        pieceIds.clear();
        file_.forEachValue(tables.at(i),
                           [&](const QString& key, QByteArrayView value, engine::ProfileFile::Encoding encoding) {
                               const qsizetype point = key.lastIndexOf(u'.');
                               const int n = point < 0 ? 0 : keyNumber(QStringView(key).sliced(point + 1));
                               if (n == 0)
                                   return;
                               const auto others = byPrefix.find(QStringView(key).first(point + 1));
                               if (others == byPrefix.end())
                                   return;
                               const qsizetype start = qsizetype(pieceIds.size());
                               for (QByteArrayView rest = value; !value.isEmpty();) {
                                   const void* hash = std::memchr(rest.data(), '#', size_t(rest.size()));
                                   if (!hash) {
                                       pieceIds.push_back(pieces.idOf(rest, encoding));
                                       break;
                                   }
                                   const qsizetype length = static_cast<const char*>(hash) - rest.data();
                                   pieceIds.push_back(pieces.idOf(rest.first(length), encoding));
                                   rest = rest.sliced(length + 1);
                               }
                               const qsizetype end = value.isEmpty() ? -1 : qsizetype(pieceIds.size());
                               for (int j : others->second)
                                   values[size_t(j)].push_back({n, start, end});
                           });
        for (qsizetype j = 0; j < tables.size(); ++j) {
            if (j == i)
                continue;
            auto& list = values[size_t(j)];
            std::sort(list.begin(), list.end(),
                      [](const NumberedValue& a, const NumberedValue& b) { return a.number < b.number; });
            int expected = 1;
            for (const auto& [number, start, end] : list) {
                if (number != expected++ || end < 0)
                    break; // a missing or empty value ends the table's paths
                for (qsizetype k = start; k < end; ++k) {
                    const std::optional<QString> text = pieces.firstLinkText(pieceIds[size_t(k)]);
                    if (!text || !query::LinkText::parseLink(*text))
                        continue;
                    StoredLink link = storedLinkOf(*text);
                    QString folded = linkFoldOf(link.joinText);
                    if (seen.contains(folded))
                        continue;
                    seen.insert(std::move(folded));
                    found.push_back(std::move(link));
                }
            }
        }
    }
    return found;
}

bool linkTextLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

int LinkGraph::tableNumber(const QString& name)
{
    if (const auto known = numbers_.constFind(name); known != numbers_.cend())
        return *known;
    const int number = int(tableNames_.size());
    numbers_.insert(name, number);
    tableNames_.emplace_back(name);
    linksOf_.emplace_back();
    const QString folded = engine::upperAscii(name);
    auto foldedNumber = foldedNumbers_.constFind(folded);
    if (foldedNumber == foldedNumbers_.cend()) {
        foldedNumber = foldedNumbers_.insert(folded, int(linksOfFolded_.size()));
        linksOfFolded_.emplace_back();
    }
    foldedOf_.push_back(*foldedNumber);
    return number;
}

LinkGraph::LinkGraph(const QStringList& sortedLinks)
{
    for (const QString& text : sortedLinks) {
        // A link without "@" has no second table and belongs to none.
        if (!text.contains(u'@'))
            continue;
        QString firstName, secondName;
        tableParts(text, firstName, secondName);
        const int first = tableNumber(firstName);
        const int second = tableNumber(secondName);
        const int index = int(links_.size());
        links_.push_back(Link{first, second, engine::ProfileText(text)});
        linksOf_[size_t(first)].push_back(index);
        if (second != first)
            linksOf_[size_t(second)].push_back(index);
        linksOfFolded_[size_t(foldedOf_[size_t(first)])].push_back(index);
        if (foldedOf_[size_t(second)] != foldedOf_[size_t(first)])
            linksOfFolded_[size_t(foldedOf_[size_t(second)])].push_back(index);
    }
}

engine::ProfileBlock LinkGraph::sectionBlock(const QString& table, const engine::ProfileFile& file) const
{
    // A recorded entry is the key PARTNER.number and a path: the path of an
    // earlier entry (its prefix) and one link more.
    struct Recorded {
        int partner;
        int number;
        int prefix; // -1 for a direct link
        int link;
    };
    // A level entry: a table reached in this many steps and its first path.
    // The tables a path passes through are its start (the section's table as
    // the first link writes it), the tables of earlier levels, its
    // predecessor and itself; a table of the current level can only be one
    // of start, predecessor or itself, so those three answer whether a path
    // "runs through" it.
    struct Entry {
        int table;
        int path; // recorded entry (pending entry while its level is built)
        int predecessor;
        int start;
    };
    // Per table: its entries recorded so far, and while a level is built
    // its entry of that level and the number of paths it has there.
    struct Reach {
        int recorded = 0;
        int nextIndex = -1;
        int pending = 0;
    };
    const size_t tableCount = tableNames_.size();
    std::vector<Reach> reach(tableCount);
    std::vector<Recorded> recorded, pending;
    std::vector<Entry> current, next;
    recorded.reserve(2 * tableCount);
    pending.reserve(tableCount);
    current.reserve(tableCount);
    next.reserve(tableCount);

    const int self = numbers_.value(table, -1);
    const int foldedSelf = foldedNumbers_.value(engine::upperAscii(table), -1);
    if (foldedSelf >= 0) {
        for (int index : linksOfFolded_[size_t(foldedSelf)]) {
            const Link& link = links_[size_t(index)];
            const bool atStart = foldedOf_[size_t(link.first)] == foldedSelf;
            const int partner = atStart ? link.second : link.first;
            const int start = atStart ? link.first : link.second;
            const int n = ++reach[size_t(partner)].recorded;
            recorded.push_back({partner, n, -1, index});
            if (n == 1)
                next.push_back({partner, int(recorded.size()) - 1, start, start});
        }
    }

    while (!next.empty()) {
        current.swap(next);
        next.clear();
        pending.clear();
        for (const Entry& entry : current) {
            for (int index : linksOf_[size_t(entry.table)]) {
                const Link& link = links_[size_t(index)];
                const int other = link.first == entry.table ? link.second : link.first;
                Reach& reached = reach[size_t(other)];
                if (other == self || reached.recorded > 0)
                    continue;
                if (reached.nextIndex < 0) {
                    reached.nextIndex = int(next.size());
                    reached.pending = 1;
                    next.push_back({other, int(pending.size()), entry.table, entry.start});
                    pending.push_back({other, 1, entry.path, index});
                    continue;
                }
                const Entry& first = next[size_t(reached.nextIndex)];
                if (entry.table != first.predecessor && entry.table != first.start && entry.table != first.table)
                    continue;
                pending.push_back({other, ++reached.pending, entry.path, index});
            }
        }
        const int base = int(recorded.size());
        for (const Recorded& entry : pending) {
            Reach& reached = reach[size_t(entry.partner)];
            ++reached.recorded;
            reached.nextIndex = -1;
            recorded.push_back(entry);
        }
        for (Entry& entry : next)
            entry.path += base;
    }

    engine::ProfileBlock block(file, table);
    // The block's size in characters, its bytes unless some are UTF-8: each
    // path as long as its prefix, a "#" and its last link.
    std::vector<qsizetype> pathSize(recorded.size());
    qsizetype blockSize = 0;
    for (size_t e = 0; e < recorded.size(); ++e) {
        const Recorded& entry = recorded[e];
        pathSize[e] =
            (entry.prefix < 0 ? 0 : pathSize[size_t(entry.prefix)] + 1) + links_[size_t(entry.link)].text.text().size();
        blockSize += tableNames_[size_t(entry.partner)].text().size() + pathSize[e] + 16;
    }
    block.reserve(qsizetype(recorded.size()), blockSize);
    std::vector<const engine::ProfileText*> parts;
    for (const Recorded& entry : recorded) {
        parts.clear();
        for (const Recorded* step = &entry;; step = &recorded[size_t(step->prefix)]) {
            parts.push_back(&links_[size_t(step->link)].text);
            if (step->prefix < 0)
                break;
        }
        std::reverse(parts.begin(), parts.end());
        char suffix[16];
        char* end = suffix + sizeof suffix;
        char* begin = end;
        for (int n = entry.number; n > 0; n /= 10)
            *--begin = char('0' + n % 10);
        *--begin = '.';
        block.addEntry(tableNames_[size_t(entry.partner)], QByteArrayView(begin, end - begin), parts, '#');
    }
    return block;
}

void LoadLinksFromFile(const QString& path, const QStringList& tables, QStringList& links)
{
    LoadLinksFromReader(LinkFileReader(path), tables, links);
}

void LoadLinksFromReader(const LinkFileReader& reader, const QStringList& tables, QStringList& links)
{
    QSet<QString> known;
    for (const QString& link : links)
        known.insert(linkFoldOf(link));
    for (StoredLink& link : reader.links(tables, known))
        links.append(std::move(link.joinText));
}

std::vector<StoredLink> LoadStoredLinks(const QString& alias, const QStringList& tables)
{
    return LinkFileReader(linkFilePath(alias)).links(tables);
}

void LoadLinks(const QString& alias, const QStringList& tables, QStringList& links)
{
    LoadLinksFromFile(linkFilePath(alias), tables, links);
}

void SaveLinksToFile(const QString& path, const QStringList& tables, QStringList& links)
{
    std::sort(links.begin(), links.end(), linkTextLess);
    engine::ProfileFile file = engine::ProfileFile::load(path);
    const LinkGraph graph(links);
    try {
        for (const QString& table : tables)
            file.replaceSection(graph.sectionBlock(table, file));
    } catch (const engine::EngineError& error) {
        throw engine::EngineError(QStringLiteral("Cannot write the link file %1: %2").arg(path, error.message()));
    }
    file.save(path);
}

void SaveLinks(const QString& alias, const QStringList& tables, QStringList& links)
{
    SaveLinksToFile(linkFilePath(alias), tables, links);
}

} // namespace links
