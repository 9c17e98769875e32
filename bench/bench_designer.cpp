// bench_designer: the query designer's two waits a user feels.
//
// open_N_vs_plain_lists: from OpenDesigner to the shown window for N chosen
// tables (5, 20, 60) on a chain of links (T000-T001-...), where the link
// file holds every pair's path; the anchor is building N plain list widgets
// with the same field names as items, in the same run.
//
// execute_vs_engine: from "Execute&" to the first rows shown in the grid for
// the three-table join of bench_query (1,000,000 orders, 100,000 customers,
// 10,000 parts, a range and a LIKE condition, ORDER BY), the tables already
// loaded; the anchor is the engine's own run of the statement the builder
// writes, with its first rows read.
#include "builder/buildselect.h"
#include "designer/conditionspage.h"
#include "designer/designerwindow.h"
#include "designer/statementrun.h"
#include "engine/engineerror.h"
#include "engine/paradox/paradoxtable.h"
#include "engine/sql/localsql.h"
#include "engine/sql/resultmodel.h"
#include "engine/tables/table.h"
#include "platform/modalrun.h"
#include "platform/prompter.h"
#include "query/linkfile.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace engine;

namespace {

// Every question answers OK and no message waits for a person.
class SilentPrompter : public platform::Prompter {
public:
    // Goes to stderr, so the printed name: value results on stdout stay free of messages.
    void inform(const QString& text, platform::MessageKind) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool confirm(const QString&, platform::MessageKind) override { return true; }
    // A request for a password or a file name gets an empty optional at once, so neither opens a
    // dialog.
    std::optional<QString> askPassword(const QString&) override { return std::nullopt; }
    std::optional<QString> askSaveFileName(const platform::SaveFileRequest&) override { return std::nullopt; }
};

FieldInfo field(const QString& name, FieldType type, int size = 0)
{
    FieldInfo info;
    info.name = name;
    info.type = type;
    info.size = size;
    return info;
}

// Sets just the .DB path and the field list; the rest of the paths and the layout keep their
// defaults. The directory must exist already, which main sees to with mkpath.
void writeParadox(const QString& directory, const QString& name, const QList<FieldInfo>& fields,
                  const QList<Record>& records)
{
    paradox::ParadoxOutputPaths paths;
    paths.db = directory + QLatin1Char('/') + name + QStringLiteral(".DB");
    paradox::ParadoxLayout layout;
    layout.fields = fields;
    paradox::writeParadoxTable(paths, layout, records);
}

// Takes a copy, so the caller's runs keep their order. Needs at least one value: 12, 9 and 30 sort
// to 9, 12, 30 and index 3 / 2 = 1 gives 12. An even count would give the upper of the two middle
// values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double elapsedMs(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The section names CHAIN and JOIN are the aliases main later hands to OpenDesigner, and
// configHome must be the folder main puts in XDG_CONFIG_HOME. A file that cannot be opened ends
// the run through main's handler.
void writeAliases(const QString& configHome, const QString& chainDirectory, const QString& joinDirectory)
{
    QDir().mkpath(configHome + QStringLiteral("/brindor"));
    QFile file(configHome + QStringLiteral("/brindor/aliases.ini"));
    if (!file.open(QIODevice::WriteOnly))
        throw EngineError(QStringLiteral("cannot write the alias file"));
    file.write(QStringLiteral("[CHAIN]\nDRIVER=STANDARD\nPATH=%1\n[JOIN]\nDRIVER=STANDARD\nPATH=%2\n")
                   .arg(chainDirectory, joinDirectory)
                   .toUtf8());
}

// Pads the number to three digits, so 7 gives T007 and 59 gives T059.
QString chainTable(int i)
{
    return QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Shared by the chain tables and the plain lists, so both sides of the comparison hold the same
// number of field names.
constexpr int chainFields = 8;

// 60 tables of eight fields, T000 - T001 - ... linked on F0 = F1.
void makeChain(const QString& directory, int count)
{
    QList<FieldInfo> fields;
    for (int f = 0; f < chainFields; ++f)
        fields << field(QStringLiteral("F%1").arg(f), FieldType::Integer);
    QStringList tables;
    QStringList links;
    for (int i = 0; i < count; ++i) {
        // No records are written: the opening is measured on empty tables.
        writeParadox(directory, chainTable(i), fields, {});
        tables << chainTable(i);
        // The first table has no predecessor, so 60 tables give 59 links; i = 1 gives
        // T000."F1"@T001."F0".
        if (i > 0)
            links << QStringLiteral("%1.\"F1\"@%2.\"F0\"").arg(chainTable(i - 1), chainTable(i));
    }
    // The local list named links does not hide the namespace, because the lookup of a name before
    // :: ignores variables.
    links::SaveLinksToFile(directory + QStringLiteral("/CHAIN.INI"), tables, links);
}

// Opens the designer on the tables; the time until the window is shown.
double openDesignerMs(const QStringList& tables)
{
    // Stays 0 if OpenDesigner returns without running a dialog, since the callback below is what
    // sets it.
    double shownAfter = 0;
    QElapsedTimer timer;
    // Must be in place before OpenDesigner is called. The callback gets the dialog in place of a
    // wait for a person, and it reads the timer by reference, so the timer may start after this.
    platform::ScopedModalRunner runner([&](QDialog& dialog) {
        dialog.show();
        // Handles the events that showing has queued, so the time covers more than the call to
        // show() itself. Hiding comes after the reading and is not counted.
        QCoreApplication::processEvents();
        shownAfter = elapsedMs(timer);
        dialog.hide();
        return 0;
    });
    timer.start();
    designer::OpenDesigner(QStringLiteral("CHAIN"), tables);
    return shownAfter;
}

double plainListsMs(int count)
{
    QElapsedTimer timer;
    timer.start();
    QWidget window;
    window.resize(634, 442);
    for (int i = 0; i < count; ++i) {
        // The window owns the lists and deletes them when it goes out of scope, after the time has
        // been read.
        auto* list = new QListWidget(&window);
        // The lists stand in one row 140 pixels apart. From i = 5 on they start at 710 or more,
        // beyond the window's width of 634, so they are built and filled but not painted.
        list->setGeometry(10 + 140 * i, 20, 100, 97);
        for (int f = 0; f < chainFields; ++f)
            list->addItem(QStringLiteral("F%1").arg(f));
    }
    window.show();
    QCoreApplication::processEvents();
    const double ms = elapsedMs(timer);
    window.hide();
    return ms;
}

constexpr int customerCount = 100000;
constexpr int partCount = 10000;
constexpr int orderCount = 1000000;
// The count must stay ten to match the random() % 10 in makeJoin. Haifa is the one name containing
// "fa", the text prepareJoin searches for, so about a tenth of the customers have it.
const char* const cities[] = {"Haifa", "Tel Aviv", "Jerusalem", "Acre",    "Eilat",
                              "Safed", "Hadera",   "Ashdod",    "Netanya", "Afula"};

// The tables of bench_query and the links of their join.
void makeJoin(const QString& directory)
{
    // The fixed seed makes the data the same in each run. The draws use % and not a standard
    // distribution, whose results may differ between libraries.
    std::mt19937 random(20261222);
    QList<Record> customers, parts, orders;
    for (int n = 1; n <= customerCount; ++n)
        customers.append(Record{qint64(n),
                                QStringLiteral("Customer %1").arg(random() % 1000000, 6, 10, QLatin1Char('0')),
                                QString::fromLatin1(cities[random() % 10])});
    for (int n = 1; n <= partCount; ++n)
        parts.append(Record{qint64(n), QStringLiteral("Part %1").arg(n), (random() % 100000) / 100.0});
    const QDate first(1995, 1, 1);
    // The % ... + 1 keeps the numbers within 1 to 100000 and 1 to 10000, so each order finds its
    // customer and its part. Values in braces are evaluated left to right, which fixes the order
    // of the five draws; adding or moving one changes all later data.
    for (int n = 1; n <= orderCount; ++n)
        orders.append(Record{qint64(n), qint64(random() % customerCount + 1), qint64(random() % partCount + 1),
                             qint64(random() % 100 + 1), (random() % 100000) / 100.0, first.addDays(random() % 3650)});
    writeParadox(directory, QStringLiteral("CUSTOMER"),
                 {field("CUSTNO", FieldType::Integer), field("NAME", FieldType::String, 30),
                  field("CITY", FieldType::String, 20)},
                 customers);
    writeParadox(
        directory, QStringLiteral("PARTS"),
        {field("PARTNO", FieldType::Integer), field("DESCR", FieldType::String, 30), field("PRICE", FieldType::Float)},
        parts);
    writeParadox(directory, QStringLiteral("ORDERS"),
                 {field("ORDERNO", FieldType::Integer), field("CUSTNO", FieldType::Integer),
                  field("PARTNO", FieldType::Integer), field("QTY", FieldType::SmallInt),
                  field("AMOUNT", FieldType::Float), field("SOLD", FieldType::Date)},
                 orders);
    // ORDERS is the middle of the join: CUSTOMER and PARTS have no direct link.
    QStringList links{QStringLiteral("CUSTOMER.\"CUSTNO\"@ORDERS.\"CUSTNO\""),
                      QStringLiteral("ORDERS.\"PARTNO\"@PARTS.\"PARTNO\"")};
    links::SaveLinksToFile(directory + QStringLiteral("/JOIN.INI"), {"CUSTOMER", "ORDERS", "PARTS"}, links);
}

// The designer on the join with its conditions and fields, on page "2".
void prepareJoin(designer::TMSqlDlg& window)
{
    // Amounts are spread evenly from 0.00 to 999.99, so the range 100 to 200 keeps about a tenth
    // of the orders. With about a tenth of the customers in the matching city, some 10,000 of the
    // 1,000,000 orders remain.
    engine::Table& rows = window.askTable();
    rows.appendRecord({1, QStringLiteral("ORDERS.\"AMOUNT\""), 1, QStringLiteral("100"), QStringLiteral("200"),
                       QString(), QStringLiteral("1"), QString(), QStringLiteral("AND")});
    rows.appendRecord({2, QStringLiteral("CUSTOMER.\"CITY\""), 1, QString(), QString(), QStringLiteral("fa"),
                       QStringLiteral("4"), QString(), QStringLiteral("AND")});
    // The rows went straight into the table, not through the page, so the page has to read them
    // again before the button moves on.
    window.conditionsPage().refreshRows();
    window.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    query::QueryDesign& design = window.query();
    for (const char* field : {"NAME", "ORDERNO", "DESCR", "AMOUNT"}) {
        // QByteArray compares the text, where == on two char pointers would compare addresses. A
        // name not listed here falls to ORDERS, so a new field of another table needs its own
        // case.
        const char* table = QByteArray(field) == "NAME" ? "CUSTOMER"
            : QByteArray(field) == "DESCR"              ? "PARTS"
                                                        : "ORDERS";
        design.addViewField(query::FieldReference{QString::fromLatin1(table), QString::fromLatin1(field)});
    }
    design.addSortField(query::FieldReference{QStringLiteral("CUSTOMER"), QStringLiteral("NAME")});
    // The fields were added to the design directly; this brings the window in line with it.
    window.showState();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SilentPrompter prompter;
    // Declared after the prompter it refers to, so it is destroyed first.
    platform::ScopedPrompter installed(prompter);
    try {
        QTemporaryDir root;
        const QString chain = root.filePath(QStringLiteral("chain"));
        const QString join = root.filePath(QStringLiteral("join"));
        const QString work = root.filePath(QStringLiteral("work"));
        QDir().mkpath(chain);
        QDir().mkpath(join);
        QDir().mkpath(work);
        // Set before the first OpenDesigner call, so that aliases and data come from the temporary
        // folder and not from the user's own.
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
        QDir::setCurrent(work);
        writeAliases(root.filePath(QStringLiteral("config")), chain, join);
        makeChain(chain, 60);

        openDesignerMs({chainTable(0), chainTable(1)}); // warms fonts and styles
        // No count may exceed the 60 tables made above, or the list would name tables that do not
        // exist.
        for (int count : {5, 20, 60}) {
            QStringList tables;
            for (int i = 0; i < count; ++i)
                tables << chainTable(i);
            std::vector<double> ours, anchors;
            for (int run = 0; run < 3; ++run) {
                // Both sides are measured in turn within a run, so a slow spell of the machine
                // tends to touch both.
                ours.push_back(openDesignerMs(tables));
                anchors.push_back(plainListsMs(count));
            }
            std::printf("open_%d_ms: %.1f\n", count, median(ours));
            std::printf("plain_lists_%d_ms: %.1f\n", count, median(anchors));
            std::printf("open_%d_vs_plain_lists: %.2f\n", count, median(ours) / median(anchors));
        }

        makeJoin(join);
        std::vector<double> ours, anchors;
        qint64 rowsShown = 0;
        platform::ScopedModalRunner runner([&](QDialog& dialog) {
            // The cast to a reference throws std::bad_cast if another kind of dialog is run,
            // instead of giving a null pointer.
            auto& window = dynamic_cast<designer::TMSqlDlg&>(dialog);
            window.show();
            QCoreApplication::processEvents();
            prepareJoin(window);
            auto* ok = window.findChild<QPushButton*>(QStringLiteral("OKBtn"));
            auto* back = window.findChild<QPushButton*>(QStringLiteral("BackBtn"));
            auto* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
            ok->click(); // loads the tables once
            for (int run = 0; run < 3; ++run) {
                // Returns to the page before, so that the next click executes again; this happens
                // before the timer starts.
                back->click();
                QElapsedTimer timer;
                timer.start();
                ok->click();
                // repaint() paints before it returns, where update() would only queue the painting
                // and leave it out of the time.
                grid->repaint();
                ours.push_back(elapsedMs(timer));
                rowsShown = window.resultModel() ? window.resultModel()->recordCount() : -1;

                // Built before the timer restarts, so the anchor holds the engine's run and the
                // reading of rows but not the writing of the statement.
                const QStringList lines = designer::buildStatement(window.query(), window.askTable()).lines;
                timer.restart();
                const auto result = engine::sql::sessionLocalSql().runOnAlias(lines.join(QStringLiteral("\r\n")),
                                                                              QStringLiteral("JOIN"));
                // Reads up to one batch of the size the result model fetches, not the whole
                // result.
                result->readRows(0, engine::sql::ResultModel::fetchSize);
                anchors.push_back(elapsedMs(timer));
            }
            window.hide();
            return 0;
        });
        // The callback above runs inside this call, so the vectors are filled when it returns.
        // ORDERS is not passed, though the conditions and fields use it; the link file joins these
        // two through it.
        designer::OpenDesigner(QStringLiteral("JOIN"), {"CUSTOMER", "PARTS"});
        // Also guards the medians below, which need at least one value.
        if (ours.empty())
            throw EngineError(QStringLiteral("the designer did not open on the join"));
        std::printf("execute_result_rows: %lld\n", static_cast<long long>(rowsShown));
        std::printf("execute_to_rows_shown_ms: %.1f\n", median(ours));
        std::printf("engine_run_ms: %.1f\n", median(anchors));
        std::printf("execute_vs_engine: %.2f\n", median(ours) / median(anchors));
    } catch (const EngineError& error) {
        std::fprintf(stderr, "bench_designer: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
