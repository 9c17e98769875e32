// A second process for the table tests: it holds a table open while the test
// tries it from its own process, or changes a table in a loop until the test
// kills it.
//
//   tablechild hold PATH shared|exclusive   then commands on standard input:
//                                           "append NAME", "count", "quit"
//   tablechild changes DIRECTORY FIRSTSTEP  the steps of savlodsteps.h, for ever,
//                                           saying "done N" after each
//   tablechild read PATH                    reads the table through the component and
//                                           as a reader; says "records N N" or the error
//   tablechild increments PATH TIMES        after a line on standard input, adds 1
//                                           to field 1 of the first record TIMES
//                                           times, each a post of its own; says
//                                           "posted N" with the posts that were done
#include "savlodsteps.h"

#include "engine/engineerror.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "saved/savedquerytable.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void say(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

int hold(const QString& path, bool exclusive)
{
    engine::Table table;
    const QFileInfo info(path);
    table.setDatabaseName(info.absolutePath());
    table.setTableName(info.fileName());
    table.setExclusive(exclusive);
    try {
        table.open();
    } catch (const engine::EngineError& error) {
        say(QStringLiteral("error: ") + error.message());
        return 1;
    }
    say(QStringLiteral("opened"));
    std::string command;
    while (std::getline(std::cin, command)) {
        const QString line = QString::fromStdString(command);
        try {
            if (line.startsWith(QLatin1String("append "))) {
                table.appendRecord({line.mid(7)});
                say(QStringLiteral("appended"));
            } else if (line == QLatin1String("count")) {
                say(QString::number(table.recordCount()));
            } else if (line == QLatin1String("quit")) {
                return 0;
            }
        } catch (const engine::EngineError& error) {
            say(QStringLiteral("error: ") + error.message());
        }
    }
    return 0;
}

int readTable(const QString& path)
{
    engine::Table table;
    const QFileInfo info(path);
    table.setDatabaseName(info.absolutePath());
    table.setTableName(info.fileName());
    table.open();
    const int count = table.recordCount();
    table.close();
    std::unique_ptr<engine::TableReader> reader = engine::openTableReader(path);
    int read = 0;
    engine::Record record;
    while (reader->next(record))
        ++read;
    say(QStringLiteral("records %1 %2").arg(count).arg(read));
    return 0;
}

// A refused post leaves the record being edited; the user gives the edit up.
int incrementFirst(const QString& path, int times)
{
    engine::Table table;
    const QFileInfo info(path);
    table.setDatabaseName(info.absolutePath());
    table.setTableName(info.fileName());
    table.open();
    say(QStringLiteral("opened"));
    std::string go;
    std::getline(std::cin, go);
    int posted = 0;
    for (int i = 0; i < times; ++i) {
        try {
            table.first();
            table.edit();
            table.setFieldAsInteger(1, table.fieldAsInteger(1) + 1);
            // As a person takes a moment before posting: the other user's
            // post often falls between the read and this one.
            QThread::msleep(2);
            table.post();
            ++posted;
        } catch (const engine::EngineError& error) {
            if (!error.message().contains(QLatin1String("was changed or deleted by another user"))) {
                say(QStringLiteral("error: ") + error.message());
                return 1;
            }
            table.cancel();
        }
    }
    say(QStringLiteral("posted %1").arg(posted));
    return 0;
}

int changeForEver(const QString& directory, int firstStep)
{
    engine::Table table;
    table.setDatabaseName(directory);
    table.setTableName(QStringLiteral("SAVLOD.DB"));
    table.open();
    say(QStringLiteral("opened"));
    for (int step = firstStep;; ++step) {
        savlodsteps::apply(table, step);
        say(QStringLiteral("done %1").arg(step));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    try {
        if (arguments.size() == 4 && arguments[1] == QLatin1String("hold"))
            return hold(arguments[2], arguments[3] == QLatin1String("exclusive"));
        if (arguments.size() == 4 && arguments[1] == QLatin1String("changes"))
            return changeForEver(arguments[2], arguments[3].toInt());
        if (arguments.size() == 3 && arguments[1] == QLatin1String("read"))
            return readTable(arguments[2]);
        if (arguments.size() == 4 && arguments[1] == QLatin1String("increments"))
            return incrementFirst(arguments[2], arguments[3].toInt());
    } catch (const engine::EngineError& error) {
        say(QStringLiteral("error: ") + error.message());
        return 2;
    }
    std::fprintf(stderr,
                 "usage: tablechild hold PATH shared|exclusive | changes DIRECTORY FIRSTSTEP | read PATH | increments "
                 "PATH TIMES\n");
    return 2;
}
