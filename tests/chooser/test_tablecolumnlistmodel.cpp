// The list model over one field of a table: its rows follow the table's
// records, and a row makes its own record current, over a dBASE table the
// test makes.
#include "chooser/tablecolumnlistmodel.h"

#include "engine/engineerror.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using chooser::TableColumnListModel;

namespace {

// PEOPLE.DBF with the fields CODE (number) and NAME (text), one record a name.
QString makePeople(const QTemporaryDir& directory, const QStringList& names)
{
    // The order of the fields matters: CODE becomes field 0 and NAME field 1, and the tests pass
    // these numbers to the model and to the table.
    engine::FieldInfo code;
    code.name = QStringLiteral("CODE");
    code.type = engine::FieldType::Integer;
    engine::FieldInfo name;
    name.name = QStringLiteral("NAME");
    name.type = engine::FieldType::String;
    name.size = 20;
    const QString path = directory.path() + QStringLiteral("/PEOPLE.DBF");
    engine::createTable(path, {code, name});
    engine::Table table;
    table.setDatabaseName(directory.path());
    table.setTableName(QStringLiteral("PEOPLE.DBF"));
    table.open();
    // CODE is the position plus one, so Dana gets 1, Avi 2 and Noa 3. A test can then tell from
    // the number which record is current.
    for (int i = 0; i < names.size(); ++i)
        table.appendRecord({i + 1, names.at(i)});
    return path;
}

// Opening is separate from making the file because the tests build their model on a closed table
// and open it afterwards.
void openPeople(engine::Table& table, const QTemporaryDir& directory)
{
    table.setDatabaseName(directory.path());
    table.setTableName(QStringLiteral("PEOPLE.DBF"));
    table.open();
}

// Reads the rows through the model's own interface, as a view would, so the texts are those of the
// display role.
QStringList rows(const TableColumnListModel& model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row).data().toString());
    return texts;
}

} // namespace

// Each test makes its own folder and table, so a record deleted in one cannot disturb another. The
// folder is declared first and therefore outlives the table and the model, which are destroyed
// before it.
class TestTableColumnListModel : public QObject {
    Q_OBJECT

private slots:
    void rowsAreTheFieldOfEveryRecordOnceTheTableOpens()
    {
        QTemporaryDir directory;
        makePeople(directory, {"Dana", "Avi", "Noa"});
        engine::Table table;
        TableColumnListModel model(table, 1);
        // A model over a table that is not open yet has no rows; it has to pick them up by itself
        // when the table opens.
        QCOMPARE(model.rowCount(), 0);
        // The spy starts after the model is built, so the count of one belongs to the opening
        // alone. A second reset would mean the rows were loaded twice.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        openPeople(table, directory);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(rows(model), (QStringList{"Dana", "Avi", "Noa"}));
        QVERIFY(!(model.flags(model.index(0)) & Qt::ItemIsEditable));
        // Reading the rows leaves the first record current.
        QCOMPARE(table.fieldAsString(1), QStringLiteral("Dana"));
    }

    void aRowMakesItsRecordCurrent_data()
    {
        QTest::addColumn<int>("row");
        // QFETCH must name the same type as the column, which is why the codes below are wrapped
        // in qint64.
        QTest::addColumn<qint64>("code");
        QTest::newRow("first") << 0 << qint64(1);
        QTest::newRow("middle") << 1 << qint64(2);
        QTest::newRow("last") << 2 << qint64(3);
    }

    void aRowMakesItsRecordCurrent()
    {
        QFETCH(int, row);
        QFETCH(qint64, code);
        QTemporaryDir directory;
        makePeople(directory, {"Dana", "Avi", "Noa"});
        engine::Table table;
        TableColumnListModel model(table, 1);
        openPeople(table, directory);
        // Starts from the far end, so that rows 0 and 1 pass only if makeCurrent really moves the
        // table back from record 3.
        table.last();
        model.makeCurrent(row);
        QCOMPARE(table.fieldAsInteger(0), code);
    }

    void rowOutsideTheListIsAnError_data()
    {
        QTest::addColumn<int>("row");
        // With two records the valid rows are 0 and 1, so -1 and 2 are the nearest values outside
        // on either side.
        QTest::newRow("before") << -1;
        QTest::newRow("after") << 2;
    }

    void rowOutsideTheListIsAnError()
    {
        QFETCH(int, row);
        QTemporaryDir directory;
        makePeople(directory, {"Dana", "Avi"});
        engine::Table table;
        TableColumnListModel model(table, 1);
        openPeople(table, directory);
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, model.makeCurrent(row));
    }

    void reloadShowsTheRecordsLeft()
    {
        QTemporaryDir directory;
        makePeople(directory, {"Dana", "Avi", "Noa"});
        engine::Table table;
        TableColumnListModel model(table, 1);
        openPeople(table, directory);
        model.makeCurrent(1);
        // Removes Avi, the record that makeCurrent(1) has just selected. The rows are compared
        // after an explicit reload.
        table.deleteRecord();
        model.reload();
        QCOMPARE(rows(model), (QStringList{"Dana", "Noa"}));
        // The rows' records are the ones left, not positions.
        model.makeCurrent(1);
        // Row 1 was Avi before the deletion and is Noa now, so the code must be 3 and not 2.
        QCOMPARE(table.fieldAsInteger(0), qint64(3));
    }

    void closedTableReloadsEmpty()
    {
        QTemporaryDir directory;
        makePeople(directory, {"Dana"});
        engine::Table table;
        TableColumnListModel model(table, 1);
        openPeople(table, directory);
        table.close();
        model.reload();
        QCOMPARE(model.rowCount(), 0);
        // With no rows, index(0) is an invalid index, and its data is an invalid QVariant rather
        // than an empty text.
        QVERIFY(!model.index(0).data().isValid());
    }
};

QTEST_MAIN(TestTableColumnListModel)
#include "test_tablecolumnlistmodel.moc"
