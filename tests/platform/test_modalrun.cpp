// Tools open centred on the window they belong to: the parent's window, or
// the active window for a tool made without a parent; on the owner's screen.
#include "platform/modalrun.h"

#include <QDialog>
#include <QScreen>
#include <QTest>

// Each test puts an owner widget on the screen where the case needs one, has the dialog placed
// through runModal or centreOnOwner, then compares frame geometry or position.
class TestModalRun : public QObject {
    Q_OBJECT

private slots:
    void toolOpensCentredOnItsOwner_data()
    {
        QTest::addColumn<bool>("withParent");
        QTest::newRow("parent's window") << true;
        QTest::newRow("active window") << false;
    }
    void toolOpensCentredOnItsOwner()
    {
        QFETCH(bool, withParent);
        QWidget owner;
        owner.setGeometry(200, 150, 400, 300);
        owner.show();
        owner.activateWindow();
        // The ownerless case looks for the active window, so the test cannot go on until this one
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QDialog tool(withParent ? &owner : nullptr);
        tool.resize(200, 100);
        QPoint centreAtRun;
        // The runner answers in place of a person: it notes where the dialog stands when it is run
        // and returns at once, so nothing blocks.
        const platform::ScopedModalRunner runner([&](QDialog& dialog) {
            centreAtRun = dialog.frameGeometry().center();
            return int(QDialog::Accepted);
        });
        QCOMPARE(platform::runModal(tool), int(QDialog::Accepted));
        // One pixel is allowed for the rounding of centres when a frame has an odd size.
        QVERIFY2((centreAtRun - owner.frameGeometry().center()).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(centreAtRun.x()).arg(centreAtRun.y())));
    }

    void toolStaysOnTheOwnersScreen()
    {
        QWidget owner;
        const QRect room = owner.screen()->availableGeometry();
        owner.setGeometry(room.left(), room.top(), 100, 80);
        owner.show();
        owner.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        QDialog tool(&owner);
        tool.resize(500, 400);
        // Plain centring would put the left edge about 200 pixels outside the room (100/2 -
        // 500/2), so the position has to be held back.
        platform::centreOnOwner(tool);
        QVERIFY(tool.frameGeometry().left() >= room.left());
        QVERIFY(tool.frameGeometry().top() >= room.top());
    }

    void toolWithoutOwnerStaysWhereItIs()
    {
        QDialog tool;
        tool.move(33, 44);
        platform::centreOnOwner(tool);
        QCOMPARE(tool.pos(), QPoint(33, 44));
    }
};

QTEST_MAIN(TestModalRun)
#include "test_modalrun.moc"
