// brindor-table: prints a table as CSV (RFC 4180, UTF-8), or its fields.
//
//   brindor-table [--password PASSWORD] PATH            header row, then one row a record
//   brindor-table --schema [--password PASSWORD] PATH   one line a field: name, type, size
//
// It links only the engine, so it reads tables exactly as the program does.
#include "csvoutput.h"
#include "toolpassword.h"

#include "engine/engineerror.h"
#include "engine/fieldtype.h"
#include "engine/session.h"
#include "engine/tables/table.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

constexpr int usageStatus = 2;
constexpr int failureStatus = 1;

const char* const usage = "usage: brindor-table [--schema] [--password PASSWORD] PATH\n";

struct Options {
    bool schema = false;
    std::optional<QString> password;
    QString path;
};

// What the engine read in a way the user should know of, such as a missing
// memo file: said on standard error while this lives, and the table is
// printed as it was read.
class StandardErrorWarnings : public engine::WarningSink {
public:
    StandardErrorWarnings() { engine::session().setWarningSink(this); }
    ~StandardErrorWarnings() override { engine::session().setWarningSink(nullptr); }
    StandardErrorWarnings(const StandardErrorWarnings&) = delete;
    StandardErrorWarnings& operator=(const StandardErrorWarnings&) = delete;

    void warn(const QString& text) override
    {
        std::fprintf(stderr, "brindor-table: warning: %s\n", text.toUtf8().constData());
    }
};

// The options, or nothing after telling what is wrong on standard error.
std::optional<Options> parseOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption schema(QStringLiteral("schema"), QStringLiteral("Prints the fields, not the records."));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("The password of a protected table."),
                                      QStringLiteral("PASSWORD"));
    parser.addOptions({schema, password});
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("The table's file."));
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "brindor-table: %s\n%s", parser.errorText().toLocal8Bit().constData(), usage);
        return std::nullopt;
    }
    if (parser.positionalArguments().size() != 1) {
        std::fputs(usage, stderr);
        return std::nullopt;
    }
    Options options;
    options.schema = parser.isSet(schema);
    if (parser.isSet(password))
        options.password = parser.value(password);
    options.path = parser.positionalArguments().first();
    return options;
}

void printTable(const Options& options, CsvOutput& out)
{
    const QFileInfo file(options.path);
    if (!file.isFile())
        throw engine::EngineError(QStringLiteral("Table %1 does not exist").arg(options.path));
    engine::Table table;
    table.setDatabaseName(file.absolutePath());
    table.setTableName(file.fileName());
    table.open();
    if (options.schema) {
        for (const engine::FieldInfo& field : table.fields())
            out.writeRow({field.name, engine::fieldTypeName(field.type), QString::number(field.size)});
        return;
    }
    QStringList names;
    for (const engine::FieldInfo& field : table.fields())
        names.append(field.name);
    out.writeRow(names);
    for (table.first(); !table.eof(); table.next()) {
        QStringList texts;
        for (int i = 0; i < table.fieldCount(); ++i)
            texts.append(table.fieldAsString(i));
        out.writeRow(texts);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const std::optional<Options> options = parseOptions(application.arguments());
    if (!options)
        return usageStatus;
    CsvOutput out(stdout);
    try {
        ToolPassword password(options->password);
        StandardErrorWarnings warnings;
        printTable(*options, out);
    } catch (const engine::EngineError& error) {
        std::fprintf(stderr, "brindor-table: %s\n", error.message().toUtf8().constData());
        return failureStatus;
    }
    if (!out.finish()) {
        std::fputs("brindor-table: cannot write the output\n", stderr);
        return failureStatus;
    }
    return 0;
}
