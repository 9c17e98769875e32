// FindJoins and AddJoinTables over the link file's shared reader.
#include "joinfinder.h"

#include "engine/namehelpers.h"
#include "query/linkfile.h"

namespace designer {

bool FindJoins(DesignerState& state)
{
    std::vector<links::StoredLink> found;
    return FindJoins(state, found);
}

bool FindJoins(DesignerState& state, std::vector<links::StoredLink>& found)
{
    const links::LinkFileReader reader(links::linkFilePath(state.alias));
    return FindJoins(state, reader, found);
}

bool FindJoins(DesignerState& state, const links::LinkFileReader& reader, std::vector<links::StoredLink>& found)
{
    bool connected = true;
    // Tables that the paths bring in are not visited themselves.
    const QStringList chosen = state.tables;
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        const QString& section = chosen.at(i);
        if (!reader.hasKeys(section)) {
            connected = false;
            continue;
        }
        for (qsizetype j = 0; j < chosen.size(); ++j) {
            if (j == i)
                continue;
            bool anyJoin = false;
            for (const QString& value : reader.paths(section, chosen.at(j))) {
                // The reader leaves out every piece that is not a whole link
                // text, so a piece without "@" never becomes a join.
                for (links::StoredLink& link : links::LinkFileReader::storedLinks(value)) {
                    anyJoin = true;
                    int index = -1;
                    if (engine::FindInList(state.joins, link.joinText, index))
                        continue;
                    state.joins.append(link.joinText);
                    AddJoinTables(state, link.joinText);
                    found.push_back(std::move(link));
                }
            }
            // Values that hold no usable link connect nothing: the statement
            // would otherwise run without the join between the two tables.
            if (!anyJoin)
                connected = false;
        }
    }
    return connected;
}

void AddJoinTables(DesignerState& state, const QString& joinText)
{
    const qsizetype point = joinText.indexOf(QLatin1Char('.'));
    const QString first = point < 0 ? joinText : joinText.left(point);
    const qsizetype equals = joinText.indexOf(QLatin1Char('='));
    QString second;
    if (equals >= 0) {
        const QString rest = joinText.mid(equals + 1);
        const qsizetype next = rest.indexOf(QLatin1Char('.'));
        second = next < 0 ? rest : rest.left(next);
    }
    for (const QString& table : {first, second}) {
        int index = -1;
        if (!table.isEmpty() && !engine::FindInList(state.tables, table, index))
            state.tables.append(table);
    }
}

} // namespace designer
