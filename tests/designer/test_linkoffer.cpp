// The designer's offer when the chosen tables are not connected: the
// suggested links that connect them, accepted to go on into the designer,
// or seen and accepted in the link editor first.
#include "designerrun.h"

#include "diagram/linkline.h"
#include "links/linkeditor.h"
#include "support/scriptedprompter.h"

#include <QTest>

using designer::TMSqlDlg;
using designerfixtures::DesignerAlias;

namespace {

const QString notConnected = QStringLiteral("Some of the choosen tables has no conections!");
const QString reason = QStringLiteral(
    "SALES.CustNo refers to CUSTOMER.CustNo: the key of CUSTOMER, matched by a field of the same name and type");
const QString join = QStringLiteral("CUSTOMER.\"CustNo\"=SALES.\"CustNo\"");

// The designer's alias without its link file, and a Paradox table of sales
// whose CustNo has the type of CUSTOMER's key.
struct SalesAlias {
    DesignerAlias fixture{false};
    SalesAlias()
    {
        testsupport::makeTable(fixture.directory, QStringLiteral("SALES.db"),
                               {testsupport::field("CustNo", engine::FieldType::Integer),
                                testsupport::field("Amount", engine::FieldType::Integer)},
                               0, {{1, 10}, {3, 20}});
    }
};
const QString editorQuestion = QStringLiteral("Open the link editor with the suggested links shown?");

// Opens the designer on CUSTOMER and SALES; a link editor opened on the
// way is handed to `inEditor`. Answers whether the designer was shown and
// the joins it showed.
bool openDesigner(const std::function<void(links::TLinkFrm&)>& inEditor, QStringList& joins)
{
    bool shown = false;
    platform::ScopedModalRunner runner([&](QDialog& dialog) {
        if (auto* editor = dynamic_cast<links::TLinkFrm*>(&dialog)) {
            editor->show();
            QCoreApplication::processEvents();
            inEditor(*editor);
            editor->hide();
            return editor->result();
        }
        auto& window = dynamic_cast<TMSqlDlg&>(dialog);
        shown = true;
        for (const query::LinkText& join : window.query().joins())
            joins.append(join.joinForm());
        return 0;
    });
    designer::OpenDesigner(designerfixtures::alias, {"CUSTOMER", "SALES"});
    return shown;
}

} // namespace

class TestLinkOffer : public QObject {
    Q_OBJECT

private slots:
    void acceptedAndOn()
    {
        SalesAlias sales;
        testsupport::ScriptedPrompter prompter;
        prompter.answers << true;
        QStringList joins;
        QVERIFY(openDesigner([](links::TLinkFrm&) { QFAIL("no link editor"); }, joins));
        QCOMPARE(prompter.texts().size(), 2);
        QCOMPARE(prompter.texts()[0], notConnected);
        QVERIFY2(prompter.texts()[1].contains(reason), qPrintable(prompter.texts()[1]));
        QCOMPARE(joins, QStringList{join});
        QStringList stored;
        links::LoadLinks(designerfixtures::alias, sales.fixture.tables(), stored);
        QCOMPARE(stored, QStringList{join});
    }

    void seenInTheLinkEditor_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted there") << true;
        QTest::newRow("cancelled there") << false;
    }
    void seenInTheLinkEditor()
    {
        QFETCH(bool, accepted);
        SalesAlias sales;
        testsupport::ScriptedPrompter prompter;
        prompter.answers << false << true;
        QStringList joins;
        bool editorShown = false;
        const bool shown = openDesigner(
            [&](links::TLinkFrm& editor) {
                editorShown = true;
                QStringList tips;
                for (diagram::TFLine* line : editor.suggestionLines())
                    tips << line->toolTip();
                QVERIFY(tips.contains(reason));
                if (accepted) {
                    editor.findChild<QPushButton*>(QStringLiteral("AcceptKindBt"))->click();
                    editor.findChild<QPushButton*>(QStringLiteral("OkBt"))->click();
                } else {
                    editor.findChild<QPushButton*>(QStringLiteral("CancelBt"))->click();
                }
            },
            joins);
        QVERIFY(editorShown);
        QCOMPARE(prompter.texts().value(2), editorQuestion);
        QCOMPARE(shown, accepted);
        QCOMPARE(joins, accepted ? QStringList{join} : QStringList());
    }
};

QTEST_MAIN(TestLinkOffer)
#include "test_linkoffer.moc"
