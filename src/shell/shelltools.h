// The tools the main window opens. The program wires the real ones; tests
// wire their own, so the main window is tested without opening a tool.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace shell {

struct ShellTools {
    // Opens the link editor for the alias; returns when it is closed.
    std::function<void(const QString& alias)> openLinkEditor;
    // Fills the list with the tables the user chose; false when the user cancelled.
    std::function<bool(const QString& alias, QStringList& tables)> chooseTables;
    // Opens the query designer on the chosen tables; returns when it is closed.
    std::function<void(const QString& alias, const QStringList& tables)> openDesigner;
    // Opens the SQL window on the alias; returns when it is closed.
    std::function<void(const QString& alias)> openSqlWindow;
};

} // namespace shell
