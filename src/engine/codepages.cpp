// engine::codepages: the tables of each code page, made once from the
// platform's codec (or from our own for the pages it lacks), with the DOS
// control-byte rotation undone; and the UTF-8 checks.
#include "codepages.h"

#include "engine/engineerror.h"

#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>

namespace engine::codepages {

namespace {

// The top bit of each byte of a word: set in a byte above ASCII.
constexpr quint64 highBits = 0x8080808080808080ULL;

// U+0000..U+007F, what the lower half of an ASCII-compatible page reads as.
constexpr std::array<char16_t, 0x80> asciiUnits = [] {
    std::array<char16_t, 0x80> units{};
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(i);
    return units;
}();

} // namespace

struct CodePage::Tables {
    bool singleByte = true;
    // Multi-byte pages: the platform's codec, and whether it rotates the
    // three control bytes (those bytes never occur inside a multi-byte
    // character, so the text is cut at them and they are kept as they are).
    QByteArray codecName;
    bool rotatesControls = false;
    // Single-byte pages.
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, uchar> fromUnicode;
    bool asciiIsItself = false; // bytes below 0x80 read as the same code points
};

namespace {

struct Letter {
    uchar byte;
    char16_t unicode;
};

// Mazovia (Polish DOS): code page 437 with the Polish letters in place of
// some accented and currency characters.
constexpr Letter mazovia[] = {
    {0x86, 0x0105}, {0x8D, 0x0107}, {0x8F, 0x0104}, {0x90, 0x0118}, {0x91, 0x0119}, {0x92, 0x0142},
    {0x95, 0x0106}, {0x98, 0x015A}, {0x9C, 0x0141}, {0x9E, 0x015B}, {0xA0, 0x0179}, {0xA1, 0x017B},
    {0xA3, 0x00D3}, {0xA4, 0x0144}, {0xA5, 0x0143}, {0xA6, 0x017A}, {0xA7, 0x017C},
};

// Kamenický (Czech and Slovak DOS): code page 437 with 0x80..0xAF given to
// the Czech and Slovak letters.
constexpr Letter kamenicky[] = {
    {0x80, 0x010C}, {0x81, 0x00FC}, {0x82, 0x00E9}, {0x83, 0x010F}, {0x84, 0x00E4}, {0x85, 0x010E}, {0x86, 0x0164},
    {0x87, 0x010D}, {0x88, 0x011B}, {0x89, 0x011A}, {0x8A, 0x0139}, {0x8B, 0x00CD}, {0x8C, 0x013E}, {0x8D, 0x013A},
    {0x8E, 0x00C4}, {0x8F, 0x00C1}, {0x90, 0x00C9}, {0x91, 0x017E}, {0x92, 0x017D}, {0x93, 0x00F4}, {0x94, 0x00F6},
    {0x95, 0x00D3}, {0x96, 0x016F}, {0x97, 0x00DA}, {0x98, 0x00FD}, {0x99, 0x00D6}, {0x9A, 0x00DC}, {0x9B, 0x0160},
    {0x9C, 0x013D}, {0x9D, 0x00DD}, {0x9E, 0x0158}, {0x9F, 0x0165}, {0xA0, 0x00E1}, {0xA1, 0x00ED}, {0xA2, 0x00F3},
    {0xA3, 0x00FA}, {0xA4, 0x0148}, {0xA5, 0x0147}, {0xA6, 0x016E}, {0xA7, 0x00D4}, {0xA8, 0x0161}, {0xA9, 0x0159},
    {0xAA, 0x0155}, {0xAB, 0x0154}, {0xAC, 0x00BC}, {0xAD, 0x00A7}, {0xAE, 0x00AB}, {0xAF, 0x00BB},
};

QByteArray codecNameOf(int number)
{
    switch (number) {
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case roman8:
        return "hp-roman8";
    case 10000:
        return "macintosh";
    case 10006:
        return "x-mac-greek";
    case 10007:
        return "x-mac-cyrillic";
    case 10029:
        return "x-mac-centraleurroman";
    case utf8:
        return "UTF-8";
    default:
        break;
    }
    if (number >= 1250 && number <= 1258)
        return "windows-" + QByteArray::number(number);
    return "IBM" + QByteArray::number(number);
}

bool isMultiByte(int number)
{
    return number == 932 || number == 936 || number == 949 || number == 950 || number == utf8;
}

bool isControlByte(uchar byte)
{
    return byte == 0x1A || byte == 0x1C || byte == 0x7F;
}

// The character the codec gives a byte alone; U+FFFD when it gives none or more than one.
char16_t decodeOne(const QByteArray& codecName, uchar byte)
{
    QStringDecoder decoder(codecName.constData(), QStringDecoder::Flag::Stateless);
    const char c = char(byte);
    const QString text = decoder.decode(QByteArrayView(&c, 1));
    if (decoder.hasError() || text.size() != 1)
        return 0xFFFD;
    return text.at(0).unicode();
}

void undoControlRotation(std::array<char16_t, 256>& table)
{
    for (uchar byte : {uchar(0x1A), uchar(0x1C), uchar(0x7F)})
        table[byte] = char16_t(byte);
}

void fillFromUnicode(CodePage::Tables& tables)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t unit = tables.toUnicode[size_t(byte)];
        // The first byte of a character is the one written for it.
        if (unit != 0xFFFD && !tables.fromUnicode.contains(unit))
            tables.fromUnicode.insert(unit, uchar(byte));
    }
}

std::shared_ptr<CodePage::Tables> singleByteTables(const QByteArray& codecName)
{
    if (!QStringDecoder(codecName.constData()).isValid())
        return nullptr;
    auto tables = std::make_shared<CodePage::Tables>();
    for (int byte = 0; byte < 256; ++byte)
        tables->toUnicode[size_t(byte)] = decodeOne(codecName, uchar(byte));
    undoControlRotation(tables->toUnicode);
    return tables;
}

template <size_t N> std::shared_ptr<CodePage::Tables> tablesOver437(const Letter (&letters)[N])
{
    auto tables = singleByteTables("IBM437");
    if (!tables)
        return nullptr;
    for (const Letter& letter : letters)
        tables->toUnicode[letter.byte] = letter.unicode;
    return tables;
}

std::shared_ptr<const CodePage::Tables> makeTables(int number)
{
    std::shared_ptr<CodePage::Tables> tables;
    if (number == 620) {
        tables = tablesOver437(mazovia);
    } else if (number == 895) {
        tables = tablesOver437(kamenicky);
    } else if (isMultiByte(number)) {
        const QByteArray name = codecNameOf(number);
        if (!QStringDecoder(name.constData()).isValid())
            return nullptr;
        tables = std::make_shared<CodePage::Tables>();
        tables->singleByte = false;
        tables->codecName = name;
        tables->rotatesControls = number != utf8 && decodeOne(name, 0x1A) != 0x1A;
        return tables;
    } else {
        tables = singleByteTables(codecNameOf(number));
    }
    if (tables) {
        fillFromUnicode(*tables);
        tables->asciiIsItself =
            std::equal(tables->toUnicode.begin(), tables->toUnicode.begin() + 0x80, asciiUnits.begin());
    }
    return tables;
}

std::shared_ptr<const CodePage::Tables> tablesOf(int number)
{
    static QMutex mutex;
    static QHash<int, std::shared_ptr<const CodePage::Tables>> made; // nullptr: not a code page here
    if (number <= 0 || number > 65535)
        return nullptr;
    const QMutexLocker lock(&mutex);
    const auto found = made.constFind(number);
    if (found != made.constEnd())
        return *found;
    std::shared_ptr<const CodePage::Tables> tables = makeTables(number);
    made.insert(number, tables);
    return tables;
}

// Multi-byte text through the platform's codec. When it rotates the controls, the
// three control bytes are passed through as they are and the codec sees
// only the runs between them; a U+001A the codec gives inside a run is its
// mark for a byte it could not read.
QString decodeMultiByte(const CodePage::Tables& tables, QByteArrayView bytes)
{
    QStringDecoder decoder(tables.codecName.constData(), QStringDecoder::Flag::Stateless);
    if (!tables.rotatesControls)
        return decoder.decode(bytes);
    QString text;
    text.reserve(bytes.size());
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        if (end > start) {
            QString run = decoder.decode(bytes.sliced(start, end - start));
            run.replace(QChar(0x1A), QChar(0xFFFD));
            text += run;
        }
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (isControlByte(uchar(bytes[i]))) {
            flush(i);
            text += QChar(char16_t(uchar(bytes[i])));
            start = i + 1;
        }
    }
    flush(bytes.size());
    return text;
}

std::optional<QByteArray> encodeMultiByte(const CodePage::Tables& tables, QStringView text)
{
    QStringEncoder encoder(tables.codecName.constData(), QStringEncoder::Flag::Stateless);
    if (!tables.rotatesControls) {
        QByteArray bytes = encoder.encode(text);
        if (encoder.hasError())
            return std::nullopt;
        return bytes;
    }
    QByteArray bytes;
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        if (end > start)
            bytes += QByteArray(encoder.encode(text.sliced(start, end - start)));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80 && isControlByte(uchar(unit))) {
            flush(i);
            bytes += char(unit);
            start = i + 1;
        }
    }
    flush(text.size());
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

} // namespace

CodePage::CodePage(int number) : number_(number), tables_(tablesOf(number))
{
    if (!tables_)
        throw EngineError(QStringLiteral("code page %1 is not known to this system").arg(number));
}

bool CodePage::isKnown(int number)
{
    return tablesOf(number) != nullptr;
}

bool CodePage::isSingleByte() const
{
    return tables_->singleByte;
}

QString CodePage::decode(QByteArrayView bytes) const
{
    QString text;
    decodeInto(text, bytes);
    return text;
}

void CodePage::decodeInto(QString& text, QByteArrayView bytes) const
{
    if (!tables_->singleByte) {
        text = decodeMultiByte(*tables_, bytes);
        return;
    }
    text.resize(bytes.size());
    decodeSingleBytes(bytes, reinterpret_cast<char16_t*>(text.data()));
}

namespace {

// Four bytes as four UTF-16 units of the same value, in the same order.
quint64 widenedHalf(quint64 bytes)
{
    bytes = (bytes | (bytes << 16)) & 0x0000FFFF0000FFFFull;
    return (bytes | (bytes << 8)) & 0x00FF00FF00FF00FFull;
}

// Eight ASCII bytes (the first one lowest) written as eight units.
void widenAscii(quint64 word, char16_t* out)
{
    const quint64 low = qToLittleEndian(widenedHalf(word & 0xFFFFFFFFull));
    const quint64 high = qToLittleEndian(widenedHalf(word >> 32));
    std::memcpy(out, &low, sizeof low);
    std::memcpy(out + 4, &high, sizeof high);
}

} // namespace

void CodePage::decodeSingleBytes(QByteArrayView bytes, char16_t* out) const
{
    const char16_t* table = tables_->toUnicode.data();
    const auto* in = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    if (tables_->asciiIsItself && size >= 8) {
        // Most texts are ASCII: eight bytes a step are widened as they are
        // while none of them is 0x80 or above, the last step overlapping the
        // one before it rather than leaving a tail.
        for (;;) {
            const qsizetype at = std::min(i, size - 8);
            quint64 word;
            std::memcpy(&word, in + at, sizeof word);
            if (word & highBits)
                break; // the bytes before `i` are written already
            widenAscii(qFromLittleEndian(word), out + at);
            if (at == size - 8)
                return;
            i = at + 8;
        }
    }
    for (; i < size; ++i)
        out[i] = table[in[i]];
}

std::optional<QByteArray> CodePage::encode(QStringView text) const
{
    if (!tables_->singleByte)
        return encodeMultiByte(*tables_, text);
    QByteArray bytes;
    if (!encodeInto(text, bytes))
        return std::nullopt;
    return bytes;
}

bool CodePage::encodeInto(QStringView text, QByteArray& out, char replacement) const
{
    if (!tables_->singleByte) {
        bool complete = true;
        for (qsizetype i = 0; i < text.size();) {
            // One character (a surrogate pair stays whole) at a time, so that
            // only the ones the page lacks are replaced.
            const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            if (const std::optional<QByteArray> bytes = encodeMultiByte(*tables_, text.sliced(i, length))) {
                out += *bytes;
            } else {
                out += replacement;
                complete = false;
            }
            i += length;
        }
        return complete;
    }
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* p = out.data() + start;
    bool complete = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80 && tables_->toUnicode[unit] == unit) {
            p[i] = char(unit);
            continue;
        }
        const auto found = tables_->fromUnicode.constFind(unit);
        if (found == tables_->fromUnicode.constEnd()) {
            p[i] = replacement;
            complete = false;
        } else {
            p[i] = char(*found);
        }
    }
    return complete;
}

bool CodePage::canEncode(QStringView text) const
{
    return encode(text).has_value();
}

bool isValidUtf8(QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end is an error, not held back for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

// Looked at 32 bytes a step: whole files are checked before they are read,
// and link files and tables run to hundreds of megabytes of ASCII.
bool hasNonAscii(QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    for (; left >= 32; p += 32, left -= 32) {
        quint64 words[4];
        std::memcpy(words, p, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & highBits)
            return true;
    }
    for (; left > 0; ++p, --left)
        if (uchar(*p) >= 0x80)
            return true;
    return false;
}

} // namespace engine::codepages
