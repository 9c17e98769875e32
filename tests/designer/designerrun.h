// The designer run as a user meets it, for the tests of its window: opened
// by OpenDesigner on tables of the fixture alias, a script acting on the
// shown window, the naming dialogs it opens answered from a queue, and the
// window's controls found by their objectNames.
#pragma once

#include "designerfixtures.h"

#include "chooser/tablechooser.h"
#include "designer/designerdiagram.h"
#include "designer/designerwindow.h"
#include "diagram/scrolllistbox.h"
#include "platform/modalrun.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>

#include <functional>

namespace designerfixtures {

// The control of that objectName; a missing one ends the test program.
template <typename T> T* child(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr)
        qFatal("no control %s", name);
    return found;
}

// The field list of the table's box in the designer's diagram, or null.
inline diagram::TScrollEngListBox* boxList(designer::TMSqlDlg& window, const QString& table)
{
    for (const designer::DesignerDiagram::Box& box : window.diagram().boxes()) {
        if (box.table == table)
            return box.list;
    }
    return nullptr;
}

// Answers a naming, loading or deleting dialog: acts in it as the user does
// and names the button that closes it.
using DialogScript = std::function<QString(chooser::TDBDlg&)>;

class DesignerRun {
public:
    QList<DialogScript> dialogs;

    // Opens the designer and runs the script while the window shows; answers
    // whether it was shown. A window the script left open ends with -1.
    bool run(const QStringList& tables, const std::function<void(designer::TMSqlDlg&)>& script,
             const QString& aliasName = alias)
    {
        bool shown = false;
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            if (auto* naming = dynamic_cast<chooser::TDBDlg*>(&dialog)) {
                naming->show();
                const QString button = dialogs.isEmpty() ? QStringLiteral("CancelBt") : dialogs.takeFirst()(*naming);
                if (auto* pressed = naming->findChild<QPushButton*>(button); pressed && pressed->isEnabled())
                    pressed->click();
                return naming->result();
            }
            auto& window = dynamic_cast<designer::TMSqlDlg&>(dialog);
            shown = true;
            window.show();
            QCoreApplication::processEvents();
            script(window);
            const bool stillOpen = window.isVisible();
            window.hide();
            return stillOpen ? -1 : window.result();
        });
        designer::OpenDesigner(aliasName, tables);
        return shown;
    }
};

inline bool runDesigner(const QStringList& tables, const std::function<void(designer::TMSqlDlg&)>& script,
                        const QString& aliasName = alias)
{
    return DesignerRun().run(tables, script, aliasName);
}

} // namespace designerfixtures
