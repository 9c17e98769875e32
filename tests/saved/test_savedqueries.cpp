// Saved queries: the condition lines in both directions, saving, replacing,
// loading and the refusals, over real SAVLOD.DB and ASKPRM.DB tables in a
// temporary working directory, with the naming dialog answered as a user does.
#include "saved/conditionline.h"
#include "saved/savedquery.h"
#include "saved/savedquerytable.h"
#include "saved/statementfile.h"

#include "chooser/tablechooser.h"
#include "designer/savedquerycommands.h"
#include "engine/engineerror.h"
#include "engine/tables/table.h"
#include "platform/modalrun.h"
#include "query/conditiontable.h"
#include "query/querydesign.h"
#include "support/scratchdisk.h"
#include "support/scriptedprompter.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

// A condition row's nine texts, by field, as a grid shows them.
using ConditionTexts = std::array<QString, 9>;
// Lets a whole condition row travel through QVariant, which addColumn and QFETCH use for the rows
// of conditionLines. The macro specializes a Qt template, so it has to stand at global scope,
// before the unnamed namespace and before the first use of the type.
Q_DECLARE_METATYPE(ConditionTexts)

namespace {

// Texts 0 and 2 become optional numbers, the other seven are passed on unchanged. An empty text
// becomes no number rather than 0. Any other text there has to be digits, as toLongLong would
// quietly turn a word into 0.
query::ConditionRow rowOf(const ConditionTexts& texts)
{
    const auto number = [](const QString& text) {
        return text.isEmpty() ? std::optional<qint64>() : std::optional<qint64>(text.toLongLong());
    };
    return query::ConditionRow{number(texts[0]), texts[1], number(texts[2]), texts[3], texts[4],
                               texts[5],         texts[6], texts[7],         texts[8]};
}

// The way back from a stored line to texts, for comparing with what rowOf was given. A line the
// parser refuses comes back as nine empty texts, and a missing number as an empty text, so "no
// number" and "0" stay apart.
ConditionTexts textsOfLine(const QString& line)
{
    const std::optional<query::ConditionRow> row = saved::conditionRowOfLine(line);
    ConditionTexts texts;
    if (!row)
        return texts;
    const auto number = [](const std::optional<qint64>& n) { return n ? QString::number(*n) : QString(); };
    texts = {number(row->mainIndex),
             row->field,
             number(row->index),
             row->from,
             row->to,
             row->value,
             row->sign,
             row->inCon,
             row->extCon};
    return texts;
}

// Precondition: each text parses as a table and a quoted field, such as ORDERS."AMOUNT", because
// the result of parse is dereferenced at once.
QList<query::FieldReference> references(const QStringList& texts)
{
    QList<query::FieldReference> fields;
    for (const QString& text : texts)
        fields << *query::FieldReference::parse(text);
    return fields;
}

// An open designer as the commands see it: its query, ASKPRM.DB and
// SAVLOD.DB in the working directory.
class FakeDesigner : public designer::DesignerHost {
public:
    // Both tables take their folder from the current directory at this moment, so a test declares
    // its TestEnvironment first and the designer after it. The condition table is opened and
    // emptied here, while the saved queries are only given their place and stay closed: a test
    // that writes to them without SaveSqlClick has to create and open the table itself.
    FakeDesigner()
    {
        query::openConditionTable(rows, QDir::currentPath());
        rows.emptyTable();
        queries.setDatabaseName(QDir::currentPath());
        queries.setTableName(saved::savedQueryTableLayout().fileName);
    }

    query::QueryDesign& query() override { return designerState; }
    engine::Table& askTable() override { return rows; }
    engine::Table& savedQueries() override { return queries; }
    // Hands over the lines even when the answer is false, so a caller that looked at the lines
    // instead of the returned value would be found out by the refused export.
    bool buildStatementLines(QStringList& lines) override
    {
        lines = statement;
        return buildAnswer;
    }
    // Counted rather than ignored: 1 after a load that went through, 0 after one that was
    // cancelled or refused.
    void showLoadedQuery() override { ++loadsShown; }
    int pageIndex() const override { return 0; }
    void BackBtnClick() override { }
    void setOkEnabled(bool) override { }
    void showState() override { }
    void closeDesigner(int) override { }

    query::QueryDesign designerState;
    engine::Table rows;
    engine::Table queries;
    QStringList statement;
    bool buildAnswer = true;
    int loadsShown = 0;
};

// Fills from the front and leaves the texts not given empty. At most nine values may be passed,
// since the index is not checked against the array.
ConditionTexts texts(std::initializer_list<const char*> values)
{
    ConditionTexts result;
    int i = 0;
    for (const char* value : values)
        result[i++] = QString::fromUtf8(value);
    return result;
}

// Reads the first nine columns of each record in the table's own order. It moves the table's
// cursor and leaves it behind the last record, so a caller that needs a current record has to
// position the table again.
QList<ConditionTexts> rowTexts(engine::Table& rows)
{
    QList<ConditionTexts> result;
    for (rows.first(); !rows.eof(); rows.next()) {
        ConditionTexts row;
        for (int field = 0; field < 9; ++field)
            row[field] = rows.fieldAsString(field);
        result.append(row);
    }
    return result;
}

// Answers the naming, loading or deleting dialog: `act` does what the user
// does in it and names the button that closes it.
class DialogAnswers {
public:
    // Installs a runner that stands in for the modal loop: it shows the dialog, lets `act` work on
    // it, clicks the named button and returns the dialog's result. The cast is unchecked, so while
    // such an object is in force the code under test may run no modal dialog but a TDBDlg. `act`
    // is copied into the runner, as it is called long after the constructor has returned.
    explicit DialogAnswers(std::function<QString(chooser::TDBDlg&)> act)
        : runner_([act](QDialog& shown) {
              auto& dialog = static_cast<chooser::TDBDlg&>(shown);
              dialog.show();
              const QString button = act(dialog);
              // A disabled or missing button is not pressed, as a user could not press it either.
              // The dialog is then not closed by a click, and the result handed back is whatever
              // it held before.
              if (auto* pressed = dialog.findChild<QPushButton*>(button); pressed && pressed->isEnabled())
                  pressed->click();
              return dialog.result();
          })
    {
    }

private:
    // The answers hang on this member's lifetime, which is why the tests keep each DialogAnswers
    // in a named variable, mostly in a block of its own around the command it answers.
    platform::ScopedModalRunner runner_;
};

// Enters the name through insert, which puts text at the cursor as typing does, and then confirms.
// The object is returned as a temporary and so is built directly in the caller's variable; nothing
// is copied or moved.
DialogAnswers typeName(const QString& name)
{
    return DialogAnswers([name](chooser::TDBDlg& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("SqlName"))->insert(name);
        return QStringLiteral("OkBt");
    });
}

// Looks the name up in the list's model and clicks its row as a user would. A name that is not
// listed ends in CancelBt, so the command loads nothing and the test fails at its own checks
// afterwards.
DialogAnswers pickName(const QString& name)
{
    return DialogAnswers([name](chooser::TDBDlg& dialog) {
        auto* list = dialog.findChild<QListView*>(QStringLiteral("SqlList"));
        QAbstractItemModel* model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (index.data().toString() == name) {
                // The click goes to the viewport because visualRect gives the row's place in
                // viewport coordinates, and it is the viewport that receives a list's mouse
                // events.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
                return QStringLiteral("OkBt");
            }
        }
        return QStringLiteral("CancelBt");
    });
}

// A query that uses every part a record keeps: two tables, a join, view and sort fields in
// different orders, a sort direction and two conditions. The value A#1 contains the separator of
// the condition lines, so a round trip also passes through the escaping; the second condition
// fills from and to (100 to 500) instead of the value.
void fillDesigner(FakeDesigner& designer)
{
    designer.designerState.setAlias(QStringLiteral("SALES"));
    designer.designerState.setTables({QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS")});
    designer.designerState.setJoins({*query::LinkText::parseJoin(u"CUSTOMER.\"CUSTNO\"=ORDERS.\"CUSTNO\"")});
    designer.designerState.setFields(
        references({QStringLiteral("ORDERS.\"AMOUNT\""), QStringLiteral("CUSTOMER.\"NAME\"")}),
        references({QStringLiteral("CUSTOMER.\"NAME\"")}));
    designer.designerState.setSortDirection(query::SortDirection::Descending);
    designer.rows.appendRecord({1, "CUSTOMER.\"NAME\"", 1, QVariant(), QVariant(), "A#1", "5", QVariant(), "AND"});
    designer.rows.appendRecord({2, "ORDERS.\"AMOUNT\"", 1, "100", "500", QVariant(), "1", QVariant(), "AND"});
}

int savedCount()
{
    engine::Table table;
    table.setDatabaseName(QDir::currentPath());
    table.setTableName(QStringLiteral("SAVLOD.DB"));
    table.open();
    return table.recordCount();
}

} // namespace

// Every test with a FakeDesigner declares its TestEnvironment before it. Locals are destroyed in
// reverse order, so the tables go before the environment they lie in. The record counts checked
// below rely on each test, and each data row, starting without saved queries.
class TestSavedQueries : public QObject {
    Q_OBJECT

private slots:
    void conditionLines_data()
    {
        QTest::addColumn<ConditionTexts>("row");
        QTest::addColumn<QString>("line");
        // Nine fields, each followed by "#". From and to are empty here, so three separators stand
        // between the index 1 and the value A; the empty text before AND gives the two after the
        // 5.
        QTest::newRow("begin with") << texts({"1", "CUSTOMER.\"NAME\"", "1", "", "", "A", "5", "", "AND"})
                                    << "1#CUSTOMER.\"NAME\"#1###A#5##AND#";
        QTest::newRow("from to") << texts({"2", "CUSTOMER.\"NAME\"", "1", "A", "M", "", "1", "", "AND"})
                                 << "2#CUSTOMER.\"NAME\"#1#A#M##1##AND#";
        // Empty numbers have to stay empty in both directions: nine separators and nothing else,
        // not a 0 in the first and third place.
        QTest::newRow("all empty") << texts({"", "", "", "", "", "", "", "", ""}) << "#########";
        // "#" is written as %23 and "%" as %25, so 5%# becomes 5%25%23. The lone "%" after the
        // ninth separator marks the whole line as escaped; without it a reader would take %23
        // literally.
        QTest::newRow("a value with #") << texts({"1", "T.\"NO#\"", "1", "", "", "5%#", "2", "", "AND"})
                                        << "1#T.\"NO%23\"#1###5%25%23#2##AND#%";
        // Condition lines are kept one per line in a memo, so a line end inside a value would
        // split the condition in two. It is written as %0D%0A, and the line gets the closing "%".
        QTest::newRow("a value with a line end")
            << texts({"1", "T.\"A\"", "1", "", "", "a\r\nb", "2", "OR", ""}) << "1#T.\"A\"#1###a%0D%0Ab#2#OR##%";
        // The value has a "%" but neither "#" nor a line end, so the line stays plain and has no
        // mark at its end. That missing mark is what makes the reader give back 50%23 and not 50#.
        QTest::newRow("a plain value that looks escaped")
            << texts({"1", "T.\"A\"", "1", "", "", "50%23", "4", "", "AND"}) << "1#T.\"A\"#1###50%23#4##AND#";
    }
    void conditionLines()
    {
        QFETCH(ConditionTexts, row);
        QFETCH(QString, line);
        QCOMPARE(saved::conditionLine(rowOf(row)), line);
        QCOMPARE(textsOfLine(line), row);
    }

    void escapedLineKeepsThePlainLayout()
    {
        // A reader of the plain layout takes the texts before the first nine
        // "#"s: every field stays in its place.
        const QString line =
            saved::conditionLine(rowOf(texts({"3", "T.\"A#B\"", "2", "x#", "y", "", "1", "OR", "AND"})));
        // Splitting yields ten pieces: nine fields and the mark behind the last separator. The "#"
        // in T."A#B" and the one in x# are escaped; left as they are, they would make twelve
        // pieces and shift the index, the sign and the connectors.
        const QStringList plain = line.split(QLatin1Char('#'));
        QCOMPARE(plain.size(), 10);
        QCOMPARE(plain[0], QStringLiteral("3"));
        QCOMPARE(plain[2], QStringLiteral("2"));
        QCOMPARE(plain[6], QStringLiteral("1"));
        QCOMPARE(plain[7], QStringLiteral("OR"));
        QCOMPARE(plain[8], QStringLiteral("AND"));
    }

    void missingSeparatorsLeaveTheRestEmpty()
    {
        // A field counts only once its "#" has been read. The final A has none after it, so it is
        // dropped and the from text stays empty like those that follow.
        QCOMPARE(textsOfLine(QStringLiteral("4#CUSTOMER.\"NAME\"#1#A")),
                 texts({"4", "CUSTOMER.\"NAME\"", "1", "", "", "", "", "", ""}));
    }

    void savedQueryLoadsBackWhole()
    {
        testsupport::TestEnvironment environment;
        testsupport::ScriptedPrompter prompter;
        FakeDesigner designer;
        fillDesigner(designer);
        // Both copies are taken before the save, so the loaded query is compared with what was on
        // screen and not with anything the command may have altered.
        const query::QueryDesign saved = designer.designerState;
        const QList<ConditionTexts> savedRows = rowTexts(designer.rows);
        {
            const DialogAnswers answers = typeName(QStringLiteral("Customers by amount"));
            designer::SaveSqlClick(designer);
        }
        QVERIFY(prompter.records.isEmpty());
        QVERIFY(designer.queries.isOpen()); // stays open after a save

        // Everything is set to something else before loading, including a stray condition row, so
        // that a part the load failed to replace would show up in the comparisons below.
        designer.designerState = query::QueryDesign();
        designer.designerState.setAlias(QStringLiteral("OTHER"));
        designer.designerState.setShowDuplicates(true);
        designer.rows.emptyTable();
        designer.rows.appendRecord({1, "X.\"Y\"", 1});
        {
            const DialogAnswers answers = pickName(QStringLiteral("Customers by amount"));
            designer::LodSqlClick(designer);
        }
        QCOMPARE(designer.loadsShown, 1);
        // Loading closes the table again, whereas saving leaves it open.
        QVERIFY(!designer.queries.isOpen());
        QCOMPARE(designer.designerState.alias(), saved.alias());
        QCOMPARE(designer.designerState.tables(), saved.tables());
        QCOMPARE(query::joinTextsOf(designer.designerState.joins()), query::joinTextsOf(saved.joins()));
        QCOMPARE(query::textsOf(designer.designerState.viewFields()), query::textsOf(saved.viewFields()));
        QCOMPARE(query::textsOf(designer.designerState.sortFields()), query::textsOf(saved.sortFields()));
        QCOMPARE(designer.designerState.sortDirection(), saved.sortDirection());
        QVERIFY(designer.designerState.showsDuplicates()); // not part of a saved query
        QCOMPARE(rowTexts(designer.rows), savedRows);
    }

    void recordHoldsThePlainLayout()
    {
        testsupport::TestEnvironment environment;
        FakeDesigner designer;
        designer.designerState.setAlias(QStringLiteral("DEMO"));
        designer.designerState.setTables({QStringLiteral("CUSTOMER")});
        designer.designerState.setFields(references({QStringLiteral("CUSTOMER.\"NAME\"")}), {});
        designer.rows.appendRecord({1, "CUSTOMER.\"NAME\"", 1, QVariant(), QVariant(), "A", "5", QVariant(), "AND"});
        // The table has to exist before it can be opened; SaveSqlClick is not used here, so the
        // test does both steps itself.
        saved::ensureSavedQueryTable(QDir::currentPath());
        designer.queries.open();
        saved::writeSavedQuery(
            designer.queries,
            saved::savedQueryOf("q", designer.designerState, query::readConditionRows(designer.rows)));
        // A successful find also makes the record current, and the field reads below depend on
        // that. They look at the stored text itself, so a writer and a reader that changed the
        // layout together would still be noticed. Each item of a list ends with a line end, the
        // last one too.
        QVERIFY(saved::findSavedQuery(designer.queries, QStringLiteral("q")));
        QCOMPARE(designer.queries.fieldAsString(saved::TblNames), QStringLiteral("CUSTOMER\r\n"));
        QCOMPARE(designer.queries.fieldAsString(saved::ViewFields), QStringLiteral("CUSTOMER.\"NAME\"\r\n"));
        QCOMPARE(designer.queries.fieldAsString(saved::CutFields),
                 QStringLiteral("1#CUSTOMER.\"NAME\"#1###A#5##AND#\r\n"));
        QCOMPARE(designer.queries.fieldAsString(saved::Alias), QStringLiteral("DEMO"));
        QVERIFY(designer.queries.isNull(saved::Conect)); // an empty list gives an empty memo
        // No sort direction was set on this design, so 1 is what a new design stores.
        QCOMPARE(designer.queries.fieldAsInteger(saved::SortIndx), 1);
    }

    void hebrewNamesAreKept()
    {
        testsupport::TestEnvironment environment;
        testsupport::ScriptedPrompter prompter;
        FakeDesigner designer;
        const QString table = QString::fromUtf8("\xd7\xa1\xd7\xa0\xd7\x99\xd7\xa4\xd7\x99\xd7\x9d");
        const QString reference =
            table + QStringLiteral(".\"") + QString::fromUtf8("\xd7\xa2\xd7\x99\xd7\xa8") + QLatin1Char('"');
        designer.designerState.setAlias(QStringLiteral("DEMO"));
        designer.designerState.setTables({table});
        designer.designerState.setFields(references({reference}), {});
        designer.rows.appendRecord(
            {1, reference, 1, QVariant(), QVariant(), QString::fromUtf8("\xd7\x90"), "2", QVariant(), "AND"});
        const QList<ConditionTexts> rows = rowTexts(designer.rows);
        // Checks the condition table on its own first: if the name were already damaged there, the
        // comparison after loading would match all the same.
        QCOMPARE(rows.first()[query::FldName], reference);
        {
            const DialogAnswers answers = typeName(QStringLiteral("hebrew"));
            designer::SaveSqlClick(designer);
        }
        designer.designerState = query::QueryDesign();
        designer.rows.emptyTable();
        {
            const DialogAnswers answers = pickName(QStringLiteral("hebrew"));
            designer::LodSqlClick(designer);
        }
        QCOMPARE(prompter.texts(), QStringList{});
        QCOMPARE(designer.designerState.tables(), QStringList{table});
        QCOMPARE(query::textsOf(designer.designerState.viewFields()), QStringList{reference});
        QCOMPARE(rowTexts(designer.rows), rows);
    }

    void replacingAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("OK replaces") << true;
        QTest::newRow("Cancel keeps the old query") << false;
    }
    void replacingAsksFirst()
    {
        QFETCH(bool, answer);
        testsupport::TestEnvironment environment;
        testsupport::ScriptedPrompter prompter;
        FakeDesigner designer;
        fillDesigner(designer);
        {
            const DialogAnswers answers = typeName(QStringLiteral("q"));
            designer::SaveSqlClick(designer);
        }
        // Only the tables differ between the two saves, so the stored table list tells which of
        // them the record holds.
        designer.designerState.setTables({QStringLiteral("PARTS")});
        // Queued before the second save, because the question is asked while that command runs.
        // The first save needs no answer, the name being new.
        prompter.answers.enqueue(answer);
        {
            const DialogAnswers answers = typeName(QStringLiteral("q"));
            designer::SaveSqlClick(designer);
        }
        // Compared letter by letter, so the wording here and in the command have to change
        // together. The single entry also shows that the first save asked nothing.
        QCOMPARE(prompter.texts(),
                 QStringList{"A query by that name is already exist. do you want to replace it with the new one?"});
        QCOMPARE(prompter.records.first().kind, platform::MessageKind::Warning);
        QCOMPARE(savedCount(), 1);
        QVERIFY(saved::findSavedQuery(designer.queries, QStringLiteral("q")));
        QCOMPARE(designer.queries.memoLines(saved::TblNames),
                 answer ? QStringList{"PARTS"} : (QStringList{"CUSTOMER", "ORDERS"}));
    }

    // The name is 56 characters long and is cut to its first 50, both when it is stored and when
    // it is looked up. The ending -other therefore finds the record saved with -first, and the
    // write with -first2 replaces it, which leaves one record. writeSavedQuery replaces without a
    // question; asking is left to SaveSqlClick.
    void namesCountInTheirFirstFiftyCharacters()
    {
        testsupport::TestEnvironment environment;
        FakeDesigner designer;
        saved::ensureSavedQueryTable(QDir::currentPath());
        designer.queries.open();
        const QString name = QString(50, QLatin1Char('n')) + QStringLiteral("-first");
        saved::writeSavedQuery(
            designer.queries,
            saved::savedQueryOf(name, designer.designerState, query::readConditionRows(designer.rows)));
        QCOMPARE(designer.queries.fieldAsString(saved::SqlName), QString(50, QLatin1Char('n')));
        QVERIFY(saved::findSavedQuery(designer.queries, QString(50, QLatin1Char('n')) + QStringLiteral("-other")));
        saved::writeSavedQuery(designer.queries,
                               saved::savedQueryOf(name + QStringLiteral("2"), designer.designerState,
                                                   query::readConditionRows(designer.rows)));
        QCOMPARE(designer.queries.recordCount(), 1);
    }

    // Unlike a name, an alias that does not fit is refused and not cut, since a shortened alias
    // would no longer be the one the query was designed on.
    void aliasLongerThanKeptIsRefused()
    {
        testsupport::TestEnvironment environment;
        FakeDesigner designer;
        designer.designerState.setAlias(QString(31, QLatin1Char('A')));
        saved::ensureSavedQueryTable(QDir::currentPath());
        designer.queries.open();
        try {
            saved::writeSavedQuery(
                designer.queries,
                saved::savedQueryOf("q", designer.designerState, query::readConditionRows(designer.rows)));
            // QFAIL records the failure and returns from the test; it does not throw, so the
            // handler below sees only the engine's own error.
            QFAIL("a cut alias was saved");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(designer.designerState.alias()), qPrintable(error.message()));
        }
        // The refusal leaves neither a half-written record nor a table still in edit mode, which
        // the next write would run into.
        QCOMPARE(designer.queries.recordCount(), 0);
        QVERIFY(!designer.queries.isEditing());
    }

    void unreadableRecordChangesNothing_data()
    {
        QTest::addColumn<QStringList>("lines");
        // The first line is good and only the second is bad: a load that applied the lines one
        // after the other would have replaced the rows before it found out.
        QTest::newRow("a MainIndex that is no number")
            << QStringList{"1#A.\"B\"#1###x#2##AND#", "x#A.\"C\"#1###y#2##AND#"};
        QTest::newRow("an Index that is no number") << QStringList{"1#A.\"B\"#one###x#2##AND#"};
        // Each line is readable alone. They agree in MainIndex, field and Index and differ only in
        // the value, so they are refused for the pair they make.
        QTest::newRow("two rows with one key") << QStringList{"1#A.\"B\"#1###x#2##AND#", "1#A.\"B\"#1###y#2##AND#"};
    }
    void unreadableRecordChangesNothing()
    {
        QFETCH(QStringList, lines);
        testsupport::TestEnvironment environment;
        testsupport::ScriptedPrompter prompter;
        FakeDesigner designer;
        fillDesigner(designer);
        const query::QueryDesign before = designer.designerState;
        const QList<ConditionTexts> rowsBefore = rowTexts(designer.rows);
        saved::ensureSavedQueryTable(QDir::currentPath());
        designer.queries.open();
        // The record is put together by hand because its lines have to be bad. writeSavedQuery
        // stores them as given; it is the load that refuses them.
        saved::SavedQuery query;
        query.name = QStringLiteral("broken");
        query.alias = QStringLiteral("DEMO");
        query.tables = {QStringLiteral("A")};
        query.conditionLines = lines;
        saved::writeSavedQuery(designer.queries, query);
        designer.queries.close();

        // Not in a block of its own, as the command is left by an exception; the answers stay in
        // force to the end of the test.
        const DialogAnswers answers = pickName(QStringLiteral("broken"));
        try {
            designer::LodSqlClick(designer);
            QFAIL("a damaged record was loaded");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(QLatin1String("broken")), qPrintable(error.message()));
        }
        QCOMPARE(designer.loadsShown, 0);
        QCOMPARE(designer.designerState.tables(), before.tables());
        QCOMPARE(designer.designerState.alias(), before.alias());
        QCOMPARE(rowTexts(designer.rows), rowsBefore);
        // The table is closed on the way out through the exception too, just as after a load that
        // succeeds.
        QVERIFY(!designer.queries.isOpen());
    }

    void savedWithoutConditionsLoadsAnEmptyTable()
    {
        testsupport::TestEnvironment environment;
        FakeDesigner designer;
        designer.designerState.setTables({QStringLiteral("CUSTOMER")});
        {
            const DialogAnswers answers = typeName(QStringLiteral("plain"));
            designer::SaveSqlClick(designer);
        }
        QVERIFY(saved::findSavedQuery(designer.queries, QStringLiteral("plain")));
        QVERIFY(designer.queries.isNull(saved::CutFields));
        // A stray row, so that a load which skipped the empty memo, instead of emptying the table
        // for it, would leave one record behind.
        designer.rows.appendRecord({1, "X.\"Y\"", 1});
        {
            const DialogAnswers answers = pickName(QStringLiteral("plain"));
            designer::LodSqlClick(designer);
        }
        QCOMPARE(designer.rows.recordCount(), 0);
    }

    void cancelledDialogsChangeNothing()
    {
        testsupport::TestEnvironment environment;
        FakeDesigner designer;
        fillDesigner(designer);
        {
            // One object answers both dialogs, as the runner is called afresh for each dialog that
            // is shown.
            const DialogAnswers answers([](chooser::TDBDlg&) { return QStringLiteral("CancelBt"); });
            designer::SaveSqlClick(designer);
            designer::LodSqlClick(designer);
        }
        QCOMPARE(savedCount(), 0);
        QCOMPARE(designer.loadsShown, 0);
        QCOMPARE(designer.rows.recordCount(), 2);
    }

    void exportWritesTheLines_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension gets .SQL") << "query"
                                                << "query.SQL";
        QTest::newRow("own extension kept") << "query.txt"
                                            << "query.txt";
    }
    void exportWritesTheLines()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        testsupport::TestEnvironment environment;
        testsupport::ScriptedPrompter prompter;
        FakeDesigner designer;
        // The first line ends in three spaces, which the file has to keep: lines are written
        // untrimmed, each with its own line end, the last included.
        designer.statement = {QStringLiteral("SELECT DISTINCT   "), QStringLiteral("CUSTOMER.\"NAME\""),
                              QStringLiteral("FROM"), QStringLiteral("CUSTOMER A")};
        const QString directory = environment.makeDirectory(QStringLiteral("out"));
        prompter.saveFileNames.enqueue(directory + QLatin1Char('/') + typed);
        designer::SavAskiBtClick(designer);
        QVERIFY(prompter.records.isEmpty());
        QCOMPARE(prompter.saveFileRequests.size(), 1);
        const platform::SaveFileRequest& request = prompter.saveFileRequests.first();
        QCOMPARE(request.defaultSuffix, QStringLiteral("SQL"));
        QCOMPARE(request.filter, QStringLiteral("SQL Querys (*.SQL);;All files (*.*)"));
        // The dialog starts in the working directory, although the name answered lies in another
        // folder; the file goes where the answer says.
        QCOMPARE(request.directory, QDir::currentPath());
        QFile file(directory + QLatin1Char('/') + written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("SELECT DISTINCT   \r\nCUSTOMER.\"NAME\"\r\nFROM\r\nCUSTOMER A\r\n"));
    }

    void exportRefusedOrCancelledWritesNothing_data()
    {
        QTest::addColumn<bool>("builds");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("messages");
        // No file name is queued for this row, because the command has to stop at the message
        // before it asks for one.
        QTest::newRow("refused build") << false << false << QStringList{"Please, finish the query first!"};
        QTest::newRow("cancelled dialog") << true << true << QStringList{};
    }
    void exportRefusedOrCancelledWritesNothing()
    {
        QFETCH(bool, builds);
        QFETCH(bool, cancelled);
        QFETCH(QStringList, messages);
        testsupport::TestEnvironment environment;
        testsupport::ScriptedPrompter prompter;
        FakeDesigner designer;
        designer.statement = {QStringLiteral("SELECT      "), QStringLiteral("A.\"B\""), QStringLiteral("FROM"),
                              QStringLiteral("A A")};
        designer.buildAnswer = builds;
        // An empty optional stands for a dialog the user cancelled, unlike a file name that was
        // chosen.
        if (cancelled)
            prompter.saveFileNames.enqueue(std::nullopt);
        designer::SavAskiBtClick(designer);
        QCOMPARE(prompter.texts(), messages);
        QCOMPARE(prompter.saveFileRequests.size(), builds ? 1 : 0);
        QCOMPARE(QDir(environment.root()).entryList({QStringLiteral("*.SQL")}, QDir::Files), QStringList{});
    }

    // The export on a full disk says so and names the file; an old file of
    // that name is kept.
    void exportOnAFullDisk()
    {
        testsupport::ScratchDisk disk;
        // The text is the reason why no scratch disk can be had; empty means there is one. Without
        // it the test is skipped, not failed.
        if (!disk.unavailable().isEmpty())
            QSKIP(qPrintable(disk.unavailable()));
        const QString path = disk.path() + QStringLiteral("/query.SQL");
        // The old file is written before the disk is filled, as there would be no room for it
        // afterwards.
        testsupport::writeFile(path, "SELECT old");
        QVERIFY(disk.fill());
        try {
            saved::writeStatementFile(path, {QStringLiteral("SELECT      ")});
            QFAIL("an export was written on a full disk");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QLatin1String("No space left on device")), qPrintable(error.message()));
        }
        disk.release();
        QCOMPARE(testsupport::readFile(path), QByteArray("SELECT old"));
        // Hidden files are listed too, so a partly written temporary file left beside the old one
        // would be seen.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"query.SQL"});
    }

    // The missing folder is not created for the export; the error names the full path in the
    // platform's own notation.
    void failedExportLeavesNoFileAndNamesIt()
    {
        testsupport::TestEnvironment environment;
        const QString path = environment.root() + QStringLiteral("/missing/query.SQL");
        try {
            saved::writeStatementFile(path, {QStringLiteral("SELECT      ")});
            QFAIL("a write into a missing folder succeeded");
        } catch (const engine::EngineError& error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(path));
    }
};

// The dialogs are widgets and need a QApplication, which this macro sets up; the guiless variant
// would not do here.
QTEST_MAIN(TestSavedQueries)
#include "test_savedqueries.moc"
