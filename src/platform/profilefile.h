// Profile (INI) files with the semantics of the Windows profile functions:
// sections and keys found without regard to case, a write replaces a key's
// value in place or adds the key at the end of its section, a new section
// goes to the end of the file, and every line the caller did not change
// (other sections, comments, blank lines, their order) is written back as
// the bytes it was read from.
//
// Reading is lenient, since the files are edited by hand: a line that is
// neither a section header, a comment nor "key=value" is kept but never read;
// the first of repeated keys wins; lines may be of any length.
//
// Encoding: files written by the original Windows system are code page 1255
// with CR LF line ends. A file is read as UTF-8 when it starts with a UTF-8
// byte order mark or is valid UTF-8 holding non-ASCII bytes, otherwise as
// code page 1255 (ASCII reads the same either way). A rewritten file keeps
// its encoding and line ends. A new file is code page 1255 with CR LF, so the
// original system's readers keep finding Hebrew table names; a file that must
// hold a character code page 1255 cannot represent is written as UTF-8, and
// so is one whose code page 1255 bytes would happen to read as UTF-8.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// Code page 1255 (Windows Hebrew). Bytes the code page leaves undefined read
// as U+FFFD.
QString decodeCp1255(QByteArrayView bytes);
// False when some character has no code page 1255 byte; out is then partial.
bool encodeCp1255(QStringView text, QByteArray& out);
bool isCp1255Text(QStringView text);

class ProfileFile {
public:
    enum class Encoding { Cp1255, Utf8 };
    enum class LineEnd { CrLf, Lf };

    // An empty file (a new one, or a missing one).
    ProfileFile();
    static ProfileFile fromBytes(QByteArrayView bytes);
    // A missing file reads as an empty one; a file that exists but cannot be
    // read throws an engine::EngineError naming it.
    static ProfileFile load(const QString& path);

    QByteArray toBytes() const;
    // Writes the whole file beside the old one, flushes it to the disk and
    // renames it over the old one, so a failure at any point leaves the old
    // file whole. Throws an engine::EngineError naming the file.
    void save(const QString& path) const;

    Encoding encoding() const;
    LineEnd lineEnd() const { return lineEnd_; }

    QStringList sectionNames() const;
    bool hasSection(const QString& section) const;
    // True when the section exists and holds at least one key.
    bool hasKeys(const QString& section) const;
    // The keys of the section in file order, each once (as first written).
    QStringList keyNames(const QString& section) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;

    // Throws an engine::EngineError for a section or key the file could not
    // give back (empty, a line break, "=" in a key ...) or a value with a
    // line break. Values with outer blanks or outer quotes are written quoted
    // so that they read back unchanged.
    void writeString(const QString& section, const QString& key, const QString& value);
    // Removes every section of that name with all its lines.
    void eraseSection(const QString& section);

private:
    enum class Kind { Other, Header, Entry };
    enum class Terminator { None, Lf, CrLf };
    struct Line {
        QString text; // decoded, without its line end
        qsizetype rawStart = 0; // the bytes read (without line end) in source_,
        qsizetype rawSize = 0; // unless changed
        bool changed = false;
        Kind kind = Kind::Other;
        Terminator terminator = Terminator::None;
    };
    struct Section {
        QString name; // empty for the lines before the first header
        bool erased = false;
        bool separated = false; // a new section: a blank line before it unless one is there
        std::vector<Line> lines; // the header line first, except in the preamble
        QHash<QString, qsizetype> keys; // folded key -> line of its first entry
        qsizetype lastEntry = -1; // where a new key goes after
    };

    static ProfileFile parse(QByteArray bytes);
    void appendLine(QString decoded, qsizetype rawStart, qsizetype rawSize, Terminator terminator);
    const Line* findEntry(const QString& section, const QString& key) const;
    Section& newSection(const QString& section);
    void encodeText(QStringView text, Encoding encoding, QByteArray& out) const;
    QByteArray toBytes(Encoding encoding) const;

    QByteArray source_; // the bytes the file was read from
    std::vector<Section> sections_;
    QHash<QString, std::vector<qsizetype>> byName_; // folded name -> sections, in file order
    Encoding readEncoding_ = Encoding::Cp1255;
    bool forceUtf8_ = false; // set when a written text has no code page 1255 form
    bool utf8Bom_ = false;
    LineEnd lineEnd_ = LineEnd::CrLf;
};

} // namespace platform
