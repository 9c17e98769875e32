// Opening the link editor: the time from OpenLinkEditor until its window is
// shown, for aliases of 30, 100 and 300 tables with two links a table,
// divided by the time of building and showing the same number of plain list
// widgets holding the same field names, both measured in this run (best of
// several rounds). Then the time of paging the diagram's scroll box from
// top to bottom against paging the plain lists, for 300 tables.
#include "links/linkeditor.h"
#include "links/linkeditorfixtures.h"
#include "platform/modalrun.h"
#include "query/linkfile.h"
#include "support/scriptedprompter.h"
#include "support/testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
