// The typed scan path of both table readers against their record interface:
// every field type of each format gives the same value both ways, blanks
// included, and a view stays good until the next record.
#include "engine/dbase/dbasereader.h"
#include "engine/dbase/dbasewriter.h"
#include "engine/paradox/paradoxtable.h"
#include "support/tablebuilders.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

using namespace engine;

namespace {

using testsupport::field;

// Reads the table both ways and compares value by value.
void compareBothWays(const std::function<std::unique_ptr<TableReader>()>& open, int expectedRecords)
{
    // Each path gets a reader of its own, so the two advance in step, one record per turn of the
    // loop. A failed check returns from this function only; QTest still marks the running test as
    // failed.
    auto records = open();
    auto typed = open();
    Record record;
    FieldValues values;
    int count = 0;
    while (records->next(record)) {
        QVERIFY(typed->nextValues(values));
        QCOMPARE(qsizetype(values.size()), record.size());
        for (qsizetype i = 0; i < record.size(); ++i) {
            QVariant fromTyped;
            assignVariant(fromTyped, values[size_t(i)]);
            // Validity and type are compared before the value because QVariant's equality converts
            // between number types: an int 1 equals a double 1.0, so a wrong type would pass the
            // last check.
            QCOMPARE(fromTyped.isValid(), record[i].isValid());
            QCOMPARE(fromTyped.typeId(), record[i].typeId());
            QCOMPARE(fromTyped, record[i]);
        }
        ++count;
    }
    // The typed path must end at the same record, and the count keeps two readers that both
    // deliver nothing from passing.
    QVERIFY(!typed->nextValues(values));
    QCOMPARE(count, expectedRecords);
}

} // namespace

class TestTypedScan : public QObject {
    Q_OBJECT

private slots:
    void paradoxBothWays()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("TYPES.DB"));
        // With 1 KB blocks the scan has to cross from block to block: the Alpha field alone takes
        // 121 * 12 = 1452 bytes.
        paradox::ParadoxLayout layout;
        layout.blockSizeKB = 1;
        layout.fields = {
            field("A", FieldType::String, 12, 0, "Alpha"),       field("D", FieldType::Date, 0, 0, "Date"),
            field("S", FieldType::SmallInt, 0, 0, "Short"),      field("L", FieldType::Integer, 0, 0, "Long"),
            field("M", FieldType::Currency, 0, 0, "Money"),      field("N", FieldType::Float, 0, 0, "Number"),
            field("B", FieldType::Logical, 0, 0, "Logical"),     field("T", FieldType::Time, 0, 0, "Time"),
            field("TS", FieldType::DateTime, 0, 0, "Timestamp"), field("C", FieldType::BCD, 2, 2, "BCD"),
            field("Y", FieldType::Bytes, 3, 0, "Bytes"),         field("Memo", FieldType::Memo, 4, 0, "Memo"),
            field("G", FieldType::Graphic, 4, 0, "Graphic")};
        QList<Record> rows;
        // Days stay within 1 to 28, so every month has them. The short runs from -60 to 59, the
        // memo from empty to 833 characters, and the bytes hold a zero in the middle, which needs
        // the explicit length 3.
        for (int i = 0; i < 120; ++i)
            rows.append({QStringLiteral("name %1").arg(i), QDate(1890 + i, 1 + i % 12, 1 + i % 28), i - 60,
                         i * 1000 - 7, i * 1.25, -i * 0.5, i % 2 == 0, QTime(i % 24, i % 60, 1, 5),
                         QDateTime(QDate(2000, 1, 1).addDays(i), QTime(1, i % 60), Qt::UTC),
                         QStringLiteral("%1.25").arg(i - 10), QByteArray("x\0y", 3), QString(i * 7, QChar('m')),
                         QByteArray("BM") + QByteArray(i, 'p')});
        // A record of invalid values, one per field, gives the blanks; it is the 121st.
        rows.append(Record(13));
        paradox::writeParadoxTable({db, dir.filePath(QStringLiteral("TYPES.MB")), QString()}, layout, rows);
        compareBothWays([&] { return paradox::openParadoxReader(db); }, 121);
    }

    void dbaseBothWays()
    {
        QTemporaryDir dir;
        const QString dbf = dir.filePath(QStringLiteral("types.dbf"));
        const QList<FieldInfo> fields{
            field("NAME", FieldType::String, 12, 0, "C"), field("AMOUNT", FieldType::Float, 10, 2, "N"),
            field("BORN", FieldType::Date, 8, 0, "D"),    field("OK", FieldType::Logical, 1, 0, "L"),
            field("NOTE", FieldType::Memo, 10, 0, "M"),
        };
        QList<Record> rows;
        // The memo grows from empty to 637 characters and the amount from -20 to 53.5, in steps
        // that two decimals hold exactly.
        for (int i = 0; i < 50; ++i)
            rows.append({QStringLiteral("Zoë %1").arg(i), i * 1.5 - 20, QDate(1600 + i * 9, 1 + i % 12, 27 + i % 2),
                         i % 3 == 0, QString(i * 13, QChar('n'))});
        // The blank record needs as many values as there are fields.
        rows.append(Record(5));
        dbase::writeDbaseTable(dbf, fields, rows);
        compareBothWays([&] { return dbase::openDbaseReader(dbf); }, 51);
    }
};

QTEST_GUILESS_MAIN(TestTypedScan)
#include "test_typedscan.moc"
