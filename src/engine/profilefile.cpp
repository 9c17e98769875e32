// Profile files: parsing into sections of lines, the lookups, and writing
// back with the unchanged lines as their original bytes.
#include "profilefile.h"

#include "engine/codepages.h"
#include "engine/engineerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace engine {
namespace {

// The code page of the files the original system wrote; the module's tables
// are made once a process, so one page serves every file.
const engine::codepages::CodePage& cp1255()
{
    static const engine::codepages::CodePage page(1255);
    return page;
}

QString decodeCp1255(QByteArrayView bytes)
{
    return cp1255().decode(bytes);
}

// False when some character has no code page 1255 byte; out then holds "?" for it.
bool encodeCp1255(QStringView text, QByteArray& out)
{
    return cp1255().encodeInto(text, out);
}

bool isCp1255Text(QStringView text)
{
    return cp1255().canEncode(text);
}

// Whether the bytes are valid UTF-8, and whether they hold more than ASCII.
bool isValidUtf8(QByteArrayView bytes, bool& hasNonAscii)
{
    hasNonAscii = engine::codepages::hasNonAscii(bytes);
    return !hasNonAscii || engine::codepages::isValidUtf8(bytes);
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\v' || u == u'\f';
}

// The profile functions trim blanks only, not every Unicode space.
QStringView trimBlanks(QStringView s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

QByteArrayView trimBlankBytes(QByteArrayView s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    qsizetype begin = 0, end = s.size();
    while (begin < end && blank(s[begin]))
        ++begin;
    while (end > begin && blank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

QString fold(QStringView name)
{
    return trimBlanks(name).toString().toCaseFolded();
}

// The hash of a folded key over its UTF-16 units (FNV-1a), so that an
// ASCII key's bytes with A..Z lowered hash as its folded text does.
constexpr size_t unitHashStart = 0xcbf29ce484222325ULL;

size_t addUnit(size_t hash, char16_t unit)
{
    return (hash ^ unit) * 0x100000001b3ULL;
}

size_t finishHash(size_t hash)
{
    return hash ^ (hash >> 31);
}

// False for a key with a byte above ASCII, whose folding needs its text.
bool asciiFoldedHash(QByteArrayView key, size_t& hash)
{
    size_t h = unitHashStart;
    for (char c : key) {
        if (uchar(c) >= 0x80)
            return false;
        h = addUnit(h, char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
    hash = finishHash(h);
    return true;
}

// indexOf of one byte by memchr: Qt's takes its general search for it.
qsizetype findByte(QByteArrayView bytes, char c, qsizetype from = 0)
{
    if (from >= bytes.size())
        return -1;
    const void* at = std::memchr(bytes.data() + from, c, size_t(bytes.size() - from));
    return at ? static_cast<const char*>(at) - bytes.data() : -1;
}

// Where the first "=" of an entry line read from the file stands.
qsizetype equalsIn(QByteArrayView raw)
{
    return static_cast<const char*>(std::memchr(raw.data(), '=', size_t(raw.size()))) - raw.data();
}

QStringView entryKey(QStringView text)
{
    const qsizetype equals = text.indexOf(u'=');
    return trimBlanks(text.left(equals));
}

QString entryValue(QStringView text)
{
    const qsizetype equals = text.indexOf(u'=');
    QStringView value = trimBlanks(text.sliced(equals + 1));
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        value = value.sliced(1, value.size() - 2);
    return value.toString();
}

bool hasLineBreak(QStringView s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

engine::EngineError badKey(const QString& key)
{
    return engine::EngineError(QStringLiteral("The key \"%1\" cannot be stored in a profile file.").arg(key));
}

engine::EngineError badValue(const QString& key)
{
    return engine::EngineError(QStringLiteral("The value of the key \"%1\" cannot hold a line break.").arg(key));
}

QString quotedIfNeeded(const QString& value)
{
    const bool outerBlank = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool outerQuotes =
        value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'');
    return (outerBlank || outerQuotes) ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

} // namespace

size_t unitHash(QStringView text)
{
    size_t hash = unitHashStart;
    for (QChar c : text)
        hash = addUnit(hash, c.unicode());
    return finishHash(hash);
}

ProfileFile::ProfileFile()
{
    sections_.push_back(Section{});
}

ProfileFile ProfileFile::fromBytes(QByteArrayView bytes)
{
    return parse(bytes.toByteArray());
}

ProfileFile::ReadEncoding ProfileFile::readEncodingOf(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {Encoding::Utf8, 3, true, true}; // a marked file is UTF-8 whatever its bytes look like
    bool nonAscii = false;
    const Encoding encoding = (isValidUtf8(bytes, nonAscii) && nonAscii) ? Encoding::Utf8 : Encoding::Cp1255;
    return {encoding, 0, false, !nonAscii};
}

// Calls visit(line, start, terminator) for each line from `pos` on, the line
// without its line end ("\n", or "\r\n").
template <typename Visit> void ProfileFile::forEachRawLine(QByteArrayView bytes, qsizetype pos, const Visit& visit)
{
    while (pos < bytes.size()) {
        qsizetype end = findByte(bytes, '\n', pos);
        Terminator terminator = Terminator::Lf;
        qsizetype next = end + 1;
        if (end < 0) {
            end = bytes.size();
            next = end;
            terminator = Terminator::None;
        } else if (end > pos && bytes[end - 1] == '\r') {
            --end;
            terminator = Terminator::CrLf;
        }
        visit(bytes.sliced(pos, end - pos), pos, terminator);
        pos = next;
    }
}

ProfileFile ProfileFile::parse(QByteArray source)
{
    ProfileFile file;
    file.source_ = std::move(source);
    QByteArrayView bytes(file.source_);
    const ReadEncoding read = readEncodingOf(bytes);
    file.readEncoding_ = read.encoding;
    file.utf8Bom_ = read.bom;
    file.sourceAscii_ = read.ascii;
    const qsizetype pos = read.start;
    const qsizetype firstBreak = bytes.indexOf('\n', pos);
    file.lineEnd_ = (firstBreak > pos && bytes[firstBreak - 1] == '\r') || firstBreak < 0 ? LineEnd::CrLf : LineEnd::Lf;
    forEachRawLine(bytes, pos, [&file](QByteArrayView line, qsizetype start, Terminator terminator) {
        file.appendLine(line, start, terminator);
    });
    return file;
}

QStringList ProfileFile::textLines(QByteArrayView bytes)
{
    const ReadEncoding read = readEncodingOf(bytes);
    QStringList lines;
    forEachRawLine(bytes, read.start,
                   [&](QByteArrayView line, qsizetype, Terminator) { lines.append(decodeText(line, read.encoding)); });
    return lines;
}

QString ProfileFile::foldName(QStringView name)
{
    return fold(name);
}

// Lines are taken apart on their bytes: every character that marks a part
// is ASCII, which both encodings give as itself, so only the names and keys
// are decoded here and values only when read.
void ProfileFile::appendLine(QByteArrayView raw, qsizetype rawStart, Terminator terminator)
{
    Line line{QString(), rawStart, raw.size(), false, Kind::Other, terminator};
    const QByteArrayView trimmed = trimBlankBytes(raw);
    if (trimmed.startsWith('[')) {
        line.kind = Kind::Header;
        Section section;
        // The name runs to the last "]"; a header without one runs to the line's end,
        // so that the keys below a damaged header stay with their own section.
        const qsizetype close = trimmed.lastIndexOf(']');
        section.name =
            decodeText(trimBlankBytes(close > 0 ? trimmed.sliced(1, close - 1) : trimmed.sliced(1)), readEncoding_);
        section.lastEntry = 0;
        section.lines.push_back(std::move(line));
        // A header without a name starts a section nobody can look up.
        if (!section.name.isEmpty())
            byName_[fold(section.name)].push_back(qsizetype(sections_.size()));
        sections_.push_back(std::move(section));
        return;
    }
    Section& current = sections_.back();
    const qsizetype equals = trimmed.startsWith(';') ? -1 : findByte(trimmed, '=');
    if (equals > 0 && !current.name.isEmpty()) {
        // The blanks trimmed before it hold no "=", so this is the line's first.
        const QByteArrayView key = trimBlankBytes(trimmed.first(equals));
        if (!key.isEmpty()) {
            line.kind = Kind::Entry;
            const qsizetype index = qsizetype(current.lines.size());
            // The first of repeated keys wins; an ASCII key is folded as a
            // text only when another has its hash.
            size_t hash = 0;
            QString folded;
            if (!asciiFoldedHash(key, hash)) {
                folded = foldBytes(key, readEncoding_);
                hash = unitHash(folded);
            }
            const auto same = [&](qsizetype at) {
                if (folded.isNull())
                    folded = foldBytes(key, readEncoding_);
                return foldedKey(current.lines[size_t(at)]) == folded;
            };
            if (current.keys.find(hash, same) < 0)
                current.keys.add(hash, index);
            current.lastEntry = index;
        }
    }
    current.lines.push_back(std::move(line));
}

QByteArrayView ProfileFile::rawBytes(const Line& line) const
{
    return QByteArrayView(source_).sliced(line.rawStart, line.rawSize);
}

QString ProfileFile::lineText(const Line& line) const
{
    return line.changed ? line.text : decodeText(rawBytes(line), readEncoding_);
}

bool ProfileFile::isBlankLine(const Line& line) const
{
    return line.changed ? trimBlanks(line.text).isEmpty() : trimBlankBytes(rawBytes(line)).isEmpty();
}

// The value of a line read from the file, as entryValue takes it from the text.
QByteArrayView ProfileFile::rawValue(const Line& line) const
{
    const QByteArrayView raw = rawBytes(line);
    QByteArrayView value = trimBlankBytes(raw.sliced(equalsIn(raw) + 1));
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
        value = value.sliced(1, value.size() - 2);
    return value;
}

void ProfileFile::forEachValue(const QString& section,
                               const std::function<void(const QString&, QByteArrayView, Encoding)>& visit) const
{
    const auto it = byName_.constFind(fold(section));
    if (it == byName_.cend())
        return;
    const bool repeated = it->size() > 1;
    QSet<QString> seen; // a repeated section's keys shadowed by an earlier one
    QString folded; // one buffer for every key
    for (qsizetype index : *it) {
        Section expanded;
        const Section& s = readable(sections_[size_t(index)], expanded);
        s.keys.forEachLine([&](qsizetype at) {
            const Line& line = s.lines[size_t(at)];
            foldedKeyInto(line, folded);
            if (repeated) {
                if (seen.contains(folded))
                    return;
                seen.insert(folded);
            }
            if (!line.changed) {
                visit(folded, rawValue(line), readEncoding_);
            } else {
                const QByteArray value = entryValue(line.text).toUtf8();
                visit(folded, value, Encoding::Utf8);
            }
        });
    }
}

ProfileFile ProfileFile::load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return ProfileFile();
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw engine::EngineError(QStringLiteral("Cannot read the file %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw engine::EngineError(QStringLiteral("Cannot read the file %1: %2").arg(path, file.errorString()));
    return parse(bytes);
}

QString ProfileFile::decodeText(QByteArrayView bytes, Encoding encoding)
{
    return encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : decodeCp1255(bytes);
}

// The folded key of an entry line, as fold() of its key's text.
QString ProfileFile::foldedKey(const Line& entry) const
{
    QString folded;
    foldedKeyInto(entry, folded);
    return folded;
}

// The same into `out`, reusing its buffer for an ASCII key.
void ProfileFile::foldedKeyInto(const Line& entry, QString& out) const
{
    if (entry.changed) {
        out = fold(entryKey(entry.text));
        return;
    }
    const QByteArrayView raw = rawBytes(entry);
    const QByteArrayView key = trimBlankBytes(raw.first(equalsIn(raw)));
    out.resize(key.size());
    QChar* at = out.data();
    for (char c : key) {
        if (uchar(c) >= 0x80) {
            out = fold(decodeText(key, readEncoding_));
            return;
        }
        *at++ = QLatin1Char(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
    }
}

qsizetype ProfileFile::findKey(const Section& section, const QString& folded, size_t hash) const
{
    return section.keys.find(hash, [&](qsizetype at) { return foldedKey(section.lines[size_t(at)]) == folded; });
}

void ProfileFile::addKeyOnce(Section& section, const QString& folded, qsizetype line) const
{
    const size_t hash = unitHash(folded);
    if (findKey(section, folded, hash) < 0)
        section.keys.add(hash, line);
}

void ProfileFile::KeyIndex::place(const Slot& slot)
{
    const size_t mask = slots_.size() - 1;
    size_t i = slot.hash & mask;
    while (slots_[i].line >= 0)
        i = (i + 1) & mask;
    slots_[i] = slot;
}

void ProfileFile::KeyIndex::add(size_t hash, qsizetype line)
{
    if (2 * (count_ + 1) > qsizetype(slots_.size())) {
        std::vector<Slot> old(std::max<size_t>(32, 2 * slots_.size()));
        slots_.swap(old);
        for (const Slot& slot : old)
            if (slot.line >= 0)
                place(slot);
    }
    place({hash, line});
    ++count_;
}

// fold() of the decoded bytes, with ASCII made in one step.
QString ProfileFile::foldBytes(QByteArrayView bytes, Encoding encoding)
{
    if (engine::codepages::hasNonAscii(bytes))
        return fold(decodeText(bytes, encoding));
    QString folded(bytes.size(), Qt::Uninitialized);
    QChar* out = folded.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        out[i] = QLatin1Char(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
    }
    return folded;
}

ProfileFile::Encoding ProfileFile::encoding() const
{
    return forceUtf8_ ? Encoding::Utf8 : readEncoding_;
}

void ProfileFile::encodeText(QStringView text, Encoding encoding, QByteArray& out) const
{
    if (encoding == Encoding::Utf8)
        out.append(text.toUtf8());
    else
        encodeCp1255(text, out);
}

void ProfileFile::Utf8Look::add(QByteArrayView bytes)
{
    if (!valid)
        return;
    bool more = false;
    valid = isValidUtf8(bytes, more);
    nonAscii = nonAscii || more;
}

void ProfileFile::writeBytes(Encoding encoding, Utf8Look* look, const ByteSink& sink) const
{
    // Lines gather in out; a block goes to the sink as it is, without a copy.
    QByteArray out;
    if (encoding == Encoding::Utf8 && utf8Bom_)
        out.append("\xEF\xBB\xBF");
    const char* lineEnd = lineEnd_ == LineEnd::CrLf ? "\r\n" : "\n";
    bool openLine = false; // the last line written had no line end
    bool afterBlank = true; // nothing written yet, or a blank line last
    // Every piece below starts and ends at a line, next to ASCII line ends, so
    // the UTF-8 look of the whole is that of its pieces taken one by one.
    for (const Section& section : sections_) {
        if (section.erased)
            continue;
        // The blank line between sections is decided here, on what comes
        // before, so the order of erasing and writing does not change it.
        if (section.separated && !afterBlank) {
            if (openLine)
                out.append(lineEnd);
            out.append(lineEnd);
            openLine = false;
        }
        for (const Line& line : section.lines) {
            if (openLine)
                out.append(lineEnd);
            afterBlank = isBlankLine(line);
            const qsizetype start = out.size();
            if (!line.changed && encoding == readEncoding_) {
                out.append(source_.constData() + line.rawStart, line.rawSize);
                if (look && !sourceAscii_)
                    look->add(QByteArrayView(out).sliced(start));
            } else {
                encodeText(lineText(line), encoding, out);
                if (look)
                    look->add(QByteArrayView(out).sliced(start));
            }
            switch (line.terminator) {
            case Terminator::None:
                break;
            case Terminator::Lf:
                out.append('\n');
                break;
            case Terminator::CrLf:
                out.append("\r\n");
                break;
            }
            openLine = line.terminator == Terminator::None;
        }
        if (section.hasBlock) {
            const BlockBytes& block = section.block;
            if (block.encoding == encoding) {
                sink(out);
                out.clear();
                sink(block.bytes);
                if (look && !(block.validUtf8 && !block.nonAscii)) {
                    look->valid = look->valid && block.validUtf8;
                    look->nonAscii = look->nonAscii || block.nonAscii;
                }
            } else {
                const qsizetype start = out.size();
                encodeText(decodeBlock(block), encoding, out);
                if (look)
                    look->add(QByteArrayView(out).sliced(start));
            }
            afterBlank = false;
            openLine = false;
        }
        if (out.size() >= (1 << 20)) {
            sink(out);
            out.clear();
        }
    }
    sink(out);
}

QByteArray ProfileFile::toBytes(Encoding encoding, Utf8Look* look) const
{
    QByteArray bytes;
    writeBytes(encoding, look, [&bytes](const QByteArray& piece) { bytes.append(piece); });
    return bytes;
}

ProfileFile::Encoding ProfileFile::encodingWritten() const
{
    const Encoding chosen = encoding();
    if (chosen == Encoding::Utf8 || utf8Bom_)
        return chosen;
    // Code page 1255 bytes that happen to form UTF-8 would be read back
    // as UTF-8; such a file is written as UTF-8 instead.
    Utf8Look look;
    writeBytes(chosen, &look, [](const QByteArray&) {});
    return look.valid && look.nonAscii ? Encoding::Utf8 : chosen;
}

QByteArray ProfileFile::toBytes() const
{
    return toBytes(encodingWritten(), nullptr);
}

namespace {

// A new file beside the one it replaces, renamed over it once complete: the
// bytes are flushed to the disk before the rename and the directory after
// it, the two flushes a replaced or new file needs to survive a crash. Each
// flush is a round trip to the disk; QSaveFile's commit flushes the data once
// more, and without reporting a failure of it, so it is not used here.
class FileReplacement {
public:
    explicit FileReplacement(const QString& path) : path_(path), target_(finalTarget(path)) { }
    ~FileReplacement()
    {
        if (handle_ >= 0)
            ::close(handle_);
        if (!temporary_.isEmpty())
            ::unlink(temporary_.constData());
    }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void open()
    {
        const QFileInfo target(target_);
        const QByteArray directory = QFile::encodeName(target.absolutePath());
        const QByteArray name = QFile::encodeName(target.fileName()).left(100);
        // A file marked read-only is kept, whoever may write its folder.
        struct stat existing { };
        if (::stat(QFile::encodeName(target_).constData(), &existing) == 0 && (existing.st_mode & 0222) == 0)
            fail(QStringLiteral("it is read-only. Make the file writable to change it"));
        // Mode 0666 as for any new file (the umask applies); a replaced file's own bits below.
        for (int attempt = 0; attempt < 100 && handle_ < 0; ++attempt) {
            temporary_ = directory + "/." + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            handle_ = ::open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (handle_ < 0) {
                const int error = errno;
                temporary_.clear(); // not made, so not to be removed
                if (error != EEXIST)
                    fail(qt_error_string(error));
            }
        }
        if (handle_ < 0)
            fail(qt_error_string(EEXIST));
        struct stat old { };
        if (::stat(QFile::encodeName(target_).constData(), &old) == 0 && ::fchmod(handle_, old.st_mode & 07777) != 0)
            fail(qt_error_string(errno));
    }

    // Pieces are held as they are (shared, not copied) and written together
    // once they come to a useful size.
    void write(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        pending_.push_back(bytes);
        pendingSize_ += bytes.size();
        if (pendingSize_ >= pendingLimit || pending_.size() >= maxPieces)
            writePending();
    }

    void commit()
    {
        writePending();
        if (::fsync(handle_) != 0)
            fail(QStringLiteral("the data did not reach the disk (%1)").arg(qt_error_string(errno)));
        const int closed = ::close(handle_);
        handle_ = -1;
        if (closed != 0)
            fail(qt_error_string(errno));
        if (::rename(temporary_.constData(), QFile::encodeName(target_).constData()) != 0)
            fail(qt_error_string(errno));
        temporary_.clear();
        // The rename is durable only once the directory itself is on the disk.
        const QByteArray directory = QFile::encodeName(QFileInfo(target_).absolutePath());
        const int directoryHandle = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (directoryHandle >= 0) {
            ::fsync(directoryHandle);
            ::close(directoryHandle);
        }
    }

private:
    static constexpr qsizetype pendingLimit = 64 * 1024;
    static constexpr size_t maxPieces = 64; // well below IOV_MAX

    void writePending()
    {
        std::vector<iovec> pieces;
        pieces.reserve(pending_.size());
        for (const QByteArray& bytes : pending_)
            pieces.push_back({const_cast<char*>(bytes.constData()), size_t(bytes.size())});
        size_t first = 0;
        while (first < pieces.size()) {
            const ssize_t n = ::writev(handle_, pieces.data() + first, int(pieces.size() - first));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail(qt_error_string(n < 0 ? errno : ENOSPC));
            // A short write ends within some piece; the rest goes again.
            size_t written = size_t(n);
            while (first < pieces.size() && written >= pieces[first].iov_len)
                written -= pieces[first++].iov_len;
            if (written > 0) {
                pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + written;
                pieces[first].iov_len -= written;
            }
        }
        pending_.clear();
        pendingSize_ = 0;
    }

    // A symbolic link stays one: the file it leads to is replaced.
    static QString finalTarget(const QString& path)
    {
        QFileInfo file(path);
        for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
            file.setFile(file.symLinkTarget());
        return file.isSymLink() ? path : file.filePath();
    }
    [[noreturn]] void fail(const QString& reason) const
    {
        throw engine::EngineError(QStringLiteral("Cannot write the file %1: %2").arg(path_, reason));
    }

    QString path_;
    QString target_;
    QByteArray temporary_; // removed unless renamed
    std::vector<QByteArray> pending_;
    qsizetype pendingSize_ = 0;
    int handle_ = -1;
};

} // namespace

void ProfileFile::save(const QString& path) const
{
    const Encoding encoding = encodingWritten();
    FileReplacement file(path);
    file.open();
    writeBytes(encoding, nullptr, [&](const QByteArray& bytes) { file.write(bytes); });
    file.commit();
}

QStringList ProfileFile::sectionNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Section& section : sections_) {
        if (section.erased || section.name.isEmpty())
            continue;
        if (!seen.contains(fold(section.name))) {
            seen.insert(fold(section.name));
            names.append(section.name);
        }
    }
    return names;
}

bool ProfileFile::hasSection(const QString& section) const
{
    return byName_.contains(fold(section));
}

bool ProfileFile::hasKeys(const QString& section) const
{
    const auto it = byName_.constFind(fold(section));
    if (it == byName_.cend())
        return false;
    for (qsizetype index : *it) {
        const Section& s = sections_[size_t(index)];
        if (s.hasBlock || !s.keys.isEmpty())
            return true;
    }
    return false;
}

std::vector<ProfileFile::Line> ProfileFile::blockLines(const BlockBytes& block) const
{
    std::vector<Line> lines;
    const Terminator terminator = lineEnd_ == LineEnd::CrLf ? Terminator::CrLf : Terminator::Lf;
    const QString text = decodeBlock(block);
    for (QStringView line : QStringView(text).tokenize(u'\n', Qt::SkipEmptyParts)) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.push_back(Line{line.toString(), 0, 0, true, Kind::Entry, terminator});
    }
    return lines;
}

// A block turned into ordinary changed lines, for the rare writes into a
// replaced section.
void ProfileFile::expandBlock(Section& section) const
{
    if (!section.hasBlock)
        return;
    for (Line& line : blockLines(section.block)) {
        const qsizetype index = qsizetype(section.lines.size());
        addKeyOnce(section, fold(entryKey(line.text)), index);
        section.lastEntry = index;
        section.lines.push_back(std::move(line));
    }
    section.block = {};
    section.hasBlock = false;
}

const ProfileFile::Section& ProfileFile::readable(const Section& section, Section& expanded) const
{
    if (!section.hasBlock)
        return section;
    expanded = section;
    expandBlock(expanded);
    return expanded;
}

QStringList ProfileFile::keyNames(const QString& section) const
{
    QStringList names;
    const auto it = byName_.constFind(fold(section));
    if (it == byName_.cend())
        return names;
    QSet<QString> seen;
    for (qsizetype index : *it) {
        Section expanded;
        for (const Line& line : readable(sections_[size_t(index)], expanded).lines) {
            if (line.kind != Kind::Entry)
                continue;
            const QString text = lineText(line);
            const QStringView key = entryKey(text);
            QString folded = fold(key);
            if (!seen.contains(folded)) {
                seen.insert(std::move(folded));
                names.append(key.toString());
            }
        }
    }
    return names;
}

std::optional<QString> ProfileFile::findValue(const QString& section, const QString& key) const
{
    const auto it = byName_.constFind(fold(section));
    if (it == byName_.cend())
        return std::nullopt;
    const QString folded = fold(key);
    const size_t hash = unitHash(folded);
    for (qsizetype index : *it) {
        Section expanded;
        const Section& s = readable(sections_[size_t(index)], expanded);
        if (const qsizetype at = findKey(s, folded, hash); at >= 0)
            return entryValue(lineText(s.lines[size_t(at)]));
    }
    return std::nullopt;
}

QString ProfileFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return findValue(section, key).value_or(defaultValue);
}

ProfileFile::Section& ProfileFile::newSection(const QString& name)
{
    const Terminator terminator = lineEnd_ == LineEnd::CrLf ? Terminator::CrLf : Terminator::Lf;
    Section section;
    section.name = name;
    section.separated = true;
    section.lastEntry = 0;
    section.lines.push_back(Line{QLatin1Char('[') + name + QLatin1Char(']'), 0, 0, true, Kind::Header, terminator});
    byName_[fold(name)].push_back(qsizetype(sections_.size()));
    sections_.push_back(std::move(section));
    return sections_.back();
}

void ProfileFile::checkSectionName(const QString& section)
{
    if (section.isEmpty() || trimBlanks(section).size() != section.size() || hasLineBreak(section))
        throw engine::EngineError(
            QStringLiteral("The section name \"%1\" cannot be stored in a profile file.").arg(section));
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    checkSectionName(section);
    if (key.isEmpty() || trimBlanks(key).size() != key.size() || hasLineBreak(key) || key.contains(u'=') ||
        key.startsWith(u'[') || key.startsWith(u';'))
        throw badKey(key);
    if (hasLineBreak(value))
        throw badValue(key);

    if (encoding() == Encoding::Cp1255 && !(isCp1255Text(section) && isCp1255Text(key) && isCp1255Text(value)))
        forceUtf8_ = true;

    const QString stored = quotedIfNeeded(value);
    const auto found = byName_.find(fold(section));
    if (found != byName_.end()) {
        const QString folded = fold(key);
        const size_t hash = unitHash(folded);
        for (qsizetype index : *found) {
            Section& s = sections_[size_t(index)];
            expandBlock(s);
            const qsizetype k = findKey(s, folded, hash);
            if (k < 0)
                continue;
            // The key's part of the line stays, so its place in the index does too.
            Line& line = s.lines[size_t(k)];
            const QString text = lineText(line);
            line.text = text.left(text.indexOf(u'=') + 1) + stored;
            line.changed = true;
            return;
        }
    }
    Section& target = found != byName_.end() ? sections_[size_t(found->back())] : newSection(section);
    const Terminator terminator = lineEnd_ == LineEnd::CrLf ? Terminator::CrLf : Terminator::Lf;
    const qsizetype at = target.lastEntry + 1;
    // The line before may be the file's last one, without a line end.
    target.lines.insert(target.lines.begin() + at,
                        Line{key + QLatin1Char('=') + stored, 0, 0, true, Kind::Entry, terminator});
    target.keys.add(unitHash(fold(key)), at);
    target.lastEntry = at;
}

void ProfileFile::eraseSection(const QString& section)
{
    const auto found = byName_.find(fold(section));
    if (found == byName_.end())
        return;
    for (qsizetype index : *found) {
        Section& s = sections_[size_t(index)];
        s.erased = true;
        s.lines = {};
        s.keys = {};
        s.block = {};
        s.hasBlock = false;
    }
    byName_.erase(found);
}

void ProfileFile::replaceSection(ProfileBlock block)
{
    eraseSection(block.section_);
    if (block.isEmpty())
        return;
    if (encoding() == Encoding::Cp1255 && (block.block_.encoding == Encoding::Utf8 || !isCp1255Text(block.section_)))
        forceUtf8_ = true;
    Section& section = newSection(block.section_);
    section.block = std::move(block.block_);
    section.hasBlock = true;
}

ProfileText::ProfileText(QStringView text) : text_(text.toString())
{
    for (QChar c : text_) {
        lineBreak_ = lineBreak_ || c == u'\n' || c == u'\r';
        equals_ = equals_ || c == u'=';
        nonAscii_ = nonAscii_ || c.unicode() >= 0x80;
    }
    if (nonAscii_) {
        folded_ = text_.toCaseFolded();
        fitsCp1255_ = encodeCp1255(text_, cp1255_);
        utf8_ = text_.toUtf8();
        bool more = false;
        cp1255ValidUtf8_ = isValidUtf8(cp1255_, more);
    } else {
        // ASCII folds by A..Z alone and is the same bytes in both encodings.
        folded_ = text_;
        for (QChar& c : folded_)
            if (c.unicode() >= u'A' && c.unicode() <= u'Z')
                c = QChar(char16_t(c.unicode() + 32));
        cp1255_ = text_.toLatin1();
        utf8_ = cp1255_;
    }
    foldedHash_ = qHash(folded_);
}

ProfileBlock::ProfileBlock(const ProfileFile& file, QString section)
    : section_(std::move(section)), lineEnd_(file.lineEnd() == ProfileFile::LineEnd::CrLf ? "\r\n" : "\n")
{
    block_.encoding = file.encoding();
}

QByteArrayView ProfileBlock::bytesOf(const ProfileText& text) const
{
    return block_.encoding == ProfileFile::Encoding::Utf8 ? QByteArrayView(text.utf8_) : QByteArrayView(text.cp1255_);
}

// Every text so far had a code page 1255 form, so the bytes decode to them exactly.
void ProfileBlock::turnToUtf8()
{
    block_.bytes = decodeCp1255(block_.bytes).toUtf8();
    block_.encoding = ProfileFile::Encoding::Utf8;
}

void ProfileBlock::appendValue(std::span<const ProfileText* const> parts, char separator, bool quoted, QByteArray& out)
{
    if (quoted)
        out.append('"');
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.append(separator);
        out.append(bytesOf(*parts[i]));
    }
    if (quoted)
        out.append('"');
}

void ProfileBlock::reserve(qsizetype lines, qsizetype bytes)
{
    block_.bytes.reserve(bytes);
    keyLines_.reserve(size_t(lines));
    if (2 * lines > qsizetype(names_.size()) && nameCount_ == 0) {
        size_t size = 64;
        while (qsizetype(size) < 2 * lines)
            size *= 2;
        names_.assign(size, NameSlot{});
    }
}

void ProfileBlock::replaceValue(qsizetype line, QByteArrayView value)
{
    QByteArray& bytes = block_.bytes;
    qsizetype start = 0;
    for (qsizetype n = 0; n < line; ++n)
        start = bytes.indexOf('\n', start) + 1;
    const qsizetype valueStart = bytes.indexOf('=', start) + 1;
    const qsizetype end = bytes.indexOf('\n', start) + 1 - lineEnd_.size();
    bytes.replace(valueStart, end - valueStart, value);
    // What was replaced may have held the only bytes that decided the look.
    bool more = false;
    block_.validUtf8 = isValidUtf8(bytes, more);
    block_.nonAscii = more;
}

// The chain of the keys of that name; another text may fold to the same
// name ("B" and "b").
int& ProfileBlock::lastKeyNamed(const ProfileText& keyName)
{
    if (2 * (nameCount_ + 1) > qsizetype(names_.size())) {
        std::vector<NameSlot> old(std::max<size_t>(64, 2 * names_.size()));
        names_.swap(old);
        const size_t mask = names_.size() - 1;
        for (const NameSlot& slot : old) {
            if (!slot.name)
                continue;
            size_t i = slot.name->foldedHash_ & mask;
            while (names_[i].name)
                i = (i + 1) & mask;
            names_[i] = slot;
        }
    }
    const size_t mask = names_.size() - 1;
    for (size_t i = keyName.foldedHash_ & mask;; i = (i + 1) & mask) {
        NameSlot& slot = names_[i];
        if (!slot.name) {
            slot.name = &keyName;
            ++nameCount_;
            return slot.lastKey;
        }
        if (slot.name == &keyName ||
            (slot.name->foldedHash_ == keyName.foldedHash_ && slot.name->folded_ == keyName.folded_))
            return slot.lastKey;
    }
}

void ProfileBlock::addEntry(const ProfileText& keyName, QByteArrayView keySuffix,
                            std::span<const ProfileText* const> valueParts, char separator)
{
    if (lines_ == 0)
        ProfileFile::checkSectionName(section_);
    // The key is checked from its parts, so a good one is never put together as a text.
    const QString& name = keyName.text_;
    const auto suffixHas = [&](auto test) { return std::any_of(keySuffix.begin(), keySuffix.end(), test); };
    const bool empty = name.isEmpty() && keySuffix.isEmpty();
    const QChar keyFront = name.isEmpty() ? QLatin1Char(empty ? ' ' : keySuffix.front()) : name.front();
    const QChar keyBack =
        keySuffix.isEmpty() ? (name.isEmpty() ? QLatin1Char(' ') : name.back()) : QLatin1Char(keySuffix.back());
    if (empty || isBlank(keyFront) || isBlank(keyBack) || keyFront == u'[' || keyFront == u';' || keyName.lineBreak_ ||
        keyName.equals_ || suffixHas([](char c) { return uchar(c) >= 0x80 || c == '\n' || c == '\r' || c == '='; }))
        throw badKey(name + QString::fromLatin1(keySuffix));
    // One pass over the value's parts gathers what its checks, its quoting,
    // the block's encoding and look and the line's length need.
    bool lineBreak = false;
    bool fits = keyName.fitsCp1255_;
    bool validUtf8 = keyName.cp1255ValidUtf8_;
    bool nonAscii = keyName.nonAscii_;
    qsizetype size = valueParts.empty() ? 0 : qsizetype(valueParts.size()) - 1;
    qsizetype cp1255Bytes = 0, utf8Bytes = 0;
    for (const ProfileText* part : valueParts) {
        lineBreak = lineBreak || part->lineBreak_;
        fits = fits && part->fitsCp1255_;
        validUtf8 = validUtf8 && part->cp1255ValidUtf8_;
        nonAscii = nonAscii || part->nonAscii_;
        size += part->text_.size();
        cp1255Bytes += part->cp1255_.size();
        utf8Bytes += part->utf8_.size();
    }
    const QChar separatorChar = QLatin1Char(separator);
    if (uchar(separator) >= 0x80 || (valueParts.size() > 1 && (separator == '\n' || separator == '\r')) || lineBreak)
        throw badValue(name + QString::fromLatin1(keySuffix));

    // The value's length and outer characters decide its quoting; an empty
    // first or last part leaves the separator outermost.
    QChar front, back;
    if (!valueParts.empty()) {
        const QString& first = valueParts.front()->text_;
        const QString& last = valueParts.back()->text_;
        const QChar inner = valueParts.size() > 1 ? separatorChar : QChar();
        front = first.isEmpty() ? inner : first.front();
        back = last.isEmpty() ? inner : last.back();
    }
    const bool outerBlank = size > 0 && (isBlank(front) || isBlank(back));
    const bool outerQuotes = size >= 2 && front == back && (front == u'"' || front == u'\'');
    const bool quoted = outerBlank || outerQuotes;

    if (block_.encoding == ProfileFile::Encoding::Cp1255 && !fits)
        turnToUtf8();

    // Keys are looked up by the folded name, then by the suffix with a..z folded.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    const auto sameSuffix = [&](const KeyLine& key) {
        if (key.suffixSize != keySuffix.size())
            return false;
        const char* stored = suffixes_.data() + key.suffixStart;
        for (qsizetype i = 0; i < keySuffix.size(); ++i)
            if (lower(stored[i]) != lower(keySuffix[i]))
                return false;
        return true;
    };
    int& chain = lastKeyNamed(keyName);
    for (int k = chain; k >= 0; k = keyLines_[size_t(k)].next) {
        if (sameSuffix(keyLines_[size_t(k)])) {
            scratch_.clear();
            appendValue(valueParts, separator, quoted, scratch_);
            replaceValue(keyLines_[size_t(k)].line, scratch_);
            return;
        }
    }
    keyLines_.push_back({qsizetype(suffixes_.size()), keySuffix.size(), lines_, chain});
    suffixes_.append(keySuffix.data(), size_t(keySuffix.size()));
    chain = int(keyLines_.size()) - 1;
    const bool utf8 = block_.encoding == ProfileFile::Encoding::Utf8;
    if (!utf8) {
        // Each part stands between ASCII bytes, so its own look is its share of the block's.
        block_.validUtf8 = block_.validUtf8 && validUtf8;
        block_.nonAscii = block_.nonAscii || nonAscii;
    }
    // The line's length first, so that its bytes are copied into place at once.
    const QByteArrayView key = bytesOf(keyName);
    qsizetype length = key.size() + keySuffix.size() + 1 + (quoted ? 2 : 0) + lineEnd_.size();
    if (!valueParts.empty())
        length += qsizetype(valueParts.size()) - 1;
    length += utf8 ? utf8Bytes : cp1255Bytes;
    QByteArray& out = block_.bytes;
    const qsizetype start = out.size();
    out.resize(start + length);
    char* at = out.data() + start;
    const auto put = [&at](QByteArrayView bytes) {
        if (!bytes.isEmpty())
            at = std::copy(bytes.begin(), bytes.end(), at);
    };
    put(key);
    put(keySuffix);
    *at++ = '=';
    if (quoted)
        *at++ = '"';
    for (size_t i = 0; i < valueParts.size(); ++i) {
        if (i > 0)
            *at++ = separator;
        put(bytesOf(*valueParts[i]));
    }
    if (quoted)
        *at++ = '"';
    put(lineEnd_);
    ++lines_;
}

} // namespace engine
