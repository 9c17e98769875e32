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

#include "platform/profilefile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace links {

// The link file of the alias: AliasPath of the alias, the alias name as
// given, and ".INI". An existing file whose name differs only in case is the
// one used, as the original case-blind file system found it.
QString linkFilePath(const QString& alias);

// A field may be linked only when its name can stand between the quotes of a
// field reference and come back whole: not empty, and none of "@", "#", "=",
// a double quote or a line break.
bool isLinkableFieldName(const QString& name);
// Likewise for a table: its name is also the start of keys and a section
// name, so besides those characters it may hold no point, may not begin
// with "[" or ";" and has no blanks at its ends.
bool isLinkableTableName(const QString& name);

// The two field references of a link (or join) text. False unless the text is
// exactly TABLE."FIELD"<separator>TABLE."FIELD" with linkable names.
struct LinkEnds {
    QString firstTable, firstField, secondTable, secondField;
};
bool parseLinkText(QStringView text, QChar separator, LinkEnds& ends);

class LinkFileReader {
public:
    // A missing file reads as one without sections.
    explicit LinkFileReader(const QString& path);
    explicit LinkFileReader(platform::ProfileFile file);

    // True when the table's section exists and holds at least one key.
    bool hasKeys(const QString& table) const;
    // The values of the keys OTHER.1, OTHER.2 ... of the table's section, up
    // to the first missing or empty one.
    QStringList paths(const QString& table, const QString& other) const;
    // The join texts of one value: its pieces between "#", each with its
    // first "@" turned into "=". A piece that is not a well-formed link text
    // (cut, edited by hand, without "@") is left out.
    static QStringList joinTexts(QStringView value);

private:
    platform::ProfileFile file_;
};

// The order SaveLinks sorts the link list in: case-insensitive by Unicode
// case folding, then by exact text, the same on every machine and locale.
bool linkTextLess(const QString& a, const QString& b);

// The keys and values of the sections SaveLinks writes, computed from the
// sorted link list with the links looked up by table, so the work grows with
// the size of what is written.
struct SectionEntry {
    QString key;
    QString value;
};
class LinkGraph {
public:
    explicit LinkGraph(const QStringList& sortedLinks);
    std::vector<SectionEntry> sectionEntries(const QString& table) const;

private:
    struct Link {
        QString text;
        QString firstTable; // before the first point
        QString secondTable; // after the first "@", up to the next point
    };
    std::vector<Link> links_;
    QHash<QString, std::vector<qsizetype>> byLowerTable_; // ASCII lower case
    QHash<QString, std::vector<qsizetype>> byTable_; // exact
};

// Appends to links the join texts of every link that the sections of the
// listed tables hold under the keys of other listed tables, each once
// (compared without regard to the case of a..z). The caller clears links.
void LoadLinks(const QString& alias, const QStringList& tables, QStringList& links);
void LoadLinksFromFile(const QString& path, const QStringList& tables, QStringList& links);
void LoadLinksFromReader(const LinkFileReader& reader, const QStringList& tables, QStringList& links);

// Sorts the link texts in place, then rewrites the section of every listed
// table from them; other sections and lines stay as they were. The new file
// replaces the old one at once; a failure throws an engine::EngineError
// naming the link file and leaves the old file whole.
void SaveLinks(const QString& alias, const QStringList& tables, QStringList& links);
void SaveLinksToFile(const QString& path, const QStringList& tables, QStringList& links);

} // namespace links
