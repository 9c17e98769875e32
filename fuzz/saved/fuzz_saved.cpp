// A saved query of any texts through what brindor-query --saved does with
// it: its record written to SAVLOD.DB and loaded back, its condition lines
// and fields read, its joins found in the link file, its statement built by
// the designer's builder and run by the local SQL on a small alias. A
// refusal (EngineError) is an answer; a crash, a hang or a sanitizer report
// is a finding.
#include "savedfuzzalias.h"
#include "savedfuzzinput.h"

#include "builder/buildselect.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "engine/sql/localsql.h"
#include "engine/sql/queryresult.h"
#include "saved/savedquery.h"
#include "saved/savedquerystatement.h"
#include "saved/savedquerytable.h"

#include <QCoreApplication>

#include <cstdint>

namespace {

class QuietWarnings : public engine::WarningSink {
public:
    void warn(const QString&) override { }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_saved";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static QuietWarnings quiet;
    engine::session().setWarningSink(&quiet);
    static const QString work = savedfuzz::makeFuzzAlias();
    static engine::Table savedQueries;
    if (!savedQueries.isOpen()) {
        saved::ensureSavedQueryTable(work);
        savedQueries.setDatabaseName(work);
        savedQueries.setTableName(QStringLiteral("SAVLOD.DB"));
        savedQueries.open();
    }

    const saved::SavedQuery query =
        savedfuzz::decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        savedQueries.emptyTable();
        saved::writeSavedQuery(savedQueries, query);
        const saved::SavedStatement statement = saved::savedQueryStatement(work, query.name);
        engine::sql::LocalSql sql;
        const auto result = sql.runOnAlias(builder::statementText(statement.lines), statement.alias);
        result->readRows(0, 64);
    } catch (const engine::EngineError&) {
        savedQueries.cancel();
    }
    return 0;
}
