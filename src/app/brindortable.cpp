// brindor-table: prints a table as CSV (RFC 4180, UTF-8), or its fields.
//
//   brindor-table [--password PASSWORD] PATH            header row, then one row a record
//   brindor-table --schema [--password PASSWORD] PATH   one line a field: name, type, size;
//                                                       then what a Paradox table's .VAL
//                                                       declares, one line each (below)
//   brindor-table [--schema] --alias NAME TABLE         the same for a table of an alias,
//                                                       a folder's or a server's
//
// A server table's rows are streamed as the server sends them. Its password
// comes from ~/.pgpass or the service file, or is read from the terminal.
//
// The .VAL lines start with their kind: "required,FIELD", "minimum,FIELD,VALUE"
// (also maximum, default), "picture,FIELD,PICTURE", "lookup,FIELD,TABLE,all
// fields|this field", and "rule,NAME,TABLE,FIELDS,REFERRED TABLE,REFERRED
// FIELDS,cascade|restrict" (fields joined by ';') for the rules the table
// makes, and the same with an empty last cell for those other tables make
// on it (their .VAL keeps the update rule).
//
// It links only the engine, so it reads tables exactly as the program does.
#include "commandline.h"
#include "csvoutput.h"
#include "toollogin.h"
#include "toolpassword.h"
#include "toolwarnings.h"

#include "engine/aliasregistry.h"
#include "engine/engineerror.h"
#include "engine/fieldtype.h"
#include "engine/paradox/declaredrelations.h"
#include "engine/paradox/paradoxtable.h"
#include "engine/paradox/validityfile.h"
#include "engine/session.h"
#include "engine/tables/fieldvalues.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

constexpr int failureStatus = 1;

const char* const usage =
    "usage: brindor-table [--schema] [--password PASSWORD] PATH\n"
    "       brindor-table [--schema] [--password PASSWORD] --alias NAME TABLE\n";

struct Options {
    bool schema = false;
    std::optional<QString> password;
    QString alias; // empty: path is a table file
    QString path; // the table's file, or its name in the alias
};

// The options, or nothing after telling what is wrong on standard error.
std::optional<Options> parseOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints a Paradox or dBASE table as CSV (RFC 4180, UTF-8), a header row and then one row a record,\n"
        "or with --schema one row a field: its name, type and size."));
    const QCommandLineOption schema(QStringLiteral("schema"), QStringLiteral("Prints the fields, not the records."));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("The password of a protected table."),
                                      QStringLiteral("PASSWORD"));
    const QCommandLineOption alias(QStringLiteral("alias"), QStringLiteral("The alias whose table to print."),
                                   QStringLiteral("NAME"));
    parser.addOptions({schema, password, alias});
    parser.addPositionalArgument(QStringLiteral("PATH"), QStringLiteral("The table's file, or its name with --alias."));
    if (!commandline::parse(parser, arguments)) {
        commandline::reportWrongUsage("brindor-table", parser.errorText(), usage);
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
    if (parser.isSet(alias))
        options.alias = parser.value(alias);
    options.path = parser.positionalArguments().first();
    return options;
}

QString valueText(const QVariant& value)
{
    return value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray().toHex())
                                                   : value.toString();
}

QString updateText(engine::paradox::UpdateRule rule)
{
    switch (rule) {
    case engine::paradox::UpdateRule::Cascade:
        return QStringLiteral("cascade");
    case engine::paradox::UpdateRule::Restrict:
        return QStringLiteral("restrict");
    case engine::paradox::UpdateRule::NotKept:
        break;
    }
    return {};
}

// What the .VAL beside a Paradox table declares; nothing for other tables.
void printValidity(const QString& path, CsvOutput& out)
{
    if (!path.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        return;
    const QString valPath = engine::paradox::findValidityFile(path);
    if (valPath.isEmpty())
        return;
    const int codePage = engine::paradox::readParadoxHeader(path).layout.codePage;
    const engine::paradox::ValidityFile val = engine::paradox::readValidityFile(valPath, codePage);
    for (const engine::paradox::FieldCheck& check : val.checks) {
        if (check.required)
            out.writeRow({QStringLiteral("required"), check.field});
        const std::pair<const char*, const QVariant*> values[] = {
            {"minimum", &check.minimum}, {"maximum", &check.maximum}, {"default", &check.defaultValue}};
        for (const auto& [kind, value] : values)
            if (value->isValid())
                out.writeRow({QLatin1String(kind), check.field, valueText(*value)});
        if (!check.picture.isEmpty())
            out.writeRow({QStringLiteral("picture"), check.field, check.picture});
        if (!check.lookupTable.isEmpty())
            out.writeRow({QStringLiteral("lookup"), check.field, check.lookupTable,
                          check.lookupAllFields ? QStringLiteral("all fields") : QStringLiteral("this field")});
    }
    for (const engine::paradox::DeclaredRelation& relation : engine::paradox::declaredRelations(path))
        out.writeRow({QStringLiteral("rule"), relation.rule, relation.table, relation.fields.join(QLatin1Char(';')),
                      relation.referredTable, relation.referredFields.join(QLatin1Char(';')),
                      updateText(relation.update)});
}

// A server table through its reader: the rows as the server sends them.
void printServerTable(const Options& options, CsvOutput& out)
{
    const QString path = engine::tableFilePath(options.alias, options.path);
    if (options.schema) {
        for (const engine::FieldInfo& field : engine::readTableFields(path))
            out.writeRow({field.name, engine::fieldTypeName(field.type), QString::number(field.size)});
        return;
    }
    const std::unique_ptr<engine::TableReader> reader = engine::openTableReader(path);
    const QList<engine::FieldInfo>& fields = reader->fields();
    QStringList names;
    for (const engine::FieldInfo& field : fields)
        names.append(field.name);
    out.writeRow(names);
    engine::Record record;
    QStringList texts;
    while (reader->next(record)) {
        texts.clear();
        for (qsizetype i = 0; i < fields.size(); ++i)
            texts.append(engine::fieldvalues::text(fields[i].type, record[i]));
        out.writeRow(texts);
    }
}

void printTable(Options options, CsvOutput& out)
{
    if (!options.alias.isEmpty()) {
        if (engine::isServerAlias(options.alias))
            return printServerTable(options, out);
        options.path = engine::tableFilePath(options.alias, options.path);
    }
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
        printValidity(options.path, out);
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
    commandline::describeApplication(QStringLiteral("brindor-table"));
    const std::optional<Options> options = parseOptions(application.arguments());
    if (!options)
        return commandline::usageStatus;
    CsvOutput out(stdout);
    try {
        ToolPassword password(options->password);
        ToolLogin login(QStringLiteral("brindor-table"));
        ToolWarnings warnings("brindor-table");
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
