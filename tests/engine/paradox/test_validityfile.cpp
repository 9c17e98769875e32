// The .VAL reader: the checks and rules of real files written by another
// program as they are, values of a file made here by hand, the relations
// with their fields named from the tables, and damaged files refused with
// the file and the place named.
#include "paradoxfixture.h"

#include "engine/engineerror.h"
#include "engine/paradox/declaredrelations.h"
#include "engine/paradox/paradoxformat.h"
#include "engine/paradox/validityfile.h"
#include "support/corpus.h"

#include <QDate>
#include <QTest>

using namespace engine::paradox;
using paradoxfixture::putLe16;
using paradoxfixture::putLe32;

// Tests the .VAL reader from three sides: corpus files opened by path, bytes built by
// handMadeFile, and corpus bytes cut or altered in memory. The in-memory cases pass through
// readBytes, which gives the reader a fixed name, so the refusal tests can demand that a message
// begins with it. declaredRelations and findValidityFile are tested too, starting from a table's
// path instead of the .VAL's. initTestCase runs first and ends the run when the corpus is missing.
// The offsets and expected texts belong to these exact corpus files, so replacing one means
// working out its rows again.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Gives an empty path when the corpus directory is not found, which initTestCase and corpusBytes
// test for. Otherwise it only joins the path, without looking whether the file exists.
QString corpusFile(const QString& part)
{
    const QString dir = testsupport::corpusDirectory(QStringLiteral("paradox"));
    return dir.isEmpty() ? QString() : QDir(dir).filePath(part);
}

// An empty array stands for a missing corpus, so callers verify that they got bytes before cutting
// or changing them.
QByteArray corpusBytes(const QString& part)
{
    const QString path = corpusFile(part);
    if (path.isEmpty())
        return {};
    return testsupport::readFile(path);
}

ValidityFile readBytes(const QByteArray& bytes)
{
    MemorySource source(bytes);
    return readValidityFrom(source, QStringLiteral("TEST.VAL"), 1252);
}

// A version 0B file with one check on field `index` of these fields; the
// check's values (each the field's record size) follow its flags.
QByteArray handMadeFile(const QList<std::pair<quint8, quint8>>& types, const QStringList& names, int index,
                        const QByteArray& values, bool minimum, bool maximum, bool fallback, bool required)
{
    // The header takes 0x35 bytes, with the version in byte 1 and the number of checks in byte 2.
    // Bytes not set below stay zero.
    QByteArray bytes(0x35, '\0');
    bytes[1] = 0x0B;
    bytes[2] = 1;
    QByteArray check(0x1C, '\0');
    // A check counts fields from 0, unlike the footer's numbers, which start at 1: index 1 is the
    // second field.
    check[0] = static_cast<char>(index);
    check[8] = required ? 1 : 0;
    // These four-byte marks only say that a value is present. The value itself stands behind the
    // check's 0x1C bytes.
    if (minimum)
        putLe32(check, 0x0C, 0x6B000001);
    if (maximum)
        putLe32(check, 0x10, 0x6B000002);
    if (fallback)
        putLe32(check, 0x14, 0x6B000003);
    // `values` must hold exactly the flagged values in the order minimum, maximum, default,
    // because nothing in the bytes says which is which except the marks.
    bytes += check + values;
    // The footer begins where the checks end, so its offset can be set only now. With three 4-byte
    // values it is 0x35 + 0x1C + 12 = 93, or 0x5D.
    putLe32(bytes, 0x09, static_cast<quint32>(bytes.size()));
    QByteArray footer(6, '\0');
    putLe16(footer, 0, int(types.size()));
    // Numbers, type and size pairs, and names are three separate runs matched by position, so
    // `types` and `names` need the same length and order.
    for (int i = 0; i < types.size(); ++i) {
        QByteArray number(2, '\0');
        putLe16(number, 0, i + 1);
        footer += number;
    }
    for (const auto& [code, size] : types) {
        footer.append(static_cast<char>(code));
        footer.append(static_cast<char>(size));
    }
    footer += QByteArray(0x4F, '\0');
    for (const QString& name : names)
        footer += name.toLatin1() + '\0';
    return bytes + footer;
}

// Uses the engine's own encoder, so tests built on it check where a value is found and what it
// becomes, not the byte form of a long.
QByteArray recordLong(qint32 value)
{
    QByteArray bytes(4, '\0');
    format::putLong(reinterpret_cast<uchar*>(bytes.data()), value);
    return bytes;
}

} // namespace

class TestValidityFile : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes QtTest skip the test functions, so a missing corpus gives one clear
    // message.
    void initTestCase()
    {
        if (corpusFile(QStringLiteral("joins/fk4.val")).isEmpty())
            QFAIL("the real Paradox tables (../shared/corpus/paradox beside the repository) are not here");
    }

    void picturesOfARealFile()
    {
        const ValidityFile val = readValidityFile(corpusFile(QStringLiteral("areas/ZIPCODES.VAL")), 1252);
        QCOMPARE(val.version, 9);
        QCOMPARE(val.tableName, QStringLiteral("\\PPC\\RESTTEMP.DB"));
        QCOMPARE(val.fields.size(), 3);
        QCOMPARE(val.fields[2].name, QStringLiteral("City"));
        QCOMPARE(val.fields[2].size, 25);
        QCOMPARE(val.checks.size(), 2);
        QCOMPARE(val.checks[0].field, QStringLiteral("Zip"));
        QCOMPARE(val.checks[0].picture, QStringLiteral("#####"));
        QCOMPARE(val.checks[1].field, QStringLiteral("State"));
        QCOMPARE(val.checks[1].picture, QStringLiteral("&&"));
        // A check that has only a picture must leave the rest unset. An invalid QVariant means
        // that no value was given, which is not the same as zero.
        for (const FieldCheck& check : val.checks) {
            QVERIFY(!check.required);
            QVERIFY(!check.minimum.isValid() && !check.maximum.isValid() && !check.defaultValue.isValid());
            QVERIFY(check.lookupTable.isEmpty());
        }
        QVERIFY(val.rules.isEmpty());
        QVERIFY(val.referringTables.isEmpty());
    }

    void ruleOfARealFile()
    {
        const ValidityFile val = readValidityFile(corpusFile(QStringLiteral("joins/fk4.val")), 1252);
        QCOMPARE(val.version, 11);
        QVERIFY(val.checks.isEmpty());
        QCOMPARE(val.rules.size(), 1);
        const ReferentialRule& rule = val.rules[0];
        QCOMPARE(rule.name, QStringLiteral("reference"));
        // Field numbers count from 1 and pair by position with referredFields: field 2 refers to
        // the other table's field 1, field 4 to its field 2.
        QCOMPARE(rule.fields, (QList<int>{2, 4}));
        QCOMPARE(rule.referredTable, QStringLiteral("two.db"));
        QCOMPARE(rule.referredFields, (QList<int>{1, 2}));
        QVERIFY(rule.cascade);
    }

    void referringTablesOfRealFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("key");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("rules");
        QTest::newRow("two") << "joins/two.val" << QList<int>{1, 2} << QStringList{"fk4.DB"}
                             << QStringList{"reference"};
        // The lists keep the file's order and repeats. multiple.DB comes twice, under two
        // different rules, so merging the entries by table would lose one.
        QTest::newRow("primary") << "joins/primary.val" << QList<int>{1}
                                 << QStringList{"multiple.DB", "fk2.DB", "fk3.db", "fk1.DB", "multiple.DB"}
                                 << QStringList{"fk_multiple_primary", "reference", "reference", "reference", "fk2"};
    }
    void referringTablesOfRealFiles()
    {
        QFETCH(QString, file);
        QFETCH(QList<int>, key);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, rules);
        const ValidityFile val = readValidityFile(corpusFile(file), 1252);
        QVERIFY(val.rules.isEmpty());
        QCOMPARE(val.referredKey, key);
        QStringList gotTables, gotRules;
        for (const ReferringTable& referring : val.referringTables) {
            gotTables.append(referring.table);
            gotRules.append(referring.rule);
            // A referring table gives one field for each field of the referred key, since the two
            // lists pair by position.
            QCOMPARE(referring.fields.size(), key.size());
        }
        QCOMPARE(gotTables, tables);
        QCOMPARE(gotRules, rules);
    }

    // A rule kept in either table's file names the same fields: those of
    // the tables' own headers (fk4's third field is B1 there, B in its .VAL).
    void relationsNamedFromTheTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("update");
        QTest::newRow("kept by the referring table") << "joins/fk4.db" << int(UpdateRule::Cascade);
        // Read from the referred side, the same relation comes out with NotKept, where fk4's own
        // file gives Cascade.
        QTest::newRow("kept by the referred table") << "joins/two.db" << int(UpdateRule::NotKept);
    }
    void relationsNamedFromTheTables()
    {
        QFETCH(QString, table);
        QFETCH(int, update);
        const QList<DeclaredRelation> relations = declaredRelations(corpusFile(table));
        QCOMPARE(relations.size(), 1);
        QCOMPARE(relations[0].rule, QStringLiteral("reference"));
        // Tables are named without folder or extension: fk4.db becomes fk4.
        QCOMPARE(relations[0].table, QStringLiteral("fk4"));
        QCOMPARE(relations[0].fields, (QStringList{"FK1", "FK"}));
        QCOMPARE(relations[0].referredTable, QStringLiteral("two"));
        QCOMPARE(relations[0].referredFields, (QStringList{"ID1", "ID2"}));
        QCOMPARE(int(relations[0].update), update);
    }

    void noValidityFileNoRelations()
    {
        QVERIFY(declaredRelations(corpusFile(QStringLiteral("areas/STATES.DB"))).isEmpty());
        QVERIFY(findValidityFile(corpusFile(QStringLiteral("areas/STATES.DB"))).isEmpty());
        // The table is asked for in lower case though the corpus file is ZIPCODES.VAL, so on a
        // case-sensitive file system the search has to ignore case.
        QVERIFY(!findValidityFile(corpusFile(QStringLiteral("areas/zipcodes.db"))).isEmpty());
    }

    void valuesOfAHandMadeFile()
    {
        const QByteArray bytes = handMadeFile({{format::Alpha, 8}, {format::Long, 4}}, {"Name", "Qty"}, 1,
                                              recordLong(-5) + recordLong(500) + recordLong(7), true, true, true, true);
        const ValidityFile val = readBytes(bytes);
        QCOMPARE(val.checks.size(), 1);
        const FieldCheck& check = val.checks[0];
        QCOMPARE(check.field, QStringLiteral("Qty"));
        QVERIFY(check.required);
        QCOMPARE(check.minimum, QVariant(qint64(-5)));
        QCOMPARE(check.maximum, QVariant(qint64(500)));
        QCOMPARE(check.defaultValue, QVariant(qint64(7)));

        // Only the flagged values are there, in their order.
        const QByteArray onlyMaximum =
            handMadeFile({{format::Date, 4}}, {"Day"}, 0, recordLong(738000), false, true, false, false);
        // value(0) gives an empty check if none was read, so the comparisons below fail instead of
        // an index running out of range.
        const FieldCheck day = readBytes(onlyMaximum).checks.value(0);
        QVERIFY(!day.minimum.isValid());
        QCOMPARE(day.maximum, QVariant(format::dateOfDays(738000)));
        QVERIFY(!day.required);
    }

    // Every cut of a real file is refused: the footer's names reach its end.
    void everyCutRefused_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* file : {"areas/ZIPCODES.VAL", "joins/fk4.val", "joins/two.val", "joins/primary.val"})
            QTest::newRow(file) << file;
    }
    void everyCutRefused()
    {
        QFETCH(QString, file);
        const QByteArray whole = corpusBytes(file);
        QVERIFY(!whole.isEmpty());
        // Shows that the uncut bytes are readable, so the refusals below come from the cuts alone.
        readBytes(whole);
        for (qsizetype size = 0; size < whole.size(); ++size) {
            try {
                readBytes(whole.left(size));
                // QFAIL records the failure and returns; it throws no EngineError that the catch
                // below could take for a refusal.
                QFAIL(qPrintable(QStringLiteral("a cut at %1 bytes was read").arg(size)));
            } catch (const engine::EngineError& error) {
                QVERIFY2(error.message().startsWith(QStringLiteral("TEST.VAL: ")), qPrintable(error.message()));
            }
        }
    }

    void damagedFileRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("cut"); // -1: the whole file
        QTest::addColumn<int>("offset"); // -1: no byte changed
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("message");
        const QString zip = QStringLiteral("areas/ZIPCODES.VAL");
        const QString fk4 = QStringLiteral("joins/fk4.val");
        // 0x20 is 32 bytes, less than the 0x35 of the header.
        QTest::newRow("header cut") << zip << 0x20 << -1 << 0 << "32 bytes long, too short for a validity file";
        // The header still gives the footer offset 537 (0x219), but only 0x100 bytes are left.
        QTest::newRow("footer past the end") << fk4 << 0x100 << -1 << 0 << "at offset 0x9: the footer offset 537";
        // The name City starts at 0xE1, so a cut at 0xE4 leaves "Cit" without its ending zero.
        QTest::newRow("last name cut") << zip << 0xE4 << -1 << 0 << "at offset 0xe1: a field name of the footer";
        QTest::newRow("unknown version") << zip << -1 << 0x01 << 0x05 << "version byte 5";
        // The first check starts at 0x35 and takes 0x1C bytes plus "#####" and a zero, ending at
        // 0x57. The second, with "&&", ends at 0x76. The footer begins there, so a third has no
        // room.
        QTest::newRow("more checks than written") << zip << -1 << 0x02 << 0x03 << "at offset 0x76: a field check";
        // Byte 0x35 is the first check's field index. It counts from 0, so 9 is reported as field
        // 10.
        QTest::newRow("check on no field") << zip << -1 << 0x35 << 0x09 << "check is on field 10 of a table of 3";
        QTest::newRow("picture too long") << zip << -1 << 0x58 << 0x40 << "picture of field State runs past";
        // The first picture fills 0x51 to 0x55, and 0x56 is its ending zero. The cast to int
        // matches the column's type, which QtTest checks.
        QTest::newRow("picture not ended")
            << zip << -1 << 0x56 << int('A') << "picture of field Zip has no ending zero";
        // The footer at 0x76 has 6 bytes of count and 6 of field numbers, so the pairs start at
        // 0x82 and 0x84 is the second field's type.
        QTest::newRow("footer type unknown") << zip << -1 << 0x84 << 0x33 << "field type code 51";
        // 0x219 is 537, the footer's start, where the low byte of the field count stands.
        QTest::newRow("no fields") << fk4 << -1 << 0x219 << 0 << "the footer counts 0 fields";
        // 0x30 lies inside the 0x35-byte header, where no rules part can begin.
        QTest::newRow("rules part before the checks") << fk4 << -1 << 0x0D << 0x30 << "not between the header";
        QTest::newRow("too many rules") << fk4 << -1 << 0x35 << 0x05 << "5 referential rules do not fit";
        QTest::newRow("rule update kind") << fk4 << -1 << 0x1D1 << 0x07 << "update kind 7";
        QTest::newRow("rule field count") << fk4 << -1 << 0x1D5 << 0x20 << "has 32 fields, not 1 to 16";
        QTest::newRow("rule on no field") << fk4 << -1 << 0x1D7 << 0x09 << "names field 9, not one of 1 to 4";
        // A zero as the first byte makes the table's name empty.
        QTest::newRow("rule without table") << fk4 << -1 << 0x10B << 0 << "names no referred table";
        QTest::newRow("referred key too long") << "joins/two.val" << -1 << 0xCD << 0x11 << "17 fields, more than 16";
        QTest::newRow("too many referring tables")
            << "joins/primary.val" << -1 << 0xEF << 0x30 << "48 referring tables do not fit";
        // The limit is 255 here, not the field count as for a rule's own fields, because these
        // numbers belong to another table.
        QTest::newRow("referring key field zero")
            << "joins/primary.val" << -1 << 0x1FB << 0 << "names field 0, not one of 1 to 255";
    }
    void damagedFileRefused()
    {
        QFETCH(QString, file);
        QFETCH(int, cut);
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(QString, message);
        QByteArray bytes = corpusBytes(file);
        QVERIFY(!bytes.isEmpty());
        // A row either cuts the file or changes one byte; -1 turns the other step off.
        if (cut >= 0)
            bytes.truncate(cut);
        if (offset >= 0)
            bytes[offset] = static_cast<char>(value);
        try {
            readBytes(bytes);
            QFAIL("the damaged file was read");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("TEST.VAL: ")), qPrintable(error.message()));
            // The fragment ties the refusal to the intended check, as another check could refuse
            // the same bytes for a different reason.
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestValidityFile)
#include "test_validityfile.moc"
