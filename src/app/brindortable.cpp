// brindor-table: prints a table as CSV (RFC 4180, UTF-8), or its fields.
//
//   brindor-table [--password PASSWORD] PATH            header row, then one row a record
//   brindor-table --schema [--password PASSWORD] PATH   one line a field: name, type, size
//
// It links only the engine, so it reads tables exactly as the program does.
#include "engine/engineerror.h"
#include "engine/fieldtype.h"
#include "engine/session.h"
#include "engine/tables/fieldvalues.h"
#include "engine/tables/table.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

// The answer of --password; without it the tool has nobody to ask, and a
// protected table is refused saying that no password was given.
class FixedPassword : public engine::PasswordSource {
public:
    explicit FixedPassword(std::optional<QString> password) : password_(std::move(password)) { }
    std::optional<QString> password(const QString&) override { return password_; }

private:
    std::optional<QString> password_;
};

void writeRow(const QStringList& texts)
{
    QByteArray line;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            line += ',';
        line += engine::fieldvalues::csvField(texts[i]).toUtf8();
    }
    line += "\r\n";
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
}

int usage()
{
    std::fputs("usage: brindor-table [--schema] [--password PASSWORD] PATH\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    bool schema = false;
    std::optional<QString> password;
    QString path;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--schema")) {
            schema = true;
        } else if (argument == QLatin1String("--password")) {
            if (++i >= arguments.size())
                return usage();
            password = arguments[i];
        } else if (argument.startsWith(QLatin1String("--password="))) {
            password = argument.mid(11);
        } else if (argument.startsWith(QLatin1String("--")) || !path.isEmpty()) {
            return usage();
        } else {
            path = argument;
        }
    }
    if (path.isEmpty())
        return usage();

    FixedPassword answer(password);
    engine::session().setPasswordSource(&answer);
    try {
        const QFileInfo file(path);
        if (!file.isFile())
            throw engine::EngineError(QStringLiteral("Table %1 does not exist").arg(path));
        engine::Table table;
        table.setDatabaseName(file.absolutePath());
        table.setTableName(file.fileName());
        table.open();
        if (schema) {
            for (const engine::FieldInfo& field : table.fields())
                writeRow({field.name, engine::fieldTypeName(field.type), QString::number(field.size)});
        } else {
            QStringList names;
            for (const engine::FieldInfo& field : table.fields())
                names.append(field.name);
            writeRow(names);
            for (table.first(); !table.eof(); table.next()) {
                QStringList texts;
                for (int i = 0; i < table.fieldCount(); ++i)
                    texts.append(table.fieldAsString(i));
                writeRow(texts);
            }
        }
        engine::session().setPasswordSource(nullptr);
    } catch (const engine::EngineError& error) {
        engine::session().setPasswordSource(nullptr);
        std::fprintf(stderr, "brindor-table: %s\n", error.message().toUtf8().constData());
        return 1;
    }
    // A write that failed on an earlier chunk shows only in the stream's error flag.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("brindor-table: cannot write the output\n", stderr);
        return 1;
    }
    return 0;
}
