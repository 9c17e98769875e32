// The link file of an alias: one profile file in the alias directory holding,
// for every table with links, its direct links and the shortest link paths to
// every other table it reaches.
//
// Text forms: a field reference is TABLE."FIELD"; a link text is two field
// references joined by "@"; a join text is the same with "="; a link path is
// link texts joined by "#". Values are not cut at any length, and a field
// whose name holds one of the separators is refused for links (see
// isLinkableFieldName), so every link written comes back as itself.
//
// LinkFileReader is the reading both the link editor (LoadLinks) and the
// query designer use, so that the two readers cannot drift apart.
#pragma once

#include "engine/profilefile.h"
#include "query/linktext.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace links {

// The link file of the alias: AliasPath of the alias, the alias name as
// given, and ".INI". An existing file whose name differs only in case is the
// one used, as the original case-blind file system found it.
QString linkFilePath(const QString& alias);

// The names a link may hold (linktext.h).
using query::isLinkableFieldName;
using query::isLinkableTableName;

// A stored link in both its forms: the link text ("@", as the file and the
// link list hold it) and the join text ("=", as a link line is named).
struct StoredLink {
    QString linkText;
    QString joinText;
};
// The one conversion between the two forms: the first "@" turned to "=".
StoredLink storedLinkOf(const QString& linkText);

class LinkFileReader {
public:
    // A missing file reads as one without sections.
    explicit LinkFileReader(const QString& path);
    explicit LinkFileReader(engine::ProfileFile file);

    // True when the table's section exists and holds at least one key.
    bool hasKeys(const QString& table) const;
    // The values of the keys OTHER.1, OTHER.2 ... of the table's section, up
    // to the first missing or empty one.
    QStringList paths(const QString& table, const QString& other) const;
    // Why the stored path `value` under the key OTHER.n of the section of
    // `table` is damaged; empty when its links lead from `table` to `other`,
    // each from the table the one before it reached, or when it holds no
    // link at all. A table name holding a control character (a NUL ...)
    // damages the path too; the reason shows it escaped.
    static QString pathFault(QStringView value, const QString& table, const QString& other);
    // The links of one value, in both forms: its pieces between "#". A piece
    // that is not a well-formed link text (cut, edited by hand, without "@")
    // is left out.
    static std::vector<StoredLink> storedLinks(QStringView value);
    // The join texts of the same links.
    static QStringList joinTexts(QStringView value);
    // Every link that the sections of the listed tables hold under the keys
    // of other listed tables (their paths, as paths() gives them, taken
    // apart): tables in list order, then keys in list order and by number.
    // Each link comes once, compared without regard to the case of a..z,
    // and not at all when `known` holds its join text so folded.
    std::vector<StoredLink> links(const QStringList& tables, const QSet<QString>& known = {}) const;

private:
    engine::ProfileFile file_;
};

// The letters a..z as capitals and nothing else (engine::upperAscii), the
// comparison the link list is kept by.
QString linkFoldOf(QStringView text);

// The order SaveLinks sorts the link list in: case-insensitive by Unicode
// case folding, then by exact text, the same on every machine and locale.
bool linkTextLess(const QString& a, const QString& b);

// The sections SaveLinks writes, computed from the sorted link list with
// tables as numbers and each link and table name encoded once, so the work
// grows with the size of what is written.
class LinkGraph {
public:
    explicit LinkGraph(const QStringList& sortedLinks);
    // The table's section, in the encoding of the file it goes into.
    engine::ProfileBlock sectionBlock(const QString& table, const engine::ProfileFile& file) const;

private:
    struct Link {
        int first; // the table before the first point
        int second; // the table after the first "@", up to the next point
        engine::ProfileText text;
    };
    int tableNumber(const QString& name);

    std::vector<Link> links_; // those with "@", in sorted order
    std::vector<engine::ProfileText> tableNames_; // by table number
    std::vector<int> foldedOf_; // table number -> number of its name with a..z as capitals
    QHash<QString, int> numbers_; // exact name -> table number
    QHash<QString, int> foldedNumbers_;
    std::vector<std::vector<int>> linksOf_; // table number -> its links
    std::vector<std::vector<int>> linksOfFolded_;
};

// Appends to links the join texts of every link that the sections of the
// listed tables hold under the keys of other listed tables, each once
// (compared without regard to the case of a..z). The caller clears links.
void LoadLinks(const QString& alias, const QStringList& tables, QStringList& links);
void LoadLinksFromFile(const QString& path, const QStringList& tables, QStringList& links);
void LoadLinksFromReader(const LinkFileReader& reader, const QStringList& tables, QStringList& links);
// The same links in both forms.
std::vector<StoredLink> LoadStoredLinks(const QString& alias, const QStringList& tables);

// Sorts the link texts in place, then rewrites the section of every listed
// table from them; other sections and lines stay as they were. The new file
// replaces the old one at once; a failure throws an engine::EngineError
// naming the link file and leaves the old file whole.
void SaveLinks(const QString& alias, const QStringList& tables, QStringList& links);
void SaveLinksToFile(const QString& path, const QStringList& tables, QStringList& links);

} // namespace links
