// The working tables ASKPRM.DB and SAVLOD.DB: made with their layout when
// missing, used as they are when another program made them with that
// layout, refused with a clear error otherwise.
#include "tablefixtures.h"

#include "engine/engineerror.h"
#include "engine/tables/table.h"
#include "engine/tables/tableformats.h"
#include "query/conditiontable.h"
#include "saved/savedquerytable.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef BRINDOR_HAVE_PXLIB
extern "C" {
#include <paradox.h>
}
#include <cstdlib>
#include <cstring>
#endif

using engine::FieldType;
using tablefixtures::field;

// These types stand outside the unnamed namespace because Q_DECLARE_METATYPE has to be used at
// global scope.
enum class WorkingTable { AskPrm, SavLod };
// Lets the type be a column of test data, stored by addColumn() and read back by QFETCH.
Q_DECLARE_METATYPE(WorkingTable)

struct ExpectedField {
    QString name;
    FieldType type;
    int size;
};
Q_DECLARE_METATYPE(QList<ExpectedField>)

namespace {

// Gives both tables one way in: makes the table or checks the one that is there, and returns its
// path. The two differ in that SAVLOD.DB has a function of its own, while ASKPRM.DB goes through
// the general one with its layout.
QString ensureWorkingTable(WorkingTable table, const QString& directory)
{
    return table == WorkingTable::AskPrm ? engine::ensureTable(query::conditionTableLayout(), directory)
                                         : saved::ensureSavedQueryTable(directory);
}

// An empty result means the file could not be opened. It cannot be mistaken for the hash of an
// empty file, which has 32 bytes like any other SHA-256.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

#ifdef BRINDOR_HAVE_PXLIB
// ASKPRM.DB as pxlib writes it, with two condition rows.
void writeAskPrmWithPxlib(const QString& path)
{
    struct Column {
        const char* name;
        char type;
        int length;
    };
    // The same names, order and widths as the layout the program makes. The record offsets used
    // below follow from these lengths.
    const Column columns[] = {{"MainIndex", pxfLong, 4}, {"FldName", pxfAlpha, 35}, {"Index", pxfLong, 4},
                              {"FVal", pxfAlpha, 20},    {"TVal", pxfAlpha, 20},    {"NotVal", pxfAlpha, 20},
                              {"Sign", pxfAlpha, 1},     {"InCon", pxfAlpha, 3},    {"ExtCon", pxfAlpha, 3}};
    constexpr int count = 9;
    auto* fields = static_cast<pxfield_t*>(std::calloc(count, sizeof(pxfield_t)));
    int recordSize = 0;
    for (int i = 0; i < count; ++i) {
        fields[i].px_fname = strdup(columns[i].name);
        fields[i].px_ftype = columns[i].type;
        fields[i].px_flen = columns[i].length;
        // Adds up to 110 bytes: 4 + 35 + 4 for the key, three times 20 for the values, then 1 + 3
        // + 3.
        recordSize += columns[i].length;
    }
    PX_boot();
    pxdoc_t* document = PX_new();
    // A failure here returns from this helper alone, which is why the calling test asks
    // currentTestFailed() afterwards.
    QVERIFY(PX_create_file(document, fields, count, QFile::encodeName(path).constData(), pxfFileTypIndexDB) == 0);
    // The first three columns are the key. Without this the table would differ from the expected
    // layout, which the program refuses.
    PX_set_value(document, "numprimkeys", 3);
    const struct {
        int main;
        const char* name;
        int index;
        const char* notValue;
    } rows[] = {{1, "CUSTOMER.\"NAME\"", 1, "A"}, {2, "ORDERS.\"NO\"", 1, "7"}};
    for (const auto& row : rows) {
        // Starts as zeros, so the columns not written below stay blank.
        QByteArray record(recordSize, '\0');
        char* data = record.data();
        PX_put_data_long(document, data, 4, row.main);
        PX_put_data_alpha(document, data + 4, 35, const_cast<char*>(row.name));
        // Offsets are the sums of the widths before a column: 4 + 35 = 39 for Index. NotVal comes
        // after Index and two values of 20, at 39 + 4 + 20 + 20 = 83.
        PX_put_data_long(document, data + 39, 4, row.index);
        PX_put_data_alpha(document, data + 83, 20, const_cast<char*>(row.notValue));
        PX_put_record(document, data);
    }
    PX_close(document);
    PX_delete(document);
}
#endif

} // namespace

// Apart from the pxlib case, the tables are made with the program's own code. Each test works in a
// temporary directory of its own, so none finds a table left by another.
class TestWorkingTables : public QObject {
    Q_OBJECT

private slots:
    void madeWithTheirLayout_data()
    {
        QTest::addColumn<WorkingTable>("table");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QList<ExpectedField>>("expected");
        QTest::addColumn<int>("keyFields");
        // The expected layout is written out here and not taken from the program's layout
        // functions, so a change made there by mistake shows up as a failure.
        QTest::newRow("ASKPRM.DB")
            << WorkingTable::AskPrm << "ASKPRM.DB"
            << QList<ExpectedField>{{"MainIndex", FieldType::Integer, 4}, {"FldName", FieldType::String, 35},
                                    {"Index", FieldType::Integer, 4},     {"FVal", FieldType::String, 20},
                                    {"TVal", FieldType::String, 20},      {"NotVal", FieldType::String, 20},
                                    {"Sign", FieldType::String, 1},       {"InCon", FieldType::String, 3},
                                    {"ExtCon", FieldType::String, 3}}
            << 3;
        QTest::newRow("SAVLOD.DB")
            << WorkingTable::SavLod << "SAVLOD.DB"
            << QList<ExpectedField>{{"SqlName", FieldType::String, 50},  {"TblNames", FieldType::Memo, 40},
                                    {"ViewFields", FieldType::Memo, 40}, {"CutFields", FieldType::Memo, 40},
                                    {"Alias", FieldType::String, 30},    {"Conect", FieldType::Memo, 40},
                                    {"SortFields", FieldType::Memo, 40}, {"SortIndx", FieldType::SmallInt, 2}}
            << 1;
    }
    void madeWithTheirLayout()
    {
        QFETCH(WorkingTable, table);
        QFETCH(QString, fileName);
        QFETCH(QList<ExpectedField>, expected);
        QFETCH(int, keyFields);
        // The directory is new and empty, so the table is missing and has to be made.
        QTemporaryDir directory;
        const QString path = ensureWorkingTable(table, directory.path());
        QCOMPARE(QFileInfo(path).fileName(), fileName);
        // The header is read from the file itself first, and the table is opened through
        // engine::Table afterwards, so both the stored layout and its use are checked.
        const engine::tableformats::TableHeader header = engine::tableformats::readHeader(path);
        QCOMPARE(header.keyFieldCount, keyFields);
        // Must come before the loop, which uses the same index on both lists.
        QCOMPARE(header.fields.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(header.fields[i].name, expected[i].name);
            QCOMPARE(header.fields[i].type, expected[i].type);
            QCOMPARE(header.fields[i].size, expected[i].size);
        }
        engine::Table opened;
        opened.setDatabaseName(directory.path());
        opened.setTableName(fileName);
        opened.open();
        QCOMPARE(opened.recordCount(), 0);
    }

    void existingTableIsUsedAsItIs()
    {
        QTemporaryDir directory;
        const QString path = ensureWorkingTable(WorkingTable::SavLod, directory.path());
        {
            // The block ends the table's life before the hash is taken, so that the file is no
            // longer held open by it.
            engine::Table table;
            table.setDatabaseName(directory.path());
            table.setTableName(QStringLiteral("SAVLOD.DB"));
            table.open();
            // Five values for eight columns: the name, the table names, two blanks and the alias.
            table.appendRecord({"kept", "CUSTOMER\r\n", QVariant(), QVariant(), "DEMO"});
        }
        const QByteArray before = fileHash(path);
        // Called a second time on a table that is already there, it must return the same path and
        // leave the bytes as they were, with the record in them.
        QCOMPARE(ensureWorkingTable(WorkingTable::SavLod, directory.path()), path);
        QCOMPARE(fileHash(path), before);
    }

    void otherLayoutIsRefused_data()
    {
        QTest::addColumn<QList<engine::FieldInfo>>("fields");
        QTest::addColumn<int>("keyFields");
        QTest::addColumn<QString>("complaint");
        // The correct layout, from which the rows below depart in one way each. The complaint is a
        // word the error message has to contain.
        QList<engine::FieldInfo> layout{
            field("MainIndex", FieldType::Integer, 4), field("FldName", FieldType::String, 35),
            field("Index", FieldType::Integer, 4),     field("FVal", FieldType::String, 20),
            field("TVal", FieldType::String, 20),      field("NotVal", FieldType::String, 20),
            field("Sign", FieldType::String, 1),       field("InCon", FieldType::String, 3),
            field("ExtCon", FieldType::String, 3)};
        QTest::newRow("right layout, no key") << layout << 0 << "key";
        QList<engine::FieldInfo> narrow = layout;
        // 30 in place of the 35 characters FldName needs.
        narrow[1].size = 30;
        QTest::newRow("field too narrow") << narrow << 3 << "FldName";
        QList<engine::FieldInfo> retyped = layout;
        retyped[2] = field("Index", FieldType::SmallInt);
        QTest::newRow("field of another type") << retyped << 3 << "Index";
        // Takes the first eight fields, which drops ExtCon.
        QTest::newRow("field missing") << layout.mid(0, 8) << 3 << "fields";
        QList<engine::FieldInfo> renamed = layout;
        renamed[6].name = QStringLiteral("Kind");
        // The field is now called Kind, but the message has to name the missing one, Sign.
        QTest::newRow("field renamed") << renamed << 3 << "Sign";
    }
    void otherLayoutIsRefused()
    {
        QFETCH(QList<engine::FieldInfo>, fields);
        QFETCH(int, keyFields);
        QFETCH(QString, complaint);
        QTemporaryDir directory;
        // Made under a lower-case name while the program's name is ASKPRM.DB. The table still has
        // to be found, and the message has to give the name as it is on disk.
        tablefixtures::makeTable(directory.path(), QStringLiteral("askprm.db"), fields, keyFields);
        try {
            ensureWorkingTable(WorkingTable::AskPrm, directory.path());
            // Reached when no error was thrown. QFAIL records the failure and returns, so it does
            // not pass through the handler below.
            QFAIL("a table of another layout was accepted");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(QLatin1String("askprm.db")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(complaint), qPrintable(error.message()));
        }
    }

#ifdef BRINDOR_HAVE_PXLIB
    void tableOfAnotherProgramIsUsed()
    {
        QTemporaryDir directory;
        const QString path = directory.filePath(QStringLiteral("ASKPRM.DB"));
        writeAskPrmWithPxlib(path);
        // The helper's checks end the helper but not this test, so it stops here before working on
        // a file that was not written.
        if (QTest::currentTestFailed())
            return;
        const QByteArray before = fileHash(path);
        QCOMPARE(ensureWorkingTable(WorkingTable::AskPrm, directory.path()), path);
        // Checked before the table is opened and written to, since the record appended below
        // changes the file.
        QCOMPARE(fileHash(path), before);
        engine::Table table;
        query::openConditionTable(table, directory.path());
        QCOMPARE(table.recordCount(), 2);
        table.setIndexName(QStringLiteral("ByFldName"));
        // With this index chosen, the field name alone finds the row. The pxlib code above made no
        // such index.
        QVERIFY(table.findKey({"ORDERS.\"NO\""}));
        // Columns count from 0, so 5 is NotVal, where the second row has "7".
        QCOMPARE(table.fieldAsString(5), QStringLiteral("7"));
        table.setIndexName(QString());
        // Added last, but its key (1, AAA."B", 1) sorts before (1, CUSTOMER."NAME", 1), so it must
        // come first once the table is reopened. ORDERS stays last with its group 2.
        table.appendRecord({1, "AAA.\"B\"", 1});
        table.close();
        table.open();
        QCOMPARE(tablefixtures::columnTexts(table, 1),
                 (QStringList{"AAA.\"B\"", "CUSTOMER.\"NAME\"", "ORDERS.\"NO\""}));
    }
#endif
};

// No widgets are used here, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestWorkingTables)
#include "test_workingtables.moc"
