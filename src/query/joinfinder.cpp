// FindJoins over the link file's shared reader.
#include "joinfinder.h"

#include "linkfile.h"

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
            for (const QString& value : reader.paths(section, chosen.at(j))) {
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
