// exportRows: the export of a result as a person starts it: the choices
// (ExportOptionsDialog, through the modal-run seam), the file's name (the
// prompter's save-file dialog), then the rows written behind a progress
// dialog with Cancel that shows once the export takes longer than delayMs.
// The rows are read from the engine's result, in the statement's order.
#pragma once

#include "export/exportoptions.h"

class QString;
class QWidget;

namespace engine::sql {
class QueryResult;
}

namespace resultview {

// True once the file is written. False when the user cancelled a step
// (the choices, the name, or the progress). The choices made are kept in
// `options` for the next export. Failures are the engine's EngineError.
// aliasCodePage: the code page the result's alias names, offered as a choice; 0 for none.
bool exportRows(const engine::sql::QueryResult& result, resultexport::ExportOptions& options, int aliasCodePage,
                QWidget* parent, int delayMs);

// The code page an alias names for its tables (CODEPAGE=); 0 when it names
// none, for an alias on a server, and for a name that is no alias.
int codePageOfAlias(const QString& alias);

} // namespace resultview
