// SqlWindow, the SQL window of an alias, and OpenSqlWindow, which opens it
// from the main window. The user writes any statement the local SQL runs,
// with the alias's table and field names completed, runs it (F5 or
// Ctrl+Enter) into a result grid with its count, behind the designer's
// progress dialog with Cancel, opens and saves it as a .SQL file or by name
// beside the designed queries (a text query, saved/textquerytable.h). An
// engine's error is shown below the editor and its place marked in the
// text, which stays as the user wrote it.
#pragma once

#include <QDialog>
#include <memory>

class QLabel;

namespace engine::sql {
class ResultModel;
}

namespace resultview {
class ResultGrid;
}

namespace sqleditor {
class FindReplaceBar;
class SqlEditor;
} // namespace sqleditor

namespace sqlwindow {

// Opens the SQL window on the alias; returns when it is closed.
void OpenSqlWindow(const QString& alias);

class SqlWindow : public QDialog {
    Q_OBJECT
public:
    explicit SqlWindow(const QString& alias, QWidget* parent = nullptr);
    ~SqlWindow() override;

    const QString& alias() const { return alias_; }
    sqleditor::SqlEditor& editor() const { return *editor_; }
    sqleditor::FindReplaceBar& findBar() const { return *findBar_; }
    // The file the statement was opened from or last saved to; empty when none.
    const QString& fileName() const { return fileName_; }

    // Runs the editor's text; false when it did not run (an error, shown in
    // the window, or Cancel).
    bool execute();
    // Opens a .SQL file into the editor; false when the user cancelled.
    bool openFile();
    bool openFile(const QString& path);
    // Saves to the file the text came from, or asks for one as saveFileAs.
    bool saveFile();
    bool saveFileAs();

    // Saves the statement by name as a text query of the working directory,
    // beside the designed queries; asks before replacing one. False when the
    // user cancelled. A name a designed query has is refused (EngineError).
    bool saveAsQuery();
    bool saveAsQuery(const QString& name);
    // Opens a text query saved on the alias; false when cancelled or none.
    bool openQuery();
    bool openQuery(const QString& name);
    // The name of the text query the statement was opened as or saved as.
    const QString& queryName() const { return queryName_; }

    // The milliseconds a run takes before its progress dialog shows.
    void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

private:
    void buildMenus();
    void showResult(std::unique_ptr<engine::sql::ResultModel> model);
    void showError(const QString& message);
    void updateTitle();
    bool saveTo(const QString& path);
    // The names of the working directory's text queries on this alias.
    QStringList aliasQueryNames() const;

    QString alias_;
    sqleditor::SqlEditor* editor_;
    sqleditor::FindReplaceBar* findBar_;
    resultview::ResultGrid* grid_;
    QLabel* count_;
    QLabel* error_;
    std::unique_ptr<engine::sql::ResultModel> result_;
    QString fileName_;
    QString queryName_;
    int progressDelayMs_ = 400;
};

} // namespace sqlwindow
