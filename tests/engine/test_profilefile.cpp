// ProfileFile: lenient reading, writes that keep every other byte, the code
// page 1255 and UTF-8 forms, and saving in one step.
#include "engine/profilefile.h"

#include "engine/codepages.h"
#include "engine/engineerror.h"
#include "support/tablebuilders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using engine::ProfileBlock;
using engine::ProfileFile;
using engine::ProfileText;

// Each entry: section, key name, key suffix, then the value's parts (joined by "#").
using Entries = QList<QStringList>;
// Makes the type known to Qt's metatype system, through which addColumn<Entries> and QFETCH pass
// the rows as values. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Entries)

namespace {

// The Hebrew letters alef, bet, gimel: code page 1255 bytes E0 E1 E2.
const QString hebrew = QString::fromUtf8("\xD7\x90\xD7\x91\xD7\x92");

using testsupport::readFile;

// The entries written one by one, each section erased before its first.
QByteArray writtenByKeys(const QByteArray& before, const Entries& entries)
{
    ProfileFile file = ProfileFile::fromBytes(before);
    QString section;
    for (const QStringList& entry : entries) {
        // The name is compared exactly and the section erased at each change, so entries of one
        // section have to stand together: a section that came back later would be erased again,
        // with the lines just written. The empty start value makes the first entry erase its
        // section too.
        if (entry[0] != section)
            file.eraseSection(section = entry[0]);
        file.writeString(entry[0], entry[1] + entry[2], entry.mid(3).join(u'#'));
    }
    return file.toBytes();
}

// The same entries as one block a section.
QByteArray writtenByBlocks(const QByteArray& before, const Entries& entries)
{
    ProfileFile file = ProfileFile::fromBytes(before);
    // Each text sits in its own allocation, so the pointers that textOf hands out stay good when
    // the vector grows and moves its elements.
    std::vector<std::unique_ptr<ProfileText>> texts; // alive while the blocks are built
    const auto textOf = [&texts](const QString& text) {
        texts.push_back(std::make_unique<ProfileText>(text));
        return texts.back().get();
    };
    // The loop has no step of its own: the inner loop moves i past the entries of one section. It
    // runs at least once, as the block carries the name of the entry it was made from; otherwise
    // this loop would not end.
    for (qsizetype i = 0; i < entries.size();) {
        ProfileBlock block(file, entries[i][0]);
        for (; i < entries.size() && entries[i][0] == block.section(); ++i) {
            std::vector<const ProfileText*> parts;
            for (const QString& part : entries[i].mid(3))
                parts.push_back(textOf(part));
            // Name and suffix go in apart, the suffix as bytes, so the rows keep suffixes to
            // ASCII. '#' is the same separator that writtenByKeys joins with, which the comparison
            // of the two results needs.
            block.addEntry(*textOf(entries[i][1]), entries[i][2].toLatin1(), parts, '#');
        }
        // The file changes here and not while entries are added. The block is moved in, so it is
        // spent afterwards and the next section starts a new one.
        file.replaceSection(std::move(block));
    }
    return file.toBytes();
}

} // namespace

// Parses INI bytes, reads or changes them through ProfileFile, and compares the outcome with
// expected text or with the whole file byte for byte. The tests of replaceSection write the same
// entries twice, as blocks and as separate keys, and hold the two results to each other. Encoding
// matters throughout: a file is UTF-8 or code page 1255 by its bytes, and a change may turn it
// from one to the other. The last slots save to and load from a temporary folder, to check what is
// left on disk and what an error says.
class TestProfileFile : public QObject {
    Q_OBJECT

private slots:
    void readString_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray plain = "[Orders]\r\nCustomer.1=A.\"x\"@B.\"y\"\r\n";
        QTest::newRow("exact") << plain << "Orders"
                               << "Customer.1"
                               << "A.\"x\"@B.\"y\"";
        QTest::newRow("section case") << plain << "ORDERS"
                                      << "Customer.1"
                                      << "A.\"x\"@B.\"y\"";
        QTest::newRow("key case") << plain << "orders"
                                  << "CUSTOMER.1"
                                  << "A.\"x\"@B.\"y\"";
        // The default comes back for a missing key, and <default> cannot be mistaken for a value
        // of these files; the row with k= shows that an empty value is not a missing one.
        QTest::newRow("missing key") << plain << "Orders"
                                     << "Customer.2"
                                     << "<default>";
        QTest::newRow("missing section") << plain << "Items"
                                         << "Customer.1"
                                         << "<default>";
        QTest::newRow("LF line ends") << QByteArray("[s]\nk=v\n") << "s"
                                      << "k"
                                      << "v";
        QTest::newRow("no final line end") << QByteArray("[s]\r\nk=v") << "s"
                                           << "k"
                                           << "v";
        // Blanks go before the header, inside its brackets, and around key and value; the blank
        // between v and w is inside the value and stays.
        QTest::newRow("blanks trimmed") << QByteArray("  [ s ]  \r\n\t k \t= v w \r\n") << "s"
                                        << "k"
                                        << "v w";
        // The quotes go but the blanks inside them stay, which is how a value can keep blanks at
        // its ends; writing uses the same form for such a value.
        QTest::newRow("outer quotes dropped") << QByteArray("[s]\r\nk=\" v \"\r\n") << "s"
                                              << "k"
                                              << " v ";
        QTest::newRow("missing closing quote") << QByteArray("[s]\r\nk=\"v\r\n") << "s"
                                               << "k"
                                               << "\"v";
        QTest::newRow("value holds =") << QByteArray("[s]\r\nk=a=b\r\n") << "s"
                                       << "k"
                                       << "a=b";
        QTest::newRow("empty value") << QByteArray("[s]\r\nk=\r\n") << "s"
                                     << "k"
                                     << "";
        QTest::newRow("first of repeated keys") << QByteArray("[s]\r\nk=1\r\nK=2\r\n") << "s"
                                                << "k"
                                                << "1";
        // [s] and [S] are one section in two pieces. The search goes on past [t], whose b=2
        // belongs to another section, and finds 3.
        QTest::newRow("repeated section continues") << QByteArray("[s]\r\na=1\r\n[t]\r\nb=2\r\n[S]\r\nb=3\r\n") << "s"
                                                    << "b"
                                                    << "3";
        // The Kelvin sign folds to "k": a key of other letters can be the same key as an ASCII one.
        QTest::newRow("non-ASCII key folds to an ASCII one, first wins")
            << QByteArray("[s]\nk=1\n\xE2\x84\xAA=2\nx\xE2\x84\xAA=3\nXk=4\n") << "s"
            << "K"
            << "1";
        // x and the Kelvin sign fold to xk, as Xk does. The earlier line wins, so a lookup for an
        // ASCII key cannot pass over lines with other letters.
        QTest::newRow("non-ASCII key first, found by the ASCII one")
            << QByteArray("[s]\nx\xE2\x84\xAA=3\nXk=4\n") << "s"
            << "xk"
            << "3";
        QTest::newRow("comment is no key") << QByteArray("[s]\r\n;k=1\r\n") << "s"
                                           << ";k"
                                           << "<default>";
        QTest::newRow("line without =") << QByteArray("[s]\r\nk\r\nj=2\r\n") << "s"
                                        << "j"
                                        << "2";
        // A key ahead of the first header belongs to no section and cannot be reached by the empty
        // name either; the next row says the same of keys under [].
        QTest::newRow("keys before any section") << QByteArray("k=1\r\n[s]\r\n") << ""
                                                 << "k"
                                                 << "<default>";
        QTest::newRow("section without name") << QByteArray("[]\r\nk=1\r\n") << ""
                                              << "k"
                                              << "<default>";
        // A header without its closing bracket still opens a section. Otherwise k=2 would count as
        // a second k of [a] and be lost behind k=1.
        QTest::newRow("header without bracket keeps its keys") << QByteArray("[a]\r\nk=1\r\n[b\r\nk=2\r\n") << "b"
                                                               << "k"
                                                               << "2";
        // The name ends at the last bracket of the line, not the first, so it may hold one itself:
        // [a]b] is a]b.
        QTest::newRow("name to the last bracket") << QByteArray("[a]b]\r\nk=1\r\n") << "a]b"
                                                  << "k"
                                                  << "1";
        QTest::newRow("code page 1255") << QByteArray("[\xE0\xE1\xE2]\r\nk=\xE0\r\n") << hebrew << "k"
                                        << hebrew.left(1);
        QTest::newRow("UTF-8") << QByteArray("[s]\nk=\xD7\x90\xD7\x91\xD7\x92\n") << "s"
                               << "k" << hebrew;
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF[s]\nk=v\n") << "s"
                                         << "k"
                                         << "v";
        // The length is passed because the literal holds zero bytes, at the first of which a
        // QByteArray made from the text alone would end.
        QTest::newRow("binary bytes") << QByteArray("[s]\r\n\x00\x01\xFF=\x00\r\nk=v\r\n", 18) << "s"
                                      << "k"
                                      << "v";
        QTest::newRow("megabyte line") << QByteArray("[s]\r\nk=" + QByteArray(1 << 20, 'x') + "\r\n") << "s"
                                       << "k" << QString(1 << 20, u'x');
    }
    void readString()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const ProfileFile file = ProfileFile::fromBytes(bytes);
        QCOMPARE(file.readString(section, key, QStringLiteral("<default>")), expected);
    }

    void keyNames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("file order") << QByteArray("[s]\r\nb=1\r\na=2\r\n[t]\r\nc=3\r\n") << "S"
                                    << QStringList{"b", "a"};
        QTest::newRow("repeated once") << QByteArray("[s]\r\nb=1\r\nB=2\r\n") << "s" << QStringList{"b"};
        // =1 has no name and junk has no sign, so neither is a key; k= is one, though its value is
        // empty.
        QTest::newRow("skips comments and junk")
            << QByteArray("[s]\r\n;x=1\r\njunk\r\n=1\r\nk=\r\n") << "s" << QStringList{"k"};
        QTest::newRow("no section") << QByteArray("[s]\r\nk=1\r\n") << "t" << QStringList{};
        QTest::newRow("empty section") << QByteArray("[s]\r\n[t]\r\nk=1\r\n") << "s" << QStringList{};
    }
    void keyNames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, section);
        QFETCH(QStringList, expected);
        const ProfileFile file = ProfileFile::fromBytes(bytes);
        QCOMPARE(file.keyNames(section), expected);
        // hasKeys has to agree with the list. It is false for a section that exists but holds no
        // keys, as in the last row, so it is not the same question as hasSection.
        QCOMPARE(file.hasKeys(section), !expected.isEmpty());
    }

    // Each row: the file, one change, and the whole file expected after it.
    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("operation"); // "write" or "erase"
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        const QByteArray file = "; links\r\n[a]\r\nx=1\r\n ;note\r\ny = 2\r\n\r\n[b]\r\nz=3\r\n";
        // The line is kept up to and including its sign, so the blank before = stays, while the
        // blank after it goes with the old value: y = 2 becomes y =new. Section and key are found
        // without case, and their spelling in the file stays.
        QTest::newRow("replace in place")
            << file << "write"
            << "A"
            << "Y"
            << "new" << QByteArray("; links\r\n[a]\r\nx=1\r\n ;note\r\ny =new\r\n\r\n[b]\r\nz=3\r\n");
        // The new line goes behind the last key of the section and not at its end, so the blank
        // line that parts it from [b] stays where it was.
        QTest::newRow("new key after the last key")
            << file << "write"
            << "a"
            << "w"
            << "4" << QByteArray("; links\r\n[a]\r\nx=1\r\n ;note\r\ny = 2\r\nw=4\r\n\r\n[b]\r\nz=3\r\n");
        QTest::newRow("new section at the end")
            << file << "write"
            << "c"
            << "k"
            << "v" << QByteArray("; links\r\n[a]\r\nx=1\r\n ;note\r\ny = 2\r\n\r\n[b]\r\nz=3\r\n\r\n[c]\r\nk=v\r\n");
        // Everything from the header up to the next one goes, with the note and the blank line in
        // it; the comment above [a] belongs to no section and stays.
        QTest::newRow("erase with its lines") << file << "erase"
                                              << "A"
                                              << ""
                                              << "" << QByteArray("; links\r\n[b]\r\nz=3\r\n");
        QTest::newRow("erase missing changes nothing") << file << "erase"
                                                       << "q"
                                                       << ""
                                                       << "" << file;
        // New lines take the line ends the file already has; an empty file gets CR LF, as a later
        // row shows.
        QTest::newRow("LF file stays LF") << QByteArray("[a]\nx=1\n") << "write"
                                          << "b"
                                          << "k"
                                          << "v" << QByteArray("[a]\nx=1\n\n[b]\nk=v\n");
        QTest::newRow("last line gets its line end") << QByteArray("[a]\r\nx=1") << "write"
                                                     << "a"
                                                     << "k"
                                                     << "v" << QByteArray("[a]\r\nx=1\r\nk=v\r\n");
        QTest::newRow("new key into an empty section") << QByteArray("[a]\r\n[b]\r\n") << "write"
                                                       << "a"
                                                       << "k"
                                                       << "v" << QByteArray("[a]\r\nk=v\r\n[b]\r\n");
        QTest::newRow("new file is CR LF") << QByteArray() << "write"
                                           << "a"
                                           << "k"
                                           << "v" << QByteArray("[a]\r\nk=v\r\n");
        QTest::newRow("new file in code page 1255")
            << QByteArray() << "write" << hebrew << "k" << hebrew << QByteArray("[\xE0\xE1\xE2]\r\nk=\xE0\xE1\xE2\r\n");
        // FF has no character in the code page, so decoding and encoding the whole file would lose
        // it. Lines that are not changed keep their bytes.
        QTest::newRow("code page 1255 kept with its other bytes")
            << QByteArray("[\xE0]\r\nk=\xFF\xE1\r\n") << "write"
            << "s"
            << "k" << hebrew.left(1) << QByteArray("[\xE0]\r\nk=\xFF\xE1\r\n\r\n[s]\r\nk=\xE0\r\n");
        QTest::newRow("UTF-8 file stays UTF-8") << QByteArray("[s]\nk=\xD7\x90\n") << "write"
                                                << "s"
                                                << "j" << hebrew.left(1) << QByteArray("[s]\nk=\xD7\x90\nj=\xD7\x90\n");
        // U+0416 has no byte in code page 1255, so the whole file is turned to UTF-8: E0 in the
        // old header becomes D7 90. Two encodings in one file could not be read back, and no mark
        // is put in front.
        QTest::newRow("outside code page 1255 turns the file to UTF-8")
            << QByteArray("[\xE0]\r\nk=1\r\n") << "write"
            << "s"
            << "k" << QString::fromUtf8("\xD0\x96") << QByteArray("[\xD7\x90]\r\nk=1\r\n\r\n[s]\r\nk=\xD0\x96\r\n");
        // Reading trims the ends of a value, so without the quotes v would come back instead of
        // the text that was written.
        QTest::newRow("outer blanks quoted") << QByteArray() << "write"
                                             << "a"
                                             << "k"
                                             << " v " << QByteArray("[a]\r\nk=\" v \"\r\n");
        QTest::newRow("outer quotes quoted") << QByteArray() << "write"
                                             << "a"
                                             << "k"
                                             << "'v'" << QByteArray("[a]\r\nk=\"'v'\"\r\n");
    }
    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, operation);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        ProfileFile file = ProfileFile::fromBytes(before);
        if (operation == QLatin1String("write"))
            file.writeString(section, key, value);
        else
            file.eraseSection(section);
        QCOMPARE(file.toBytes(), after);
        // What was written reads back as written, from the bytes.
        if (operation == QLatin1String("write"))
            QCOMPARE(ProfileFile::fromBytes(file.toBytes()).readString(section, key), value);
        else
            QVERIFY(!ProfileFile::fromBytes(file.toBytes()).hasSection(section));
    }

    void unchangedFileIsByteForByte_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("mixed line ends") << QByteArray("[a]\r\nx=1\ny=2\r\n\r\n;c\n");
        QTest::newRow("code page 1255 with undefined bytes") << QByteArray("[\xE0]\r\nk=\xCA\xFF\x81\r\n");
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF[a]\nk=\xD7\x90");
        QTest::newRow("junk") << QByteArray("\x00\x01[\r\n=\r\n[]\r\n\"\r\n", 15);
    }
    void unchangedFileIsByteForByte()
    {
        QFETCH(QByteArray, bytes);
        ProfileFile file = ProfileFile::fromBytes(bytes);
        // Erasing a section that is not there takes the path of a change without making one; the
        // file must come back with its mixed line ends, odd bytes and missing last line end as
        // they were.
        file.eraseSection(QStringLiteral("nothing"));
        QCOMPARE(file.toBytes(), bytes);
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("empty section") << ""
                                       << "k"
                                       << "v";
        QTest::newRow("section with line break") << "a\nb"
                                                 << "k"
                                                 << "v";
        QTest::newRow("section with outer blank") << " a"
                                                  << "k"
                                                  << "v";
        QTest::newRow("empty key") << "s"
                                   << ""
                                   << "v";
        // Written out this would be a=b=v, which reads as key a with the value b=v. The refused
        // rows have in common that they would not read back as the text that was given.
        QTest::newRow("key with =") << "s"
                                    << "a=b"
                                    << "v";
        QTest::newRow("key like a header") << "s"
                                           << "[k"
                                           << "v";
        QTest::newRow("key like a comment") << "s"
                                            << ";k"
                                            << "v";
        QTest::newRow("key with outer blank") << "s"
                                              << "k "
                                              << "v";
        QTest::newRow("value with line break") << "s"
                                               << "k"
                                               << "a\r\nb";
    }
    void refusedNames()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        ProfileFile file;
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, file.writeString(section, key, value));
        // The refusal comes before the first change: not even the header [s] may be left in the
        // file.
        QCOMPARE(file.toBytes(), QByteArray());
    }

    // A section replaced by a block is the file the same erase and writes give.
    void blocksWriteWhatKeysWrite_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QByteArray>("after"); // empty: only compared with the writes
        const QString alef = hebrew.left(1), bet = hebrew.mid(1, 1);
        const QString zhe = QString::fromUtf8("\xD0\x96");
        // The section a occurs twice, as [a] and [A], and the last line has no line end, so
        // replacing it has to remove two pieces, and adding behind y=2 has to end that line first.
        const QByteArray file = "; links\r\n[a]\r\nx=1\r\n\r\n[b]\r\nz=3\r\n[A]\r\ny=2";
        QTest::newRow("new file") << QByteArray() << Entries{{"s", "B", ".1", "p", "q"}, {"s", "C", ".1", "r"}}
                                  << QByteArray("[s]\r\nB.1=p#q\r\nC.1=r\r\n");
        QTest::newRow("sections of the name erased, others kept")
            << file << Entries{{"A", "k", "", "v"}} << QByteArray("; links\r\n[b]\r\nz=3\r\n\r\n[A]\r\nk=v\r\n");
        QTest::newRow("LF file") << QByteArray("[a]\nx=1\n") << Entries{{"b", "k", ".1", "v"}}
                                 << QByteArray("[a]\nx=1\n\n[b]\nk.1=v\n");
        QTest::newRow("two blocks") << file << Entries{{"b", "k", ".1", "v"}, {"q", "K", ".2", "w", "x"}}
                                    << QByteArray();
        QTest::newRow("code page 1255")
            << QByteArray("[\xE0]\r\nk=\xFF\r\n") << Entries{{hebrew, alef, ".1", bet, hebrew}}
            << QByteArray("[\xE0]\r\nk=\xFF\r\n\r\n[\xE0\xE1\xE2]\r\n\xE0.1=\xE1#\xE0\xE1\xE2\r\n");
        QTest::newRow("UTF-8 file") << QByteArray("[s]\nk=\xD7\x90\n") << Entries{{"t", alef, ".1", bet}}
                                    << QByteArray("[s]\nk=\xD7\x90\n\n[t]\n\xD7\x90.1=\xD7\x91\n");
        // The first block is written as code page 1255; the second needs U+0416 and turns the file
        // to UTF-8. The block already in the file has to follow, alef from E0 to D7 90, and so
        // does the old header.
        QTest::newRow("outside code page 1255: earlier blocks turn to UTF-8 too")
            << QByteArray("[\xE0]\r\nk=1\r\n") << Entries{{"s", "k", "", alef}, {"t", "k", "", bet, zhe}}
            << QByteArray("[\xD7\x90]\r\nk=1\r\n\r\n[s]\r\nk=\xD7\x90\r\n\r\n[t]\r\nk=\xD7\x91#\xD0\x96\r\n");
        // Here the need for UTF-8 shows up after alef has gone into the same block, so the block's
        // earlier lines have to change as well.
        QTest::newRow("outside code page 1255 in a later line of the block")
            << QByteArray() << Entries{{"s", "a", "", alef}, {"s", "b", "", zhe}} << QByteArray();
        QTest::newRow("section name outside code page 1255")
            << QByteArray() << Entries{{zhe, "k", "", alef}} << QByteArray();
        // Bet and two euro signs are E1 80 80 in code page 1255, which is also a valid UTF-8
        // sequence for one other character. Such a file would be read wrongly, so UTF-8 is
        // written.
        QTest::newRow("code page 1255 bytes that read as UTF-8")
            << QByteArray() << Entries{{"s", "k", "", bet + QString::fromUtf8("\xE2\x82\xAC\xE2\x82\xAC")}}
            << QByteArray("[s]\r\nk=\xD7\x91\xE2\x82\xAC\xE2\x82\xAC\r\n");
        // Quoting looks at the joined value, not at its parts: the blank at the start of the first
        // part puts quotes round the whole value, separator and second part included.
        QTest::newRow("outer blanks quoted")
            << QByteArray() << Entries{{"s", "k", "", " v", "w"}} << QByteArray("[s]\r\nk=\" v#w\"\r\n");
        // The quotes stand in different parts, yet they are the first and last character of the
        // joined value and make a pair; the lone quote of the next row does not.
        QTest::newRow("outer quotes quoted")
            << QByteArray() << Entries{{"s", "k", "", "'v", "w'"}} << QByteArray("[s]\r\nk=\"'v#w'\"\r\n");
        QTest::newRow("quote alone not quoted")
            << QByteArray() << Entries{{"s", "k", "", "'"}} << QByteArray("[s]\r\nk='\r\n");
        // Two empty parts still have a separator between them, so k gets #; an entry without parts
        // gets an empty value.
        QTest::newRow("empty parts") << QByteArray() << Entries{{"s", "k", "", "", ""}, {"s", "j", ""}}
                                     << QByteArray("[s]\r\nk=#\r\nj=\r\n");
        // b.1 is the same key as B.1, so no third line is added: the first line keeps its place
        // and spelling and takes the new value x#y.
        QTest::newRow("key again in other case: new value in its line")
            << QByteArray() << Entries{{"s", "B", ".1", "v"}, {"s", "c", ".1", "w"}, {"s", "b", ".1", "x", "y"}}
            << QByteArray("[s]\r\nB.1=x#y\r\nc.1=w\r\n");
        // The first value would need UTF-8, but it is replaced before the end. The encoding has to
        // follow the bytes that remain, so alef comes out as E0 and the file as code page 1255.
        QTest::newRow("key again: its Hebrew value replaced by one that reads as UTF-8")
            << QByteArray()
            << Entries{{"s", "k", "", QString::fromUtf8("\xD7\x91\xE2\x82\xAC\xE2\x82\xAC")}, {"s", "K", "", alef}}
            << QByteArray("[s]\r\nk=\xE0\r\n");
        QTest::newRow("suffix differs in case")
            << QByteArray() << Entries{{"s", "k", ".A", "1"}, {"s", "K", ".a", "2"}} << QByteArray("[s]\r\nk.A=2\r\n");
    }
    void blocksWriteWhatKeysWrite()
    {
        QFETCH(QByteArray, before);
        QFETCH(Entries, entries);
        QFETCH(QByteArray, after);
        const QByteArray byBlocks = writtenByBlocks(before, entries);
        QCOMPARE(byBlocks, writtenByKeys(before, entries));
        if (!after.isEmpty())
            QCOMPARE(byBlocks, after);
    }

    // What a block refuses, writeString refuses, and the file stays as it was.
    void blockRefuses_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<QString>("keySuffix");
        QTest::addColumn<QString>("value");
        QTest::newRow("empty section") << ""
                                       << "k"
                                       << ""
                                       << "v";
        QTest::newRow("section with outer blank") << "s "
                                                  << "k"
                                                  << ""
                                                  << "v";
        QTest::newRow("empty key") << "s"
                                   << ""
                                   << ""
                                   << "v";
        QTest::newRow("key with = in the name") << "s"
                                                << "a=b"
                                                << ".1"
                                                << "v";
        // The checks apply to name and suffix joined: a and =1 make a=1. In the same way an empty
        // name with ;1 makes a comment line, and a suffix that ends in a blank makes a key that
        // does.
        QTest::newRow("key with = in the suffix") << "s"
                                                  << "a"
                                                  << "=1"
                                                  << "v";
        QTest::newRow("key like a header") << "s"
                                           << "[k"
                                           << ".1"
                                           << "v";
        QTest::newRow("key like a comment") << "s"
                                            << ""
                                            << ";1"
                                            << "v";
        QTest::newRow("key with outer blank") << "s"
                                              << " k"
                                              << ".1"
                                              << "v";
        QTest::newRow("key ending in a blank") << "s"
                                               << "k"
                                               << ". "
                                               << "v";
        QTest::newRow("value with line break") << "s"
                                               << "k"
                                               << ".1"
                                               << "a\nb";
    }
    void blockRefuses()
    {
        QFETCH(QString, section);
        QFETCH(QString, keyName);
        QFETCH(QString, keySuffix);
        QFETCH(QString, value);
        ProfileFile file = ProfileFile::fromBytes("[s]\r\nk=1\r\n");
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, file.writeString(section, keyName + keySuffix, value));
        // A bad section name is not refused here but by addEntry: the constructor stands outside
        // the check, so a throw from it would end the test as a failure.
        ProfileBlock block(file, section);
        const ProfileText name(keyName), part(value);
        const ProfileText* parts[] = {&part};
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, block.addEntry(name, keySuffix.toLatin1(), parts, '#'));
        // Neither the refused write nor the block, which is dropped without replaceSection, may
        // leave a trace in the file.
        QCOMPARE(file.toBytes(), QByteArray("[s]\r\nk=1\r\n"));
    }

    // A replaced section reads back, and takes further writes, as written.
    void replacedSectionReadsBack()
    {
        ProfileFile file;
        ProfileBlock block(file, QStringLiteral("S"));
        const ProfileText name(QStringLiteral("Key")), value(hebrew);
        const ProfileText* parts[] = {&value, &value};
        block.addEntry(name, ".1", parts, '#');
        // After this the file's own lookups have to know the new lines: reading in another case
        // finds them, and the writes below must change Key.1 in place rather than add a second
        // line.
        file.replaceSection(std::move(block));
        QVERIFY(file.hasKeys(QStringLiteral("s")));
        QCOMPARE(file.keyNames(QStringLiteral("s")), QStringList{QStringLiteral("Key.1")});
        QCOMPARE(file.readString(QStringLiteral("s"), QStringLiteral("KEY.1")), hebrew + u'#' + hebrew);
        file.writeString(QStringLiteral("s"), QStringLiteral("key.1"), QStringLiteral("new"));
        file.writeString(QStringLiteral("s"), QStringLiteral("other"), QStringLiteral("v"));
        QCOMPARE(file.toBytes(), QByteArray("[S]\r\nKey.1=new\r\nother=v\r\n"));
    }

    // forEachValue gives what readString gives, as bytes of the file's encoding.
    void forEachValue_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("plain") << QByteArray("[s]\r\nA=1\r\nb = \" 2 \" \r\n;c=3\r\n[t]\r\nd=4\r\n");
        // k has three lines in two pieces of the section, of which k=1 counts; the callback is to
        // be given k once with 1, and j with 4.
        QTest::newRow("repeated keys and sections") << QByteArray("[s]\r\nk=1\r\nK=2\r\n[S]\r\nk=3\r\nj=4\r\n");
        QTest::newRow("non-ASCII key folding to an ASCII one") << QByteArray("[s]\nk=1\n\xE2\x84\xAA=2\n");
        QTest::newRow("code page 1255") << QByteArray("[s]\r\n\xE0=\xE1\xE2\r\n");
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF[s]\n\xD7\x90=\xD7\x91\n");
    }
    void forEachValue()
    {
        QFETCH(QByteArray, bytes);
        const ProfileFile file = ProfileFile::fromBytes(bytes);
        QMap<QString, QString> given;
        // The callback gets the key folded and the value as a view of bytes with their encoding,
        // so the text has to be decoded before it is stored.
        file.forEachValue(QStringLiteral("S"),
                          [&](const QString& key, QByteArrayView value, ProfileFile::Encoding encoding) {
                              // A repeated key must be reported once, or insert would silently
                              // replace the first value with a later one.
                              QVERIFY(!given.contains(key));
                              given.insert(key, ProfileFile::decodeValue(value, encoding));
                          });
        QMap<QString, QString> expected;
        for (const QString& key : file.keyNames(QStringLiteral("s")))
            expected.insert(key.toCaseFolded(), file.readString(QStringLiteral("s"), key));
        QCOMPARE(given, expected);
    }

    // Every upper byte of a code page 1255 file reads as the code page gives
    // it; the characters the page has are written back as their bytes, and
    // once a text outside the page turns the file to UTF-8 every character
    // read comes back the same.
    void codePage1255Bytes()
    {
        QByteArray upper;
        // These are the 128 bytes from 80 to FF in order; as they begin with 80, which cannot
        // start a UTF-8 character, the file is taken as code page 1255.
        for (int b = 0x80; b < 0x100; ++b)
            upper.append(char(b));
        const engine::codepages::CodePage page(1255);
        ProfileFile file = ProfileFile::fromBytes("[s]\r\nk=" + upper + "\r\n");
        QCOMPARE(file.encoding(), ProfileFile::Encoding::Cp1255);
        const QString text = file.readString(QStringLiteral("s"), QStringLiteral("k"));
        QCOMPARE(text, page.decode(upper));
        QCOMPARE(text.size(), 128);
        QCOMPARE(text.at(0x80 - 0x80), QChar(0x20AC)); // euro
        QCOMPARE(text.at(0xA4 - 0x80), QChar(0x20AA)); // new sheqel
        QCOMPARE(text.at(0xE0 - 0x80), QChar(0x05D0)); // alef
        QCOMPARE(text.at(0xFA - 0x80), QChar(0x05EA)); // tav
        // A byte Windows leaves unassigned reads as its C1 control.
        QCOMPARE(text.at(0x81 - 0x80), QChar(0x0081));
        QCOMPARE(text.at(0x9F - 0x80), QChar(0x009F));
        QCOMPARE(text.at(0xCA - 0x80), QChar(0xFFFD));
        QString defined;
        QByteArray definedBytes;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Bytes without a character read as U+FFFD, which cannot be turned back into the byte
            // it came from, so they are left out of the text that is to be written.
            if (text.at(i) == QChar(0xFFFD))
                continue;
            defined.append(text.at(i));
            definedBytes.append(upper.at(i));
        }
        // 0xCA, 0xD9..0xDF, 0xFB, 0xFC and 0xFF have no character.
        QCOMPARE(defined.size(), 117);
        // 128 bytes less the 11 without a character leave 117. The page has a byte for each of
        // them, so writing them keeps the encoding and gives the same bytes.
        file.writeString(QStringLiteral("t"), QStringLiteral("k"), defined);
        QCOMPARE(file.encoding(), ProfileFile::Encoding::Cp1255);
        QVERIFY(file.toBytes().endsWith("[t]\r\nk=" + definedBytes + "\r\n"));
        // This one letter outside the page turns the file to UTF-8, and the older values, U+FFFD
        // included, have to read the same afterwards.
        file.writeString(QStringLiteral("u"), QStringLiteral("k"), QString::fromUtf8("\xD0\x96"));
        const ProfileFile reread = ProfileFile::fromBytes(file.toBytes());
        QCOMPARE(reread.encoding(), ProfileFile::Encoding::Utf8);
        QCOMPARE(reread.readString(QStringLiteral("s"), QStringLiteral("k")), text);
        QCOMPARE(reread.readString(QStringLiteral("t"), QStringLiteral("k")), defined);
    }

    // Code page 1255 bytes that also form UTF-8 ("bet" followed by two euro
    // signs is E1 80 80) are written as UTF-8, so they read back the same.
    // The file's encoding comes from all its bytes: a single UTF-8 letter in
    // a line of ASCII, wherever it stands, makes it a UTF-8 file.
    void oneUtf8LetterAnywhereMakesAUtf8File_data()
    {
        QTest::addColumn<int>("asciiBefore");
        // The file is 100 bytes, the letter starting at byte 7 + asciiBefore.
        for (const int before : {0, 5, 12, 20, 30, 45, 57, 89})
            QTest::addRow("%d", before) << before;
    }

    void oneUtf8LetterAnywhereMakesAUtf8File()
    {
        QFETCH(int, asciiBefore);
        const QByteArray alef = "\xD7\x90";
        // The filling adds up to 89 wherever the letter stands, which keeps the file at 100 bytes:
        // 5 for the header line, 2 for k=, 91 for the value and 2 for the line end.
        const QByteArray value = QByteArray(asciiBefore, 'x') + alef + QByteArray(89 - asciiBefore, 'y');
        const QByteArray bytes = "[s]\r\nk=" + value + "\r\n";
        QCOMPARE(bytes.size(), 100);
        const ProfileFile file = ProfileFile::fromBytes(bytes);
        QCOMPARE(file.encoding(), ProfileFile::Encoding::Utf8);
        QCOMPARE(file.readString(QStringLiteral("s"), QStringLiteral("k")), QString::fromUtf8(value));
        // The same line in ASCII alone is a code page 1255 file.
        QCOMPARE(ProfileFile::fromBytes(QByteArray(bytes).replace(alef, "ab")).encoding(),
                 ProfileFile::Encoding::Cp1255);
    }

    void codePage1255ThatLooksLikeUtf8()
    {
        const QString value = QString::fromUtf8("\xD7\x91\xE2\x82\xAC\xE2\x82\xAC");
        ProfileFile file;
        file.writeString(QStringLiteral("s"), QStringLiteral("k"), value);
        QCOMPARE(ProfileFile::fromBytes(file.toBytes()).readString(QStringLiteral("s"), QStringLiteral("k")), value);
    }

    void saveAndLoad()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("A.INI"));
        QCOMPARE(ProfileFile::load(path).toBytes(), QByteArray()); // missing reads as empty
        ProfileFile file = ProfileFile::fromBytes("; kept\r\n");
        file.writeString(QStringLiteral("s"), QStringLiteral("k"), hebrew);
        file.save(path);
        QCOMPARE(readFile(path), QByteArray("; kept\r\n\r\n[s]\r\nk=\xE0\xE1\xE2\r\n"));
        QCOMPARE(ProfileFile::load(path).readString(QStringLiteral("S"), QStringLiteral("K")), hebrew);
        // Nothing but the file itself is left in the directory.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("A.INI")});
    }

    void replacedFileKeepsItsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("A.INI"));
        testsupport::writeFile(path, "[s]\r\nk=old\r\n");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        // The permissions are read back instead of repeated, as Qt reports more flags than were
        // set, such as those of the current user.
        const QFile::Permissions kept = QFile::permissions(path);
        ProfileFile file = ProfileFile::load(path);
        file.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new"));
        file.save(path);
        QCOMPARE(readFile(path), QByteArray("[s]\r\nk=new\r\n"));
        // A save that puts a new file in the old one's place would give it default permissions
        // unless they are carried over.
        QCOMPARE(QFile::permissions(path), kept);
    }

    // A link file reached through a symbolic link: the link stays, the file
    // it leads to gets the new bytes.
    void saveThroughSymbolicLinkReplacesItsTarget()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("real.INI"));
        const QString link = dir.filePath(QStringLiteral("A.INI"));
        testsupport::writeFile(target, "[s]\r\nk=old\r\n");
        QVERIFY(QFile::link(target, link));
        ProfileFile file = ProfileFile::load(link);
        file.writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("new"));
        file.save(link);
        // Putting a new file in the place of A.INI itself would turn the link into a plain file
        // and leave real.INI with the old value.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(target), QByteArray("[s]\r\nk=new\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{QStringLiteral("A.INI"), QStringLiteral("real.INI")}));
    }

    void saveFailureNamesTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("makeDirectory");
        QTest::newRow("missing directory") << "missing/A.INI" << false;
        // A directory already has the name, so the folder around it exists but the file cannot be
        // put in place; a temporary file written beside it would have to be removed again.
        QTest::newRow("a directory of that name") << "A.INI" << true;
    }

    void saveFailureNamesTheFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, makeDirectory);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (makeDirectory)
            QVERIFY(QDir().mkdir(path));
        try {
            ProfileFile::fromBytes("[s]\r\nk=v\r\n").save(path);
            QFAIL("no error");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
        // No half-written file is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    }

    void loadFailureNamesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("A.INI"));
        // A missing file reads as empty, but a path that exists and cannot be read as a file must
        // raise an error, or a later save would start from nothing.
        QVERIFY(QDir().mkdir(path));
        try {
            ProfileFile::load(path);
            QFAIL("no error");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profilefile.moc"
