// The designer's conditions page as the user meets it: the real window over
// an alias of its own (PEOPLE and a table of a long name, linked), ASKPRM.DB
// in a private working directory, fields added by drag and by Enter as the
// window receives them, and the rows read back as text.
#pragma once

#include "designerrun.h"

#include "designer/conditionrowsmodel.h"
#include "designer/conditionspage.h"
#include "designer/designerwindow.h"
#include "diagram/scrolllistbox.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "platform/useraction.h"
#include "query/conditiontable.h"
#include "query/linkfile.h"
#include "query/querydesign.h"
#include "support/scriptedprompter.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <memory>

namespace conditionsfixture {

using engine::FieldType;

using testsupport::field;

// PEOPLE: A, B, C (texts), M (memo), N (number), D (date). The long table's field
// makes a reference of more than 35 characters.
inline const QString longTable = QStringLiteral("CUSTOMERADDRESSHISTORY");
// With the dot and the two quotes the long reference has 22 + 1 + 20 = 43 characters. The same
// table's ID gives 22 + 1 + 4 = 27, which fits, so one drop can hold both a refused and an
// accepted field.
inline const QString longField = QStringLiteral("PREVIOUSSTREETNAME");

class Fixture {
public:
    explicit Fixture(bool advanced = false)
    {
        const QString directory =
            testsupport::makeAliasFolder(environment, QStringLiteral("COND"), QStringLiteral("alias"));
        testsupport::makeTable(
            directory, QStringLiteral("PEOPLE.db"),
            {field(QStringLiteral("A"), FieldType::String, 10), field(QStringLiteral("B"), FieldType::String, 10),
             field(QStringLiteral("C"), FieldType::String, 10), field(QStringLiteral("M"), FieldType::Memo, 10),
             field(QStringLiteral("N"), FieldType::Integer), field(QStringLiteral("D"), FieldType::Date)});
        testsupport::makeTable(
            directory, longTable + QStringLiteral(".db"),
            {field(longField, FieldType::String, 10), field(QStringLiteral("ID"), FieldType::Integer)});
        // Linked, so the designer opens on both tables.
        QStringList links{QStringLiteral("PEOPLE.\"N\"@") + longTable + QStringLiteral(".\"ID\"")};
        links::SaveLinks(QStringLiteral("COND"), engine::listTableNames(QStringLiteral("COND"), false), links);
        if (!window->prepare(QStringLiteral("COND"), {QStringLiteral("PEOPLE"), longTable}))
            qFatal("the designer did not open on the fixture's tables");
        page = &window->conditionsPage();
        AskGrid = named<QTableView>(QStringLiteral("AskGrid"));
        ProgresBt = named<QPushButton>(QStringLiteral("ProgresBt"));
        BackBtn = named<QPushButton>(QStringLiteral("BackBtn"));
        peopleList = designerfixtures::boxList(*window, QStringLiteral("PEOPLE"));
        longList = designerfixtures::boxList(*window, longTable);
        window->show();
        if (advanced)
            ProgresBt->click();
    }
    ~Fixture() { askTable.close(); }

    template <typename T> T* named(const QString& name)
    {
        auto* found = window->findChild<T*>(name);
        if (found == nullptr)
            qFatal("no control %s", qPrintable(name));
        return found;
    }

    // Items count from 0, top to bottom, so kind(1) is "Equal  to...". An item past the end yields
    // a null pointer, because value() does not check the range.
    QRadioButton* kind(int item) { return radios(QStringLiteral("RdBt")).value(item); }
    QRadioButton* sameField(int item) { return radios(QStringLiteral("InRd")).value(item); }
    QRadioButton* otherField(int item) { return radios(QStringLiteral("ExtRd")).value(item); }

    QList<QRadioButton*> radios(const QString& group)
    {
        QList<QRadioButton*> found = named<QGroupBox>(group)->findChildren<QRadioButton*>();
        // Sorting by height ties the item number to what the user sees and not to the order in
        // which the children are found.
        std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        return found;
    }

    void select(QListWidget* list, const QStringList& fields)
    {
        // Starts from an empty selection, so the result is exactly the named rows. The order of
        // the names is lost, and a name that the list lacks is passed over.
        list->clearSelection();
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(fields.contains(list->item(row)->text()));
    }

    // The user presses the mouse on the first of the fields and drops them on AskGrid.
    void drop(const QStringList& fields, diagram::TScrollEngListBox* list = nullptr)
    {
        list = list != nullptr ? list : peopleList;
        select(list, fields);
        const auto items = list->findItems(fields.value(0), Qt::MatchExactly);
        const QPoint at = items.isEmpty() ? QPoint(2, 2) : list->visualItemRect(items.first()).center();
        window->BoxMouseDown(list, Qt::LeftButton, at);
        select(list, fields);
        QVERIFY(platform::runUserAction([&]() { page->AskGridDragDrop(list, AskGrid); }));
        page->refreshRows();
    }

    // The user selects the fields and presses Enter on the list.
    void enter(const QStringList& fields, diagram::TScrollEngListBox* list = nullptr)
    {
        list = list != nullptr ? list : peopleList;
        select(list, fields);
        QVERIFY(platform::runUserAction([&]() { window->BoxKeyPress(list); }));
        page->refreshRows();
    }

    // Makes the row the grid's current row, as a click on it does.
    void pickRow(int row)
    {
        AskGrid->setCurrentIndex(page->rows().index(row, query::FldName));
        QCOMPARE(askTable.recordNumber(), row);
    }

    // The rows of ASKPRM.DB in the table's order, "MainIndex FldName Index Sign InCon ExtCon",
    // an empty field written "-".
    QStringList rows()
    {
        QStringList texts;
        const engine::Table::Bookmark mark = askTable.bookmark();
        for (askTable.first(); !askTable.eof(); askTable.next()) {
            QStringList values;
            for (int f : {query::MainIndex, query::FldName, query::Index, query::Sign, query::InCon, query::ExtCon})
                values.append(askTable.fieldAsString(f).isEmpty() ? QStringLiteral("-") : askTable.fieldAsString(f));
            texts.append(values.join(QLatin1Char(' ')));
        }
        if (askTable.bookmarkValid(mark))
            askTable.gotoBookmark(mark);
        return texts;
    }

    // The answers to the next questions, in order.
    void answer(std::initializer_list<bool> answers)
    {
        // Appended behind any answers still waiting, so unused ones from an earlier step would be
        // taken first.
        for (bool answer : answers)
            prompter.answers.enqueue(answer);
    }

    QString current(query::ConditionField f) const { return askTable.fieldAsString(f); }

    // The font colour of an indicator: 255 red, 0 black.
    int colour(const QString& indicator) { return named<QWidget>(indicator)->property("fontColor").toInt(); }
    // Gives InAndChk, InOrChk, ExtAndChk and ExtOrChk in that order; "255 0 0 0" means that the
    // first alone is red. An indicator whose colour was never set reads as 0.
    QString colours()
    {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(colour(QStringLiteral("InAndChk")))
            .arg(colour(QStringLiteral("InOrChk")))
            .arg(colour(QStringLiteral("ExtAndChk")))
            .arg(colour(QStringLiteral("ExtOrChk")));
    }

    // A working directory, ASKPRM.DB and the alias COND of the test's own.
    testsupport::TestEnvironment environment;
    testsupport::ScriptedPrompter prompter;
    std::unique_ptr<designer::TMSqlDlg> window = std::make_unique<designer::TMSqlDlg>();
    designer::TMSqlDlg& form = *window;
    query::QueryDesign& state = window->query();
    engine::Table& askTable = window->askTable();
    engine::Table& tbl = window->spareTable();
    designer::ConditionsPage* page = nullptr; // the window's
    diagram::TScrollEngListBox* peopleList = nullptr;
    diagram::TScrollEngListBox* longList = nullptr;
    QTableView* AskGrid = nullptr;
    QPushButton* ProgresBt = nullptr;
    QPushButton* BackBtn = nullptr;
};

} // namespace conditionsfixture
