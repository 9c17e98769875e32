// The conditions page on a server alias, through the designer window's own
// controls: a field added by Enter or dropped on the grid, its kind and
// value chosen, and "Execute&" give the rows the same table gives on a folder
// alias, for texts, Hebrew texts, numbers, dates and logical values.
#include "designerfixtures.h"

#include "designer/conditionspage.h"
#include "designer/designerdiagram.h"
#include "designer/designerwindow.h"
#include "engine/sql/resultmodel.h"
#include "engine/tables/tablelayout.h"
#include "platform/modalrun.h"
#include "platform/useraction.h"
#include "support/scriptedprompter.h"
#include "support/testserver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using designer::TMSqlDlg;

namespace {

// Both names are written to the alias file in initTestCase and are what walkConditions hands to
// OpenDesigner.
const QString folderAlias = QStringLiteral("FOLDER");
const QString serverAlias = QStringLiteral("SERVER");
const QString table = QStringLiteral("Customers");

// Name, Amount, Joined, Active.
const QList<QVariantList> customerRows = {
    {QStringLiteral("Ann"), 100, QDate(2020, 1, 5), true},
    {QStringLiteral("\u05d1\u05df"), 250, QDate(2021, 3, 10), false},
    {QStringLiteral("Dan"), 75, QDate(2020, 1, 5), true},
    {QStringLiteral("\u05d3\u05e0\u05d4"), 250, QDate(2022, 7, 1), false},
};

// Never returns null: qFatal ends the program when the table has no box, so callers use the result
// directly.
diagram::TScrollEngListBox* boxList(TMSqlDlg& window)
{
    for (const designer::DesignerDiagram::Box& box : window.diagram().boxes()) {
        if (box.table == table)
            return box.list;
    }
    qFatal("no box of the table");
}

QStringList gridColumn(TMSqlDlg& window)
{
    QStringList texts;
    QAbstractItemModel* model = window.findChild<QTableView*>(QStringLiteral("DBGrid1"))->model();
    // A grid without a model gives an empty list, which then fails the comparison of rows instead
    // of crashing.
    for (int row = 0; model != nullptr && row < model->rowCount(); ++row)
        texts << model->index(row, 0).data().toString();
    return texts;
}

// Types the text into the edit a key at a time, Hebrew letters among them.
void typeText(QLineEdit* edit, const QString& text)
{
    // The character travels as the text of the key event, so letters without a Latin key code
    // reach the edit as well. An empty text sends nothing.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

// What the user did on the alias and what the designer showed.
struct Walk {
    QStringList rows;
    QStringList messages;
    bool shown = false;
};

// The runner takes the place of the modal loop: OpenDesigner hands its dialog to the lambda, which
// does all the user's steps and returns the dialog's result. If a step fails to give exactly one
// condition row, "rows" stays empty and the caller's comparison fails.
Walk walkConditions(const QString& alias, const QString& field, bool byDrop, int kind, const QString& value)
{
    Walk walk;
    testsupport::ScriptedPrompter prompter;
    // Has to be in place before OpenDesigner is called below. It fills walk and uses prompter by
    // reference, so both are declared ahead of it.
    platform::ScopedModalRunner runner([&](QDialog& dialog) {
        auto& window = dynamic_cast<TMSqlDlg&>(dialog);
        walk.shown = true;
        window.show();
        QCoreApplication::processEvents();
        diagram::TScrollEngListBox* list = boxList(window);
        designer::ConditionsPage& page = window.conditionsPage();
        list->clearSelection();
        QListWidgetItem* item = list->findItems(field, Qt::MatchExactly).value(0);
        if (item == nullptr)
            qFatal("no field %s", qPrintable(field));
        item->setSelected(true);
        auto* grid = window.findChild<QTableView*>(QStringLiteral("AskGrid"));
        if (byDrop) {
            window.BoxMouseDown(list, Qt::LeftButton, list->visualItemRect(item).center());
            // Neither drop argument names a field, so the item is selected again after the mouse
            // press to be the list's choice at the drop.
            item->setSelected(true);
            platform::runUserAction([&] { page.AskGridDragDrop(list, grid); });
        } else {
            // Queued before the key press, which asks the question while it runs. The drop path
            // queues no answer.
            prompter.answers.enqueue(true); // "add the field?"
            platform::runUserAction([&] { window.BoxKeyPress(list); });
        }
        page.refreshRows();
        if (grid->model()->rowCount() == 1) {
            grid->setCurrentIndex(grid->model()->index(0, query::FldName));
            window.findChild<QRadioButton*>(QStringLiteral("RdBtItem%1").arg(kind))->click();
            // Kind 0 has two edits, so its value is split at the bar: "70|100" types 70 into
            // FromEdit and 100 into ToEdit. The other kinds share one edit.
            if (kind == 0) {
                const QStringList bounds = value.split(QLatin1Char('|'));
                typeText(window.findChild<QLineEdit*>(QStringLiteral("FromEdit")), bounds.value(0));
                typeText(window.findChild<QLineEdit*>(QStringLiteral("ToEdit")), bounds.value(1));
            } else {
                typeText(window.findChild<QLineEdit*>(QStringLiteral("DiffrentEdit")), value);
            }
            // Posts the typed value to the condition row before the button is pressed, so that the
            // query is built from it.
            page.postCurrentRow();
            auto* ok = window.findChild<QPushButton*>(QStringLiteral("OKBtn"));
            ok->click();
            // Name is the one field viewed, so it is the column 0 that gridColumn reads. Sorting
            // by it gives the fixed order that the list comparison needs.
            designerfixtures::setViewFields(window.query(), {table + QStringLiteral(".\"Name\"")});
            designerfixtures::setSortFields(window.query(), {table + QStringLiteral(".\"Name\"")});
            window.showState();
            ok->click();
            // Rows may still be arriving after the click, so the grid is read once the model is
            // complete. A missing model ends the wait at once; after ten seconds "rows" stays
            // empty.
            if (QTest::qWaitFor([&] { return window.resultModel() == nullptr || window.resultModel()->complete(); },
                                10000))
                walk.rows = gridColumn(window);
        }
        window.hide();
        return int(QDialog::Rejected);
    });
    platform::runUserAction([&] { designer::OpenDesigner(alias, {table}); });
    walk.messages = prompter.texts();
    // The question "add the field?" is the page's own, not a failure.
    walk.messages.removeAll(QStringLiteral("Do you confirm the adding of the field to the cut fields?"));
    return walk;
}

} // namespace

class TestConditionsServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void conditionsGiveTheFoldersRows_data();
    void conditionsGiveTheFoldersRows();

private:
    // Held by the test object because the folders made in initTestCase are used by every data row.
    std::unique_ptr<testsupport::TestEnvironment> environment_;
};

void TestConditionsServer::initTestCase()
{
    BRINDOR_REQUIRE_TEST_SERVER();
    testsupport::TestServer& server = testsupport::TestServer::shared();
    environment_ = std::make_unique<testsupport::TestEnvironment>();
    server.recreateSchema(QStringLiteral("conditions"));
    server.createTable(QStringLiteral("conditions"), table,
                       {{QStringLiteral("Name"), QStringLiteral("varchar(20)")},
                        {QStringLiteral("Amount"), QStringLiteral("integer")},
                        {QStringLiteral("Joined"), QStringLiteral("date")},
                        {QStringLiteral("Active"), QStringLiteral("boolean")}},
                       customerRows);
    // A Paradox table in the Windows Hebrew code page, as the Hebrew rows need.
    using engine::FieldType;
    const QString folder = environment_->makeDirectory(QStringLiteral("folder"));
    engine::ensureTable({table + QStringLiteral(".db"),
                         {{"Name", FieldType::String, 20},
                          {"Amount", FieldType::Integer, 0},
                          {"Joined", FieldType::Date, 0},
                          {"Active", FieldType::Logical, 0}},
                         0,
                         1255},
                        folder);
    engine::Table rows;
    rows.setDatabaseName(folder);
    rows.setTableName(table + QStringLiteral(".db"));
    rows.open();
    // Both tables are filled from customerRows, so one expected list holds for both aliases.
    for (const QVariantList& row : customerRows)
        rows.appendRecord(row);
    // Closed before the designer opens the same table through the folder alias.
    rows.close();
    // The server alias's link folder holds no table of that name: the page must ask the server.
    environment_->writeAliasFile(QStringLiteral("[%1]\nPATH=%2\n").arg(folderAlias, folder) +
                                 server.aliasSection(serverAlias, QStringLiteral("conditions"),
                                                     environment_->makeDirectory(QStringLiteral("links"))));
    // The PostgreSQL client library reads the password from this variable. It is set for the whole
    // process, so cleanupTestCase removes it.
    qputenv("PGPASSWORD", server.password().toUtf8());
}

void TestConditionsServer::cleanupTestCase()
{
    qunsetenv("PGPASSWORD");
}

void TestConditionsServer::conditionsGiveTheFoldersRows_data()
{
    // "kind" is the number in the RdBtItem button's name: here 0 is from ... to, 1 is equal and 4
    // is beginning with. No expected list mixes Latin and Hebrew names, so the result doesn't
    // depend on how either side sorts the two scripts against each other.
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("byDrop");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    const QString ben = QStringLiteral("\u05d1\u05df");
    const QString dana = QStringLiteral("\u05d3\u05e0\u05d4");
    QTest::newRow("a text equal, by Enter") << "Name" << false << 1 << "Dan" << QStringList{"Dan"};
    QTest::newRow("a text equal, dropped") << "Name" << true << 1 << "Ann" << QStringList{"Ann"};
    QTest::newRow("a Hebrew text equal") << "Name" << false << 1 << ben << QStringList{ben};
    QTest::newRow("a Hebrew text beginning") << "Name" << true << 4 << QStringLiteral("\u05d3") << QStringList{dana};
    QTest::newRow("a number equal") << "Amount" << false << 1 << "250" << QStringList{ben, dana};
    // Both bounds count: Ann's 100 is the upper one itself, and Dan's 75 lies between. Ann comes
    // first by the sort on Name.
    QTest::newRow("numbers from ... to") << "Amount" << true << 0 << "70|100" << QStringList{"Ann", "Dan"};
    // Typed as the system locale writes a short date, so the text differs from machine to machine
    // while the date stays the same.
    QTest::newRow("a date equal") << "Joined" << false << 1
                                  << QLocale::system().toString(QDate(2020, 1, 5), QLocale::ShortFormat)
                                  << QStringList{"Ann", "Dan"};
    QTest::newRow("a logical value") << "Active" << true << 1 << "false" << QStringList{ben, dana};
}

void TestConditionsServer::conditionsGiveTheFoldersRows()
{
    QFETCH(QString, field);
    QFETCH(bool, byDrop);
    QFETCH(int, kind);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    // The folder alias goes first as the reference: if it already differs from the expected rows,
    // the test stops there and the server isn't walked.
    const Walk onFolder = walkConditions(folderAlias, field, byDrop, kind, value);
    QVERIFY(onFolder.shown);
    // Checked before the rows, so a failure prints the designer's own message and not just a list
    // that came out empty.
    QVERIFY2(onFolder.messages.isEmpty(), qPrintable(onFolder.messages.join(QLatin1Char('\n'))));
    QCOMPARE(onFolder.rows, expected);
    const Walk onServer = walkConditions(serverAlias, field, byDrop, kind, value);
    QVERIFY(onServer.shown);
    QVERIFY2(onServer.messages.isEmpty(), qPrintable(onServer.messages.join(QLatin1Char('\n'))));
    QCOMPARE(onServer.rows, expected);
}

QTEST_MAIN(TestConditionsServer)
#include "test_conditionsserver.moc"
