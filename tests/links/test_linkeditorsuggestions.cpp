// The link editor's suggested links, driven through its controls: shown at
// once on an alias without a link file (and on "&Suggest" otherwise) as
// dashed lines with their reasons, accepted or rejected on the line or in
// the list, and written only as accepted links by "&Ok", byte for byte as
// the same links drawn by hand.
#include "diagram/linkline.h"
#include "diagram/scrolllistbox.h"
#include "diagram/tablebox.h"
#include "links/linkeditor.h"
#include "platform/modalrun.h"
#include "query/linkfile.h"
#include "support/scriptedprompter.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <functional>

using diagram::TFLine;
using engine::FieldType;
using links::TLinkFrm;
using testsupport::field;

namespace {

// Works the editor's suggestions through its own controls, on small tables written to disk for
// each test. Shop sets up the alias folder, runEditor opens the form and passes it to the test's
// script, and the helpers find suggestions by their reason text and buttons by object name. A Shop
// must be alive before runEditor is called, because the alias name is all that the editor is
// given. What was saved is judged afterwards by the link file.
const QString kAlias = QStringLiteral("SHOP");
// The reason is a suggestion's identity here: line tooltips are compared with it whole, list
// tooltips by their start.
const QString ordersReason = QStringLiteral(
    "ORDERS.CustNo refers to CUSTOMER.CustNo: the key of CUSTOMER, matched by a field of the same name and type");
const QString itemsReason = QStringLiteral(
    "ITEMS.OrderNo refers to ORDERS.OrderNo: the key of ORDERS, matched by a field of the same name and type");
// Stored form, with the lower table name first, which need not be the table whose key is meant:
// ITEMS leads ORDERS in the next one.
const QString ordersLink = QStringLiteral("CUSTOMER.\"CustNo\"@ORDERS.\"CustNo\"");
const QString itemsLink = QStringLiteral("ITEMS.\"OrderNo\"@ORDERS.\"OrderNo\"");

// Three keyed Paradox tables whose keys other tables name.
struct Shop {
    // Must stay ahead of directory, whose initializer uses it; members are built in the order they
    // are declared.
    testsupport::TestEnvironment environment;
    QString directory = testsupport::makeAliasFolder(environment, kAlias, QStringLiteral("shop"));
    Shop()
    {
        testsupport::makeTable(directory, "CUSTOMER.db",
                               {field("CustNo", FieldType::Integer), field("Name", FieldType::String, 20)}, 1);
        testsupport::makeTable(directory, "ORDERS.db",
                               {field("OrderNo", FieldType::Integer), field("CustNo", FieldType::Integer)}, 1);
        // Both fields form the key, so OrderNo alone does not identify a row of ITEMS.
        testsupport::makeTable(directory, "ITEMS.db",
                               {field("OrderNo", FieldType::Integer), field("ItemNo", FieldType::SmallInt)}, 2);
    }
    QString linkFile() const { return links::linkFilePath(kAlias); }
    QStringList storedLinks() const
    {
        QStringList joins;
        links::LoadLinks(kAlias, {"CUSTOMER", "ITEMS", "ORDERS"}, joins);
        return joins;
    }
};

// Opens the editor and calls the script where the modal wait would be. The runner is local, so it
// covers just this one call. The script has to press Ok or Cancel itself, as the form's result is
// read right after it.
void runEditor(const std::function<void(TLinkFrm&)>& script)
{
    platform::ScopedModalRunner runner([&](QDialog& dialog) {
        auto& form = dynamic_cast<TLinkFrm&>(dialog);
        form.show();
        // Lets pending layout and paint events through, so boxes and lines have their places
        // before the script clicks on them.
        QCoreApplication::processEvents();
        script(form);
        const int result = form.result();
        form.hide();
        return result;
    });
    links::OpenLinkEditor(kAlias);
}

QListWidget* suggestionList(TLinkFrm& form)
{
    return form.findChild<QListWidget*>(QStringLiteral("SuggestList"));
}

QStringList tips(TLinkFrm& form)
{
    QStringList result;
    for (TFLine* line : form.suggestionLines())
        result << line->toolTip();
    return result;
}

// Returns -1 if no row has the reason. The start is enough, because a list tooltip may go on after
// it.
int rowOf(TLinkFrm& form, const QString& reason)
{
    QListWidget* list = suggestionList(form);
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->toolTip().startsWith(reason))
            return row;
    return -1;
}

// A failed QVERIFY2 returns from this helper alone; the script that called it runs on, with the
// test marked as failed.
void check(TLinkFrm& form, const QString& reason)
{
    const int row = rowOf(form, reason);
    QVERIFY2(row >= 0, qPrintable(reason));
    suggestionList(form)->item(row)->setCheckState(Qt::Checked);
}

void press(TLinkFrm& form, const char* button)
{
    auto* found = form.findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(found != nullptr, button);
    // click() on a disabled button does nothing and says nothing, so the state is checked first.
    QVERIFY2(found->isEnabled(), button);
    found->click();
}

// A press on the suggested line of the reason, on its figure, then the
// menu's action.
void onTheLine(TLinkFrm& form, const QString& reason, const QString& action)
{
    TFLine* line = nullptr;
    for (TFLine* candidate : form.suggestionLines())
        if (candidate->toolTip() == reason)
            line = candidate;
    QVERIFY2(line != nullptr, qPrintable(reason));
    const QPolygon figure = line->figurePoints();
    QVERIFY(figure.size() >= 2);
    // Picks the middle of the middle segment: of four points, middle is 2 and the click falls
    // halfway between points 1 and 2. Two points at least are needed for middle - 1 to be a valid
    // index.
    const qsizetype middle = figure.size() / 2;
    const QPoint at = (figure[middle - 1] + figure[middle]) / 2;
    // The click must land on the line widget itself: a child at that point, or a mask that leaves
    // the point out, would keep a real press from it.
    QCOMPARE(line->childAt(at), nullptr);
    QVERIFY(line->mask().isEmpty() || line->mask().contains(at));
    QTest::mouseClick(line, Qt::LeftButton, {}, at);
    auto* menu = form.findChild<QMenu*>(QStringLiteral("SuggestMenu"));
    QVERIFY(menu != nullptr);
    for (QAction* item : menu->actions())
        if (item->text() == action) {
            // The action may remove the line, so nothing after this touches it. trigger() does not
            // close the menu, which would stay open as a popup over later clicks.
            item->trigger();
            menu->close();
            return;
        }
    QFAIL(qPrintable(action));
}

} // namespace

class TestLinkEditorSuggestions : public QObject {
    Q_OBJECT

private slots:
    void shownAtOnceWithoutALinkFile()
    {
        Shop shop;
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            QCOMPARE(tips(form), (QStringList{ordersReason, itemsReason}));
            // Suggestions are held apart from drawn links: until accepted they are in neither
            // lines() nor linkList().
            QVERIFY(form.lines().isEmpty());
            QVERIFY(form.linkList().isEmpty());
            for (TFLine* line : form.suggestionLines()) {
                QCOMPARE(line->penStyle(), Qt::DashLine);
                QVERIFY(line->Color() != diagram::clBlue && line->Color() != diagram::clBlack);
                QVERIFY(line->isVisible());
            }
            QCOMPARE(suggestionList(form)->count(), 2);
            QVERIFY(form.findChild<QWidget*>(QStringLiteral("SuggestPanel"))->isVisible());
            form.findChild<QPushButton*>(QStringLiteral("CancelBt"))->click();
        });
        QVERIFY(!QFileInfo::exists(shop.linkFile()));
        QCOMPARE(prompter.records.size(), 0);
    }

    void withALinkFileOnlyOnSuggest()
    {
        Shop shop;
        QStringList links{itemsLink};
        // The file has to exist before the editor opens; that is what holds the suggestions back
        // until SuggestBt is pressed.
        links::SaveLinks(kAlias, {"CUSTOMER", "ITEMS", "ORDERS"}, links);
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            QVERIFY(form.suggestionLines().isEmpty());
            QVERIFY(!form.findChild<QWidget*>(QStringLiteral("SuggestPanel"))->isVisible());
            press(form, "SuggestBt");
            // The stored link is not offered again.
            QCOMPARE(tips(form), QStringList{ordersReason});
            form.findChild<QPushButton*>(QStringLiteral("CancelBt"))->click();
        });
    }

    // However a suggestion is accepted, "&Ok" writes it as the same link
    // drawn by hand, and nothing before "&Ok".
    void acceptedAsADrawnLink_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("checked in the list") << "list";
        QTest::newRow("all of its kind") << "kind";
        QTest::newRow("on the line") << "line";
    }
    void acceptedAsADrawnLink()
    {
        QFETCH(QString, how);
        QByteArray drawn;
        {
            // The block ends this environment before the second Shop sets up the same alias; drawn
            // is declared outside so that it outlives the folder.
            Shop byHand;
            testsupport::ScriptedPrompter prompter;
            // One yes for each of the two links drawn. The second run queues no answers, because
            // accepting suggestions asks nothing.
            prompter.answers << true << true;
            runEditor([&](TLinkFrm& form) {
                // A link drawn over a suggestion takes its place.
                const struct {
                    const char* list;
                    int row;
                } picks[] = {{"CUSTOMERL", 0}, {"ORDERSL", 1}, {"ITEMSL", 0}, {"ORDERSL", 0}};
                // The clicks go in pairs: CustNo in CUSTOMER and ORDERS, then OrderNo in ITEMS and
                // ORDERS. A field list bears its table's name with an L added.
                for (const auto& pick : picks) {
                    auto* list = form.findChild<diagram::TScrollEngListBox*>(QLatin1String(pick.list));
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualItemRect(list->item(pick.row)).center());
                }
                QVERIFY(form.suggestionLines().isEmpty());
                QCOMPARE(form.linkList().size(), 2);
                press(form, "OkBt");
            });
            drawn = testsupport::readFile(byHand.linkFile());
        }
        // Without this, two empty results would compare as equal below.
        QVERIFY(!drawn.isEmpty());

        Shop shop;
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            if (how == "list") {
                check(form, ordersReason);
                check(form, itemsReason);
                press(form, "AcceptBt");
            } else if (how == "kind") {
                // Only one row is made current, but both suggestions rest on a key matched by name
                // and type, so both are accepted.
                suggestionList(form)->setCurrentRow(rowOf(form, itemsReason));
                press(form, "AcceptKindBt");
            } else {
                onTheLine(form, ordersReason, "&Accept");
                onTheLine(form, itemsReason, "&Accept");
            }
            QVERIFY(form.suggestionLines().isEmpty());
            QCOMPARE(suggestionList(form)->count(), 0);
            QCOMPARE(form.lines().size(), 2);
            for (TFLine* line : form.lines())
                QCOMPARE(line->penStyle(), Qt::SolidLine);
            QVERIFY(!QFileInfo::exists(shop.linkFile()));
            press(form, "OkBt");
        });
        QCOMPARE(testsupport::readFile(shop.linkFile()), drawn);
        QCOMPARE(prompter.records.size(), 0);
    }

    void rejectedOrCancelledLeavesNoLink_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("rejected in the list") << "list";
        QTest::newRow("rejected on the line") << "line";
        QTest::newRow("accepted, then cancelled") << "cancel";
    }
    void rejectedOrCancelledLeavesNoLink()
    {
        QFETCH(QString, how);
        Shop shop;
        testsupport::ScriptedPrompter prompter;
        runEditor([&](TLinkFrm& form) {
            if (how == "list") {
                check(form, ordersReason);
                press(form, "RejectBt");
                QCOMPARE(tips(form), QStringList{itemsReason});
                check(form, itemsReason);
                press(form, "RejectBt");
            } else if (how == "line") {
                onTheLine(form, itemsReason, "&Reject");
                QCOMPARE(tips(form), QStringList{ordersReason});
                onTheLine(form, ordersReason, "&Reject");
            } else {
                check(form, ordersReason);
                press(form, "AcceptBt");
                QCOMPARE(form.linkList(), QStringList{ordersLink});
                form.findChild<QPushButton*>(QStringLiteral("CancelBt"))->click();
                // Leaves before the checks below, which expect no lines: here one link was
                // accepted, and cancelling must keep it out of the file.
                return;
            }
            QVERIFY(form.suggestionLines().isEmpty());
            QVERIFY(form.lines().isEmpty());
            QVERIFY(!form.findChild<QWidget*>(QStringLiteral("SuggestPanel"))->isVisible());
            press(form, "OkBt");
        });
        // LoadLinks gives an empty list for a missing file too, so this holds whether or not a
        // file was written.
        QVERIFY(shop.storedLinks().isEmpty());
    }
};

QTEST_MAIN(TestLinkEditorSuggestions)
#include "test_linkeditorsuggestions.moc"
