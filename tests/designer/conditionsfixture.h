// A designer's conditions page over a form of its own: the controls of the
// first page under their names, one table box per table of a small alias,
// ASKPRM.DB in a private working directory, and the window's steps recorded.
#pragma once

#include "designer/conditionrowsmodel.h"
#include "designer/conditionspage.h"
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "platform/useraction.h"
#include "query/conditiontable.h"
#include "query/querydesign.h"
#include "support/scriptedprompter.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace conditionsfixture {

using engine::FieldType;

using testsupport::field;

// PEOPLE: A, B, C (texts), M (memo), N (number). The long table's field
// makes a reference of more than 35 characters.
inline const QString longTable = QStringLiteral("CUSTOMERADDRESSHISTORY");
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
             field(QStringLiteral("N"), FieldType::Integer)});
        testsupport::makeTable(
            directory, longTable + QStringLiteral(".db"),
            {field(longField, FieldType::String, 10), field(QStringLiteral("ID"), FieldType::Integer)});
        state.setAlias(QStringLiteral("COND"));
        state.setTables({QStringLiteral("PEOPLE")});
        tbl.setDatabaseName(state.alias());
        query::openConditionTable(askTable, QDir::currentPath());

        buildForm();
        peopleList = addBox(QStringLiteral("PEOPLE"), {"A", "B", "C", "M", "N"}, 10);
        longList = addBox(longTable, {longField, "ID"}, 200);
        designer::ConditionsHost host;
        host.pageIndex = [this]() { return pageIndex; };
        host.backBtnClick = [this]() {
            ++backClicks;
            pageIndex = std::max(0, pageIndex - 1);
            BackBtn->setEnabled(pageIndex > 0);
        };
        host.showState = [this]() { ++showStates; };
        host.setOkEnabled = [this](bool enabled) { okEnabled = enabled ? 1 : 0; };
        page = new designer::ConditionsPage(form, state, askTable, tbl, host);
        page->FormShow();
        form.resize(700, 500);
        form.show();
        if (advanced)
            ProgresBt->click();
    }

    template <typename T> T* named(const QString& name)
    {
        auto* found = form.findChild<T*>(name);
        if (found == nullptr)
            qFatal("no control %s", qPrintable(name));
        return found;
    }

    QRadioButton* kind(int item) { return radios(QStringLiteral("RdBt")).value(item); }
    QRadioButton* sameField(int item) { return radios(QStringLiteral("InRd")).value(item); }
    QRadioButton* otherField(int item) { return radios(QStringLiteral("ExtRd")).value(item); }

    QList<QRadioButton*> radios(const QString& group)
    {
        QList<QRadioButton*> found = named<QGroupBox>(group)->findChildren<QRadioButton*>();
        std::sort(found.begin(), found.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        return found;
    }

    void select(QListWidget* list, const QStringList& fields)
    {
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
        page->BoxMouseDown(list, Qt::LeftButton, at);
        select(list, fields);
        QVERIFY(platform::runUserAction([&]() { page->AskGridDragDrop(list, AskGrid); }));
        page->refreshRows();
    }

    // The user selects the fields and presses Enter on the list.
    void enter(const QStringList& fields, diagram::TScrollEngListBox* list = nullptr)
    {
        list = list != nullptr ? list : peopleList;
        select(list, fields);
        QVERIFY(platform::runUserAction([&]() { page->BoxKeyPress(list, QChar(13)); }));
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
        for (bool answer : answers)
            prompter.answers.enqueue(answer);
    }

    QString current(query::ConditionField f) const { return askTable.fieldAsString(f); }

    // The font colour of an indicator: 255 red, 0 black.
    int colour(const QString& indicator) { return named<QWidget>(indicator)->property("fontColor").toInt(); }
    QString colours()
    {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(colour(QStringLiteral("InAndChk")))
            .arg(colour(QStringLiteral("InOrChk")))
            .arg(colour(QStringLiteral("ExtAndChk")))
            .arg(colour(QStringLiteral("ExtOrChk")));
    }

    testsupport::TestEnvironment environment;
    testsupport::ScriptedPrompter prompter;
    query::QueryDesign state;
    engine::Table askTable;
    engine::Table tbl;
    QDialog form;
    designer::ConditionsPage* page = nullptr; // owned by the form
    diagram::TScrollEngListBox* peopleList = nullptr;
    diagram::TScrollEngListBox* longList = nullptr;
    QTableView* AskGrid = nullptr;
    QPushButton* ProgresBt = nullptr;
    QPushButton* BackBtn = nullptr;
    int pageIndex = 0;
    int backClicks = 0;
    int showStates = 0;
    int okEnabled = -1;

private:
    QGroupBox* radioGroup(QWidget* parent, const char* name, const QString& title, const QStringList& items,
                          const QRect& geometry)
    {
        auto* group = new QGroupBox(title, parent);
        group->setObjectName(QString::fromLatin1(name));
        group->setGeometry(geometry);
        for (int i = 0; i < items.size(); ++i) {
            auto* radio = new QRadioButton(items[i], group);
            radio->setGeometry(8, 16 + i * 22, geometry.width() - 16, 20);
        }
        return group;
    }

    QLineEdit* valueBox(QWidget* parent, const char* box, const char* edit, const QString& title, const QRect& where)
    {
        auto* group = new QGroupBox(title, parent);
        group->setObjectName(QString::fromLatin1(box));
        group->setGeometry(where);
        auto* line = new QLineEdit(group);
        line->setObjectName(QString::fromLatin1(edit));
        line->setGeometry(8, 16, 97, 24);
        return line;
    }

    void buildForm()
    {
        auto* menu = new QMenuBar(&form);
        QMenu* file = menu->addMenu(QStringLiteral("&File"));
        for (auto [name, text] : {std::pair{"N28", "Show &Duplicate Records"}, std::pair{"N20", "&Read Only"},
                                  std::pair{"CleanAll1", "C&lean All"}, std::pair{"Exit1", "&Exit"}}) {
            QAction* action = file->addAction(QString::fromLatin1(text));
            action->setParent(&form);
            action->setObjectName(QString::fromLatin1(name));
        }
        auto* cutFields = new QGroupBox(QStringLiteral("The cut fields"), &form);
        cutFields->setGeometry(8, 30, 177, 161);
        AskGrid = new QTableView(cutFields);
        AskGrid->setObjectName(QStringLiteral("AskGrid"));
        AskGrid->setGeometry(8, 16, 161, 105);
        auto* remove = new QPushButton(QStringLiteral("&Del cut field"), cutFields);
        remove->setObjectName(QStringLiteral("RemoveFromCut"));
        remove->setGeometry(32, 126, 113, 28);
        radioGroup(&form, "RdBt", QStringLiteral("Condition"),
                   {"From...to...", "Equal  to...", "Not...", "Containing...", "Begin with...", "End with..."},
                   QRect(192, 30, 121, 161));
        valueBox(&form, "HebDiffrent", "DiffrentEdit", QString(), QRect(320, 30, 113, 49));
        valueBox(&form, "HebFrom", "FromEdit", QStringLiteral("From..."), QRect(320, 30, 113, 49));
        valueBox(&form, "HebTo", "ToEdit", QStringLiteral("To..."), QRect(320, 86, 113, 49));
        ProgresBt = new QPushButton(QStringLiteral("&Advance..."), &form);
        ProgresBt->setObjectName(QStringLiteral("ProgresBt"));
        radioGroup(&form, "InRd", QStringLiteral("Same field"), {"And", "Or"}, QRect(440, 30, 105, 81));
        radioGroup(&form, "ExtRd", QStringLiteral("Other field"), {"AND", "OR"}, QRect(440, 118, 105, 73));
        for (auto [name, text] : {std::pair{"InAndChk", "AND"}, std::pair{"InOrChk", "OR"},
                                  std::pair{"ExtAndChk", "AND"}, std::pair{"ExtOrChk", "OR"}}) {
            auto* indicator = new QLabel(QString::fromLatin1(text), &form);
            indicator->setObjectName(QString::fromLatin1(name));
        }
        for (auto [name, text] : {std::pair{"IsReadOnly", "Read only"}, std::pair{"DupliRec", "Show duplicate"}}) {
            auto* box = new QCheckBox(QString::fromLatin1(text), &form);
            box->setObjectName(QString::fromLatin1(name));
        }
        for (auto [name, text] :
             {std::pair{"InitBt", "Clean all"}, std::pair{"CancelBtn", "&Cancel"}, std::pair{"BackBtn", "&Prev"}}) {
            auto* button = new QPushButton(QString::fromLatin1(text), &form);
            button->setObjectName(QString::fromLatin1(name));
        }
        BackBtn = named<QPushButton>(QStringLiteral("BackBtn"));
        BackBtn->setEnabled(false);
    }

    diagram::TScrollEngListBox* addBox(const QString& table, const QStringList& fields, int left)
    {
        auto* panel = new diagram::TPanelListBox(&form);
        panel->setCaption(table);
        auto* list = new diagram::TScrollEngListBox(&form);
        list->setObjectName(table + QStringLiteral("L"));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->addItems(fields);
        panel->setListBox(list);
        panel->SetBounds(left, 250, 150, 20);
        list->resize(150, 150);
        return list;
    }
};

} // namespace conditionsfixture
