// Writes the seed inputs of fuzz_dbase: tables of each layout the reader
// knows, made by our writer or built byte by byte, packed as fuzz inputs.
#include "fuzzinput.h"

#include "engine/dbase/dbasewriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A file that cannot be opened gives empty bytes, not an error.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as a failure too, and the first failure ends the program with code 1, so a
// cut seed does not pass for a good one.
void writeSeed(const QString& directory, const QString& name, const QByteArray& bytes)
{
    QFile file(QDir(directory).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write seed %s\n", qPrintable(name));
        std::exit(1);
    }
}

// Gives the four bytes as a string to join into a record: le32(7) is 07 00 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A Visual FoxPro table with binary fields, a nullable varchar and a memo.
QByteArray visualFoxProTable(QByteArray& memo)
{
    struct Field {
        const char* name;
        char letter;
        int length;
        quint8 flags;
    };
    const Field fields[] = {{"ID", 'I', 4, 0},           {"PRICE", 'Y', 8, 0},   {"STAMP", 'T', 8, 0},
                            {"RATIO", 'B', 8, 0},        {"TEXT", 'V', 6, 0x02}, {"NOTE", 'M', 4, 0},
                            {"_NullFlags", '0', 1, 0x05}};
    const int count = int(sizeof fields / sizeof fields[0]);
    // The fixed part, seven descriptors, the end mark and 263 further bytes: 32 + 224 + 1 + 263 =
    // 520. The record size below starts at 1 for the deletion byte and comes to 40.
    const int headerSize = 32 + 32 * count + 1 + 263;
    int recordSize = 1;
    for (const Field& f : fields)
        recordSize += f.length;
    QByteArray out(headerSize, '\0');
    out[0] = char(0x32);
    qToLittleEndian<quint32>(2, out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerSize), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordSize), out.data() + 10);
    out[29] = char(0x03);
    int at = 32;
    // Each descriptor takes 32 bytes: the name at 0, the letter at 11, the length at 16 and the
    // flags at 18. The buffer is already zero, so a shorter name is padded; one over 11 bytes
    // would run into the letter.
    for (const Field& f : fields) {
        const QByteArray name(f.name);
        std::copy(name.begin(), name.end(), out.begin() + at);
        out[at + 11] = f.letter;
        out[at + 16] = char(f.length);
        out[at + 18] = char(f.flags);
        at += 32;
    }
    out[at] = '\r';
    const double ratio = 0.25;
    QByteArray ratioBytes(8, '\0');
    std::memcpy(ratioBytes.data(), &ratio, 8);
    // The parts follow the order of fields and must add up to the record size: 1 + 4 + 8 + 8 + 8 +
    // 6 + 4 + 1 = 40. TEXT is built with its length given, since the plain constructor would stop
    // at the first zero byte. NOTE holds block number 8.
    out += " " + le32(7) + QByteArray(8, '\x10') + le32(2451545) + le32(3600000) + ratioBytes +
        QByteArray("ab\0\0\0\x02", 6) + le32(8) + QByteArray(1, '\x01');
    // The second record is marked deleted with a star, fills all six bytes of TEXT and has 0 as
    // its memo block.
    out += "*" + le32(8) + QByteArray(8, '\0') + QByteArray(8, '\0') + ratioBytes + QByteArray("abcdef") + le32(0) +
        QByteArray(1, '\x04');
    out += '\x1A';
    memo = QByteArray(512, '\0');
    // The memo file counts in blocks of 64 bytes, so block 8 of the first record starts at 8 * 64
    // = 512, right behind this header. Numbers in this file are big-endian, unlike those in the
    // table.
    qToBigEndian<quint16>(64, memo.data() + 6);
    QByteArray block(8, '\0');
    qToBigEndian<quint32>(1, block.data());
    qToBigEndian<quint32>(11, block.data() + 4);
    memo += (block + "a FoxPro memo").leftJustified(64, '\0');
    return out;
}

// A dBASE 7 table: long field names, its own integer, double and timestamp
// encodings, and a binary memo kept in a dBASE IV style .dbt.
QByteArray dbase7Table(QByteArray& memo)
{
    struct Field {
        const char* name;
        char letter;
        int length;
    };
    const Field fields[] = {{"A_LONG_FIELD_NAME", 'I', 4},
                            {"COUNTER", '+', 4},
                            {"AMOUNT", 'O', 8},
                            {"STAMP", '@', 8},
                            {"PICTURE", 'B', 10}};
    const int count = int(sizeof fields / sizeof fields[0]);
    // Descriptors are 48 bytes here and start at 68, so the header takes 68 + 240 + 1 = 309 bytes.
    // The name has 32 bytes, which moves the letter to 32 and the length to 33.
    const int headerSize = 68 + 48 * count + 1;
    int recordSize = 1;
    for (const Field& f : fields)
        recordSize += f.length;
    QByteArray out(headerSize, '\0');
    out[0] = char(0x8C);
    qToLittleEndian<quint32>(1, out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerSize), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordSize), out.data() + 10);
    out[29] = char(0x7D);
    int at = 68;
    for (const Field& f : fields) {
        const QByteArray name(f.name);
        std::copy(name.begin(), name.end(), out.begin() + at);
        out[at + 32] = f.letter;
        out[at + 33] = char(f.length);
        at += 48;
    }
    out[at] = '\r';
    QByteArray record(" ");
    QByteArray four(4, '\0');
    // Integers are big-endian with the sign bit flipped, so 42 is stored as 80 00 00 2A. The same
    // four bytes serve the first two fields, and the eight bytes below serve the next two.
    qToBigEndian<quint32>(0x80000000u + 42u, four.data());
    record += four + four;
    QByteArray eight(8, '\0');
    qToBigEndian<quint64>(0xC000000000000000ull, eight.data()); // 2.0 with the sign bit flipped
    record += eight + eight;
    // The memo's block number is text, set right in the ten characters of the field. Block 1 of
    // 512 bytes starts right behind the memo header.
    record += QByteArray("         1");
    out += record + '\x1A';
    memo = QByteArray(512, '\0');
    qToLittleEndian<quint16>(512, memo.data() + 20);
    // The stored length, 13, counts the 8 bytes of the block's head as well as the 5 of data. The
    // data holds a 0x1A, so a reader that stops at that byte instead of using the length would cut
    // it short.
    memo += (QByteArray("\xFF\xFF\x08\x00", 4) + le32(8 + 5) + QByteArray("\x01\x02\x1A\x03\x04", 5))
                .leftJustified(512, '\0');
    return out;
}

// Shared by simpleTable and dbase2Table; the latter does not use flags.
struct SimpleField {
    const char* name;
    char letter;
    int length;
    quint8 flags;
};

// A dBASE III / FoxPro layout table from raw records (deletion byte included).
QByteArray simpleTable(quint8 version, quint8 languageDriver, const QList<SimpleField>& fields,
                       const QList<QByteArray>& records)
{
    // Versions 0x30 to 0x3F have 263 more header bytes after the end mark. Two fields thus give 32
    // + 64 + 1 + 263 = 360 bytes for version 0x30, but 97 for 0x83.
    const int backlink = (version & 0xF0) == 0x30 ? 263 : 0;
    const int headerSize = 32 + 32 * int(fields.size()) + 1 + backlink;
    int recordSize = 1;
    for (const SimpleField& f : fields)
        recordSize += f.length;
    QByteArray out(headerSize, '\0');
    out[0] = char(version);
    qToLittleEndian<quint32>(quint32(records.size()), out.data() + 4);
    qToLittleEndian<quint16>(quint16(headerSize), out.data() + 8);
    qToLittleEndian<quint16>(quint16(recordSize), out.data() + 10);
    out[29] = char(languageDriver);
    int at = 32;
    for (const SimpleField& f : fields) {
        const QByteArray name(f.name);
        std::copy(name.begin(), name.end(), out.begin() + at);
        out[at + 11] = f.letter;
        out[at + 16] = char(f.length);
        out[at + 18] = char(f.flags);
        at += 32;
    }
    out[at] = '\r';
    // The records go in unchecked: each must be exactly recordSize bytes, or those after it shift
    // against their fields.
    for (const QByteArray& r : records)
        out += r;
    return out + '\x1A';
}

// dBASE II: 16-byte descriptors; records at 521, or right after the end mark.
QByteArray dbase2Table(bool compact)
{
    QByteArray out(8, '\0');
    out[0] = '\x02';
    qToLittleEndian<quint16>(2, out.data() + 1);
    out[3] = char(7);
    out[4] = char(4);
    out[5] = char(83);
    // The deletion byte and the three fields make 13 bytes, which both records at the end must
    // match: " ALPHA " takes 7, " 12.5" takes 5 and T one.
    qToLittleEndian<quint16>(1 + 6 + 5 + 1, out.data() + 6);
    const SimpleField fields[] = {{"NAME", 'C', 6, 0}, {"QTY", 'N', 5, 0}, {"OK", 'L', 1, 0}};
    for (const SimpleField& f : fields) {
        QByteArray descriptor(16, '\0');
        descriptor.replace(0, int(std::strlen(f.name)), f.name);
        descriptor[11] = f.letter;
        descriptor[12] = char(f.length);
        descriptor[15] = char(f.letter == 'N' ? 1 : 0);
        out += descriptor;
    }
    out += '\r';
    // The end mark is byte 56, so compact records start at 57; otherwise zeros fill the header up
    // to 521.
    if (!compact)
        out = out.leftJustified(521, '\0');
    return out + " ALPHA  12.5T" + "*BETA   -1.0F" + '\x1A';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dbase_seeds DIRECTORY\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(directory);
    QTemporaryDir work;
    using engine::FieldInfo;
    using engine::FieldType;
    // NOTE must stay last, as the table without a memo is made from the first four fields.
    const QList<FieldInfo> fields{
        {QStringLiteral("NAME"), FieldType::String, 12, 0, {}}, {QStringLiteral("AMOUNT"), FieldType::Float, 10, 2, {}},
        {QStringLiteral("BORN"), FieldType::Date, 0, 0, {}},    {QStringLiteral("OK"), FieldType::Logical, 0, 0, {}},
        {QStringLiteral("NOTE"), FieldType::Memo, 0, 0, {}},
    };
    // Chosen for the edges: a date before 1900, a record of blanks, a leap day, a letter outside
    // ASCII, a number that fills its ten characters (1000000.00) and a memo longer than one block
    // of 512.
    const QList<engine::Record> records{
        {QStringLiteral("Ann"), -12.5, QDate(1899, 12, 31), true, QStringLiteral("a memo\r\nof two lines")},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QStringLiteral("Zoë"), 1e6, QDate(2024, 2, 29), false, QString(700, QLatin1Char('m'))},
    };
    const struct {
        const char* name;
        engine::dbase::DbaseFormat format;
        int blockSize;
    } layouts[] = {{"dbase3", engine::dbase::DbaseFormat::DBase3, 512},
                   {"dbase4", engine::dbase::DbaseFormat::DBase4, 512},
                   {"dbase4_block64", engine::dbase::DbaseFormat::DBase4, 64}};
    for (const auto& layout : layouts) {
        engine::dbase::DbaseWriteOptions options;
        options.format = layout.format;
        options.memoBlockSize = layout.blockSize;
        // Each layout overwrites the same two files, so they are packed before the next one is
        // written.
        const QString path = work.filePath(QStringLiteral("seed.dbf"));
        engine::dbase::writeDbaseTable(path, fields, records, options);
        writeSeed(directory, QString::fromLatin1(layout.name),
                  dbasefuzz::pack(readFile(path), readFile(work.filePath(QStringLiteral("seed.dbt"))), 1));
    }
    // A name of its own keeps this table apart from the seed.dbt that the loop leaves behind.
    const QString plain = work.filePath(QStringLiteral("plain.dbf"));
    engine::dbase::writeDbaseTable(plain, fields.first(4), {records[0].first(4), records[2].first(4)});
    writeSeed(directory, QStringLiteral("no_memo"), dbasefuzz::pack(readFile(plain), {}, 0));
    // Both builders fill this one memo, so the first table must be packed before the second is
    // built. Kind 2 makes the target write a .fpt file, kind 3 a .DBT with a capital extension.
    QByteArray memo;
    const QByteArray vfp = visualFoxProTable(memo);
    writeSeed(directory, QStringLiteral("visual_foxpro"), dbasefuzz::pack(vfp, memo, 2));
    const QByteArray level7 = dbase7Table(memo);
    writeSeed(directory, QStringLiteral("dbase7"), dbasefuzz::pack(level7, memo, 3));

    // Tables as other programs wrote them.
    writeSeed(directory, QStringLiteral("dbase2"), dbasefuzz::pack(dbase2Table(false), {}, 0));
    writeSeed(directory, QStringLiteral("dbase2_compact"), dbasefuzz::pack(dbase2Table(true), {}, 0));
    // The first record points to memo block 1, but kind 0 packs no memo file to find it in.
    writeSeed(directory, QStringLiteral("memo_file_missing"),
              dbasefuzz::pack(simpleTable(0x83, 0x01, {{"NAME", 'C', 4, 0}, {"NOTE", 'M', 10, 0}},
                                          {" abcd         1", " efgh          "}),
                              {}, 0));
    // NAME carries flag 0x02, as the nullable TEXT of visualFoxProTable does, but there is no
    // _NullFlags field. The records hold zero bytes, so their length of 8 is given.
    writeSeed(directory, QStringLiteral("foxpro_flags_without_null_flags"),
              dbasefuzz::pack(simpleTable(0x30, 0x03, {{"ID", 'I', 4, 0x0C}, {"NAME", 'C', 3, 0x06}},
                                          {QByteArray(" \x01\0\0\0abc", 8), QByteArray(" \x02\0\0\0   ", 8)}),
                              {}, 0));
    // The record's last byte is 0x1A, the same as the end mark, though it lies inside the data.
    writeSeed(directory, QStringLiteral("mazovia"),
              dbasefuzz::pack(simpleTable(0x03, 0x69, {{"T", 'C', 4, 0}}, {" \x8f\xa7\x92\x1a"}), {}, 0));
    writeSeed(directory, QStringLiteral("kamenicky"),
              dbasefuzz::pack(simpleTable(0x03, 0x68, {{"T", 'C', 4, 0}}, {" \x80\xa9\x96\x7f"}), {}, 0));
    writeSeed(directory, QStringLiteral("unknown_language_driver"),
              dbasefuzz::pack(simpleTable(0x03, 0xEE, {{"T", 'C', 2, 0}}, {" \x82 "}), {}, 0));
    // The language driver byte is 0, so nothing in the header tells the encoding. A field name is
    // UTF-8 as well, and the last value breaks off after two bytes of a three-byte sequence.
    writeSeed(directory, QStringLiteral("unmarked_utf8"),
              dbasefuzz::pack(simpleTable(0x03, 0x00, {{"\xd7\xa9\xd7\xa0", 'C', 6, 0}, {"V", 'C', 2, 0}},
                                          {" \xc3\xa9t\xc3\xa9 ab", " \xd7\xa9    \xe2\x82"}),
                              {}, 0));
    return 0;
}
