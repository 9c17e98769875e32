// exportRows: the choices, the name, the progress.
#include "exportcommand.h"

#include "exportoptionsdialog.h"

#include "engine/aliasregistry.h"
#include "engine/engineerror.h"
#include "engine/sql/queryresult.h"
#include "export/resultexport.h"
#include "platform/modalrun.h"
#include "platform/prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <limits>

namespace resultview {

int codePageOfAlias(const QString& alias)
{
    try {
        // A server alias is answered before its directory is asked for. An EngineError from any of
        // these calls ends in 0 as well, so the caller sees no difference between "no code page"
        // and "no such alias".
        return engine::isServerAlias(alias) ? 0 : engine::codePageOfAliasFolder(engine::aliasDirectory(alias));
    } catch (const engine::EngineError&) {
        // Not an alias of the registry (any longer): it names no code page.
        return 0;
    }
}

bool exportRows(const engine::sql::QueryResult& result, resultexport::ExportOptions& options, int aliasCodePage,
                QWidget* parent, int delayMs)
{
    ExportOptionsDialog choices(options, aliasCodePage, parent);
    choices.setObjectName(QStringLiteral("ExportOptions"));
    if (platform::runModal(choices) != QDialog::Accepted)
        return false;
    // The choices are stored before the name is asked for, so they are kept even when the user
    // then cancels the save dialog or the export.
    options = choices.options();
    platform::SaveFileRequest request;
    request.title = QStringLiteral("Export the rows");
    request.defaultSuffix = resultexport::formatSuffix(options.format);
    request.filter = resultexport::formatFilter(options.format);
    request.initialName = QStringLiteral("rows.") + request.defaultSuffix;
    const std::optional<QString> path = platform::prompter().askSaveFileName(request);
    if (!path)
        return false;

    QProgressDialog progress(QStringLiteral("Exporting the rows..."), QStringLiteral("Cancel"), 0, 0, parent);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(QStringLiteral("Export the rows"));
    progress.setWindowModality(Qt::WindowModal);
    // Without these two settings the dialog would reset and hide itself as soon as the value
    // reached the maximum, while the export may still be running.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Shown by hand, so that a quick export shows nothing at all.
    progress.setMinimumDuration(std::numeric_limits<int>::max());
    // The constructor starts the dialog's own timer for showing itself, and reset stops it. From
    // here only the callback below shows the dialog.
    progress.reset();
    progress.hide();
    // The number of rows is used only when it is final. Otherwise the range stays 0 to 0, which Qt
    // draws as a busy bar without a percentage. A total too large for int is treated the same way.
    const qint64 total = result.complete() ? result.rowCount() : 0;
    if (total > 0 && total <= std::numeric_limits<int>::max())
        progress.setRange(0, int(total));
    QElapsedTimer clock;
    clock.start();
    // Passed to exportResult, this takes the count of rows written and returns false once Cancel
    // was pressed. The delay is checked only when it is called, so the dialog can appear later
    // than delayMs but not sooner.
    const auto told = [&](qint64 written) {
        if (!progress.isVisible() && clock.elapsed() >= delayMs)
            progress.show();
        if (progress.isVisible()) {
            if (progress.maximum() > 0)
                progress.setValue(int(qMin<qint64>(written, progress.maximum())));
            progress.setLabelText(QStringLiteral("Exporting the rows... %1").arg(written));
            // The callback touches widgets, so it runs on the window's thread, where the export
            // keeps the event loop waiting. Handling events here lets the dialog repaint and a
            // click on Cancel reach wasCanceled().
            QApplication::processEvents();
        }
        return !progress.wasCanceled();
    };
    try {
        // Only a cancellation becomes false. Other errors leave this function for the caller, and
        // the progress dialog goes with the stack.
        resultexport::exportResult(result, *path, options, told);
    } catch (const engine::CancelledError&) {
        return false;
    }
    return true;
}

} // namespace resultview
