// LoadLinks and SaveLinks over small link sets, and the fast SaveLinks
// against the plain reference on random link sets.
#include "query/linkfile.h"

#include "engine/engineerror.h"
#include "engine/profilefile.h"
#include "referencelinks.h"
#include "support/addressspacelimit.h"
#include "support/scratchdisk.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace links;

namespace {

using testsupport::AddressSpaceLimit;
using testsupport::readFile;
using testsupport::writeFile;

// "KEY=value" for each key of the section, in file order.
QStringList sectionLines(const QString& path, const QString& section)
{
    // Reads through ProfileFile, so the values compare as decoded text. A section that is not
    // there gives no keys and so an empty list.
    const engine::ProfileFile file = engine::ProfileFile::load(path);
    QStringList lines;
    for (const QString& key : file.keyNames(section))
        lines.append(key + QLatin1Char('=') + file.readString(section, key));
    return lines;
}

// Builds the stored form: link("A", "k", "B", "k") gives A."k"@B."k". It does not order the two
// tables, so the caller passes the lower name first where that matters. One arg() call fills all
// four places in a single pass, so a % in a name is not filled again.
QString link(const QString& a, const QString& fa, const QString& b, const QString& fb)
{
    return QStringLiteral("%1.\"%2\"@%3.\"%4\"").arg(a, fa, b, fb);
}

// Works on its own copy and replaces the first @ only. The text must hold one: without it indexOf
// gives -1, which is no valid index.
QString joinOf(QString linkText)
{
    linkText[linkText.indexOf(u'@')] = u'=';
    return linkText;
}

// Drops order and repeats, so a test that cares about doubles must compare the sizes as well.
QSet<QString> asSet(const QStringList& list)
{
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

// Saves link lists as INI text and reads them back. The file has a section for a table with links;
// in it a key such as C.1 holds the other table and a running number, and its value is the path to
// that table, its links joined by #. Expected results are written out in full, come from the
// reference writer in linksreference, or are the saved links themselves read back. The tests work
// in folders made for them, so none depends on what another left behind.
class TestLinkFile : public QObject {
    Q_OBJECT

private slots:
    // The four tables of the example: the whole file, every section.
    void customerExample()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SALES.INI"));
        const QString co = link("CUSTOMER", "CustNo", "ORDERS", "CustNo");
        const QString io = link("ITEMS", "OrderNo", "ORDERS", "OrderNo");
        const QString ip = link("ITEMS", "PartNo", "PARTS", "PartNo");
        // The list is out of order. Saving sorts it in place, which the next check shows: CUSTOMER
        // before ITEMS, then OrderNo before PartNo.
        QStringList links{ip, co, io};
        SaveLinksToFile(path, {"CUSTOMER", "ORDERS", "ITEMS", "PARTS"}, links);
        QCOMPARE(links, (QStringList{co, io, ip}));
        // Within a section the direct links come first, then the longer paths. A path is written
        // from the section's table outwards, but each link keeps its stored text: CUSTOMER.1 under
        // ITEMS is io#co, that is %2#%1. The blank line stands before each section but the first.
        const QString expected =
            QStringLiteral(
                "[CUSTOMER]\r\n"
                "ORDERS.1=CUSTOMER.\"CustNo\"@ORDERS.\"CustNo\"\r\n"
                "ITEMS.1=CUSTOMER.\"CustNo\"@ORDERS.\"CustNo\"#ITEMS.\"OrderNo\"@ORDERS.\"OrderNo\"\r\n"
                "PARTS.1=CUSTOMER.\"CustNo\"@ORDERS.\"CustNo\"#ITEMS.\"OrderNo\"@ORDERS.\"OrderNo\"#ITEMS.\"PartNo\"@"
                "PARTS.\"PartNo\"\r\n"
                "\r\n[ORDERS]\r\n"
                "CUSTOMER.1=%1\r\nITEMS.1=%2\r\nPARTS.1=%2#%3\r\n"
                "\r\n[ITEMS]\r\n"
                "ORDERS.1=%2\r\nPARTS.1=%3\r\nCUSTOMER.1=%2#%1\r\n"
                "\r\n[PARTS]\r\n"
                "ITEMS.1=%3\r\nORDERS.1=%3#%2\r\nCUSTOMER.1=%3#%2#%1\r\n")
                .arg(co, io, ip);
        QCOMPARE(QString::fromLatin1(readFile(path)), expected);
    }

    void sections_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("expected");
        const QString ab = link("A", "k", "B", "k");
        const QString bc = link("B", "m", "C", "m");
        // The path from A to C runs ab then bc, whatever order the list had; seen from C it is bc
        // then ab, with neither link turned round.
        QTest::newRow("chain: A") << QStringList{"A", "B", "C"} << QStringList{bc, ab} << "A"
                                  << QStringList{"B.1=" + ab, "C.1=" + ab + "#" + bc};
        QTest::newRow("chain: C") << QStringList{"A", "B", "C"} << QStringList{bc, ab} << "C"
                                  << QStringList{"B.1=" + bc, "A.1=" + bc + "#" + ab};
        QTest::newRow("chain: B") << QStringList{"A", "B", "C"} << QStringList{bc, ab} << "B"
                                  << QStringList{"A.1=" + ab, "C.1=" + bc};
        const QString x = link("A", "x", "B", "x");
        const QString y = link("A", "y", "B", "y");
        // The numbers follow the sorted list, so x gets 1 although y was given first.
        QTest::newRow("two links, numbered in sorted order")
            << QStringList{"A", "B"} << QStringList{y, x} << "B" << QStringList{"A.1=" + x, "A.2=" + y};
        // D can be reached from A through B or through C, two links either way. Only the path
        // through the table reached first is written: rab sorts before rac, so B wins.
        const QString rab = link("A", "b", "B", "a"), rac = link("A", "c", "C", "a");
        const QString rbd = link("B", "d", "D", "b"), rcd = link("C", "d", "D", "c");
        QTest::newRow("ring: one path to D, through B")
            << QStringList{"A", "B", "C", "D"} << QStringList{rcd, rbd, rac, rab} << "A"
            << QStringList{"B.1=" + rab, "C.1=" + rac, "D.1=" + rab + "#" + rbd};
        // Unlike in the ring, both paths to C run through the same table, so both are written,
        // numbered in the order of their last links.
        const QString bcx = link("B", "x", "C", "x"), bcy = link("B", "y", "C", "y");
        QTest::newRow("second path through the same table")
            << QStringList{"A", "B", "C"} << QStringList{bcy, ab, bcx} << "A"
            << QStringList{"B.1=" + ab, "C.1=" + ab + "#" + bcx, "C.2=" + ab + "#" + bcy};
        // sections() puts an old [D] with a stale key into the file beforehand; no link names D,
        // so that section must go and nothing takes its place.
        QTest::newRow("a table without links gets no section")
            << QStringList{"A", "B", "D"} << QStringList{x} << "D" << QStringList{};
        // A name that ends with another table's name does not hide a link.
        const QString abB = link("AB", "x", "B", "y");
        QTest::newRow("link of AB and B found for B")
            << QStringList{"AB", "B"} << QStringList{abB} << "B" << QStringList{"AB.1=" + abB};
        QTest::newRow("link of AB and B found for AB")
            << QStringList{"AB", "B"} << QStringList{abB} << "AB" << QStringList{"B.1=" + abB};
        // A field name holding "B." does not hide that a path runs through B.
        const QString afb = link("A", "fB.x", "B", "r");
        const QString bqs = link("B", "s", "Q", "s"), bqt = link("B", "t", "Q", "t");
        QTest::newRow("second path past a field name holding the table's name")
            << QStringList{"A", "B", "Q"} << QStringList{afb, bqs, bqt} << "A"
            << QStringList{"B.1=" + afb, "Q.1=" + afb + "#" + bqs, "Q.2=" + afb + "#" + bqt};
        const QString co = link("CUSTOMER", "c", "ORDERS", "c");
        // Longer paths compare tables exactly, so the section's own table,
        // written in another case, is reached again through ORDERS.
        QTest::newRow("direct links found without regard to case")
            << QStringList{"customer", "ORDERS"} << QStringList{co} << "customer"
            << QStringList{"ORDERS.1=" + co, "CUSTOMER.1=" + co + "#" + co};
        // b and B are different tables here, so the path from A stops at B and C gets no key.
        const QString lowerBc = link("b", "m", "C", "m");
        QTest::newRow("longer paths compare tables exactly")
            << QStringList{"A", "B", "C"} << QStringList{ab, lowerBc} << "A" << QStringList{"B.1=" + ab};
        // Both fields of the link have 300 characters, so the link alone passes 600 and the path
        // to C is longer still.
        const QString longName = QString(300, u'F');
        const QString longLink = link("A", longName, "B", longName);
        QTest::newRow("no length limit") << QStringList{"A", "B", "C"} << QStringList{longLink, bc} << "A"
                                         << QStringList{"B.1=" + longLink, "C.1=" + longLink + "#" + bc};
    }
    void sections()
    {
        QFETCH(QStringList, tables);
        QFETCH(QStringList, links);
        QFETCH(QString, section);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("A.INI"));
        // The stale key is in none of the expected lists: a save replaces a listed table's section
        // and does not merge into it.
        writeFile(path, "[" + section.toUtf8() + "]\r\nOLD.1=stale\r\n");
        // Saving sorts the list it gets, so each writer has its own copy and both start from the
        // same order.
        QStringList fast = links;
        SaveLinksToFile(path, tables, fast);
        QCOMPARE(sectionLines(path, section), expected);
        // The plain form writes the same file.
        const QString referencePath = dir.filePath(QStringLiteral("B.INI"));
        writeFile(referencePath, "[" + section.toUtf8() + "]\r\nOLD.1=stale\r\n");
        QStringList plain = links;
        linksreference::saveLinks(referencePath, tables, plain);
        QCOMPARE(readFile(path), readFile(referencePath));
    }

    void sortOrder_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("case ignored") << QStringList{"b@x", "A@x", "a@y"} << QStringList{"A@x", "a@y", "b@x"};
        // Shows that texts are folded to small letters: _ is 95 and b is 98, but B is 66, so
        // folding to capitals would put Ab first.
        QTest::newRow("underscore before letters") << QStringList{"Ab", "A_"} << QStringList{"A_", "Ab"};
        // Texts equal without regard to case fall back to their exact order,
        // so the sort gives one order whatever order it was given.
        QTest::newRow("folded equal, exact order")
            << QStringList{QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("\xC3\x89")}
            << QStringList{QString::fromUtf8("\xC3\x89"), QString::fromUtf8("\xC3\xA9")};
        QTest::newRow("hebrew by code") << QStringList{QString::fromUtf8("\xD7\x91"), QString::fromUtf8("\xD7\x90"),
                                                       "Z"}
                                        << QStringList{"Z", QString::fromUtf8("\xD7\x90"),
                                                       QString::fromUtf8("\xD7\x91")};
    }
    void sortOrder()
    {
        QFETCH(QStringList, links);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        // next_permutation goes through all orders only when it starts from the lowest one.
        std::sort(links.begin(), links.end());
        do {
            QStringList list = links;
            // No tables are listed, so there is no section to write; the call is used for its
            // sorting of the list.
            SaveLinksToFile(dir.filePath(QStringLiteral("A.INI")), {}, list);
            QCOMPARE(list, expected);
        } while (std::next_permutation(links.begin(), links.end()));
    }

    void orderOfMakingDoesNotMatter()
    {
        QTemporaryDir dir;
        QStringList links{link("A", "k", "B", "k"), link("B", "m", "C", "m"), link("A", "z", "C", "z"),
                          link("C", "n", "D", "n")};
        const QStringList tables{"A", "B", "C", "D"};
        QStringList first = links;
        SaveLinksToFile(dir.filePath(QStringLiteral("first.INI")), tables, first);
        // The file of the first order serves as the expected one, so this test proves sameness;
        // right contents are checked by customerExample and sections.
        const QByteArray expected = readFile(dir.filePath(QStringLiteral("first.INI")));
        std::sort(links.begin(), links.end());
        do {
            QStringList list = links;
            // again.INI is saved over in each turn, so from the second turn on the save also has
            // to replace sections already there.
            SaveLinksToFile(dir.filePath(QStringLiteral("again.INI")), tables, list);
            QCOMPARE(readFile(dir.filePath(QStringLiteral("again.INI"))), expected);
        } while (std::next_permutation(links.begin(), links.end()));
    }

    // Sections of other tables, comments and blank lines come through a save
    // as they were; only the listed tables' sections are rewritten.
    void otherSectionsSurvive()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("A.INI"));
        const QByteArray kept =
            "; made by hand\r\n[GONE]\r\n; a table no longer here\r\nA.1=GONE.\"x\"@A.\"x\"\r\n\r\n";
        // The file mixes line ends and spells the section of table B as [b]. [A] and [b] belong to
        // listed tables and go away; [Other] stands between them and keeps its bare line feeds and
        // the blanks round its =.
        writeFile(path, kept + "[A]\r\nB.1=old\r\n\r\n[Other]\nkey = value\n[b]\r\nA.1=old\r\n");
        QStringList links{link("A", "k", "B", "k")};
        SaveLinksToFile(path, {"A", "B"}, links);
        // New sections go to the end, in the order of the tables. The blank line that followed the
        // old [A] went with that section, and [b] comes back as [B].
        QCOMPARE(readFile(path),
                 kept + "[Other]\nkey = value\n\r\n[A]\r\nB.1=A.\"k\"@B.\"k\"\r\n\r\n[B]\r\nA.1=A.\"k\"@B.\"k\"\r\n");
        // Saving again gives the same file.
        SaveLinksToFile(path, {"A", "B"}, links);
        QCOMPARE(readFile(path),
                 kept + "[Other]\nkey = value\n\r\n[A]\r\nB.1=A.\"k\"@B.\"k\"\r\n\r\n[B]\r\nA.1=A.\"k\"@B.\"k\"\r\n");
    }

    void loadLinks_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("expected");
        const QByteArray x = "A.\"x\"@B.\"x\"";
        const QByteArray y = "B.\"y\"@C.\"y\"";
        const QString jx = "A.\"x\"=B.\"x\"", jy = "B.\"y\"=C.\"y\"";
        // Reading counts up from 1 and stops at the first number missing: B.2 is absent, so B.3 is
        // not read.
        QTest::newRow("gap in the numbers ends a table")
            << QByteArray("[A]\r\nB.1=" + x + "\r\nB.3=A.\"z\"@B.\"z\"\r\n") << QStringList{"A", "B"}
            << QStringList{jx};
        QTest::newRow("numbers in any order of lines") << QByteArray("[A]\r\nB.2=A.\"z\"@B.\"z\"\r\nB.1=" + x + "\r\n")
                                                       << QStringList{"A", "B"} << QStringList{jx, "A.\"z\"=B.\"z\""};
        // The second section holds the same link in other letters; the first reading is kept, as
        // the spelling in jx shows.
        QTest::newRow("case of sections and keys; links read once")
            << QByteArray("[a]\r\nb.1=" + x + "\r\n[B]\r\nA.1=a.\"X\"@b.\"x\"\r\n") << QStringList{"A", "B"}
            << QStringList{jx};
        QTest::newRow("unlisted tables are not read")
            << QByteArray("[A]\r\nC.1=A.\"c\"@C.\"c\"\r\nB.1=" + x + "\r\n[C]\r\nB.1=" + y + "\r\n")
            << QStringList{"A", "B"} << QStringList{jx};
        QTest::newRow("paths split into their links")
            << QByteArray("[A]\r\nC.1=" + x + "#" + y + "\r\n") << QStringList{"A", "C"} << QStringList{jx, jy};
        // Section [A] is read first because A leads the table list. A.1 under [B] repeats jx and
        // is dropped, which leaves jy.
        QTest::newRow("order: tables, then keys in list order")
            << QByteArray("[B]\r\nA.1=" + x + "\r\nC.1=" + y + "\r\n[A]\r\nB.1=" + x + "\r\n")
            << QStringList{"A", "B", "C"} << QStringList{jx, jy};
        // Split at #, the value has one good link. The rest are a plain word, a link whose last
        // quote is missing, one without quotes, a lone = and a lone @.
        QTest::newRow("pieces that are no link are left out")
            << QByteArray("[A]\r\nC.1=" + x + "#junk#B.\"y\"@C.\"y#B.y@C.y#=#@\r\n") << QStringList{"A", "C"}
            << QStringList{jx};
        QTest::newRow("cut value") << QByteArray("[A]\r\nB.1=A.\"x\"@B.\"\r\n") << QStringList{"A", "B"}
                                   << QStringList{};
        // A line without = counts as no key, and of two lines with the same key the first one
        // holds.
        QTest::newRow("keys without = and repeated keys")
            << QByteArray("[A]\r\nB.1\r\nB.1=" + x + "\r\nB.1=A.\"w\"@B.\"w\"\r\n") << QStringList{"A", "B"}
            << QStringList{jx};
        QTest::newRow("section without name")
            << QByteArray("[]\r\nB.1=" + x + "\r\n") << QStringList{"A", "B"} << QStringList{};
        const QByteArray longField(1000, 'L');
        QTest::newRow("long value read whole")
            << QByteArray("[A]\r\nB.1=A.\"" + longField + "\"@B.\"x\"\r\n") << QStringList{"A", "B"}
            << QStringList{"A.\"" + QString::fromLatin1(longField) + "\"=B.\"x\""};
        // In code page 1255 byte 0xE0 is the letter U+05D0 and 0xE1 is U+05D1, so table and field
        // must come out as those letters.
        QTest::newRow("code page 1255 names")
            << QByteArray("[\xE0]\r\nB.1=\xE0.\"\xE1\"@B.\"x\"\r\n") << QStringList{QString::fromUtf8("\xD7\x90"), "B"}
            << QStringList{QString::fromUtf8("\xD7\x90.\"\xD7\x91\"=B.\"x\"")};
        // The length is passed because the data holds null bytes, where the constructor would
        // otherwise stop.
        QTest::newRow("not text") << QByteArray("\x00\xFF\x01[\x00]\r\n\xFF=\x00\r\n", 14) << QStringList{"A", "B"}
                                  << QStringList{};
    }
    // Nothing is sized by a key's number: the old reader made a list as long
    // as this one, gigabytes, for a file of a few lines. The address space is
    // held to a little more than the process has, so such an allocation fails
    // (a sanitizer build maps too much for that, and runs without the limit).
    void hugeKeyNumberAllocatesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SALES.INI"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // B.2 is missing, so the reading of [A] ends before the huge number, and [B] has no key
        // numbered 1 at all. Just the first link is left.
        file.write(
            "[A]\r\nB.1=A.\"x\"@B.\"x\"\r\nB.999999999=A.\"z\"@B.\"z\"\r\n"
            "[B]\r\nA.999999998=A.\"z\"@B.\"z\"\r\n");
        file.close();
        QStringList links;
        {
            // 1 << 30 is 1 GiB. The limit is local to this block, so it covers the read and is
            // gone before the comparison.
            const AddressSpaceLimit limit(qint64(1) << 30);
            LoadLinksFromFile(path, {"A", "B"}, links);
        }
        QCOMPARE(links, (QStringList{"A.\"x\"=B.\"x\""}));
    }

    void loadLinks()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("A.INI"));
        writeFile(path, file);
        QStringList links;
        LoadLinksFromFile(path, tables, links);
        QCOMPARE(links, expected);
        QCOMPARE(readFile(path), file); // reading leaves the file alone
        // The reader gives each link in both forms, the stored one as the file holds it.
        const QString fileText =
            engine::ProfileFile::decodeValue(file, engine::ProfileFile::fromBytes(file).encoding());
        QStringList joins;
        for (const StoredLink& stored : LinkFileReader(path).links(tables)) {
            joins.append(stored.joinText);
            // The stored form must keep its @ and stand in the decoded file text letter for
            // letter, so a reader that rebuilt it in another spelling would fail.
            QVERIFY2(stored.linkText.contains(u'@') && fileText.contains(stored.linkText), qPrintable(stored.linkText));
        }
        QCOMPARE(joins, expected);
    }

    void missingFileReadsEmpty()
    {
        QTemporaryDir dir;
        QStringList links;
        LoadLinksFromFile(dir.filePath(QStringLiteral("none.INI")), {"A", "B"}, links);
        QVERIFY(links.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.INI"))));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QByteArray>("expectedBytes"); // a part the file must hold
        const QString alef = QString::fromUtf8("\xD7\x90"), bet = QString::fromUtf8("\xD7\x91");
        QTest::newRow("hebrew names as code page 1255")
            << QStringList{alef, "B"} << QStringList{link("B", "x", alef, bet)}
            << QByteArray("[\xE0]\r\nB.1=B.\"x\"@\xE0.\"\xE1\"\r\n");
        // One letter that the code page lacks turns the whole file to UTF-8, in which it takes the
        // two bytes D0 96.
        const QString zhe = QString::fromUtf8("\xD0\x96");
        QTest::newRow("names outside code page 1255 as UTF-8")
            << QStringList{zhe, "B"} << QStringList{link("B", "x", zhe, "y")} << QByteArray("[\xD0\x96]\r\n");
        // The path from A to D has three links and three names of 400 characters. The expected
        // bytes stop inside the second link, ahead of its closing quote.
        const QString longName = QString(400, u'n');
        QTest::newRow("long paths") << QStringList{"A", "B", "C", "D"}
                                    << QStringList{link("A", longName, "B", "x"), link("B", "y", "C", longName),
                                                   link("C", "z", "D", longName)}
                                    << QByteArray("D.1=A.\"" + longName.toLatin1() + "\"@B.\"x\"#B.\"y\"@C.\"" +
                                                  longName.toLatin1());
        // The value starts with one kind of quote and ends with the other; the bytes show it
        // stored as it is, with none added.
        QTest::newRow("quote-like names") << QStringList{"'Q", "R'"} << QStringList{link("'Q", "'", "R'", "'")}
                                          << QByteArray("[R']\r\n'Q.1='Q.\"'\"@R'.\"'\"\r\n");
    }
    void roundTrip()
    {
        QFETCH(QStringList, tables);
        QFETCH(QStringList, links);
        QFETCH(QByteArray, expectedBytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("A.INI"));
        QStringList saved = links;
        SaveLinksToFile(path, tables, saved);
        QVERIFY2(readFile(path).contains(expectedBytes), readFile(path).left(300).constData());
        QStringList loaded;
        LoadLinksFromFile(path, tables, loaded);
        QStringList joins;
        for (const QString& l : links)
            joins.append(joinOf(l));
        // Compared as sets, because loading follows the sections and not the given order; the size
        // check after it catches a link read twice.
        QCOMPARE(asSet(loaded), asSet(joins));
        QCOMPARE(loaded.size(), joins.size());
    }

    void isLinkableFieldName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("linkable");
        QTest::newRow("plain") << "CustNo" << true;
        QTest::newRow("blanks and points") << "Order No.2" << true;
        QTest::newRow("hebrew") << QString::fromUtf8("\xD7\x90\xD7\x91") << true;
        QTest::newRow("empty") << "" << false;
        // The characters refused from here on have a meaning in the file or in the two text forms:
        // @ splits a link, # splits a path, = splits a join text or a key from its value, a double
        // quote ends the field name, and a line break ends the line.
        QTest::newRow("at") << "a@b" << false;
        QTest::newRow("hash") << "No#" << false;
        QTest::newRow("equals") << "a=b" << false;
        QTest::newRow("double quote") << "say\"" << false;
        QTest::newRow("line break") << "a\nb" << false;
        QTest::newRow("carriage return") << "a\rb" << false;
    }
    void isLinkableFieldName()
    {
        QFETCH(QString, name);
        QFETCH(bool, linkable);
        // The links:: prefix is needed: inside this class the bare name means the test method
        // itself.
        QCOMPARE(links::isLinkableFieldName(name), linkable);
        // A linkable field comes back from a file as the same link.
        if (!linkable)
            return;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("A.INI"));
        QStringList saved{link("A", name, "B", "x")};
        SaveLinksToFile(path, {"A", "B"}, saved);
        QStringList loaded;
        LoadLinksFromFile(path, {"A", "B"}, loaded);
        QCOMPARE(loaded, QStringList{joinOf(saved.front())});
    }

    void isLinkableTableName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("linkable");
        QTest::newRow("plain") << "CUSTOMER" << true;
        QTest::newRow("inner blank and brackets") << "MY ORDERS[2]" << true;
        QTest::newRow("hebrew") << QString::fromUtf8("\xD7\x90\xD7\x91") << true;
        QTest::newRow("empty") << "" << false;
        // Table names stand without quotes, and a point ends them both in a link and in a key such
        // as B.1, so a point is refused here though a field may have it.
        QTest::newRow("point") << "A.B" << false;
        QTest::newRow("equals") << "X=Y" << false;
        QTest::newRow("at") << "A@B" << false;
        QTest::newRow("hash") << "A#" << false;
        QTest::newRow("double quote") << "\"Q" << false;
        QTest::newRow("like a header") << "[A" << false;
        QTest::newRow("like a comment") << ";A" << false;
        QTest::newRow("outer blank") << "A " << false;
    }
    void isLinkableTableName()
    {
        QFETCH(QString, name);
        QFETCH(bool, linkable);
        QCOMPARE(links::isLinkableTableName(name), linkable);
        // A linkable table's links come back from a file; no other's do.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("A.INI"));
        QStringList saved{link("B", "x", name, "y")};
        const QStringList tables{"B", name};
        QStringList loaded;
        // A name that is not linkable may fail in two ways: saving throws, or the file is written
        // and reading gives something else. After a throw from saving, loaded is still empty, so
        // the comparison below comes out false, as expected for such a name.
        try {
            SaveLinksToFile(path, tables, saved);
            LoadLinksFromFile(path, tables, loaded);
        } catch (const engine::EngineError&) {
            QVERIFY(!linkable);
        }
        QCOMPARE(loaded == QStringList{joinOf(saved.front())}, linkable);
    }

    // A failed save leaves the old file whole and names the link file.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("A.INI"));
        const QByteArray old = "[A]\r\nB.1=A.\"k\"@B.\"k\"\r\n";
        writeFile(path, old);
        // A table name that cannot be a key ("=") fails in the middle of the sections.
        QStringList links{link("A", "k", "B", "k"), link("A", "m", "X=Y", "m")};
        try {
            SaveLinksToFile(path, {"A", "B", "X=Y"}, links);
            QFAIL("no error");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
        QCOMPARE(readFile(path), old);
        // Hidden files are listed too, so a temporary file left behind by the failed save would
        // show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("A.INI")});
    }

    // A link file marked read-only, or one on a full disk: the save is
    // refused saying why, and the file is kept as it was.
    void saveRefusedByTheDisk_data()
    {
        QTest::addColumn<bool>("fullDisk"); // otherwise the file is marked read-only
        QTest::addColumn<QString>("why");
        QTest::newRow("read-only file") << false << "it is read-only. Make the file writable";
        QTest::newRow("full disk") << true << "No space left on device";
    }
    void saveRefusedByTheDisk()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, why);
        QTemporaryDir dir;
        testsupport::ScratchDisk disk;
        QString folder = dir.path();
        if (fullDisk) {
            // This row needs a disk that can be filled up; where there is none it is skipped, with
            // the reason given.
            if (!disk.unavailable().isEmpty())
                QSKIP(qPrintable(disk.unavailable()));
            folder = disk.path();
        }
        const QString path = folder + QStringLiteral("/A.INI");
        const QByteArray old = "[A]\r\nB.1=A.\"k\"@B.\"k\"\r\n";
        writeFile(path, old);
        if (fullDisk)
            QVERIFY(disk.fill());
        else
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QFile::Permissions permissions = QFile::permissions(path);
        // The second link makes the new contents differ from the old, so a save that went through
        // would be seen.
        QStringList links{link("A", "k", "B", "k"), link("A", "m", "C", "m")};
        try {
            SaveLinksToFile(path, {"A", "B", "C"}, links);
            QFAIL("no error");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
            QVERIFY2(error.message().contains(why), qPrintable(error.message()));
        }
        QCOMPARE(readFile(path), old);
        QCOMPARE(QFile::permissions(path), permissions);
        // Comes before the listing, which allows no file but A.INI.
        disk.release();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("A.INI")});
    }

    void unwritableLinkFileIsNamed()
    {
        QTemporaryDir dir;
        // The parent folders do not exist, and saving is expected to fail and not to make them.
        const QString path = dir.filePath(QStringLiteral("no/such/dir/A.INI"));
        QStringList links{link("A", "k", "B", "k")};
        try {
            SaveLinksToFile(path, {"A", "B"}, links);
            QFAIL("no error");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
    }

    // By alias: AliasPath, then the alias name as given, then ".INI".
    void byAlias()
    {
        testsupport::TestEnvironment environment;
        const QString directory = environment.makeDirectory(QStringLiteral("sales"));
        // The alias is written in mixed case and the file must be Sales.INI: the name is not
        // turned to capitals.
        environment.writeAliasFile(QStringLiteral("[Sales]\nDRIVER=STANDARD\nPATH=%1\n").arg(directory));
        QCOMPARE(linkFilePath(QStringLiteral("Sales")), directory + QStringLiteral("/Sales.INI"));
        QStringList links{link("A", "k", "B", "k")};
        SaveLinks(QStringLiteral("Sales"), {"A", "B"}, links);
        QVERIFY(QFile::exists(directory + QStringLiteral("/Sales.INI")));
        QStringList loaded;
        LoadLinks(QStringLiteral("Sales"), {"A", "B"}, loaded);
        QCOMPARE(loaded, QStringList{joinOf(links.front())});
    }

    // A link file whose name differs in case, as on the original file system.
    void existingFileFoundWithoutRegardToCase()
    {
        testsupport::TestEnvironment environment;
        const QString directory = environment.makeDirectory(QStringLiteral("sales"));
        environment.writeAliasFile(QStringLiteral("[SALES]\nPATH=%1\n").arg(directory));
        // For the alias SALES the name built would be SALES.INI. Where the file system tells case
        // apart that is not this file, so it has to be looked for.
        writeFile(directory + QStringLiteral("/sales.ini"), "[A]\r\nB.1=A.\"k\"@B.\"k\"\r\n");
        QStringList loaded;
        LoadLinks(QStringLiteral("SALES"), {"A", "B"}, loaded);
        QCOMPARE(loaded, QStringList{QStringLiteral("A.\"k\"=B.\"k\"")});
    }

    // The fast SaveLinks writes what the plain one writes, and every link of
    // listed tables comes back, on random link sets. The table names share
    // prefixes and differ in case, where matching by text goes wrong.
    void fastEqualsReference()
    {
        // Hebrew names go as code page 1255, a Cyrillic one turns the file to
        // UTF-8, and names with quotes make values that need quoting.
        const QStringList pool{"A",
                               "AB",
                               "B",
                               "b",
                               "BA",
                               "C",
                               "CA",
                               "ABC",
                               "D",
                               "d",
                               "E",
                               "EA",
                               QString::fromUtf8("\xD7\x90"),
                               QString::fromUtf8("\xD7\x90\xD7\x91"),
                               QString::fromUtf8("\xD0\x96"),
                               "'Q",
                               "R'"};
        // The seed is fixed, so the rounds repeat from run to run and the round number in a
        // failure message leads back to the same links.
        QRandomGenerator random(20241222);
        QTemporaryDir dir;
        const QString fastPath = dir.filePath(QStringLiteral("fast.INI"));
        const QString plainPath = dir.filePath(QStringLiteral("plain.INI"));
        for (int round = 0; round < 400; ++round) {
            QStringList tables = pool;
            std::shuffle(tables.begin(), tables.end(), random);
            // The pool has 17 names, so bounded(16) gives 0 to 15 and between 2 and 17 tables are
            // kept.
            tables = tables.mid(0, 2 + random.bounded(int(pool.size()) - 1));
            QStringList links;
            QSet<QString> seen;
            // Gives 1 to 3n - 1 tries for n tables, so 1 to 5 for two. Pairs of a table with
            // itself and repeats are passed over, so fewer links, even none, may result.
            const int count = random.bounded(1, 3 * int(tables.size()));
            for (int i = 0; i < count; ++i) {
                const QString a = tables.at(random.bounded(int(tables.size())));
                const QString b = tables.at(random.bounded(int(tables.size())));
                if (a == b)
                    continue;
                // Fields named like tables and holding points test the matching too.
                const QString fa =
                    random.bounded(4) == 0 ? b + QStringLiteral(".f") : QStringLiteral("f%1").arg(random.bounded(3));
                const QString fb = QStringLiteral("g%1").arg(random.bounded(3));
                // The lower name leads and each field goes along with its table, as in the texts
                // that linkTextOf makes.
                const QString text = a < b ? link(a, fa, b, fb) : link(b, fb, a, fa);
                // Reading gives a link once without regard to case, so two that differ in case
                // alone would leave the expected set larger than the loaded one.
                if (!seen.contains(text.toUpper())) {
                    seen.insert(text.toUpper());
                    links.append(text);
                }
            }
            // Both files start the same. If A is among the tables this section is replaced;
            // otherwise it must come through with its comment.
            writeFile(fastPath, "[A]\r\nX.1=old\r\n; note\r\n");
            writeFile(plainPath, "[A]\r\nX.1=old\r\n; note\r\n");
            QStringList fast = links, plain = links;
            SaveLinksToFile(fastPath, tables, fast);
            linksreference::saveLinks(plainPath, tables, plain);
            QCOMPARE(fast, plain);
            const QByteArray fastBytes = readFile(fastPath);
            if (fastBytes != readFile(plainPath))
                QFAIL(qPrintable(QStringLiteral("round %1: links %2").arg(round).arg(links.join(u' '))));
            // Every link between listed tables comes back once, as a join
            // text, unless two tables share one section (names equal but for case).
            QSet<QString> folded;
            for (const QString& t : tables)
                folded.insert(t.toUpper());
            // By now the two files have been compared, so these rounds still count. With B and b
            // both listed their sections fall together, and only the reading back is left out.
            if (folded.size() != tables.size())
                continue;
            QStringList loaded;
            LoadLinksFromFile(fastPath, tables, loaded);
            QSet<QString> expected;
            for (const QString& l : links)
                expected.insert(joinOf(l));
            QCOMPARE(asSet(loaded), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestLinkFile)
#include "test_linkfile.moc"
