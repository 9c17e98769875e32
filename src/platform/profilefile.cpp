// Profile files: parsing into sections of lines, the lookups, and writing
// back with the unchanged lines as their original bytes.
#include "profilefile.h"

#include "engine/engineerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// Code page 1255, bytes 0x80..0xFF; below 0x80 it is ASCII.
constexpr char16_t cp1255High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0xFFFD, 0x2039, 0xFFFD,
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0xFFFD, 0x203A, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AA, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00D7, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00F7, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x05B0,
    0x05B1, 0x05B2, 0x05B3, 0x05B4, 0x05B5, 0x05B6, 0x05B7, 0x05B8, 0x05B9, 0xFFFD, 0x05BB, 0x05BC, 0x05BD,
    0x05BE, 0x05BF, 0x05C0, 0x05C1, 0x05C2, 0x05C3, 0x05F0, 0x05F1, 0x05F2, 0x05F3, 0x05F4, 0xFFFD, 0xFFFD,
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7,
    0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF, 0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4,
    0x05E5, 0x05E6, 0x05E7, 0x05E8, 0x05E9, 0x05EA, 0xFFFD, 0xFFFD, 0x200E, 0x200F, 0xFFFD,
};

// The reverse of cp1255High, built on first use. Entries of 0xFFFD mark bytes without a character
// and are left out, so U+FFFD itself has no byte.
const QHash<char16_t, char>& cp1255Bytes()
{
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> map;
        for (int i = 0; i < 128; ++i)
            if (cp1255High[i] != 0xFFFD)
                map.insert(cp1255High[i], char(0x80 + i));
        return map;
    }();
    return bytes;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes, bool& hasNonAscii)
{
    // Plain ASCII is valid too, so callers need both the result and this flag to tell real UTF-8
    // from text that reads the same in either encoding.
    hasNonAscii = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        hasNonAscii = true;
        int extra = 0;
        unsigned char low = 0x80, high = 0xBF;
        // Lead bytes 0xC0 and 0xC1 fall through to the rejection below, as they could only begin
        // overlong forms.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0;
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The sequence must fit in what is left. A two-byte lead as the last byte has n - i = 1
        // and extra = 1, so it is refused before p[i + 1] is read.
        if (n - i <= extra)
            return false;
        // Only the second byte has a narrowed range: it is what rules out overlong forms after
        // 0xE0 and 0xF0, surrogates after 0xED and values too large after 0xF4.
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        i += extra + 1;
    }
    return true;
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\v' || u == u'\f';
}

// The profile functions trim blanks only, not every Unicode space.
QStringView trimBlanks(QStringView s)
{
    // Text of blanks alone gives an empty view. The result points into the caller's text and must
    // not outlive it.
    qsizetype begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

// The form in which section and key names are compared. The keys of byName_ and Section::keys are
// stored folded, so a lookup must fold its name as well; " Main " and "main" are then the same.
QString fold(QStringView name)
{
    return trimBlanks(name).toString().toCaseFolded();
}

// Expects trimmed text that begins with "[". "[a]b]" gives "a]b", "[a] x" gives "a", and "[]"
// gives an empty name.
QStringView headerName(QStringView trimmed)
{
    // The name runs to the last "]"; a header without one runs to the line's end,
    // so that the keys below a damaged header stay with their own section.
    const qsizetype close = trimmed.lastIndexOf(u']');
    const QStringView inner = close > 0 ? trimmed.sliced(1, close - 1) : trimmed.sliced(1);
    return trimBlanks(inner);
}

QStringView entryKey(QStringView text)
{
    const qsizetype equals = text.indexOf(u'=');
    return trimBlanks(text.left(equals));
}

// Splits at the first "=", so "k=a=b" has the value "a=b". The text must contain one.
QString entryValue(QStringView text)
{
    const qsizetype equals = text.indexOf(u'=');
    QStringView value = trimBlanks(text.sliced(equals + 1));
    // Takes off one matching outer pair only, after trimming, so blanks inside the quotes survive.
    // A lone quote character is shorter than 2 and stays as it is.
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        value = value.sliced(1, value.size() - 2);
    return value.toString();
}

bool hasLineBreak(QStringView s)
{
    return s.contains(u'\n') || s.contains(u'\r');
}

// The counterpart of entryValue: wraps a value whose outer blanks or quotes would be lost on
// reading. 'a' is stored as "'a'", and reading strips just the added pair.
QString quotedIfNeeded(const QString& value)
{
    const bool outerBlank = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool outerQuotes =
        value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'');
    return (outerBlank || outerQuotes) ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

} // namespace

QString decodeCp1255(QByteArrayView bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the size is known beforehand. Undefined bytes
    // become U+FFFD and cannot be encoded back, one reason why toBytes copies unchanged lines from
    // the source.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(b < 0x80 ? char16_t(b) : cp1255High[b - 0x80]);
    }
    return text;
}

// Appends to out and keeps what it already holds. A unit without a byte becomes "?" and makes the
// result false; a surrogate pair counts as two units and gives two.
bool encodeCp1255(QStringView text, QByteArray& out)
{
    const auto& bytes = cp1255Bytes();
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* p = out.data() + start;
    bool complete = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *p++ = char(u);
            continue;
        }
        const auto it = bytes.constFind(u);
        if (it == bytes.cend()) {
            complete = false;
            *p++ = '?';
        } else {
            *p++ = *it;
        }
    }
    return complete;
}

bool isCp1255Text(QStringView text)
{
    const auto& bytes = cp1255Bytes();
    for (QChar c : text)
        if (c.unicode() >= 0x80 && !bytes.contains(c.unicode()))
            return false;
    return true;
}

ProfileFile::ProfileFile()
{
    // The nameless first section takes the lines above the first header. It also means sections_
    // is never empty, which appendLine relies on when it calls back().
    sections_.push_back(Section{});
}

ProfileFile ProfileFile::fromBytes(QByteArrayView bytes)
{
    // The copy gives the profile its own bytes, so the caller's buffer may go afterwards.
    return parse(bytes.toByteArray());
}

ProfileFile ProfileFile::parse(QByteArray source)
{
    ProfileFile file;
    file.source_ = std::move(source);
    // The view is taken after the move, from the bytes the profile keeps. Lines store offsets into
    // source_, so source_ must not change once it has been parsed.
    QByteArrayView bytes(file.source_);
    qsizetype pos = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        file.utf8Bom_ = true;
        file.readEncoding_ = Encoding::Utf8;
        pos = 3;
    } else {
        bool nonAscii = false;
        // A file of ASCII alone counts as code page 1255; its text is the same either way. Invalid
        // UTF-8 falls back to the code page as well.
        file.readEncoding_ = (isValidUtf8(bytes, nonAscii) && nonAscii) ? Encoding::Utf8 : Encoding::Cp1255;
    }
    const qsizetype firstBreak = bytes.indexOf('\n', pos);
    // The first line break decides the line end of lines added later; a file without one, such as
    // an empty file, gets CR LF.
    file.lineEnd_ = (firstBreak > pos && bytes[firstBreak - 1] == '\r') || firstBreak < 0 ? LineEnd::CrLf : LineEnd::Lf;

    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        Terminator terminator = Terminator::Lf;
        qsizetype next = end + 1;
        if (end < 0) {
            end = bytes.size();
            next = end;
            terminator = Terminator::None;
        } else if (end > pos && bytes[end - 1] == '\r') {
            // The CR belongs to the line end, not the text. For "a=1\r\n" the break is at 4, end
            // becomes 3 and next is 5.
            --end;
            terminator = Terminator::CrLf;
        }
        const QByteArrayView raw = bytes.sliced(pos, end - pos);
        file.appendLine(file.readEncoding_ == Encoding::Utf8 ? QString::fromUtf8(raw) : decodeCp1255(raw), pos,
                        end - pos, terminator);
        // After a final line break pos equals the size and the loop ends, so "a\n" is one line,
        // not two.
        pos = next;
    }
    return file;
}

void ProfileFile::appendLine(QString decoded, qsizetype rawStart, qsizetype rawSize, Terminator terminator)
{
    Line line{std::move(decoded), rawStart, rawSize, false, Kind::Other, terminator};
    const QStringView trimmed = trimBlanks(line.text);
    if (trimmed.startsWith(u'[')) {
        line.kind = Kind::Header;
        Section section;
        section.name = headerName(trimmed).toString();
        // Index 0 is the header itself, so the first key written to a section without entries goes
        // directly below it.
        section.lastEntry = 0;
        section.lines.push_back(std::move(line));
        // A header without a name starts a section nobody can look up.
        if (!section.name.isEmpty())
            byName_[fold(section.name)].push_back(qsizetype(sections_.size()));
        // byName_ refers to sections by their position here, so sections may be appended but never
        // removed or reordered; eraseSection therefore only marks them.
        sections_.push_back(std::move(section));
        return;
    }
    Section& current = sections_.back();
    const qsizetype equals = trimmed.startsWith(u';') ? -1 : trimmed.indexOf(u'=');
    const QStringView text = line.text;
    // Anything else stays Kind::Other and is only written back: comments starting with ";", lines
    // without "=" or without a key, and everything above the first header.
    if (equals > 0 && !entryKey(text).isEmpty() && !current.name.isEmpty()) {
        line.kind = Kind::Entry;
        const qsizetype index = qsizetype(current.lines.size());
        if (const QString key = fold(entryKey(text)); !current.keys.contains(key))
            current.keys.insert(key, index); // the first of repeated keys wins
        // Moves on even for a repeated key, so that new entries go below the last entry of the
        // section.
        current.lastEntry = index;
    }
    current.lines.push_back(std::move(line));
}

ProfileFile ProfileFile::load(const QString& path)
{
    QFile file(path);
    // A missing file is an empty profile, not an error; one that exists but cannot be read throws.
    if (!file.exists())
        return ProfileFile();
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw engine::EngineError(QStringLiteral("Cannot read the file %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll does not report a failure by itself, and a partly read file must not pass for the
    // whole one, or a later save would drop the rest.
    if (file.error() != QFileDevice::NoError)
        throw engine::EngineError(QStringLiteral("Cannot read the file %1: %2").arg(path, file.errorString()));
    return parse(bytes);
}

ProfileFile::Encoding ProfileFile::encoding() const
{
    // Once writeString has needed UTF-8, the whole file is written in it, not just the new lines.
    return forceUtf8_ ? Encoding::Utf8 : readEncoding_;
}

void ProfileFile::encodeText(QStringView text, Encoding encoding, QByteArray& out) const
{
    if (encoding == Encoding::Utf8)
        out.append(text.toUtf8());
    else
        encodeCp1255(text, out);
}

QByteArray ProfileFile::toBytes(Encoding encoding) const
{
    QByteArray out;
    if (encoding == Encoding::Utf8 && utf8Bom_)
        out.append("\xEF\xBB\xBF");
    const char* lineEnd = lineEnd_ == LineEnd::CrLf ? "\r\n" : "\n";
    bool openLine = false; // the last line written had no line end
    bool afterBlank = true; // nothing written yet, or a blank line last
    for (const Section& section : sections_) {
        if (section.erased)
            continue;
        // The blank line between sections is decided here, on what comes
        // before, so the order of erasing and writing does not change it.
        if (section.separated && !afterBlank) {
            // If the file ends in "b=2" without a line end, the first append closes that line and
            // the second makes the blank one.
            if (openLine)
                out.append(lineEnd);
            out.append(lineEnd);
            openLine = false;
        }
        for (const Line& line : section.lines) {
            // Reached when a line was added after the file's unterminated last line; without this
            // the two would run together.
            if (openLine)
                out.append(lineEnd);
            afterBlank = trimBlanks(line.text).isEmpty();
            // Untouched lines keep their exact bytes, including any that do not decode. When the
            // output encoding differs from the one read, those bytes would be wrong, so each line
            // is encoded anew.
            if (!line.changed && encoding == readEncoding_)
                out.append(source_.constData() + line.rawStart, line.rawSize);
            else
                encodeText(line.text, encoding, out);
            // Lines keep their own line ends, so a file that mixes them stays mixed.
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
    }
    return out;
}

QByteArray ProfileFile::toBytes() const
{
    const Encoding chosen = encoding();
    QByteArray bytes = toBytes(chosen);
    if (chosen == Encoding::Cp1255 && !utf8Bom_) {
        // Code page 1255 bytes that happen to form UTF-8 would be read back
        // as UTF-8; such a file is written as UTF-8 instead.
        bool nonAscii = false;
        // This can arise when a written value adds such bytes to an ASCII file, or when erasing a
        // section removes the bytes that had made the file invalid as UTF-8.
        if (isValidUtf8(bytes, nonAscii) && nonAscii)
            return toBytes(Encoding::Utf8);
    }
    return bytes;
}

void ProfileFile::save(const QString& path) const
{
    const QByteArray bytes = toBytes();
    QSaveFile file(path);
    const auto fail = [&](const QString& reason) {
        // Throwing before commit leaves the old file as it was, since QSaveFile writes to a
        // temporary file and discards it.
        throw engine::EngineError(QStringLiteral("Cannot write the file %1: %2").arg(path, reason));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    // The flush hands Qt's buffered data to the system; fsync below can only force out what has
    // arrived there.
    if (file.write(bytes) != bytes.size() || !file.flush())
        fail(file.errorString());
    // Must come before commit. Otherwise a crash could leave the new name in place with its data
    // not yet written.
    if (::fsync(file.handle()) != 0)
        fail(QStringLiteral("the data did not reach the disk"));
    if (!file.commit())
        fail(file.errorString());
    // The rename is durable only once the directory itself is on the disk.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dirHandle = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure here is not reported, as the new file is already in place.
    if (dirHandle >= 0) {
        ::fsync(dirHandle);
        ::close(dirHandle);
    }
}

QStringList ProfileFile::sectionNames() const
{
    QStringList names;
    QSet<QString> seen;
    for (const Section& section : sections_) {
        if (section.erased || section.name.isEmpty())
            continue;
        // Repeated sections are listed once, in file order, with the spelling of the first.
        if (!seen.contains(fold(section.name))) {
            seen.insert(fold(section.name));
            names.append(section.name);
        }
    }
    return names;
}

bool ProfileFile::hasSection(const QString& section) const
{
    // A section without keys counts here, unlike in hasKeys. Erased sections do not, as
    // eraseSection takes their name out of byName_.
    return byName_.contains(fold(section));
}

bool ProfileFile::hasKeys(const QString& section) const
{
    const auto it = byName_.constFind(fold(section));
    if (it == byName_.cend())
        return false;
    for (qsizetype index : *it)
        if (!sections_[size_t(index)].keys.isEmpty())
            return true;
    return false;
}

QStringList ProfileFile::keyNames(const QString& section) const
{
    QStringList names;
    const auto it = byName_.constFind(fold(section));
    if (it == byName_.cend())
        return names;
    // Walks the lines rather than the keys hash, which has no order, and lists a key repeated in a
    // section or across sections of the same name once.
    QSet<QString> seen;
    for (qsizetype index : *it) {
        for (const Line& line : sections_[size_t(index)].lines) {
            if (line.kind != Kind::Entry)
                continue;
            const QStringView key = entryKey(line.text);
            QString folded = fold(key);
            if (!seen.contains(folded)) {
                seen.insert(std::move(folded));
                names.append(key.toString());
            }
        }
    }
    return names;
}

// Sections of the same name are searched in file order, so the first one holding the key wins. The
// pointer leads into sections_ and is good only until the profile is next changed.
const ProfileFile::Line* ProfileFile::findEntry(const QString& section, const QString& key) const
{
    const auto it = byName_.constFind(fold(section));
    if (it == byName_.cend())
        return nullptr;
    const QString foldedKey = fold(key);
    for (qsizetype index : *it) {
        const Section& s = sections_[size_t(index)];
        const auto k = s.keys.constFind(foldedKey);
        if (k != s.keys.cend())
            return &s.lines[size_t(*k)];
    }
    return nullptr;
}

QString ProfileFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Line* line = findEntry(section, key);
    // The default stands in for a missing key only; an entry "k=" gives an empty string.
    return line ? entryValue(line->text) : defaultValue;
}

ProfileFile::Section& ProfileFile::newSection(const QString& name)
{
    const Terminator terminator = lineEnd_ == LineEnd::CrLf ? Terminator::CrLf : Terminator::Lf;
    Section section;
    section.name = name;
    section.separated = true;
    section.lastEntry = 0;
    // The offsets are unused, because a line marked as changed is always encoded from its text.
    section.lines.push_back(Line{QLatin1Char('[') + name + QLatin1Char(']'), 0, 0, true, Kind::Header, terminator});
    byName_[fold(name)].push_back(qsizetype(sections_.size()));
    sections_.push_back(std::move(section));
    // The reference holds only until another section is appended, which may move the vector's
    // contents.
    return sections_.back();
}

void ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // All checks come before the first change, so a refused write leaves the profile as it was.
    // Outer blanks are refused because parsing would trim them and give another name.
    if (section.isEmpty() || trimBlanks(section).size() != section.size() || hasLineBreak(section))
        throw engine::EngineError(
            QStringLiteral("The section name \"%1\" cannot be stored in a profile file.").arg(section));
    // Such a key would not read back: "a=b" would become the key "a", and a leading "[" or ";"
    // would make the line a header or a comment.
    if (key.isEmpty() || trimBlanks(key).size() != key.size() || hasLineBreak(key) || key.contains(u'=') ||
        key.startsWith(u'[') || key.startsWith(u';'))
        throw engine::EngineError(QStringLiteral("The key \"%1\" cannot be stored in a profile file.").arg(key));
    if (hasLineBreak(value))
        throw engine::EngineError(QStringLiteral("The value of the key \"%1\" cannot hold a line break.").arg(key));

    if (encoding() == Encoding::Cp1255 && !(isCp1255Text(section) && isCp1255Text(key) && isCp1255Text(value)))
        forceUtf8_ = true;

    const QString stored = quotedIfNeeded(value);
    const auto found = byName_.find(fold(section));
    if (found != byName_.end()) {
        const QString foldedKey = fold(key);
        // The same search order as findEntry, so the entry changed is the one readString answers
        // from.
        for (qsizetype index : *found) {
            Section& s = sections_[size_t(index)];
            const auto k = s.keys.constFind(foldedKey);
            if (k == s.keys.cend())
                continue;
            Line& line = s.lines[size_t(*k)];
            // Keeps the text up to the "=" with its indent and spelling: writing 12 over "  Size =
            // 10" gives "  Size =12".
            line.text = line.text.left(line.text.indexOf(u'=') + 1) + stored;
            line.changed = true;
            return;
        }
    }
    // No section of this name has the key, so it goes into the last of them, or into a new section
    // at the end.
    Section& target = found != byName_.end() ? sections_[size_t(found->back())] : newSection(section);
    const Terminator terminator = lineEnd_ == LineEnd::CrLf ? Terminator::CrLf : Terminator::Lf;
    // Comments and blank lines after the last entry stay below the new one. With the header at 0,
    // an entry at 1 and a blank line at 2, the new line takes 2 and the blank moves to 3. The
    // indexes in keys are all below this place, so the insertion does not make them wrong.
    const qsizetype at = target.lastEntry + 1;
    // The line before may be the file's last one, without a line end.
    target.lines.insert(target.lines.begin() + at,
                        Line{key + QLatin1Char('=') + stored, 0, 0, true, Kind::Entry, terminator});
    target.keys.insert(fold(key), at);
    target.lastEntry = at;
}

void ProfileFile::eraseSection(const QString& section)
{
    const auto found = byName_.find(fold(section));
    // A name that is not there is no error. The lines above the first header cannot be erased, as
    // their section is not in byName_.
    if (found == byName_.end())
        return;
    for (qsizetype index : *found) {
        Section& s = sections_[size_t(index)];
        // Marked instead of removed, so the positions held for other names stay right. Writing to
        // this name later starts a new section at the end.
        s.erased = true;
        s.lines = {};
        s.keys = {};
    }
    // Erased last, since the loop above runs over the list that this entry holds.
    byName_.erase(found);
}

} // namespace platform
