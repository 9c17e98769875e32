// FindJoins over the link file's shared reader.
#include "joinfinder.h"

#include "linkfile.h"

#include "engine/engineerror.h"

namespace query {

bool FindJoins(QueryDesign& query)
{
    const links::LinkFileReader reader(links::linkFilePath(query.alias()));
    return FindJoins(query, reader);
}

bool FindJoins(QueryDesign& query, const links::LinkFileReader& reader)
{
    bool connected = true;
    // Tables that the paths bring in are not visited themselves.
    const QStringList chosen = query.tables();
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
            const QStringList paths = reader.paths(section, chosen.at(j));
            for (qsizetype n = 0; n < paths.size(); ++n) {
                const QString& value = paths.at(n);
                // A path that does not join the two tables would make the
                // statement a cross product; a damaged file is not guessed at.
                const QString fault = links::LinkFileReader::pathFault(value, section, chosen.at(j));
                if (!fault.isEmpty())
                    throw engine::EngineError(
                        QStringLiteral("The link file of alias %1 is damaged at [%2] %3.%4: %5. Make the links of "
                                       "these tables again in the link editor.")
                            .arg(query.alias(), section, chosen.at(j))
                            .arg(n + 1)
                            .arg(fault));
                // A piece that is not a whole link text never becomes a join.
                for (const links::StoredLink& stored : links::LinkFileReader::storedLinks(value)) {
                    anyJoin = true;
                    if (const std::optional<LinkText> join = LinkText::parseLink(stored.linkText))
                        query.addJoin(*join);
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

} // namespace query
