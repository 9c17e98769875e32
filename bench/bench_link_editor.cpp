// Opening the link editor: the time from OpenLinkEditor until its window is
// shown, for aliases of 30, 100 and 300 tables with two links a table,
// divided by the time of building and showing the same number of plain list
// widgets holding the same field names, both measured in this run (best of
// several rounds). Then the time of paging the diagram's scroll box from
// top to bottom against paging the plain lists, for 300 tables.
//
// Link suggestions: the time of suggesting the links of 300 Paradox tables
// (keys, references by key name, same-name text fields, 40 records each)
// divided by the editor's own open time for the same tables, both in this
// run. Then, on real tables, how many of their relations are suggested and
// how many suggestions are false (BENCH_LIST=1 prints every suggestion):
//   - DEMO: its relations are the links of its own link file, which the
//     sample-table tool writes with the tables; the tables are copied to a
//     folder without it;
//   - ../shared/corpus/paradox/joins: the rule of fk4.val (fk4.FK1, fk4.FK to
//     two.ID1, two.ID2), as the corpus describes it and its bytes say;
//   - ../shared/corpus/paradox/areas: ZIPCODES.State holds the codes of
//     STATES.Abv (read from the data), the only relation between them;
//   - ../shared/corpus/dbase: tables of unrelated sources, no relation.
#include "engine/aliasregistry.h"
#include "engine/links/linksuggestions.h"
#include "engine/tables/tableservices.h"
#include "links/linkeditor.h"
#include "links/linkeditorfixtures.h"
#include "platform/modalrun.h"
#include "query/linkfile.h"
#include "query/linktext.h"
#include "support/corpus.h"
#include "support/scriptedprompter.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int fieldsPerTable = 8;
constexpr int rounds = 5;

// Pages the area from its top to its bottom, painting after every step.
double pageThrough(QScrollArea& area)
{
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        area.viewport()->repaint();
        QCoreApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

struct Timing {
    double open = 1e9;
    double scroll = 1e9;
};

Timing editorSeconds(int tableCount)
{
    testsupport::TestEnvironment environment;
    const QString directory =
        testsupport::makeAliasFolder(environment, QStringLiteral("ALIAS"), QStringLiteral("tables-ALIAS"));
    QStringList tables;
    for (int i = 0; i < tableCount; ++i) {
        tables << linkfixtures::groupTableName(i);
        linkfixtures::writeDbfTable(directory + QLatin1Char('/') + tables.last() + QStringLiteral(".dbf"),
                                    linkfixtures::textFields(fieldsPerTable));
    }
    QStringList links = linkfixtures::groupLinks(tableCount, fieldsPerTable);
    links::SaveLinks(QStringLiteral("ALIAS"), tables, links);
    testsupport::ScriptedPrompter prompter;

    Timing best;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        double seconds = 0;
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            dialog.show();
            QCoreApplication::processEvents();
            seconds = double(timer.nsecsElapsed()) / 1e9;
            best.scroll = std::min(best.scroll, pageThrough(*dialog.findChild<QScrollArea*>(QStringLiteral("Sb"))));
            return 0;
        });
        timer.start();
        links::OpenLinkEditor(QStringLiteral("ALIAS"));
        if (!prompter.records.isEmpty()) {
            std::fprintf(stderr, "bench_link_editor: unexpected message %s\n",
                         qPrintable(prompter.records.first().text));
            std::exit(1);
        }
        best.open = std::min(best.open, seconds);
    }
    return best;
}

Timing plainListsSeconds(int tableCount)
{
    Timing best;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        auto area = std::make_unique<QScrollArea>();
        auto* client = new QWidget;
        for (int i = 0; i < tableCount; ++i) {
            auto* list = new QListWidget(client);
            list->setGeometry(55 + 140 * (i % 4), 30 + 127 * (i / 4), 100, 97);
            QStringList names;
            for (int f = 0; f < fieldsPerTable; ++f)
                names << QStringLiteral("F%1").arg(f);
            list->addItems(names);
        }
        client->resize(660, 127 * (tableCount / 4 + 1));
        area->setWidget(client);
        area->setWindowState(Qt::WindowMaximized);
        area->show();
        QCoreApplication::processEvents();
        best.open = std::min(best.open, double(timer.nsecsElapsed()) / 1e9);
        best.scroll = std::min(best.scroll, pageThrough(*area));
    }
    return best;
}

constexpr int suggestionTables = 300;
constexpr int recordsPerTable = 40;

// 300 keyed Paradox tables in groups of ten: table i is keyed by No<i> and
// refers to the next two tables of its group by their key names; all share
// the text fields Name, City and Code.
QString makeSuggestionAlias(const testsupport::TestEnvironment& environment)
{
    const QString directory =
        testsupport::makeAliasFolder(environment, QStringLiteral("KEYS"), QStringLiteral("tables-KEYS"));
    QStringList tables;
    for (int i = 0; i < suggestionTables; ++i) {
        const int group = i / 10 * 10;
        const int first = group + (i - group + 1) % 10;
        const int second = group + (i - group + 2) % 10;
        using engine::FieldType;
        const QList<engine::FieldInfo> fields{
            testsupport::field(QStringLiteral("No%1").arg(i), FieldType::Integer),
            testsupport::field(QStringLiteral("No%1").arg(first), FieldType::Integer),
            testsupport::field(QStringLiteral("No%1").arg(second), FieldType::Integer),
            testsupport::field(QStringLiteral("Name"), FieldType::String, 20),
            testsupport::field(QStringLiteral("City"), FieldType::String, 20),
            testsupport::field(QStringLiteral("Code"), FieldType::String, 6)};
        QList<QVariantList> rows;
        for (int r = 0; r < recordsPerTable; ++r)
            rows.append({r + 1, (r * 7) % recordsPerTable + 1, (r * 3) % recordsPerTable + 1,
                         QStringLiteral("name %1 %2").arg(i).arg(r), QStringLiteral("city %1").arg(r % 9),
                         QStringLiteral("C%1").arg((r + i) % 50)});
        tables << linkfixtures::groupTableName(i);
        testsupport::makeTable(directory, tables.last() + QStringLiteral(".db"), fields, 1, rows);
    }
    QStringList none;
    links::SaveLinks(QStringLiteral("KEYS"), tables, none); // a link file: the editor opens without suggesting
    return directory;
}

double openSeconds(const QString& alias)
{
    testsupport::ScriptedPrompter prompter;
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        double seconds = 0;
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            dialog.show();
            QCoreApplication::processEvents();
            seconds = double(timer.nsecsElapsed()) / 1e9;
            return 0;
        });
        timer.start();
        links::OpenLinkEditor(alias);
        best = std::min(best, seconds);
    }
    return best;
}

double suggestSeconds(const QString& alias, qsizetype& count)
{
    const QStringList tables = engine::listDistinctTables(alias).names;
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        count = engine::links::suggestAliasLinks(alias, tables).size();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

QString pairOf(QString a, QString b)
{
    a = a.toCaseFolded();
    b = b.toCaseFolded();
    return a < b ? a + QLatin1Char('=') + b : b + QLatin1Char('=') + a;
}

struct Score {
    int relations = 0;
    int found = 0;
    int suggestions = 0;
    int falseOnes = 0;
};

// The suggestions of the alias against its real relations (pairs of
// TABLE.FIELD), printed one a line when BENCH_LIST is set.
void score(const QString& alias, const QSet<QString>& relations, Score& total)
{
    const QList<engine::links::LinkSuggestion> suggestions =
        engine::links::suggestAliasLinks(alias, engine::listDistinctTables(alias).names);
    QSet<QString> found;
    for (const engine::links::LinkSuggestion& s : suggestions) {
        const QString pair =
            pairOf(s.table + QLatin1Char('.') + s.field, s.referredTable + QLatin1Char('.') + s.referredField);
        const bool real = relations.contains(pair);
        if (real)
            found.insert(pair);
        else
            ++total.falseOnes;
        if (!qEnvironmentVariableIsEmpty("BENCH_LIST"))
            std::fprintf(stderr, "%s %s: %s\n", qPrintable(alias), real ? "real " : "false", qPrintable(s.reason));
    }
    total.relations += int(relations.size());
    total.found += int(found.size());
    total.suggestions += int(suggestions.size());
}

void printScore(const char* name, const Score& score)
{
    std::printf("%s_relations: %d\n", name, score.relations);
    std::printf("%s_relations_suggested: %d\n", name, score.found);
    std::printf("%s_suggestions: %d\n", name, score.suggestions);
    std::printf("%s_false_suggestions: %d\n", name, score.falseOnes);
}

void measureRealTables()
{
    testsupport::TestEnvironment environment;
    // DEMO's tables without its link file, and its links as the relations.
    const QString demo = engine::aliasDirectory(QStringLiteral("DEMO"));
    const QStringList demoTables = engine::listDistinctTables(QStringLiteral("DEMO")).names;
    QSet<QString> demoRelations;
    for (const links::StoredLink& link : links::LoadStoredLinks(QStringLiteral("DEMO"), demoTables)) {
        if (const std::optional<query::LinkText> ends = query::LinkText::parseLink(link.linkText))
            demoRelations.insert(pairOf(ends->first.table + QLatin1Char('.') + ends->first.field,
                                        ends->second.table + QLatin1Char('.') + ends->second.field));
    }
    const QString copy = environment.makeDirectory(QStringLiteral("demo-copy"));
    for (const QString& file : QDir(demo).entryList(QDir::Files))
        if (!file.endsWith(QStringLiteral(".INI"), Qt::CaseInsensitive))
            QFile::copy(QDir(demo).filePath(file), QDir(copy).filePath(file));
    const QString paradox = testsupport::corpusDirectory(QStringLiteral("paradox"));
    const QString dbase = testsupport::corpusDirectory(QStringLiteral("dbase"));
    if (paradox.isEmpty() || dbase.isEmpty()) {
        std::fprintf(stderr, "bench_link_editor: the corpus (../shared/corpus) is not here\n");
        std::exit(1);
    }
    environment.writeAliasFile(
        QStringLiteral("[SHOP]\nDRIVER=STANDARD\nPATH=%1\n[JOINS]\nDRIVER=STANDARD\nPATH=%2/joins\n"
                       "[AREAS]\nDRIVER=STANDARD\nPATH=%2/areas\n[DBASE]\nDRIVER=STANDARD\nPATH=%3\n")
            .arg(copy, paradox, dbase));
    Score demoScore;
    score(QStringLiteral("SHOP"), demoRelations, demoScore);
    printScore("demo", demoScore);
    Score corpusScore;
    score(QStringLiteral("JOINS"), {pairOf("fk4.FK1", "two.ID1"), pairOf("fk4.FK", "two.ID2")}, corpusScore);
    score(QStringLiteral("AREAS"), {pairOf("ZIPCODES.State", "STATES.Abv")}, corpusScore);
    score(QStringLiteral("DBASE"), {}, corpusScore);
    printScore("corpus", corpusScore);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        testsupport::TestEnvironment environment;
        makeSuggestionAlias(environment);
        const double open = openSeconds(QStringLiteral("KEYS"));
        qsizetype count = 0;
        const double suggest = suggestSeconds(QStringLiteral("KEYS"), count);
        std::printf("suggest_300_tables_vs_editor_open: %.2f\n", suggest / open);
        std::printf("suggest_300_tables_ms: %.1f\n", suggest * 1000);
        std::printf("suggest_300_tables_suggestions: %lld\n", static_cast<long long>(count));
        std::printf("editor_open_300_keyed_tables_ms: %.1f\n", open * 1000);
    }
    measureRealTables();
    for (int tables : {30, 100, 300}) {
        const Timing editor = editorSeconds(tables);
        const Timing anchor = plainListsSeconds(tables);
        std::printf("open_%d_tables_vs_plain_lists: %.2f\n", tables, editor.open / anchor.open);
        std::printf("open_%d_tables_ms: %.1f\n", tables, editor.open * 1000);
        if (tables == 300) {
            std::printf("page_through_300_tables_vs_plain_lists: %.2f\n", editor.scroll / anchor.scroll);
            std::printf("page_through_300_tables_ms: %.1f\n", editor.scroll * 1000);
        }
    }
    return 0;
}
