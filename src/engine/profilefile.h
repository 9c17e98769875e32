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
// (engine::codepages' table of it)
// with CR LF line ends. A file is read as UTF-8 when it starts with a UTF-8
// byte order mark or is valid UTF-8 holding non-ASCII bytes, otherwise as
// code page 1255 (ASCII reads the same either way). A rewritten file keeps
// its encoding and line ends. A new file is code page 1255 with CR LF, so the
// original system's readers keep finding Hebrew table names; a file that must
// hold a character code page 1255 cannot represent is written as UTF-8, and
// so is one whose code page 1255 bytes would happen to read as UTF-8.
//
// A whole section can also be replaced by a ProfileBlock: its lines are
// made from ProfileTexts, each checked and encoded once however many lines
// it stands in, so the encoding and the checks are decided once a text and
// once a block, and the block's bytes are spliced between the raw lines.
// The file written is the one the same eraseSection and writeString calls
// would give.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <span>
#include <string>
#include <vector>

namespace engine {

class ProfileBlock;

// A hash of a text's UTF-16 units (FNV-1a), cheap for the short names of
// keys and tables; the one the file's key index is made with.
size_t unitHash(QStringView text);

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
    // Bytes of a value as forEachValue gives them, decoded as readString would.
    static QString decodeValue(QByteArrayView bytes, Encoding encoding) { return decodeText(bytes, encoding); }
    LineEnd lineEnd() const { return lineEnd_; }

    // The lines of a profile file's bytes as text, read in the file's
    // encoding as above, without their line ends: for readers with rules of
    // their own over the lines (the alias registry's), so that every profile
    // file is decoded alike.
    static QStringList textLines(QByteArrayView bytes);
    // The one case rule of section and key names: blanks trimmed, then case
    // folded; two names are the same when their folded forms are.
    static QString foldName(QStringView name);

    QStringList sectionNames() const;
    bool hasSection(const QString& section) const;
    // True when the section exists and holds at least one key.
    bool hasKeys(const QString& section) const;
    // The keys of the section in file order, each once (as first written).
    QStringList keyNames(const QString& section) const;
    QString readString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    // Every key of the section readString would find (the first of repeated
    // keys), in no particular order: its folded form (trimmed, case folded)
    // and its value as bytes in the given encoding, valid during the call.
    // For readers of large files that need not decode every value.
    void forEachValue(
        const QString& section,
        const std::function<void(const QString& foldedKey, QByteArrayView value, Encoding encoding)>& visit) const;

    // Throws an engine::EngineError for a section or key the file could not
    // give back (empty, a line break, "=" in a key ...) or a value with a
    // line break. Values with outer blanks or outer quotes are written quoted
    // so that they read back unchanged.
    void writeString(const QString& section, const QString& key, const QString& value);
    // Removes every section of that name with all its lines.
    void eraseSection(const QString& section);
    // eraseSection(block's section), then a new section at the end holding
    // the block's lines; an empty block only erases.
    void replaceSection(ProfileBlock block);

private:
    friend class ProfileBlock;
    // A replaced section's lines as bytes in one encoding, with what the
    // UTF-8 look of the whole file needs to know of them.
    struct BlockBytes {
        QByteArray bytes;
        Encoding encoding = Encoding::Cp1255;
        bool validUtf8 = true; // as UTF-8, were they read so
        bool nonAscii = false;
    };
    // Whether written bytes would read as UTF-8: all valid and some not ASCII.
    struct Utf8Look {
        bool valid = true;
        bool nonAscii = false;
        void add(QByteArrayView bytes);
    };
    enum class Kind { Other, Header, Entry };
    enum class Terminator { None, Lf, CrLf };
    struct Line {
        QString text; // decoded, without its line end, once changed (else read from the bytes)
        qsizetype rawStart = 0; // the bytes read (without line end) in source_,
        qsizetype rawSize = 0; // unless changed
        bool changed = false;
        Kind kind = Kind::Other;
        Terminator terminator = Terminator::None;
    };
    // Folded key -> line of its first entry: open addressing on a hash of
    // the folded key, which an ASCII key gets from its bytes without being
    // made a text; folded texts are made only to tell apart keys of one hash.
    class KeyIndex {
    public:
        bool isEmpty() const { return count_ == 0; }
        // The line of the hash that `same` accepts, or -1.
        template <typename Same> qsizetype find(size_t hash, const Same& same) const
        {
            if (slots_.empty())
                return -1;
            const size_t mask = slots_.size() - 1;
            for (size_t i = hash & mask;; i = (i + 1) & mask) {
                const Slot& slot = slots_[i];
                if (slot.line < 0)
                    return -1;
                if (slot.hash == hash && same(slot.line))
                    return slot.line;
            }
        }
        // For a key not yet held.
        void add(size_t hash, qsizetype line);
        template <typename Visit> void forEachLine(const Visit& visit) const
        {
            for (const Slot& slot : slots_)
                if (slot.line >= 0)
                    visit(slot.line);
        }

    private:
        struct Slot {
            size_t hash = 0;
            qsizetype line = -1;
        };
        void place(const Slot& slot);
        std::vector<Slot> slots_;
        qsizetype count_ = 0;
    };
    struct Section {
        QString name; // empty for the lines before the first header
        bool erased = false;
        bool separated = false; // a new section: a blank line before it unless one is there
        std::vector<Line> lines; // the header line first, except in the preamble
        KeyIndex keys;
        qsizetype lastEntry = -1; // where a new key goes after
        BlockBytes block; // after the header, when hasBlock
        bool hasBlock = false;
    };

    static ProfileFile parse(QByteArray bytes);
    // How a file's bytes are read: their encoding, where the text begins
    // (after a UTF-8 byte order mark), and whether they are all ASCII.
    struct ReadEncoding {
        Encoding encoding;
        qsizetype start;
        bool bom;
        bool ascii;
    };
    static ReadEncoding readEncodingOf(QByteArrayView bytes);
    template <typename Visit> static void forEachRawLine(QByteArrayView bytes, qsizetype pos, const Visit& visit);
    void appendLine(QByteArrayView raw, qsizetype rawStart, Terminator terminator);
    static QString foldBytes(QByteArrayView bytes, Encoding encoding);
    QString foldedKey(const Line& entry) const;
    void foldedKeyInto(const Line& entry, QString& out) const;
    qsizetype findKey(const Section& section, const QString& foldedKey, size_t hash) const;
    void addKeyOnce(Section& section, const QString& foldedKey, qsizetype line) const;
    QByteArrayView rawBytes(const Line& line) const;
    QString lineText(const Line& line) const;
    bool isBlankLine(const Line& line) const;
    QByteArrayView rawValue(const Line& line) const;
    static QString decodeText(QByteArrayView bytes, Encoding encoding);
    static QString decodeBlock(const BlockBytes& block) { return decodeText(block.bytes, block.encoding); }
    static void checkSectionName(const QString& section);
    std::vector<Line> blockLines(const BlockBytes& block) const;
    void expandBlock(Section& section) const;
    const Section& readable(const Section& section, Section& expanded) const;
    std::optional<QString> findValue(const QString& section, const QString& key) const;
    Section& newSection(const QString& section);
    void encodeText(QStringView text, Encoding encoding, QByteArray& out) const;
    // Takes each piece as it is; a sink may keep it, since its bytes are shared.
    using ByteSink = std::function<void(const QByteArray&)>;
    void writeBytes(Encoding encoding, Utf8Look* look, const ByteSink& sink) const;
    QByteArray toBytes(Encoding encoding, Utf8Look* look) const;
    Encoding encodingWritten() const;

    QByteArray source_; // the bytes the file was read from
    std::vector<Section> sections_;
    QHash<QString, std::vector<qsizetype>> byName_; // folded name -> sections, in file order
    Encoding readEncoding_ = Encoding::Cp1255;
    bool forceUtf8_ = false; // set when a written text has no code page 1255 form
    bool utf8Bom_ = false;
    bool sourceAscii_ = true; // no byte of source_ is 0x80 or above
    LineEnd lineEnd_ = LineEnd::CrLf;
};

// A text for the lines of ProfileBlocks, with its code page 1255 and UTF-8
// bytes and what the checks of a key or a value ask of it.
class ProfileText {
public:
    explicit ProfileText(QStringView text);
    const QString& text() const { return text_; }

private:
    friend class ProfileBlock;
    QString text_;
    QString folded_;
    QByteArray cp1255_; // complete only when fitsCp1255_
    QByteArray utf8_;
    bool fitsCp1255_ = true;
    bool cp1255ValidUtf8_ = true; // the code page 1255 bytes, read as UTF-8
    bool nonAscii_ = false;
    bool lineBreak_ = false;
    bool equals_ = false;
    size_t foldedHash_ = 0;
};

// The lines of one section, for ProfileFile::replaceSection. It starts in
// the file's encoding and turns to UTF-8 when a text has no code page 1255
// form; the file then does too. The texts given to addEntry stay alive
// while the block is built.
class ProfileBlock {
public:
    ProfileBlock(const ProfileFile& file, QString section);
    const QString& section() const { return section_; }
    bool isEmpty() const { return lines_ == 0; }

    // The line "key=value": the key is keyName followed by keySuffix
    // (ASCII), the value the parts joined by separator (ASCII). Checks and
    // quoting are those of writeString, and a key the block already holds
    // (without regard to case) gets the new value in its own line.
    void addEntry(const ProfileText& keyName, QByteArrayView keySuffix, std::span<const ProfileText* const> valueParts,
                  char separator);
    // Room for that many lines and bytes, when the caller can tell.
    void reserve(qsizetype lines, qsizetype bytes);

private:
    friend class ProfileFile;
    QByteArrayView bytesOf(const ProfileText& text) const;
    void turnToUtf8();
    void replaceValue(qsizetype line, QByteArrayView value);
    void appendValue(std::span<const ProfileText* const> parts, char separator, bool quoted, QByteArray& out);

    QString section_;
    ProfileFile::BlockBytes block_;
    int& lastKeyNamed(const ProfileText& keyName);

    // The keys so far, chained by folded name.
    struct KeyLine {
        qsizetype suffixStart; // in suffixes_
        qsizetype suffixSize;
        qsizetype line;
        int next; // the key before it of the same name, or -1
    };
    std::vector<KeyLine> keyLines_;
    std::string suffixes_;
    // The names so far, open addressing on the hash each text made of its
    // folded form once: a block looks up every line's name, and texts
    // serve many blocks.
    struct NameSlot {
        const ProfileText* name = nullptr;
        int lastKey = -1;
    };
    std::vector<NameSlot> names_;
    qsizetype nameCount_ = 0;
    QByteArray lineEnd_;
    QByteArray scratch_;
    qsizetype lines_ = 0;
};

} // namespace engine
