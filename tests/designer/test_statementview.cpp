// The designer's statement view: it shows the statement "Execute&" runs and
// follows every kind of change of the design through the window's own
// controls, shows a refusal's message in the statement's place, and copies.
#include "designerrun.h"

#include "builder/conditionclauses.h"
#include "designer/conditionspage.h"
#include "designer/statementview.h"
#include "sqleditor/sqleditor.h"

#include "support/scriptedprompter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QRadioButton>
#include <QTest>

using designer::TMSqlDlg;
using designerfixtures::child;
using designerfixtures::DesignerAlias;
using designerfixtures::runDesigner;

namespace {

// The view's text once the changes asked for have been taken up.
QString viewText(TMSqlDlg& window)
{
    QCoreApplication::processEvents();
    return window.statementView().shown().text;
}

// What "Execute&" runs now, its lines each followed by a line break.
QString executedText(TMSqlDlg& window)
{
    QStringList lines;
    if (!window.buildStatementLines(lines))
        return QString();
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

void addConditionRow(TMSqlDlg& window, qint64 group, const QString& field, const QString& sign, const QString& value,
                     const QString& inCon = {}, const QString& extCon = QStringLiteral("AND"))
{
    window.askTable().appendRecord({group, field, 1, QString(), QString(), value, sign, inCon, extCon});
    window.conditionsPage().refreshRows();
}

} // namespace

class TestStatementView : public QObject {
    Q_OBJECT

private slots:
    void followsEveryKindOfChange()
    {
        DesignerAlias fixture;
        testsupport::ScriptedPrompter prompter;
        runDesigner({"CUSTOMER", "ORDERS"}, [&](TMSqlDlg& window) {
            auto* show = window.findChild<QAction*>(QStringLiteral("StatementItem"));
            QVERIFY(show);
            QCOMPARE(show->shortcut(), QKeySequence(Qt::Key_F4));
            show->trigger();
            QVERIFY(window.statementView().isVisible());
            // The chosen tables and the joins the link file gave.
            QVERIFY2(viewText(window).contains(QStringLiteral("FROM\nCUSTOMER A\n,\nORDERS B\nWHERE\n"
                                                              "CUSTOMER.\"CustNo\"=ORDERS.\"CustNo\"")),
                     qPrintable(viewText(window)));

            // A condition row, its kind and its value.
            addConditionRow(window, 1, QStringLiteral("CUSTOMER.\"City\""), QStringLiteral("2"),
                            QStringLiteral("Haifa"));
            QVERIFY(viewText(window).contains(QStringLiteral("(CUSTOMER.\"City\"=\"Haifa\")")));
            window.askTable().first();
            window.askTable().edit();
            window.askTable().setFieldAsString(query::Sign, QStringLiteral("5"));
            window.askTable().post();
            QVERIFY2(viewText(window).contains(QStringLiteral("(CUSTOMER.\"City\" LIKE \"Haifa%\")")),
                     qPrintable(viewText(window)));

            // Advanced mode and a connector of the user's.
            child<QAbstractButton>(window, "ProgresBt")->click();
            addConditionRow(window, 2, QStringLiteral("ORDERS.\"Amount\""), QStringLiteral("2"), QStringLiteral("100"));
            window.askTable().first();
            window.askTable().edit();
            window.askTable().setFieldAsString(query::ExtCon, QStringLiteral("OR"));
            window.askTable().post();
            QVERIFY2(viewText(window).contains(QStringLiteral("(CUSTOMER.\"City\" LIKE \"Haifa%\")\n) OR (\n"
                                                              "(ORDERS.\"Amount\"=100)")),
                     qPrintable(viewText(window)));

            // Fields to view, sort fields, the direction, "Show duplicate".
            child<QPushButton>(window, "OKBtn")->click();
            designerfixtures::setViewFields(window.query(), {"CUSTOMER.\"Name\"", "ORDERS.\"Amount\""});
            window.showState();
            QVERIFY(viewText(window).startsWith(
                QStringLiteral("SELECT DISTINCT   \nCUSTOMER.\"Name\" ,\nORDERS.\"Amount\"\nFROM")));
            designerfixtures::setSortFields(window.query(), {"ORDERS.\"Amount\""});
            window.showState();
            QVERIFY(viewText(window).endsWith(QStringLiteral("ORDER BY\nB.\"Amount\"\nASC ;\n")));
            child<QRadioButton>(window, "SortGrpItem0")->click();
            QVERIFY(viewText(window).endsWith(QStringLiteral("ORDER BY\nB.\"Amount\"\nDESC ;\n")));
            window.findChild<QAction*>(QStringLiteral("N28"))->trigger();
            QVERIFY(viewText(window).startsWith(QStringLiteral("SELECT      \n")));

            // All along, exactly what "Execute&" runs.
            QCOMPARE(viewText(window), executedText(window));
            QVERIFY(!window.statementView().shown().refused);
        });
    }

    void refusalIsShownInTheStatementsPlace()
    {
        DesignerAlias fixture;
        testsupport::ScriptedPrompter prompter;
        runDesigner({"CUSTOMER"}, [&](TMSqlDlg& window) {
            window.findChild<QAction*>(QStringLiteral("StatementItem"))->trigger();
            addConditionRow(window, 1, QStringLiteral("CUSTOMER.\"City\""), QString(), QString());
            QCOMPARE(viewText(window), builder::noConditionMessage);
            QVERIFY(window.statementView().shown().refused);
            QCOMPARE(window.statementView().refusalText(), builder::noConditionMessage);
            QVERIFY(!window.statementView().editor().isVisible());
            // Showing the refusal asks and steps nothing.
            QCOMPARE(prompter.texts(), QStringList());
            QCOMPARE(window.pageIndex(), 0);

            window.askTable().first();
            window.askTable().edit();
            window.askTable().setFieldAsString(query::Sign, QStringLiteral("2"));
            window.askTable().setFieldAsString(query::NotVal, QStringLiteral("Eilat"));
            window.askTable().post();
            QVERIFY(viewText(window).contains(QStringLiteral("(CUSTOMER.\"City\"=\"Eilat\")")));
            QVERIFY(window.statementView().editor().isVisible());
            QVERIFY(window.statementView().refusalText().isEmpty());
        });
    }

    void viewIsReadOnlyAndCopies()
    {
        DesignerAlias fixture;
        runDesigner({"CUSTOMER"}, [&](TMSqlDlg& window) {
            window.findChild<QAction*>(QStringLiteral("StatementItem"))->trigger();
            const QString text = viewText(window);
            sqleditor::SqlEditor& editor = window.statementView().editor();
            QVERIFY(editor.isReadOnly());
            QTest::keyClicks(&editor, QStringLiteral("xyz"));
            QCOMPARE(editor.toPlainText() + QLatin1Char('\n'), text);
            child<QPushButton>(window.statementView(), "CopyStatementBt")->click();
            QCOMPARE(QApplication::clipboard()->text() + QLatin1Char('\n'), text);
        });
    }
};

QTEST_MAIN(TestStatementView)
#include "test_statementview.moc"
