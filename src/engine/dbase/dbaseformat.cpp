// Parsing and checking the header of a .dbf file; the version bytes and
// language drivers that programs wrote into it.
#include "dbaseformat.h"

#include <optional>

#include "engine/codepages.h"
#include "engine/engineerror.h"

#include <QtEndian>

namespace engine::dbase {

namespace {

// Does no bounds check: the caller must make sure that at + 2 bytes are there. The offset may be
// odd, as the record count at byte 1 of a dBASE II header is, since the value is read from plain
// bytes.
quint16 le16(const QByteArray& data, int at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

// Like le16(), relies on the caller for the bounds; parseTableLayout() refuses data shorter than
// 32 bytes before any fixed header place is read.
quint32 le32(const QByteArray& data, int at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// Every fault in a header ends here, so the checks in the parsers need no return after them. The
// path comes first in the message.
[[noreturn]] void fail(const QString& path, const QString& fault)
{
    // Both texts go in with one arg() call, so a path that itself holds "%2" is not taken for a
    // placeholder.
    throw EngineError(QStringLiteral("%1: %2").arg(path, fault));
}

struct LanguageDriver {
    quint8 id;
    int codePage;
};

// The language driver bytes of dBASE, FoxPro and the ESRI and Clipper
// writers that follow them. The first entry of a code page is the one
// written for it.
constexpr LanguageDriver languageDrivers[] = {
    {0x01, 437},
    {0x02, 850},
    {0x03, 1252},
    {0x04, 10000},
    {0x08, 865},
    {0x09, 437},
    {0x0A, 850},
    {0x0B, 437},
    {0x0D, 437},
    {0x0E, 850},
    {0x0F, 437},
    {0x10, 850},
    {0x11, 437},
    {0x12, 850},
    {0x13, 932},
    {0x14, 850},
    {0x15, 437},
    {0x16, 850},
    {0x17, 865},
    {0x18, 437},
    {0x19, 437},
    {0x1A, 850},
    {0x1B, 437},
    {0x1C, 863},
    {0x1D, 850},
    {0x1F, 852},
    {0x22, 852},
    {0x23, 852},
    {0x24, 860},
    {0x25, 850},
    {0x26, 866},
    {0x37, 850},
    {0x40, 852},
    {0x4D, 936},
    {0x4E, 949},
    {0x4F, 950},
    {0x50, 874},
    {0x57, 1252},
    {0x58, 1252},
    {0x59, 1252},
    {0x64, 852},
    {0x65, 866},
    {0x66, 865},
    {0x67, 861},
    {0x68, 895},
    {0x69, 620},
    {0x6A, 737},
    {0x6B, 857},
    {0x6C, 863},
    {0x78, 950},
    {0x79, 949},
    {0x7A, 936},
    {0x7B, 932},
    {0x7C, 874},
    {0x7D, 1255},
    {0x7E, 1256},
    {0x86, 737},
    {0x87, 852},
    {0x88, 857},
    {0x96, 10007},
    {0x97, 10029},
    {0x98, 10006},
    {0xC8, 1250},
    {0xC9, 1251},
    {0xCA, 1254},
    {0xCB, 1253},
    {0xCC, 1257},
    // Hebrew DOS: no dBASE or FoxPro driver has it; the Borland engine's
    // Hebrew OEM driver is stored as this byte by the programs that keep it.
    {0x7F, 862},
};

// The letter alone does not settle the type: 'B' is a number in a Visual FoxPro table and a blob
// elsewhere. The null flag column '0' comes out as Unknown, which does not matter to readers of
// the field list because addField() keeps it hidden.
FieldType fieldTypeOf(char letter, bool visualFoxPro)
{
    switch (letter) {
    case 'C':
        return FieldType::String;
    case 'N':
    case 'F':
    case 'O':
        return FieldType::Float;
    case 'I':
    case '+':
        return FieldType::Integer;
    case 'Y':
        return FieldType::Currency;
    case 'D':
        return FieldType::Date;
    case 'T':
    case '@':
        return FieldType::DateTime;
    case 'L':
        return FieldType::Logical;
    case 'M':
        return FieldType::Memo;
    case 'B':
        return visualFoxPro ? FieldType::Float : FieldType::Blob;
    case 'G':
    case 'W':
        return FieldType::Blob;
    case 'P':
        return FieldType::Graphic;
    case 'V':
        return FieldType::String;
    case 'Q':
        return FieldType::VarBytes;
    default:
        return FieldType::Unknown;
    }
}

// The fixed lengths of binary fields; a descriptor that says otherwise is damaged.
int fixedLength(char letter, bool visualFoxPro)
{
    // 0 means that no length is fixed for the letter, and addField() then skips the comparison.
    switch (letter) {
    case 'I':
    case '+':
        return 4;
    case 'Y':
    case 'T':
    case '@':
    case 'O':
        return 8;
    case 'B':
        // Outside Visual FoxPro a 'B' field refers to the memo file, so its length is checked with
        // the other memo letters (4 or 10) in addField().
        return visualFoxPro ? 8 : 0;
    case 'D':
        return 8;
    case 'L':
        return 1;
    default:
        return 0;
    }
}

// Must agree with fieldTypeOf() and fixedLength() on 'B': it is a memo letter just where those two
// do not treat it as an eight-byte number.
bool isMemoLetter(char letter, bool visualFoxPro)
{
    switch (letter) {
    case 'M':
    case 'G':
    case 'P':
    case 'W':
        return true;
    case 'B':
        return !visualFoxPro;
    default:
        return false;
    }
}

} // namespace

// Gives a name only and decides nothing about parsing. parseLaterLayout() accepts bytes that are
// not listed here, such as 0x06, and these get the text with the byte in two hex digits.
QString versionName(quint8 versionByte)
{
    switch (versionByte) {
    case 0x02:
        return QStringLiteral("FoxBASE");
    case 0x03:
        return QStringLiteral("dBASE III");
    case 0x04:
        return QStringLiteral("dBASE 7");
    case 0x05:
        return QStringLiteral("dBASE 5");
    case 0x30:
        return QStringLiteral("Visual FoxPro");
    case 0x31:
        return QStringLiteral("Visual FoxPro with autoincrement");
    case 0x32:
        return QStringLiteral("Visual FoxPro with varchar");
    case 0x43:
        return QStringLiteral("dBASE IV SQL table");
    case 0x63:
        return QStringLiteral("dBASE IV SQL system table");
    case 0x7B:
        return QStringLiteral("dBASE IV with memo");
    case 0x83:
        return QStringLiteral("dBASE III with memo");
    case 0x8B:
        return QStringLiteral("dBASE IV with memo");
    case 0x8C:
        return QStringLiteral("dBASE 7 with memo");
    case 0x8E:
        return QStringLiteral("dBASE IV with SQL table");
    case 0xCB:
        return QStringLiteral("dBASE IV SQL table with memo");
    case 0xE5:
        return QStringLiteral("Clipper SMT with memo");
    case 0xF5:
        return QStringLiteral("FoxPro with memo");
    case 0xFB:
        return QStringLiteral("FoxBASE with memo");
    default:
        return QStringLiteral("unknown dBASE version 0x%1").arg(versionByte, 2, 16, QLatin1Char('0'));
    }
}

// These bytes need a test of their own because their low three bits (0, 1 and 2) do not tell the
// table level as they do for the other versions.
bool isVisualFoxPro(quint8 versionByte)
{
    return versionByte == 0x30 || versionByte == 0x31 || versionByte == 0x32;
}

// Decides the kind of memo file in finishLayout(): Fpt for these bytes, Dbt for the rest. 0x02
// counts as FoxBASE here; a dBASE II table has the same byte but can have no memo fields.
bool isFoxPro(quint8 versionByte)
{
    return isVisualFoxPro(versionByte) || versionByte == 0x02 || versionByte == 0xF5 || versionByte == 0xFB;
}

// 0 stands for "no page"; no entry of the table has that page, so the result cannot be mistaken
// for a real one.
int codePageOfLanguageDriver(quint8 languageDriver)
{
    for (const LanguageDriver& driver : languageDrivers) {
        if (driver.id == languageDriver)
            return driver.codePage;
    }
    return 0;
}

// Several drivers share a page, and the first match wins, so the order of the table matters: 437
// gives 0x01, 1252 gives 0x03 and 852 gives 0x1F. Moving entries changes the byte returned for a
// page. A page without a driver gives 0, which is no listed driver.
quint8 languageDriverOfCodePage(int codePage)
{
    for (const LanguageDriver& driver : languageDrivers) {
        if (driver.codePage == codePage)
            return driver.id;
    }
    return 0;
}

namespace {

// The page a language driver mark names, when it names one known here.
std::optional<int> markedCodePage(quint8 languageDriver)
{
    const int page = codePageOfLanguageDriver(languageDriver);
    // The table may name a page that CodePage cannot make on this system. Testing it here keeps
    // the constructor in applyCodePage() from throwing, so that such a table still opens with the
    // default page.
    if (page == 0 || !codepages::CodePage::isKnown(page))
        return std::nullopt;
    return page;
}

int defaultCodePage(const TableLayout& layout)
{
    return layout.visualFoxPro ? 1252 : 437;
}

// The name bytes of a descriptor: up to the first zero byte, without the
// blanks around it. Only these bytes end a name: in a multi-byte page a
// byte such as 0xA0 is part of a letter.
QByteArray nameBytesOf(const QByteArray& data, int at, int size)
{
    // The view only points into the header data; the trimming moves its ends and copies nothing
    // until the result is made. A name of blanks, or one that starts with a zero byte, comes out
    // empty.
    QByteArrayView name(data.constData() + at, size);
    // The cut at the zero byte comes before the blanks are trimmed, so that whatever follows the
    // zero byte cannot count as the end of the name.
    const qsizetype nul = name.indexOf('\0');
    if (nul >= 0)
        name = name.first(nul);
    while (!name.isEmpty() && name.front() == ' ')
        name = name.sliced(1);
    while (!name.isEmpty() && name.back() == ' ')
        name.chop(1);
    return name.toByteArray();
}

// What every layout shares once its descriptors are read: each field's
// type, its checks against the record, its place among the visible fields.
void addField(const QString& path, TableLayout& layout, FieldLayout column, int decimals, int& offset, int& nextBit)
{
    // The column is a copy that is completed here and then stored, while offset and nextBit belong
    // to the caller and carry on from field to field. Descriptors must therefore be passed in file
    // order.
    DbaseHeader& header = layout.header;
    if (column.letter == 'C' && !layout.dbase7 && !layout.dbase2 && decimals > 0) {
        // FoxPro and Clipper keep the high byte of a long text's length here.
        column.length += decimals << 8;
        // The byte has been used as part of the length: 44 with a high byte of 1 makes 44 + 256 =
        // 300. Left as it was, it would also show up as a count of decimals.
        decimals = 0;
    }
    column.info.name = QString::fromLatin1(column.nameBytes); // until the code page is known
    column.info.type = fieldTypeOf(column.letter, layout.visualFoxPro);
    column.info.size = column.length;
    column.info.decimals = decimals;
    column.info.nativeType = QString(QLatin1Char(column.letter));
    column.offset = offset;
    // A hidden column stays in layout.columns, as its bytes take up room in the record, but is
    // left out of header.fields.
    column.hidden = column.letter == '0' || (layout.visualFoxPro && (column.flags & 0x01));
    // Comes after the high byte was added, for a text field of 256 characters has the low byte 0
    // and is valid.
    if (column.length == 0)
        fail(path, QStringLiteral("field %1 has the length 0").arg(column.info.name));
    const int expected = fixedLength(column.letter, layout.visualFoxPro);
    if (expected != 0 && column.length != expected)
        fail(path,
             QStringLiteral("field %1 of type %2 has the length %3, not %4")
                 .arg(column.info.name, column.info.nativeType)
                 .arg(column.length)
                 .arg(expected));
    if (isMemoLetter(column.letter, layout.visualFoxPro)) {
        if (layout.dbase2)
            fail(path,
                 QStringLiteral("field %1 of a dBASE II table has the type %2")
                     .arg(column.info.name, column.info.nativeType));
        if (column.length != 4 && column.length != 10)
            fail(path,
                 QStringLiteral("memo field %1 has the length %2, not 4 or 10")
                     .arg(column.info.name)
                     .arg(column.length));
        // finishLayout() picks the kind of memo file from this once all fields are read.
        header.needsMemoFile = true;
    }
    // Flag bits are numbered through the visible fields in order, and the length bit of a field
    // comes before its null bit. A nullable 'V' field at the start gets bits 0 and 1, and a
    // nullable 'C' field after it gets bit 2. Skipping a bit or swapping the two would shift the
    // flags of all later fields.
    if (layout.visualFoxPro && !column.hidden) {
        if (column.letter == 'V' || column.letter == 'Q')
            column.lengthBit = nextBit++;
        if (column.flags & 0x02)
            column.nullBit = nextBit++;
    }
    offset += column.length;
    // A field may end exactly at the record size: with a record of 11 bytes, a field of 10 bytes
    // at offset 1 ends at 11 and fits.
    if (offset > header.recordSize)
        fail(path,
             QStringLiteral("field %1 ends at byte %2, past the record size %3")
                 .arg(column.info.name)
                 .arg(offset)
                 .arg(header.recordSize));
    if (column.letter == '0') {
        if (layout.nullFlagsColumn >= 0)
            fail(path, QStringLiteral("the table has two null flag fields"));
        // The index is taken before the append below, so it is the place this column is about to
        // get.
        layout.nullFlagsColumn = int(layout.columns.size());
    }
    layout.columns.append(column);
    if (!column.hidden)
        header.fields.append(column.info);
}

void checkRecordsFit(const QString& path, const DbaseHeader& header, qint64 fileSize)
{
    // A file longer than header and records is accepted, a shorter one is not. With a header of 97
    // bytes and 3 records of 11, 130 bytes are needed; a file of 129 fails, and the message says
    // it holds (129 - 97) / 11 = 2. The callers have refused a record size of 0 before, which that
    // division needs.
    const qint64 recordBytes = header.storedRecordCount * header.recordSize;
    if (header.headerSize + recordBytes > fileSize)
        fail(path,
             QStringLiteral("the header counts %1 records of %2 bytes, but the file holds only %3")
                 .arg(header.storedRecordCount)
                 .arg(header.recordSize)
                 .arg(qMax<qint64>(0, fileSize - header.headerSize) / header.recordSize));
}

// Runs after the last addField(), because the null flag column may come after the fields whose
// bits it holds and the number of bits is known only then.
void finishLayout(const QString& path, TableLayout& layout, int nextBit)
{
    DbaseHeader& header = layout.header;
    // Hidden columns do not count, so a table with nothing but a null flag column is refused as
    // well.
    if (header.fields.isEmpty())
        fail(path, QStringLiteral("the table has no fields"));
    // The bits must fit the flag column: one byte holds 8 flags, and a ninth makes the table fail
    // rather than have flags read from the bytes behind it.
    if (nextBit > 0) {
        if (layout.nullFlagsColumn < 0) {
            // Flags without the field that holds their bits: nothing is null.
            for (FieldLayout& column : layout.columns) {
                column.nullBit = -1;
                column.lengthBit = -1;
            }
        } else if (nextBit > layout.columns[layout.nullFlagsColumn].length * 8) {
            fail(path, QStringLiteral("the null flag field is too short for %1 flags").arg(nextBit));
        }
    }
    if (header.needsMemoFile)
        layout.memoKind = isFoxPro(header.versionByte) ? MemoKind::Fpt : MemoKind::Dbt;

    // Without a known mark the format's default page serves until the
    // reader has looked at the texts (codePageFromTexts).
    applyCodePage(layout, markedCodePage(header.languageDriver).value_or(defaultCodePage(layout)));
}

TableLayout parseDbase2Layout(const QString& path, const QByteArray& data, qint64 fileSize)
{
    constexpr int descriptorStart = 8;
    constexpr int descriptorSize = 16;
    constexpr int maxFields = 32;
    // 8 + 32 * 16 + 1 = 521 bytes, the last one for the end mark after a full set of descriptors.
    constexpr int fullHeader = descriptorStart + maxFields * descriptorSize + 1;
    TableLayout layout;
    layout.fileSize = fileSize;
    layout.dbase2 = true;
    DbaseHeader& header = layout.header;
    header.versionByte = 0x02;
    // Set directly, since versionName() knows the byte 0x02 as FoxBASE.
    header.versionName = QStringLiteral("dBASE II");
    header.storedRecordCount = le16(data, 1);
    // The date is stored as month, day, year here, while later versions put the year first: bytes
    // 3, 15, 82 are 15 March 1982. A date that does not exist becomes an invalid QDate and does
    // not stop the parsing.
    header.lastUpdate = QDate(1900 + quint8(data[5]), quint8(data[3]), quint8(data[4]));
    header.recordSize = le16(data, 6);
    if (header.recordSize < 1)
        fail(path, QStringLiteral("the record size is 0"));

    int offset = 1;
    int nextBit = 0;
    int at = descriptorStart;
    bool terminated = false;
    for (int i = 0; i < maxFields; ++i, at += descriptorSize) {
        if (at >= data.size())
            fail(path, QStringLiteral("the dBASE II field descriptors run past the end of the file"));
        // The mark is looked for before a whole descriptor is asked for, because a short file may
        // end soon after it.
        if (data[at] == '\r') {
            terminated = true;
            break;
        }
        if (at + descriptorSize > data.size())
            fail(path, QStringLiteral("field descriptor %1 runs past the end of the file").arg(i + 1));
        FieldLayout column;
        column.nameBytes = nameBytesOf(data, at, 11);
        column.letter = data[at + 11];
        column.length = quint8(data[at + 12]);
        // This also helps to tell the two formats with the first byte 0x02 apart: a FoxBASE header
        // read in steps of 16 bytes can fail here, and parseTableLayout() then tries the later
        // layout.
        if (column.letter != 'C' && column.letter != 'N' && column.letter != 'L')
            fail(path,
                 QStringLiteral("dBASE II field %1 has the type byte 0x%2")
                     .arg(i + 1)
                     .arg(quint8(column.letter), 2, 16, QLatin1Char('0')));
        addField(path, layout, column, quint8(data[at + 15]), offset, nextBit);
    }
    if (!terminated && at < data.size() && data[at] == '\r')
        terminated = true;
    if (!terminated && layout.columns.size() < maxFields)
        fail(path, QStringLiteral("the field descriptors have no end mark within the header"));
    // The records start after room for every descriptor, or right after the
    // end mark where a writer kept the header short: there a deletion byte
    // follows the mark, where the full header has its zero padding.
    const qint64 recordBytes = header.storedRecordCount * header.recordSize;
    // The loop leaves `at` on the end mark. With two fields that is 8 + 2 * 16 = 40, so a short
    // header has 41 bytes.
    const int compactHeader = at + 1;
    const bool recordAfterMark =
        compactHeader < data.size() && (data[compactHeader] == ' ' || data[compactHeader] == '*');
    // The short header is taken only when the records do not fit behind the full one, a deletion
    // byte follows the mark and the records do fit behind the short one. With 10 records of 20
    // bytes after two fields, a file of 241 bytes cannot hold 521 + 200 but does hold 41 + 200.
    header.headerSize =
        (fullHeader + recordBytes > fileSize && recordAfterMark && compactHeader + recordBytes <= fileSize)
        ? compactHeader
        : fullHeader;
    if (header.headerSize > fileSize)
        fail(path, QStringLiteral("the dBASE II header runs past the end of the file (%1 bytes)").arg(fileSize));
    checkRecordsFit(path, header, fileSize);
    finishLayout(path, layout, nextBit);
    return layout;
}

TableLayout parseLaterLayout(const QString& path, const QByteArray& data, qint64 fileSize)
{
    TableLayout layout;
    layout.fileSize = fileSize;
    DbaseHeader& header = layout.header;
    header.versionByte = quint8(data[0]);
    // The low three bits give the level whatever the flags above them: 0x83 is level 3, 0x8C level
    // 4 and 0xF5 level 5. Visual FoxPro's 0x30 and 0x31 would give 0 and 1, hence the exception in
    // the next test.
    const int level = header.versionByte & 0x07;
    if ((level < 2 || level > 6) && !isVisualFoxPro(header.versionByte))
        fail(
            path,
            QStringLiteral("the first byte 0x%1 is no dBASE version").arg(header.versionByte, 2, 16, QLatin1Char('0')));
    layout.visualFoxPro = isVisualFoxPro(header.versionByte);
    layout.dbase7 = level == 4 && !layout.visualFoxPro;
    header.versionName = versionName(header.versionByte);
    // The year counts from 1900 and is not limited to two digits: 124 is 2024. The cast matters
    // where char is signed, as bytes from 128 on would turn negative.
    header.lastUpdate = QDate(1900 + quint8(data[1]), quint8(data[2]), quint8(data[3]));
    header.storedRecordCount = le32(data, 4);
    header.headerSize = le16(data, 8);
    header.recordSize = le16(data, 10);
    header.languageDriver = quint8(data[29]);

    // dBASE 7 has a longer fixed part and longer descriptors, with names of 32 bytes instead of
    // 11, which moves every place read in the loop below.
    const int descriptorStart = layout.dbase7 ? 68 : 32;
    const int descriptorSize = layout.dbase7 ? 48 : 32;
    if (header.headerSize < descriptorStart + 1)
        fail(path, QStringLiteral("the header size %1 is too small").arg(header.headerSize));
    // The loop below indexes `data` up to the header size, so the header must lie within the bytes
    // passed in as well as within the file.
    if (header.headerSize > fileSize || header.headerSize > data.size())
        fail(path,
             QStringLiteral("the header size %1 runs past the end of the file (%2 bytes)")
                 .arg(header.headerSize)
                 .arg(fileSize));
    if (header.recordSize < 1)
        fail(path, QStringLiteral("the record size is 0"));
    checkRecordsFit(path, header, fileSize);

    int offset = 1; // after the deletion byte
    int at = descriptorStart;
    int nextBit = 0;
    bool terminated = false;
    while (at < header.headerSize) {
        // The mark is tested before the room for a descriptor. With two 32-byte descriptors it
        // stands at 32 + 64 = 96 in a header of 97 bytes, where another descriptor would not fit.
        if (data[at] == '\r') {
            terminated = true;
            break;
        }
        if (at + descriptorSize > header.headerSize)
            fail(path,
                 QStringLiteral("field descriptor %1 runs past the end of the header").arg(layout.columns.size() + 1));
        FieldLayout column;
        column.nameBytes = nameBytesOf(data, at, layout.dbase7 ? 32 : 11);
        column.letter = data[at + (layout.dbase7 ? 32 : 11)];
        column.length = quint8(data[at + (layout.dbase7 ? 33 : 16)]);
        const int decimals = quint8(data[at + (layout.dbase7 ? 34 : 17)]);
        // The flags matter in Visual FoxPro tables only, where addField() reads 0x01 as hidden and
        // 0x02 as nullable.
        if (!layout.dbase7)
            column.flags = quint8(data[at + 18]);
        addField(path, layout, column, decimals, offset, nextBit);
        at += descriptorSize;
    }
    if (!terminated)
        fail(path, QStringLiteral("the field descriptors have no end mark within the header"));
    finishLayout(path, layout, nextBit);
    return layout;
}

} // namespace

TableLayout parseTableLayout(const QString& path, const QByteArray& data, qint64 fileSize)
{
    // The 32 bytes cover every fixed place both parsers read before their own size checks, up to
    // the language driver at byte 29.
    if (fileSize < 32 || data.size() < 32)
        fail(path, QStringLiteral("the file is too short for a dBASE table header (%1 bytes)").arg(fileSize));
    if (quint8(data[0]) != 0x02)
        return parseLaterLayout(path, data, fileSize);
    // Both dBASE II and FoxBASE tables start with 0x02, so the layout is found by trying. dBASE II
    // goes first, and its checks on types, lengths and sizes turn away a header that does not fit
    // it.
    try {
        return parseDbase2Layout(path, data, fileSize);
    } catch (const EngineError& dbase2Fault) {
        try {
            TableLayout foxBase = parseLaterLayout(path, data, fileSize);
            foxBase.header.versionName = QStringLiteral("FoxBASE");
            return foxBase;
        } catch (const EngineError&) {
            // When neither layout fits, the fault from the dBASE II attempt is the one reported.
            throw dbase2Fault;
        }
    }
}

bool codePageFromTexts(const TableLayout& layout)
{
    // True for a mark of 0 and also for one whose page is not known here. In both cases
    // finishLayout() has set only the default page.
    return !markedCodePage(layout.header.languageDriver);
}

QString unknownMarkWarning(const QString& path, const TableLayout& layout)
{
    // Names the page the layout has at the time of the call, so the page must have been settled
    // with applyCodePage() before.
    return QStringLiteral(
               "%1: the language driver mark 0x%2 names no code page known here; its text is read as "
               "code page %3")
        .arg(path)
        .arg(layout.header.languageDriver, 2, 16, QLatin1Char('0'))
        .arg(layout.header.codePage);
}

void applyCodePage(TableLayout& layout, int codePage)
{
    // Made before anything is changed: if the number is unknown, the constructor throws and the
    // layout keeps its old page and names.
    const codepages::CodePage page(codePage);
    layout.header.codePage = codePage;
    // The visible fields are built anew from the columns. The names are decoded from the stored
    // bytes, not from the earlier text, so this can be called again with another page without
    // loss.
    layout.header.fields.clear();
    for (FieldLayout& column : layout.columns) {
        column.info.name = page.decode(column.nameBytes);
        if (!column.hidden)
            layout.header.fields.append(column.info);
    }
}

UnmarkedTextCheck::UnmarkedTextCheck(const TableLayout& layout) : layout_(layout)
{
    // The field names count as text too, so a table without records can still show that it is
    // UTF-8.
    for (const FieldLayout& column : layout_.columns)
        addText(column.nameBytes);
}

bool UnmarkedTextCheck::addText(QByteArrayView bytes)
{
    // Once a text has failed, the answer stays false whatever comes later. Plain ASCII is no
    // evidence either way and leaves nonAscii_ alone.
    if (!valid_ || !codepages::hasNonAscii(bytes))
        return valid_;
    nonAscii_ = true;
    valid_ = codepages::isValidUtf8(bytes);
    return valid_;
}

// Expects `count` whole records one after another, each with its deletion byte; deleted records
// are checked like the rest. The result false tells the caller that further records cannot change
// the outcome.
bool UnmarkedTextCheck::addRecords(const char* records, qint64 count)
{
    const qint64 size = layout_.header.recordSize;
    for (qint64 r = 0; r < count && valid_; ++r) {
        const char* record = records + r * size;
        for (const FieldLayout& column : layout_.columns) {
            if (column.letter != 'C' && column.letter != 'V')
                continue;
            // Trailing blanks and zeros are padding; a V field's length byte is no text.
            QByteArrayView text(record + column.offset, column.letter == 'V' ? column.length - 1 : column.length);
            // Each field is checked by itself, so a sequence cut off at the end of one field is
            // invalid even if the next field starts with a byte that would complete it.
            if (!addText(text))
                return false;
        }
    }
    return valid_;
}

int UnmarkedTextCheck::codePage() const
{
    // UTF-8 needs both a byte above ASCII and no invalid text. The bytes C3 A9 give 65001, while a
    // lone E9, or nothing but ASCII, gives the default of 1252 or 437.
    return valid_ && nonAscii_ ? codepages::utf8 : defaultCodePage(layout_);
}

} // namespace engine::dbase
