// Enter on a focused button presses it, once, in a window and in a dialog;
// check boxes, disabled buttons and Enter with a modifier are left alone.
#include "platform/enterpressesbutton.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using platform::EnterPressesButton;

// Sends real key events to buttons and counts their clicked signals to see what one
// application-wide event filter does with Enter. The filter is installed before the first test and
// stays for the whole run, so each test works under it without setting it up. One test runs over
// rows of window kind, button kind and key; the other holds the cases where no press may happen.
// Windows are shown and exposed before focus is set, since the key has to meet a focused button.
class TestEnterPressesButton : public QObject {
    Q_OBJECT

private slots:
    // The filter sits on the application object, so it sees key events before the widget they are
    // sent to. The application also owns it as its parent.
    void initTestCase() { qApp->installEventFilter(new EnterPressesButton(qApp)); }

    void focusedButtonIsPressed_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<bool>("toolButton");
        QTest::addColumn<int>("key");
        QTest::newRow("push button in a window, Return") << false << false << int(Qt::Key_Return);
        QTest::newRow("push button in a window, keypad Enter") << false << false << int(Qt::Key_Enter);
        QTest::newRow("tool button in a window") << false << true << int(Qt::Key_Return);
        QTest::newRow("auto-default push button in a dialog") << true << false << int(Qt::Key_Return);
        QTest::newRow("tool button in a dialog") << true << true << int(Qt::Key_Return);
    }
    void focusedButtonIsPressed()
    {
        QFETCH(bool, dialog);
        QFETCH(bool, toolButton);
        QFETCH(int, key);
        std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
        auto* layout = new QVBoxLayout(window.get());
        auto* other = new QPushButton(QStringLiteral("Other"));
        QAbstractButton* button = toolButton ? static_cast<QAbstractButton*>(new QToolButton)
                                             : static_cast<QAbstractButton*>(new QPushButton(QStringLiteral("Go")));
        // A tool button takes focus only by Tab by default; this gives both kinds the same policy.
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(other);
        layout->addWidget(button);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        button->setFocus();
        QSignalSpy pressed(button, &QAbstractButton::clicked);
        QSignalSpy otherPressed(other, &QAbstractButton::clicked);
        // Keypad Enter arrives with KeypadModifier set, so that modifier must not count as one
        // that blocks the press.
        QTest::keyClick(button, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // An auto-default push button in a dialog already clicks itself on Return, so a count of 2
        // would mean that the filter pressed it as well.
        QCOMPARE(pressed.count(), 1);
        // In a dialog an unhandled Return goes on to the default button, which could be this one.
        QCOMPARE(otherPressed.count(), 0);
    }

    void othersAreLeftAlone()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* check = new QCheckBox(QStringLiteral("Show duplicate"));
        auto* disabled = new QPushButton(QStringLiteral("Prev"));
        auto* button = new QPushButton(QStringLiteral("Next"));
        layout->addWidget(check);
        layout->addWidget(disabled);
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        check->setFocus();
        QTest::keyClick(check, Qt::Key_Return);
        QVERIFY(!check->isChecked());

        QSignalSpy pressed(button, &QAbstractButton::clicked);
        button->setFocus();
        // In a plain window a push button ignores Return by itself, so a click here could come
        // only from the filter.
        QTest::keyClick(button, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(pressed.count(), 0);

        QSignalSpy disabledPressed(disabled, &QAbstractButton::clicked);
        disabled->setEnabled(false);
        // The key is sent straight to the disabled button, which could not get it through focus.
        QTest::keyClick(disabled, Qt::Key_Return);
        QCOMPARE(disabledPressed.count(), 0);
    }
};

QTEST_MAIN(TestEnterPressesButton)
#include "test_enterpressesbutton.moc"
