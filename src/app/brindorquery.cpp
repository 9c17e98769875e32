// brindor-query: runs one SELECT statement of the local SQL over the tables
// of an alias and prints the result as CSV with a header row, so saved work
// can be used from scripts. The statement comes from --file, from the
// arguments, or from standard input. Errors go to standard error and the
// exit status is not zero. Uses the engine's alias registry, as the program
// does, and nothing but the engine.
#include "engine/engineerror.h"
#include "engine/sql/localsql.h"
#include "engine/tables/fieldvalues.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int usageStatus = 2;
constexpr int failureStatus = 1;
constexpr int rowsPerRead = 1024;

const char* const usage =
    "usage: brindor-query --alias NAME [--file FILE | STATEMENT...]\n"
    "Runs a SELECT statement over the tables of the alias and prints the rows as CSV.\n"
    "Without --file or a statement, the statement is read from standard input.\n";

struct Arguments {
    QString alias;
    QString file;
    QStringList statementWords;
};

bool parseArguments(const QStringList& arguments, Arguments& parsed, QString& problem)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--alias") || argument == QLatin1String("--file")) {
            if (i + 1 >= arguments.size()) {
                problem = QStringLiteral("%1 needs a value").arg(argument);
                return false;
            }
            (argument == QLatin1String("--alias") ? parsed.alias : parsed.file) = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--alias="))) {
            parsed.alias = argument.mid(8);
        } else if (argument.startsWith(QLatin1String("--file="))) {
            parsed.file = argument.mid(7);
        } else if (argument == QLatin1String("--")) {
            parsed.statementWords += arguments.mid(i + 1);
            break;
        } else if (argument.startsWith(QLatin1String("--"))) {
            problem = QStringLiteral("unknown option %1").arg(argument);
            return false;
        } else {
            parsed.statementWords << argument;
        }
    }
    if (parsed.alias.isEmpty()) {
        problem = QStringLiteral("--alias is required");
        return false;
    }
    if (!parsed.file.isEmpty() && !parsed.statementWords.isEmpty()) {
        problem = QStringLiteral("give the statement either with --file or as arguments");
        return false;
    }
    return true;
}

QString readStatement(const Arguments& arguments)
{
    if (!arguments.statementWords.isEmpty())
        return arguments.statementWords.join(QLatin1Char(' '));
    QFile file;
    if (arguments.file.isEmpty()) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            throw engine::EngineError(QStringLiteral("cannot read the statement from standard input"));
    } else {
        file.setFileName(arguments.file);
        if (!file.open(QIODevice::ReadOnly))
            throw engine::EngineError(QStringLiteral("%1: %2").arg(arguments.file, file.errorString()));
    }
    QString text = QString::fromUtf8(file.readAll());
    // Editors on Windows often start a UTF-8 file with a byte order mark.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

void printResult(const engine::sql::QueryResult& result)
{
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    QStringList header;
    for (const engine::sql::ResultColumn& column : result.columns())
        header << engine::fieldvalues::csvField(column.name);
    out << header.join(QLatin1Char(',')) << "\r\n";
    for (qint64 first = 0; first < result.rowCount(); first += rowsPerRead) {
        for (const engine::Record& record : result.readRows(first, rowsPerRead)) {
            QStringList fields;
            for (const QVariant& value : record)
                fields << engine::fieldvalues::csvField(engine::fieldvalues::text(value));
            out << fields.join(QLatin1Char(',')) << "\r\n";
        }
    }
    out.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    Arguments arguments;
    QString problem;
    if (!parseArguments(QCoreApplication::arguments(), arguments, problem)) {
        std::fprintf(stderr, "brindor-query: %s\n%s", problem.toLocal8Bit().constData(), usage);
        return usageStatus;
    }
    try {
        engine::sql::LocalSql sql;
        const auto result = sql.runOnAlias(readStatement(arguments), arguments.alias);
        printResult(*result);
        return 0;
    } catch (const engine::EngineError& e) {
        std::fprintf(stderr, "brindor-query: %s\n", e.message().toLocal8Bit().constData());
        return failureStatus;
    }
}
