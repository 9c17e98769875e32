// The designer's condition rows, driven through the conditions page's
// controls: adding fields by drop and by Enter with the numbering rule and
// the refusals, the kind and value boxes bound to the current row, removing
// rows, "Clean all", the grid's own deletion, and leaving by "&Cancel".
#include "conditionsfixture.h"

#include "builder/literalformat.h"
#include "builder/typedvalues.h"
#include "designer/conditionrowsmodel.h"
#include "engine/engineerror.h"
#include "platform/useraction.h"

#include <QHeaderView>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolTip>

using conditionsfixture::Fixture;
using platform::MessageKind;
using query::ConditionField;

// Drives the conditions page through its own controls and handlers, then compares the rows of the
// condition table, the messages raised and the state of the window. Each test builds its own
// Fixture, so the table, the window and the prompter start afresh and no test depends on another.
// Replies have to be queued with answer() before the action that asks, and they are used up in
// order. Messages collect in the prompter, so a test that checks a second step by its messages
// clears it in between. Rows are mostly compared as the text made by Fixture::rows(), where "-"
// stands for an empty field.
class TestConditions : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row that one adds, so the two names must change together.
    void numberingFollowsTheLastFieldByName_data();
    void numberingFollowsTheLastFieldByName();
    void aChosenFieldIsRefusedAndTheOthersOfTheDropAdded();
    void memoFieldsAreRefused();
    void aTooLongReferenceIsRefusedNotCut();
    void advancedDropNeedsAConnectorButEnterAsks();
    void enterAsksBeforeEachField();
    void dragOverAcceptsTheFieldListBeingDragged();
    void theGridShowsOnlyTheFieldReference();
    void kindAndValuesEditTheCurrentRow();
    void kindShowsItsValueBoxes_data();
    void kindShowsItsValueBoxes();
    void removingRows_data();
    void removingRows();
    void removingFromAnEmptyTableAsksForARow();
    void cleanAllOnTheFieldsPage();
    void cleanAllCancelledKeepsTheRows();
    void gridDeletionAsksAndDeletesTheRowAlone();
    void cancelKeepsEverythingUnlessConfirmed();
    void exitAsksFirst();
    void aValueTooLongIsSaid();
    void formShowEmptiesTheTable();
    void aDateFieldNamesItsForm();
};

// The order of adding decides MainIndex: a new field gets one more than the MainIndex of the row
// whose field comes last by name, not one more than the highest number.
void TestConditions::numberingFollowsTheLastFieldByName_data()
{
    // The column names are looked up as text by QFETCH, so they must match its variable names, and
    // the types must match too.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("A, B, C") << QStringList{"A", "B", "C"}
                             << QStringList{"1 PEOPLE.\"A\" 1 - - AND", "2 PEOPLE.\"B\" 1 - - AND",
                                            "3 PEOPLE.\"C\" 1 - - AND"};
    // B gets 1. A then gets 2, since B is the last by name and has 1. For C the last by name is
    // still B with 1, so C gets 2 as well and shares the number with A.
    QTest::newRow("B, A, C") << QStringList{"B", "A", "C"}
                             << QStringList{"1 PEOPLE.\"B\" 1 - - AND", "2 PEOPLE.\"A\" 1 - - AND",
                                            "2 PEOPLE.\"C\" 1 - - AND"};
}

// Drops the fields one at a time, because the number of each depends on the rows already in the
// table.
void TestConditions::numberingFollowsTheLastFieldByName()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, rows);
    Fixture f;
    for (const QString& field : fields)
        f.drop({field});
    // Rows added on the plain page carry "AND" as ExtCon from the start, while Sign and InCon stay
    // empty.
    QCOMPARE(f.rows(), rows);
    QVERIFY(f.prompter.records.isEmpty());
    // The grid shows the rows in the table's order, the new one current.
    QCOMPARE(f.page->rows().rowCount(), rows.size());
    // Section 1 of the row's text is the field reference. Splitting at spaces works because these
    // references contain none.
    QCOMPARE(f.page->rows().value(1, query::FldName), rows[1].section(QLatin1Char(' '), 1, 1));
    // Both numbers count from zero, so the grid's row and the table's record can be compared
    // directly.
    QCOMPARE(f.AskGrid->currentIndex().row(), f.askTable.recordNumber());
    QCOMPARE(f.current(query::FldName), QStringLiteral("PEOPLE.\"%1\"").arg(fields.last()));
}

// A refusal concerns one field and not the whole drop: B stands between A and C in the list, and C
// is still added after B is refused.
void TestConditions::aChosenFieldIsRefusedAndTheOthersOfTheDropAdded()
{
    Fixture f;
    f.drop({"B"});
    f.drop({"A", "B", "C"});
    QCOMPARE(f.prompter.texts(), QStringList{"The field B has already been choosen!"});
    // QCOMPARE leaves the test when it fails, so the check of the texts above also ensures that
    // records[0] exists here.
    QCOMPARE(f.prompter.records[0].kind, MessageKind::Error);
    // The outer parentheses keep the preprocessor from splitting the braced list at its commas
    // into extra macro arguments.
    QCOMPARE(f.rows(),
             (QStringList{"1 PEOPLE.\"B\" 1 - - AND", "2 PEOPLE.\"A\" 1 - - AND", "2 PEOPLE.\"C\" 1 - - AND"}));
}

// The refused memo field comes first in the drop and leaves no gap in the numbering: N gets
// MainIndex 1 as though it had been dropped alone.
void TestConditions::memoFieldsAreRefused()
{
    Fixture f;
    f.drop({"M", "N"});
    QCOMPARE(f.prompter.texts(), QStringList{"Its not allowed to cut on the field M!"});
    QCOMPARE(f.prompter.records[0].kind, MessageKind::Error);
    QCOMPARE(f.rows(), QStringList{"1 PEOPLE.\"N\" 1 - - AND"});
}

void TestConditions::aTooLongReferenceIsRefusedNotCut()
{
    Fixture f;
    // The long reference has 22 + 18 characters and 3 for the dot and quotes, 43 in all, which is
    // over the limit. The one to ID has 27 and fits.
    f.drop({conditionsfixture::longField, "ID"}, f.longList);
    const QString reference = conditionsfixture::longTable + ".\"" + conditionsfixture::longField + "\"";
    // Checks the premise of the test: if the width grew past this reference, the refusal below
    // would no longer be tested.
    QVERIFY(reference.size() > query::fieldReferenceWidth);
    QCOMPARE(f.prompter.records.size(), 1);
    QVERIFY(f.prompter.records[0].text.contains(reference));
    QCOMPARE(f.prompter.records[0].kind, MessageKind::Error);
    // Nothing cut to 35 characters was stored; the short field was added.
    QCOMPARE(f.rows(), QStringList{"1 " + conditionsfixture::longTable + ".\"ID\" 1 - - AND"});
}

// With the advanced controls on, a new row starts without a connector, and a drop is refused while
// the current row has none. Enter puts a question instead and adds the field on a yes, even though
// the row before it stays unconnected.
void TestConditions::advancedDropNeedsAConnectorButEnterAsks()
{
    Fixture f(true);
    // The first drop meets an empty table, so there is no row yet that would need a connector.
    f.drop({"A"});
    QCOMPARE(f.rows(), QStringList{"1 PEOPLE.\"A\" 1 - - -"});
    f.drop({"B"});
    QCOMPARE(f.prompter.texts(), QStringList{"Choose first a conection word! (AND/OR)"});
    QCOMPARE(f.prompter.records[0].kind, MessageKind::Error);
    QCOMPARE(f.rows().size(), 1);

    f.prompter.clear();
    f.answer({true});
    f.enter({"B"});
    QCOMPARE(f.prompter.texts(), QStringList{"Do you confirm the adding of the field to the cut fields?"});
    QVERIFY(f.prompter.records[0].question);
    QCOMPARE(f.rows(), (QStringList{"1 PEOPLE.\"A\" 1 - - -", "2 PEOPLE.\"B\" 1 - - -"}));

    // Once the current row has a connector, a drop goes ahead.
    f.prompter.clear();
    // The current row is B, which Enter has just added. The topmost button of ExtRd writes "AND"
    // into its ExtCon, and A stays without a connector.
    f.otherField(0)->click();
    f.drop({"C"});
    QCOMPARE(f.prompter.texts(), QStringList{});
    QCOMPARE(f.rows(), (QStringList{"1 PEOPLE.\"A\" 1 - - -", "2 PEOPLE.\"B\" 1 - - AND", "3 PEOPLE.\"C\" 1 - - -"}));
}

// The question is put for each selected field in list order: no for A, yes for C. C then gets
// MainIndex 1, since the declined A left no row behind.
void TestConditions::enterAsksBeforeEachField()
{
    Fixture f;
    f.answer({false, true});
    f.enter({"A", "C"});
    QCOMPARE(f.prompter.texts().size(), 2);
    QCOMPARE(f.rows(), QStringList{"1 PEOPLE.\"C\" 1 - - AND"});
}

// A drag is accepted only from the list that was named as the dragged one. Another field list, a
// button and null are refused, and so is the same list before it is named and after the name is
// taken back.
void TestConditions::dragOverAcceptsTheFieldListBeingDragged()
{
    Fixture f;
    QVERIFY(!f.page->AskGridDragOver(f.peopleList, f.AskGrid));
    f.page->setDraggedList(f.peopleList);
    QVERIFY(f.page->AskGridDragOver(f.peopleList, f.AskGrid));
    QVERIFY(!f.page->AskGridDragOver(f.longList, f.AskGrid));
    QVERIFY(!f.page->AskGridDragOver(f.named<QAbstractButton>("InitBt"), f.AskGrid));
    QVERIFY(!f.page->AskGridDragOver(nullptr, f.AskGrid));
    f.page->setDraggedList(nullptr);
    QVERIFY(!f.page->AskGridDragOver(f.peopleList, f.AskGrid));
    // A press on a field names the box's table for the drop.
    f.window->BoxMouseDown(f.longList, Qt::LeftButton, f.longList->visualItemRect(f.longList->item(0)).center());
    QCOMPARE(f.tbl.tableName(), conditionsfixture::longTable + ".db");
}

// The model keeps all the columns of the table and the grid hides the others, so code can still
// reach a row's kind and values by their column numbers.
void TestConditions::theGridShowsOnlyTheFieldReference()
{
    Fixture f;
    f.drop({"A", "B"});
    QTableView* grid = f.AskGrid;
    QVERIFY(grid->horizontalHeader()->isHidden());
    QVERIFY(!grid->verticalHeader()->isHidden());
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        QCOMPARE(grid->isColumnHidden(column), column != query::FldName);
    // The grid is for choosing a row, not for typing into it. The kind buttons and value boxes do
    // the editing.
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The row indicator marks the current row only.
    QVERIFY(!grid->model()->headerData(1, Qt::Vertical).toString().isEmpty());
    // Row 1 holds the mark because the field added last, B, is the current row after the drop.
    QVERIFY(grid->model()->headerData(0, Qt::Vertical).toString().isEmpty());
}

// Follows a value from the box to the record being edited, from there to the stored table, and
// back into the box when the row is chosen again.
void TestConditions::kindAndValuesEditTheCurrentRow()
{
    Fixture f;
    f.drop({"A", "B"});
    f.pickRow(0);
    // Items count from 0 at the top while Sign counts from 1, so item 1 is stored as "2". The
    // single value box of this kind fills NotVal.
    f.kind(1)->click();
    QTest::keyClicks(f.named<QLineEdit>("DiffrentEdit"), "smith");
    // The row is being edited until the current row changes.
    QVERIFY(f.askTable.isEditing());
    // The model already gives the typed text while the record is still unposted, so the grid's
    // data does not wait for a post.
    QCOMPARE(f.page->rows().value(0, query::NotVal), QStringLiteral("smith"));
    // Changing the row posts the edit and loads the boxes from the new row. Without that reload
    // "smith" would still stand in the box of row 1.
    f.pickRow(1);
    QVERIFY(!f.askTable.isEditing());
    QVERIFY(f.kind(1)->isChecked() == false);
    QCOMPARE(f.named<QLineEdit>("DiffrentEdit")->text(), QString());

    f.kind(0)->click();
    QTest::keyClicks(f.named<QLineEdit>("FromEdit"), "10");
    QTest::keyClicks(f.named<QLineEdit>("ToEdit"), "20");
    // A step that posts: a press on a field list.
    f.window->BoxMouseDown(f.peopleList, Qt::RightButton, QPoint(1, 1));
    QVERIFY(!f.askTable.isEditing());

    // A second table object reads ASKPRM.DB by its path, so the values below come from what was
    // stored and not from the window's own record. The window's table is closed meanwhile and
    // opened again afterwards.
    engine::Table reader;
    f.askTable.close();
    reader.setDatabaseName(QDir::currentPath());
    reader.setTableName(QStringLiteral("ASKPRM.DB"));
    reader.open();
    QCOMPARE(reader.fieldAsString(query::Sign), QStringLiteral("2"));
    QCOMPARE(reader.fieldAsString(query::NotVal), QStringLiteral("smith"));
    reader.next();
    QCOMPARE(reader.fieldAsString(query::Sign), QStringLiteral("1"));
    QCOMPARE(reader.fieldAsString(query::FVal), QStringLiteral("10"));
    QCOMPARE(reader.fieldAsString(query::TVal), QStringLiteral("20"));
    reader.close();
    f.askTable.open();

    // Moving back shows the row's kind and values.
    f.page->refreshRows();
    f.pickRow(0);
    QVERIFY(f.kind(1)->isChecked());
    QCOMPARE(f.named<QLineEdit>("DiffrentEdit")->text(), QStringLiteral("smith"));
    QCOMPARE(f.named<QLineEdit>("FromEdit")->maxLength(), query::valueWidth);
}

// Item is the button's place from the top, starting at 0. The caption of the first row is empty
// because a range uses two boxes of its own and the single box is hidden.
void TestConditions::kindShowsItsValueBoxes_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("caption");
    QTest::newRow("From...to...") << 0 << QString();
    QTest::newRow("Equal to") << 1 << "Equal to...";
    QTest::newRow("Not") << 2 << "Not...";
    QTest::newRow("Containing") << 3 << "Containing...";
    QTest::newRow("Begin with") << 4 << "Begin with...";
    QTest::newRow("End with") << 5 << "End with...";
}

// The range kind shows HebFrom and HebTo, and every other kind shows HebDiffrent alone under a
// title of its own. Item 3, for example, stores Sign "4" and titles the box "Containing...".
void TestConditions::kindShowsItsValueBoxes()
{
    QFETCH(int, item);
    QFETCH(QString, caption);
    Fixture f;
    auto* different = f.named<QGroupBox>("HebDiffrent");
    auto* from = f.named<QGroupBox>("HebFrom");
    auto* to = f.named<QGroupBox>("HebTo");
    // At start all three boxes are shown.
    QVERIFY(different->isVisible() && from->isVisible() && to->isVisible());
    f.drop({"A"});
    // A row without a kind leaves the boxes as they are.
    QVERIFY(different->isVisible() && from->isVisible() && to->isVisible());
    f.kind(item)->click();
    QCOMPARE(f.current(query::Sign), QString::number(item + 1));
    QCOMPARE(different->isVisible(), item != 0);
    QCOMPARE(from->isVisible(), item == 0);
    QCOMPARE(to->isVisible(), item == 0);
    // For the range the title is not compared, since its box is hidden.
    if (item != 0)
        QCOMPARE(different->title(), caption);
}

void TestConditions::removingRows_data()
{
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<QStringList>("before"); // rows as "FIELD INDEX INCON EXTCON", table order
    QTest::addColumn<int>("removed");
    // Written in another form than the rows before: MainIndex, full reference, Index, InCon and
    // ExtCon, without Sign.
    QTest::addColumn<QStringList>("after");
    QTest::newRow("only row") << false << QStringList{"A 1 - AND"} << 0 << QStringList{};
    // With the first row of A gone, one row is left with nothing to join inside the field: Index
    // 1, no InCon, and the "AND" that links it to B.
    QTest::newRow("A1 before A2") << true << QStringList{"A 1 OR -", "A 2 - AND", "B 1 - -"} << 0
                                  << QStringList{"1 PEOPLE.\"A\" 1 - AND", "2 PEOPLE.\"B\" 1 - -"};
    // The removed row carried the link to B. Its "AND" passes to the row before it, which gives up
    // its "OR", so the result is the same as in the case above.
    QTest::newRow("A2 with its ExtCon") << true << QStringList{"A 1 OR -", "A 2 - AND", "B 1 - -"} << 1
                                        << QStringList{"1 PEOPLE.\"A\" 1 - AND", "2 PEOPLE.\"B\" 1 - -"};
    // Index is not closed up here: the rows left keep 1 and 3. Code that reads the table cannot
    // take Index for a gapless count.
    QTest::newRow("middle row of three") << true << QStringList{"A 1 AND -", "A 2 OR -", "A 3 - OR", "B 1 - -"} << 1
                                         << QStringList{"1 PEOPLE.\"A\" 1 AND -", "1 PEOPLE.\"A\" 3 - OR",
                                                        "2 PEOPLE.\"B\" 1 - -"};
    QTest::newRow("last row, plain") << false << QStringList{"A 1 - AND", "B 1 - AND"} << 1
                                     << QStringList{"1 PEOPLE.\"A\" 1 - AND"};
    // The row before the removed last one loses its connectors, as nothing follows it any more. On
    // the plain page, in the case above, it keeps its "AND".
    QTest::newRow("last row, advanced") << true << QStringList{"A 1 OR AND", "B 1 - AND"} << 1
                                        << QStringList{"1 PEOPLE.\"A\" 1 - -"};
    // MainIndex is not renumbered either: B keeps 2 although no row with 1 is left.
    QTest::newRow("first of a one-row group")
        << false << QStringList{"A 1 - AND", "B 1 - AND"} << 0 << QStringList{"2 PEOPLE.\"B\" 1 - AND"};
}

// Writes the rows straight into the table, so that connectors can be set up in any combination
// without clicking them together.
void TestConditions::removingRows()
{
    QFETCH(bool, advanced);
    QFETCH(QStringList, before);
    QFETCH(int, removed);
    QFETCH(QStringList, after);
    Fixture f(advanced);
    // Rows written as the connector handlers leave them; MainIndex by field.
    for (const QString& row : before) {
        const QStringList parts = row.split(QLatin1Char(' '));
        // Turns "-" back into an empty field, the reverse of what rows() does.
        auto word = [](const QString& text) { return text == "-" ? QString() : text; };
        // The values go in by position: MainIndex, FldName, Index, three empty values, Sign,
        // InCon, ExtCon. A change to the order of the table's fields has to be followed here.
        f.askTable.appendRecord({parts[0] == "A" ? 1 : 2, QStringLiteral("PEOPLE.\"%1\"").arg(parts[0]),
                                 parts[1].toInt(), QString(), QString(), QString(), QStringLiteral("2"), word(parts[2]),
                                 word(parts[3])});
    }
    // pickRow takes its index from the page's rows, which must therefore be read again after
    // records were appended directly.
    f.page->refreshRows();
    f.pickRow(removed);
    f.named<QPushButton>("RemoveFromCut")->click();
    QCOMPARE(f.prompter.texts(), QStringList{});
    QStringList rows;
    // Leaves out section 3, the Sign, which is "2" in each of these rows: "1 PEOPLE.\"A\" 1 2 -
    // AND" becomes "1 PEOPLE.\"A\" 1 - AND".
    for (const QString& row : f.rows())
        rows.append(row.section(QLatin1Char(' '), 0, 2) + " " + row.section(QLatin1Char(' '), 4));
    QCOMPARE(rows, after);
    QCOMPARE(f.page->rows().rowCount(), after.size());
}

// With no row to remove, the button only informs the user. No reply is queued, as none is asked
// for.
void TestConditions::removingFromAnEmptyTableAsksForARow()
{
    Fixture f;
    f.named<QPushButton>("RemoveFromCut")->click();
    QCOMPARE(f.prompter.texts(), QStringList{"Choose first a field to delete!"});
    QCOMPARE(f.prompter.records[0].kind, MessageKind::Information);
    QVERIFY(!f.prompter.records[0].question);
}

// After a yes, the condition rows and the view fields are gone, the sort fields stay, and the
// window is back on its first page from either of the later ones.
void TestConditions::cleanAllOnTheFieldsPage()
{
    Fixture f;
    f.drop({"A", "B"});
    f.named<QPushButton>("OKBtn")->click();
    QCOMPARE(f.window->pageIndex(), 1);
    designerfixtures::setViewFields(f.state, {"PEOPLE.\"A\""});
    designerfixtures::setSortFields(f.state, {"PEOPLE.\"B\""});
    // The query was changed directly, so its lists are filled from it here. Otherwise the check
    // that TheFields ends up empty would prove nothing.
    f.window->showState();
    f.answer({true});
    f.named<QAction>("CleanAll1")->trigger();
    QCOMPARE(f.prompter.texts(),
             QStringList{"Do you confirm the deleting of all the fields from the \"Fields To View\" and the \"Fields "
                         "To Cut\"?"});
    QCOMPARE(f.prompter.records[0].kind, MessageKind::Confirmation);
    QCOMPARE(f.rows(), QStringList{});
    QCOMPARE(f.page->rows().rowCount(), 0);
    QVERIFY(f.state.viewFields().isEmpty());
    QCOMPARE(query::textsOf(f.state.sortFields()), QStringList{"PEOPLE.\"B\""});
    // The lists show the query, and the conditions page is shown again.
    QCOMPARE(f.named<QListWidget>("TheFields")->count(), 0);
    QCOMPARE(f.named<QListWidget>("SortLst")->count(), 1);
    QCOMPARE(f.window->pageIndex(), 0);
    QCOMPARE(f.named<QPushButton>("OKBtn")->text(), QStringLiteral("Next&"));
    QVERIFY(!f.BackBtn->isEnabled());

    // From the result page "&Prev" runs twice.
    f.drop({"A"});
    f.named<QPushButton>("OKBtn")->click();
    // Turns the notebook to the result page directly, so the test needs no query that can be run.
    f.named<QStackedWidget>("Notebook")->setCurrentIndex(2);
    f.answer({true});
    f.named<QAbstractButton>("InitBt")->click();
    QCOMPARE(f.window->pageIndex(), 0);
    QVERIFY(!f.BackBtn->isEnabled());
    QCOMPARE(f.rows(), QStringList{});
}

// A no must leave both halves alone, the rows of the table and the view fields, in the query as
// well as in the list that shows them.
void TestConditions::cleanAllCancelledKeepsTheRows()
{
    Fixture f;
    f.drop({"A"});
    designerfixtures::setViewFields(f.state, {"PEOPLE.\"A\""});
    f.window->showState();
    f.answer({false});
    f.named<QAbstractButton>("InitBt")->click();
    QCOMPARE(f.rows().size(), 1);
    QCOMPARE(f.state.viewFields().size(), 1);
    QCOMPARE(f.named<QListWidget>("TheFields")->count(), 1);
}

// Deleting with Ctrl+Delete in the grid differs from the RemoveFromCut button: it asks first and
// leaves the connectors of the other rows alone. The button, on rows like these, would pass the
// "AND" up to the first row.
void TestConditions::gridDeletionAsksAndDeletesTheRowAlone()
{
    Fixture f(true);
    f.askTable.appendRecord({1, "PEOPLE.\"A\"", 1, "", "", "", "2", "OR", ""});
    f.askTable.appendRecord({1, "PEOPLE.\"A\"", 2, "", "", "", "2", "", "AND"});
    f.page->refreshRows();
    f.pickRow(1);
    f.answer({false, true});
    QTest::keyClick(f.AskGrid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.rows().size(), 2);
    // The declined deletion has to leave row 1 current, since the second press deletes that same
    // row without picking it again.
    QTest::keyClick(f.AskGrid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.prompter.texts(), (QStringList{"Delete record?", "Delete record?"}));
    QCOMPARE(f.prompter.records[0].kind, MessageKind::Confirmation);
    // No adjustment: the first row keeps its "OR".
    QCOMPARE(f.rows(), QStringList{"1 PEOPLE.\"A\" 1 2 OR -"});
}

// A no keeps the window open with its rows and view fields. A yes closes it as rejected.
void TestConditions::cancelKeepsEverythingUnlessConfirmed()
{
    Fixture f;
    f.drop({"A", "B"});
    designerfixtures::setViewFields(f.state, {"PEOPLE.\"A\""});
    f.answer({false});
    f.page->CancelBtnClick();
    QCOMPARE(f.prompter.texts(), QStringList{"Do you want to exit?"});
    QCOMPARE(f.prompter.records[0].kind, MessageKind::Confirmation);
    QVERIFY(f.form.isVisible());
    QCOMPARE(f.rows().size(), 2);
    QCOMPARE(f.state.viewFields().size(), 1);

    // Without this the text of the first question would still be recorded, and the comparison
    // below would find two.
    f.prompter.clear();
    f.answer({true});
    f.page->CancelBtnClick();
    QCOMPARE(f.prompter.texts(), QStringList{"Do you want to exit?"});
    QVERIFY(!f.form.isVisible());
    // The fixture still owns the window after it closes, so its result can be read here.
    QCOMPARE(f.form.result(), int(QDialog::Rejected));
}

// The menu's way out puts the same question as CancelBtnClick and ends with the same result.
void TestConditions::exitAsksFirst()
{
    Fixture f;
    f.drop({"A"});
    f.answer({false});
    f.named<QAction>("Exit1")->trigger();
    QCOMPARE(f.prompter.texts(), QStringList{"Do you want to exit?"});
    QVERIFY(f.form.isVisible());
    QCOMPARE(f.rows().size(), 1);
    f.answer({true});
    f.named<QAction>("Exit1")->trigger();
    QVERIFY(!f.form.isVisible());
    QCOMPARE(f.form.result(), int(QDialog::Rejected));
}

// Exactly 20 characters are taken without a word. The 21st does not get into the box, and the
// tooltip tells the user why the key had no effect.
void TestConditions::aValueTooLongIsSaid()
{
    Fixture f;
    f.drop({"A"});
    f.pickRow(0);
    f.kind(1)->click();
    auto* edit = f.named<QLineEdit>("DiffrentEdit");
    edit->setFocus();
    QTest::keyClicks(edit, QString(20, QLatin1Char('x')));
    QVERIFY(!QToolTip::isVisible());
    QTest::keyClicks(edit, QStringLiteral("y"));
    QCOMPARE(edit->text(), QString(20, QLatin1Char('x')));
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("A condition value holds at most 20 characters."));
}

// Calls FormShow with a row present: showing the form starts with no conditions, and the page's
// rows have to follow the table.
void TestConditions::formShowEmptiesTheTable()
{
    Fixture f;
    f.drop({"A"});
    f.page->FormShow();
    QCOMPARE(f.rows(), QStringList{});
    QCOMPARE(f.page->rows().rowCount(), 0);
}

void TestConditions::aDateFieldNamesItsForm()
{
    // While the current row's field is a date, the value edits name the
    // form a date is typed in: in short as their placeholder, whole as their tooltip.
    Fixture f;
    // D becomes row 1 and the text field A row 0, so the two picks below switch between a date and
    // a text.
    f.drop({"A", "D"});
    f.pickRow(1);
    const QLocale locale = QLocale::system();
    for (const char* name : {"DiffrentEdit", "FromEdit", "ToEdit"}) {
        auto* edit = f.named<QLineEdit>(QString::fromLatin1(name));
        QCOMPARE(edit->placeholderText(), builder::datePlaceholder(locale));
        QVERIFY(!edit->placeholderText().isEmpty());
        QCOMPARE(edit->toolTip(), builder::valueFormHint(engine::FieldType::Date, query::EqualTo, locale));
        QVERIFY(edit->toolTip().contains(QStringLiteral("yyyy-mm-dd")));
    }
    // Going back to a text field must clear both hints, or the boxes would go on asking for a
    // date.
    f.pickRow(0);
    for (const char* name : {"DiffrentEdit", "FromEdit", "ToEdit"}) {
        QVERIFY(f.named<QLineEdit>(QString::fromLatin1(name))->placeholderText().isEmpty());
        QVERIFY(f.named<QLineEdit>(QString::fromLatin1(name))->toolTip().isEmpty());
    }
}

// Supplies main() with the application object that widgets need. Because the class with Q_OBJECT
// is declared in a .cpp file, its moc file has to be included after it.
QTEST_MAIN(TestConditions)
#include "test_conditions.moc"
