// The main window's "&Query" button with the program's own tools: it opens
// the table chooser on the picked alias, and a cancelled chooser opens
// nothing more.
#include "app/programtools.h"
#include "chooser/chooserlistbox.h"
#include "chooser/tablechooser.h"
#include "shell/mainwindow.h"

#include "platform/modalrun.h"
#include "support/scriptedprompter.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

// Clicks the main form's query button for two aliases in turn and records which tables the chooser
// offers each time. A scripted runner takes the place of the modal loop: it reads the chooser's
// list, clicks Cancel and returns the dialog's result. The recorded lists are compared after both
// clicks, together with the absence of messages.
class TestQueryButton : public QObject {
    Q_OBJECT

private slots:
    void queryOpensTheChooserOnThePickedAlias()
    {
        testsupport::TestEnvironment environment;
        const QString sales = environment.makeDirectory(QStringLiteral("sales"));
        const QString staff = environment.makeDirectory(QStringLiteral("staff"));
        // Empty files are enough, because only the names are listed.
        for (const QString& path : {sales + QStringLiteral("/orders.db"), sales + QStringLiteral("/Customer.DBF"),
                                    staff + QStringLiteral("/people.db")}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        environment.writeAliasFile(QStringLiteral("[SALES]\nPATH=%1\n[STAFF]\nPATH=%2\n").arg(sales, staff));
        testsupport::ScriptedPrompter prompter;

        QList<QStringList> offered;
        // Must be in place before the first click, or the dialog would wait for a user. A dialog
        // other than the chooser is accepted at once and adds nothing to the list.
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            auto* chooser = qobject_cast<chooser::TDBDlg*>(&dialog);
            if (!chooser)
                return int(QDialog::Accepted);
            auto* list = chooser->findChild<chooser::ChooserListBox*>(QStringLiteral("SrcList"));
            QStringList names;
            for (int i = 0; i < list->count(); ++i)
                names.append(list->item(i)->text());
            offered.append(names);
            QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
            return chooser->result();
        });

        shell::TForm1 form(programTools());
        form.show();
        auto* aliases = form.findChild<QComboBox*>(QStringLiteral("AliBox"));
        auto* query = form.findChild<QPushButton*>(QStringLiteral("MkSqlBt"));
        for (const QString& alias : {QStringLiteral("STAFF"), QStringLiteral("SALES")}) {
            const int index = aliases->findText(alias);
            aliases->setCurrentIndex(index);
            // setCurrentIndex() does not emit activated(), which Qt sends only for a user's
            // choice.
            emit aliases->activated(index);
            QTest::mouseClick(query, Qt::LeftButton);
        }
        // STAFF was picked first, so its list comes first; the extensions are dropped.
        QCOMPARE(offered, (QList<QStringList>{{"people"}, {"Customer", "orders"}}));
        // Cancelled: no designer, no error.
        QVERIFY(prompter.records.isEmpty());
    }
};

QTEST_MAIN(TestQueryButton)
#include "test_querybutton.moc"
