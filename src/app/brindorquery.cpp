// brindor-query: runs one SELECT statement of the local SQL over the tables
// of an alias and prints the result as CSV with a header row (or TSV or
// JSON, or writes any of those or an xlsx workbook to a file through the
// windows' own export), so saved work can be used from scripts. The
// statement comes from --file, from the arguments, from standard input, or
// from a saved query of the working directory (--saved): a designed one of
// SAVLOD.DB built as the designer builds it, or a statement saved as text
// beside it in SAVTXT.DB. Errors go
// to standard error and the exit status is not zero. Uses the engine's alias
// registry, as the program does.
#include "commandline.h"
#include "csvoutput.h"
#include "toollogin.h"
#include "toolpassword.h"
#include "toolwarnings.h"

#include "builder/buildselect.h"
#include "engine/engineerror.h"
#include "engine/sql/localsql.h"
#include "export/resultexport.h"
#include "saved/savedquery.h"
#include "saved/savedquerystatement.h"
#include "saved/textquerytable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

// Differs from commandline::usageStatus (2), so a script can tell a statement that failed from a
// command line that was wrong.
constexpr int failureStatus = 1;

// Shown only after a wrong command line. The --help text is built by Qt from the option
// descriptions in parseOptions, so a new or changed option has to be written in both places.
const char* const usage =
    "usage: brindor-query --alias NAME [--password PASSWORD] [OUTPUT] [--file FILE | [--] STATEMENT...]\n"
    "       brindor-query --saved NAME [--password PASSWORD] [OUTPUT]\n"
    "       brindor-query --list-saved\n"
    "OUTPUT: [--format csv|tsv|json|xlsx] [--output FILE] [--separator CHAR] [--no-heading] [--code-page N]\n"
    "Runs a SELECT statement over the tables of the alias and prints the rows as CSV.\n"
    "--format chooses another format, --output writes a file (an xlsx workbook only so);\n"
    "--separator, --no-heading and --code-page shape CSV and TSV (UTF-8 unless a code page is given).\n"
    "Without --file or a statement, the statement is read from standard input.\n"
    "--saved runs a query saved in the working directory (designed, in SAVLOD.DB, or a statement\n"
    "saved as text, in SAVTXT.DB) on its own alias; --list-saved prints the names of those queries.\n";

// What the command line asks for. Each way of giving the statement is one
// member; the checks of parseOptions keep them apart.
struct Options {
    // Empty for --saved and --list-saved, since a saved query brings its own alias.
    QString alias;
    // Unset when --password is absent, which is kept apart from a password given as an empty text.
    std::optional<QString> password;
    QString file;
    // The words as the shell split them; readStatement joins them again.
    QStringList statementWords;
    QString savedName;
    bool listSaved = false;
    resultexport::ExportOptions output;
    // Empty means standard output.
    QString outputFile;
};

// The output options into `options`; false with the problem to tell.
bool parseOutputOptions(const QCommandLineParser& parser, const QCommandLineOption& format,
                        const QCommandLineOption& output, const QCommandLineOption& separator,
                        const QCommandLineOption& noHeading, const QCommandLineOption& codePage, Options& options,
                        QString& problem)
{
    // The format is settled first because every check below depends on it.
    if (parser.isSet(format)) {
        const auto chosen = resultexport::formatByName(parser.value(format));
        if (!chosen) {
            problem = QStringLiteral("--format takes csv, tsv, json or xlsx");
            return false;
        }
        options.output.format = *chosen;
    }
    options.outputFile = parser.value(output);
    // An empty outputFile means standard output further on, so --output "" (an unset shell
    // variable, say) would otherwise print the rows instead of writing a file.
    if (parser.isSet(output) && options.outputFile.isEmpty()) {
        problem = QStringLiteral("--output needs the name of a file");
        return false;
    }
    if (options.output.format == resultexport::Format::Xlsx && options.outputFile.isEmpty()) {
        problem = QStringLiteral("--format xlsx needs --output FILE");
        return false;
    }
    const bool delimited =
        options.output.format == resultexport::Format::Csv || options.output.format == resultexport::Format::Tsv;
    // Refused rather than ignored: --format json --no-heading ends here instead of printing JSON
    // as if the option had counted.
    if (!delimited && (parser.isSet(separator) || parser.isSet(noHeading) || parser.isSet(codePage))) {
        problem = QStringLiteral("--separator, --no-heading and --code-page are for csv and tsv");
        return false;
    }
    if (parser.isSet(separator)) {
        // size() counts UTF-16 units, so a character beyond U+FFFF counts as two and is refused,
        // as are an empty value and a backslash followed by t. The check also guarantees that
        // front() below has a character to take. With tsv the option is refused whatever its
        // value.
        if (options.output.format != resultexport::Format::Csv || parser.value(separator).size() != 1) {
            problem = QStringLiteral("--separator takes one character, for csv");
            return false;
        }
        options.output.separator = parser.value(separator).front();
    }
    options.output.headingRow = !parser.isSet(noHeading);
    if (parser.isSet(codePage)) {
        bool number = false;
        options.output.codePage = parser.value(codePage).toInt(&number);
        // A text that is no whole number, such as 1255x, leaves 0 in codePage and clears the flag,
        // so the flag is tested before the value is looked up.
        if (!number || !engine::codepages::CodePage::isKnown(options.output.codePage)) {
            problem = QStringLiteral("--code-page takes the number of a code page, such as 1255 or 65001");
            return false;
        }
    }
    return true;
}

// The options, or nothing with the problem to tell.
std::optional<Options> parseOptions(const QStringList& arguments, QString& problem)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs a SELECT statement over the tables of an alias and prints the rows as CSV (RFC 4180, UTF-8)\n"
        "with a header row. The statement comes from --file, from the arguments (after -- when a word of\n"
        "it starts with -), or else from standard input. --saved runs a query saved in the working\n"
        "directory (designed, in SAVLOD.DB, or a statement saved as text, in SAVTXT.DB) on the alias it\n"
        "was saved with; --list-saved prints their names, the designed ones first.\n"
        "--format prints TSV or JSON instead, --output writes the rows to a file (an xlsx workbook only so),\n"
        "written aside and renamed once whole; --separator, --no-heading and --code-page shape CSV and TSV."));
    const QCommandLineOption alias(QStringLiteral("alias"), QStringLiteral("The alias whose tables are read."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption file(QStringLiteral("file"), QStringLiteral("The file holding the statement."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption password(QStringLiteral("password"),
                                      QStringLiteral("The password of the protected tables read."),
                                      QStringLiteral("PASSWORD"));
    const QCommandLineOption saved(QStringLiteral("saved"), QStringLiteral("A saved query to run."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption listSaved(QStringLiteral("list-saved"), QStringLiteral("List the saved queries."));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("csv, tsv, json or xlsx."),
                                    QStringLiteral("FORMAT"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("The file the rows are written to."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption separator(QStringLiteral("separator"), QStringLiteral("The separator of CSV fields."),
                                       QStringLiteral("CHAR"));
    const QCommandLineOption noHeading(QStringLiteral("no-heading"), QStringLiteral("No heading row in CSV or TSV."));
    const QCommandLineOption codePage(QStringLiteral("code-page"), QStringLiteral("The code page of CSV or TSV."),
                                      QStringLiteral("N"));
    parser.addOptions({alias, file, password, saved, listSaved, format, output, separator, noHeading, codePage});
    parser.addPositionalArgument(QStringLiteral("STATEMENT"), QStringLiteral("The statement, in words."));
    // With --help, --help-all or --version the process ends inside this call, so none of the
    // checks below can get in the way of those answers.
    if (!commandline::parse(parser, arguments)) {
        problem = parser.errorText();
        return std::nullopt;
    }
    // value() gives an empty text for an option that was not given, so for the alias and the file
    // an absent option and an empty one are the same. Where the difference matters, isSet is
    // asked.
    Options options;
    options.alias = parser.value(alias);
    options.file = parser.value(file);
    if (parser.isSet(password))
        options.password = parser.value(password);
    options.statementWords = parser.positionalArguments();
    options.savedName = parser.value(saved);
    options.listSaved = parser.isSet(listSaved);
    if (!parseOutputOptions(parser, format, output, separator, noHeading, codePage, options, problem))
        return std::nullopt;
    // The names are printed as plain CSV rows through CsvOutput and never pass through the export,
    // so an output option would have no effect on them.
    if (options.listSaved &&
        (parser.isSet(format) || parser.isSet(output) || parser.isSet(separator) || parser.isSet(noHeading) ||
         parser.isSet(codePage))) {
        problem = QStringLiteral("--list-saved takes no output options");
        return std::nullopt;
    }
    // Both ways need no --alias and return before the check that requires it. A stray word counts
    // as a statement, so --saved with a name of two unquoted words is refused here. --password is
    // still allowed.
    if (parser.isSet(saved) || options.listSaved) {
        if (!options.alias.isEmpty() || !options.file.isEmpty() || !options.statementWords.isEmpty() ||
            (parser.isSet(saved) && options.listSaved)) {
            problem = QStringLiteral("--saved and --list-saved take no alias and no statement");
            return std::nullopt;
        }
        // main picks its branch by whether savedName is empty. Without this check --saved "" would
        // fall through to the plain statement branch, with no alias and a statement awaited on
        // standard input.
        if (parser.isSet(saved) && options.savedName.isEmpty()) {
            problem = QStringLiteral("--saved needs the name of a saved query");
            return std::nullopt;
        }
        return options;
    }
    if (options.alias.isEmpty()) {
        problem = QStringLiteral("--alias is required");
        return std::nullopt;
    }
    // Giving neither is allowed, and readStatement then turns to standard input.
    if (!options.file.isEmpty() && !options.statementWords.isEmpty()) {
        problem = QStringLiteral("give the statement either with --file or as arguments");
        return std::nullopt;
    }
    return options;
}

// The statement from the first source that is there: the words of the command line, then the file,
// then standard input. A source that cannot be opened throws EngineError, which main turns into a
// message and failureStatus.
QString readStatement(const Options& options)
{
    // One space goes between words, however many were typed. Spaces inside a word the shell kept
    // whole, such as a quoted statement, stay as they are.
    if (!options.statementWords.isEmpty())
        return options.statementWords.join(QLatin1Char(' '));
    QFile file;
    if (options.file.isEmpty()) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            throw engine::EngineError(QStringLiteral("cannot read the statement from standard input"));
    } else {
        file.setFileName(options.file);
        if (!file.open(QIODevice::ReadOnly))
            throw engine::EngineError(QStringLiteral("%1: %2").arg(options.file, file.errorString()));
    }
    // Reads to the end of the input, so at a terminal the tool waits until the input is closed.
    // Bytes that are not valid UTF-8 become replacement characters and do not stop the reading.
    QString text = QString::fromUtf8(file.readAll());
    // Editors on Windows often start a UTF-8 file with a byte order mark.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The result on standard output, or in the file of --output.
void writeResult(const engine::sql::QueryResult& result, const Options& options)
{
    if (!options.outputFile.isEmpty()) {
        resultexport::exportResult(result, options.outputFile, options.output);
        return;
    }
    QFile out;
    // main's CsvOutput holds the same stream, but it writes rows only for --list-saved, which
    // never comes here, so the two do not mix their output.
    if (!out.open(stdout, QIODevice::WriteOnly))
        throw engine::EngineError(QStringLiteral("cannot write to the standard output"));
    resultexport::writeResult(result, out, QStringLiteral("the standard output"), options.output);
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to exist before QCoreApplication::arguments() is called below.
    QCoreApplication application(argc, argv);
    commandline::describeApplication(QStringLiteral("brindor-query"));
    QString problem;
    const std::optional<Options> options = parseOptions(QCoreApplication::arguments(), problem);
    if (!options) {
        commandline::reportWrongUsage("brindor-query", problem, usage);
        return commandline::usageStatus;
    }
    // Declared outside the try block because finish() is called after it, whichever branch ran.
    CsvOutput out(stdout);
    try {
        // These three live until the try block ends. Being declared before sql, they are destroyed
        // after it and so are in place for every statement it runs.
        ToolPassword password(options->password);
        ToolWarnings warnings("brindor-query");
        ToolLogin login(QStringLiteral("brindor-query"));
        engine::sql::LocalSql sql;
        if (options->listSaved) {
            // Kept in a list because the loop below leaves out text queries of the same name,
            // which --saved would not reach anyway. With A and B designed and B and C saved as
            // text, the output is A, B, C.
            const QStringList designed = saved::savedQueryNames(QDir::currentPath());
            for (const QString& name : designed)
                out.writeRow({name});
            for (const QString& name : saved::textQueryNames(QDir::currentPath())) {
                if (!designed.contains(name))
                    out.writeRow({name});
            }
        } else if (!options->savedName.isEmpty()) {
            // A designed query of the name first, as before text queries were kept.
            const QString directory = QDir::currentPath();
            // The name is compared in its stored form. When a designed query has it, the text
            // queries are not searched at all, so a text query of the same name cannot take its
            // place.
            const std::optional<saved::TextQuery> text =
                saved::savedQueryNames(directory).contains(saved::storedQueryName(options->savedName))
                ? std::nullopt
                : saved::findTextQuery(directory, options->savedName);
            if (text) {
                writeResult(*sql.runOnAlias(text->statement, text->alias), *options);
            } else {
                // Reached for a designed query, and also for a name found in neither place.
                const saved::SavedStatement statement = saved::savedQueryStatement(directory, options->savedName);
                const auto result = sql.runOnAlias(builder::statementText(statement.lines), statement.alias);
                writeResult(*result, *options);
            }
        } else {
            const auto result = sql.runOnAlias(readStatement(*options), options->alias);
            writeResult(*result, *options);
        }
    } catch (const engine::EngineError& e) {
        // With --list-saved, designed names may already be written when reading the text queries
        // fails, so a script has to go by the exit status and not by whether there was output.
        std::fprintf(stderr, "brindor-query: %s\n", e.message().toLocal8Bit().constData());
        return failureStatus;
    }
    // The stream is buffered, so a full disk or a closed pipe may show only at this flush. The
    // results of writeResult went to the same stdout, so they are covered too.
    if (!out.finish()) {
        std::fputs("brindor-query: cannot write the output\n", stderr);
        return failureStatus;
    }
    return 0;
}
