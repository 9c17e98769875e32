// The offer: the alias's suggestions narrowed to those connecting the chosen
// tables, written as the link editor writes drawn links.
#include "linkoffer.h"

#include "engine/links/linksuggestions.h"
#include "engine/tables/tableservices.h"
#include "links/linkeditor.h"
#include "platform/prompter.h"
#include "query/linkfile.h"
#include "query/linktext.h"

#include <QDateTime>
#include <QFileInfo>

namespace designer {
namespace {

// %1 takes the reasons of the suggestions, one on each line.
const QString acceptQuestion = QStringLiteral(
    "These suggested links would connect them:\n\n%1\n\n"
    "OK saves them and opens the designer.");
const QString editorQuestion = QStringLiteral("Open the link editor with the suggested links shown?");

} // namespace

// Answers true only after links were saved here or the link file changed while the editor was
// open. It does not test again whether the chosen tables are now connected.
bool OfferConnectingLinks(const QString& alias, const QStringList& chosen)
{
    const engine::DistinctTables listing = engine::listDistinctTables(alias);
    const std::vector<links::StoredLink> stored = links::LoadStoredLinks(alias, listing.names);
    QStringList linkTexts;
    QList<std::pair<QString, QString>> linked;
    for (const links::StoredLink& link : stored) {
        linkTexts.append(link.linkText);
        // A stored text that does not parse connects no tables here, but it stays in linkTexts and
        // is handed to SaveLinks with the others.
        if (const std::optional<query::LinkText> ends = query::LinkText::parseLink(link.linkText))
            linked.append({ends->first.table, ends->second.table});
    }
    const QList<engine::links::LinkSuggestion> connecting =
        engine::links::connectingSuggestions(engine::links::suggestAliasLinks(alias, listing.names), linked, chosen);
    if (connecting.isEmpty())
        return false;
    QStringList reasons;
    for (const engine::links::LinkSuggestion& suggestion : connecting)
        reasons.append(suggestion.reason);
    if (platform::prompter().confirm(acceptQuestion.arg(reasons.join(QLatin1Char('\n'))),
                                     platform::MessageKind::Confirmation)) {
        // As the link editor writes a drawn link of the two fields.
        const auto fileOf = [&](const QString& table) {
            // names and fileNames run in parallel, so one index serves both. A table missing from
            // the listing keeps its own name.
            const qsizetype i = listing.names.indexOf(table);
            return i < 0 ? table : listing.fileNames.at(i);
        };
        // The new links follow the stored ones, so SaveLinks receives both together.
        for (const engine::links::LinkSuggestion& s : connecting)
            linkTexts.append(query::linkTextOf(fileOf(s.table), s.field, fileOf(s.referredTable), s.referredField));
        links::SaveLinks(alias, listing.names, linkTexts);
        return true;
    }
    if (!platform::prompter().confirm(editorQuestion, platform::MessageKind::Confirmation))
        return false;
    const QString file = links::linkFilePath(alias);
    // Taken before the editor opens, because a change to the file is the only sign used to tell
    // that links were saved.
    const QDateTime before = QFileInfo(file).lastModified();
    const bool existed = QFileInfo::exists(file);
    links::OpenLinkEditorWithSuggestions(alias);
    // A file that is new counts as changed, and so does one with a different time. An untouched or
    // deleted file gives false.
    return QFileInfo::exists(file) && (!existed || QFileInfo(file).lastModified() != before);
}

} // namespace designer
