// bindTables: the tables of FROM, each found in the source by its name.
#include "compilerpasses.h"
#include "syntaxwalk.h"

namespace engine::sql {

// Looks up each FROM entry in the source in statement order, so a table's index in the result is
// its index in statement.tables. The first entry that is not found, or that repeats a letter, ends
// the pass with an error at that entry's position.
std::vector<BoundTable> bindTables(const SelectStatement& statement, const TableSource& source)
{
    std::vector<BoundTable> tables;
    for (const TableRef& ref : statement.tables) {
        std::optional<SourceTable> found = source.findTable(ref.name);
        if (!found) {
            const QString where = source.whereTablesAre();
            if (!where.isEmpty())
                failAt(QStringLiteral("There is no table %1 in %2 (dropped or renamed?)").arg(ref.name, where),
                       ref.position);
            failAt(QStringLiteral("Unknown table \"%1\"").arg(ref.name), ref.position);
        }
        BoundTable bound{std::move(*found), baseName(ref.name), ref.correlation};
        // Letters are compared without regard to case: FROM T1 a, T2 A fails at T2. Entries
        // without a letter are not compared.
        for (const BoundTable& earlier : tables) {
            if (!bound.correlation.isEmpty() &&
                earlier.correlation.compare(bound.correlation, Qt::CaseInsensitive) == 0)
                failAt(QStringLiteral("The table letter %1 is used twice").arg(bound.correlation), ref.position);
        }
        tables.push_back(std::move(bound));
    }
    return tables;
}

} // namespace engine::sql
