// buildStatement and runStatement: the statement of the designer built over
// ASKPRM.DB and run with a progress dialog.
#include "statementrun.h"

#include "engine/engineerror.h"
#include "engine/sql/localsql.h"
#include "engine/sql/resultmodel.h"
#include "engine/tables/table.h"
#include "query/conditiontable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

namespace designer {

// Works in three passes over the table: read all rows and build from them, write the checked rows
// back, then place the cursor. The passes pair list positions with table positions, so the order
// of the rows must not change between them.
builder::Statement buildStatement(const query::QueryDesign& design, engine::Table& conditionRows)
{
    if (!conditionRows.isOpen())
        conditionRows.open();
    if (conditionRows.isEditing())
        conditionRows.post();
    const QList<query::ConditionRow> rows = query::readConditionRows(conditionRows);
    const builder::Statement statement =
        builder::BuildSelect(design, rows, builder::FieldTypes::read(design.alias(), builder::conditionTables(rows)));
    const QList<query::ConditionRow> kept = builder::rowsAfterBuild(rows, statement);
    conditionRows.first();
    // Only the rows the builder checked are rewritten. With checkedRows 3 in a table of five, rows
    // 0 to 2 get their kept values and the last two stay as the user typed them.
    for (int row = 0; row < statement.checkedRows && !conditionRows.eof(); ++row) {
        query::updateValues(conditionRows, kept.at(row));
        conditionRows.next();
    }
    // The refused row is where the user mends it; otherwise the cursor is
    // past the last row, as after a walk over them all.
    const int stop = statement.refusal ? statement.refusal->row : int(rows.size());
    // A refusal at row 2 takes two steps from the first row and stops on the third. Without a
    // refusal, four rows take four steps.
    conditionRows.first();
    for (int row = 0; row < stop && !conditionRows.eof(); ++row)
        conditionRows.next();
    return statement;
}

// The engine calls the progress function while it works; that function shows the dialog, keeps it
// responsive and passes Cancel back as false. The call blocks until the run ends, and the caller
// owns the returned model.
std::unique_ptr<engine::sql::ResultModel> runStatement(const QStringList& lines, const QString& alias, QWidget* parent,
                                                       int delayMs)
{
    QProgressDialog dialog(QStringLiteral("Running the query..."), QStringLiteral("Cancel"), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("QueryProgress"));
    dialog.setWindowTitle(QStringLiteral("Creating a query"));
    dialog.setWindowModality(Qt::WindowModal);
    // Each table's count can reach the maximum, at which the dialog would by default reset and
    // hide itself. Both are off so that it stays up from one table to the next.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Shown by hand below, so that a quick run shows nothing at all.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    // Stops the timer by which the dialog would otherwise show itself.
    dialog.reset();
    dialog.hide();
    QElapsedTimer clock;
    clock.start();
    const auto progress = [&](const engine::sql::QueryProgress& step) {
        // The time is checked only when the engine reports a step, so the dialog appears at the
        // first report after delayMs, not exactly at it.
        if (!dialog.isVisible() && clock.elapsed() >= delayMs)
            dialog.show();
        if (dialog.isVisible()) {
            if (step.stage == engine::sql::QueryProgress::Stage::Loading) {
                dialog.setLabelText(QStringLiteral("Loading the table %1...").arg(step.table));
                // The dialog counts in int. A total of zero or one beyond int leaves the range as
                // it was, and done is capped at total: 120 of 100 shows as 100.
                if (step.total > 0 && step.total <= std::numeric_limits<int>::max()) {
                    dialog.setRange(0, int(step.total));
                    dialog.setValue(int(qMin(step.done, step.total)));
                }
            } else {
                dialog.setLabelText(QStringLiteral("Running the query..."));
                // An equal minimum and maximum turn the bar into a busy indicator, as running
                // gives no count.
                dialog.setRange(0, 0);
            }
            // Without this a click on Cancel would not be handled while the engine holds the
            // thread.
            QApplication::processEvents();
        }
        return !dialog.wasCanceled();
    };
    auto result = engine::sql::sessionLocalSql().runOnAlias(lines.join(QStringLiteral("\r\n")), alias, progress);
    return std::make_unique<engine::sql::ResultModel>(std::move(result));
}

} // namespace designer
