// brindor-screenshot-tour FOLDER: the pictures of the README, made on a real
// display (Xvfb, by scripts/screenshots.sh) from the DEMO alias. It opens the
// program's own main window and tools and acts on them as a person does,
// through their controls found by name: it picks DEMO, opens the link
// editor, then chooses CUSTOMER and ORDERS, adds a condition, picks the
// fields to view and runs the statement. Each window is saved as a PNG when
// it shows what the README says. Every question is answered OK; a message
// means the road went wrong, and the tour ends with status 1.
#include "app/programtools.h"

#include "platform/application.h"
#include "platform/modalrun.h"
#include "platform/prompter.h"
#include "shell/mainwindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// Answers every question with OK and keeps every message.
class TourPrompter : public platform::Prompter {
public:
    // Filled by inform() and checked by save() before each picture. Nothing empties it, so one
    // message stops every later picture too.
    QStringList messages;

    void inform(const QString& text, platform::MessageKind) override { messages << text; }
    bool confirm(const QString&, platform::MessageKind) override { return true; }
    std::optional<QString> askPassword(const QString&) override { return std::nullopt; }
    std::optional<QString> askSaveFileName(const platform::SaveFileRequest&) override { return std::nullopt; }
};

// Searches the whole tree of children for an objectName and a type. T may be a base class:
// QAbstractButton finds push buttons and radio buttons alike. The window still owns the control,
// so the reference is good only while the window lives.
template <typename T> T& control(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        QStringList names;
        // The names of all children of type T go into the error, so that a renamed control can be
        // told from an absent one.
        for (const QObject* child : window.findChildren<T*>())
            names << child->objectName();
        throw std::runtime_error(std::string("no control ") + name + " in " + window.objectName().toStdString() +
                                 " among " + names.join(QLatin1Char(' ')).toStdString());
    }
    return *found;
}

// Lets the window lay itself out and paint before it is taken.
void settle()
{
    // qWait() runs the event loop while it waits; a plain sleep would leave the layout and paint
    // events undone.
    QTest::qWait(400);
}

class Tour {
public:
    Tour(const QString& folder, TourPrompter& prompter) : folder_(folder), prompter_(prompter) { }

    // Stands in for the modal run of a tool. show() does not block, so the handler chosen by
    // objectName can click through the window here, and the caller gets the dialog's result as it
    // would from exec().
    int dialog(QDialog& dialog)
    {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            throw std::runtime_error("a tool was not shown: " + dialog.objectName().toStdString());
        settle();
        const QString name = dialog.objectName();
        if (name == QLatin1String("LinkFrm"))
            linkEditor(dialog);
        else if (name == QLatin1String("DBDlg"))
            chooser(dialog);
        else if (name == QLatin1String("MSqlDlg"))
            designer(dialog);
        else
            throw std::runtime_error("an unexpected window: " + name.toStdString());
        // The clicks made by the handler decide this value; a dialog that was never accepted gives
        // 0, which is Rejected.
        const int result = dialog.result();
        dialog.hide();
        return result;
    }

    void save(QWidget& window, const char* name)
    {
        // Waiting comes before the check, so a message raised by events still in the queue also
        // stops the picture.
        settle();
        if (!prompter_.messages.isEmpty())
            throw std::runtime_error("a message before " + std::string(name) + ": " +
                                     prompter_.messages.join(QStringLiteral(" / ")).toStdString());
        // Folder "/tmp/shots" and name "main-window" give "/tmp/shots/main-window.png"; the suffix
        // selects the PNG format. The folder must exist, as save() does not create it.
        const QString path = folder_ + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
        if (!window.grab().save(path))
            throw std::runtime_error("cannot write " + path.toStdString());
        std::printf("%s\n", qPrintable(path));
    }

private:
    void linkEditor(QDialog& editor)
    {
        save(editor, "link-editor");
        control<QAbstractButton>(editor, "CancelBt").click();
    }

    void chooser(QDialog& chooser)
    {
        auto& tables = control<QAbstractItemView>(chooser, "SrcList");
        for (const char* table : {"CUSTOMER", "ORDERS"})
            select(tables, QString::fromLatin1(table));
        control<QAbstractButton>(chooser, "IncludeBtn").click();
        settle();
        control<QAbstractButton>(chooser, "OKBtn").click();
    }

    // OKBtn serves as the step button: it is clicked after each of the three pictures, and the
    // last click ends the run. The two lists are looked up once and used again after the first
    // step.
    void designer(QDialog& designer)
    {
        // A condition on CUSTOMER's country, "Equal to..." UK.
        auto& customer = control<QListWidget>(designer, "CUSTOMERL");
        auto& orders = control<QListWidget>(designer, "ORDERSL");
        pick(customer, {"Country"});
        QTest::keyClick(&customer, Qt::Key_Return);
        // The kind is chosen before the search for an edit, because the search goes by what is
        // visible after this click.
        control<QAbstractButton>(designer, "RdBtItem1").click();
        // The value goes into the edit the kind shows.
        QLineEdit* value = nullptr;
        // isVisible() is false for an edit whose parent page is hidden, which leaves out the edits
        // of other kinds and steps. The loop runs to the end, so the last match is taken.
        for (QLineEdit* edit : designer.findChildren<QLineEdit*>()) {
            if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly())
                value = edit;
        }
        if (value == nullptr)
            throw std::runtime_error("no edit for the condition's value");
        // Typing key by key passes through the edit's validator and sends textEdited, which
        // setText() would not.
        QTest::keyClicks(value, QStringLiteral("UK"));
        save(designer, "designer-conditions");

        auto& next = control<QAbstractButton>(designer, "OKBtn");
        next.click();
        pick(customer, {"Company", "City"});
        QTest::keyClick(&customer, Qt::Key_Return);
        pick(orders, {"OrderNo", "SaleDate", "AmountPaid"});
        QTest::keyClick(&orders, Qt::Key_Return);
        save(designer, "designer-fields");

        next.click();
        save(designer, "designer-result");
        next.click();
    }

    static void select(QAbstractItemView& view, const QString& text)
    {
        // MatchFixedString compares the whole text without regard to case; the search covers the
        // top-level rows of column 0 and stops at the first hit.
        const QModelIndexList found =
            view.model()->match(view.model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchFixedString);
        if (found.isEmpty())
            throw std::runtime_error("no item " + text.toStdString());
        // Select without Clear adds to the selection, so CUSTOMER stays selected when ORDERS
        // follows.
        view.selectionModel()->setCurrentIndex(found.first(), QItemSelectionModel::Select);
    }

    // Makes the given fields the list's whole selection. Clearing first matters for CUSTOMERL,
    // which is picked from twice: "Country" must be gone before "Company" and "City" are taken.
    // Names must match in case as well.
    static void pick(QListWidget& list, std::initializer_list<const char*> fields)
    {
        list.clearSelection();
        list.setFocus();
        for (const char* field : fields) {
            const QList<QListWidgetItem*> items = list.findItems(QString::fromLatin1(field), Qt::MatchExactly);
            if (items.isEmpty())
                throw std::runtime_error(std::string("no field ") + field + " in " + list.objectName().toStdString());
            items.first()->setSelected(true);
        }
    }

    QString folder_;
    TourPrompter& prompter_;
};

} // namespace

int main(int argc, char** argv)
{
    platform::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brindor"));
    // The program's name counts as the first argument, so 2 means exactly one folder.
    if (QCoreApplication::arguments().size() != 2) {
        std::fputs("usage: brindor-screenshot-tour FOLDER\n", stderr);
        return 2;
    }
    const QString folder = QDir(QCoreApplication::arguments().at(1)).absolutePath();
    TourPrompter prompter;
    const platform::ScopedPrompter prompts(prompter);
    Tour tour(folder, prompter);
    std::optional<std::string> failure;
    // The runner refers to tour and failure, and is declared after them so that it is destroyed
    // first. Errors are caught inside it, which keeps exceptions from passing through the Qt click
    // handling that opened the dialog; the tool just sees Rejected.
    const platform::ScopedModalRunner runner([&](QDialog& dialog) {
        try {
            return tour.dialog(dialog);
        } catch (const std::exception& error) {
            failure = error.what();
            return int(QDialog::Rejected);
        }
    });
    try {
        shell::TForm1 mainWindow(programTools());
        mainWindow.show();
        if (!QTest::qWaitForWindowExposed(&mainWindow))
            throw std::runtime_error("the main window was not shown");
        auto& aliases = control<QComboBox>(mainWindow, "AliBox");
        aliases.setCurrentIndex(aliases.findText(QStringLiteral("DEMO")));
        // setCurrentIndex() does not send activated, which QComboBox keeps for a choice by the
        // user, so it is sent by hand.
        emit aliases.activated(aliases.currentIndex());
        tour.save(mainWindow, "main-window");
        control<QAbstractButton>(mainWindow, "CretLnkBt").click();
        // A failure within a tool does not throw here, it is only recorded; without this test the
        // next tool would open after a failed one.
        if (!failure)
            control<QAbstractButton>(mainWindow, "MkSqlBt").click();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure) {
        std::fprintf(stderr, "brindor-screenshot-tour: %s\n", failure->c_str());
        return 1;
    }
    return 0;
}
