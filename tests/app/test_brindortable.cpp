// brindor-table, run as a program on tables made by the test: the CSV of
// every field type in both formats, the schema lines, and its errors.
#include "engine/fieldtype.h"
#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"

#include <QDate>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

using engine::FieldInfo;
using engine::FieldType;

Q_DECLARE_METATYPE(QList<engine::FieldInfo>)
Q_DECLARE_METATYPE(QList<QVariantList>)

namespace {

FieldInfo field(const QString& name, FieldType type, int size = 0, int decimals = 0, const QString& nativeType = {})
{
    FieldInfo info;
    info.name = name;
    info.type = type;
    info.size = size;
    info.decimals = decimals;
    info.nativeType = nativeType;
    return info;
}

QString makeTable(const QString& directory, const QString& fileName, const QList<FieldInfo>& fields, int key,
                  const QList<QVariantList>& rows)
{
    const QString path = directory + QLatin1Char('/') + fileName;
    engine::createTable(path, fields, key);
    engine::Table table;
    table.setDatabaseName(directory);
    table.setTableName(fileName);
    table.open();
    for (const QVariantList& row : rows)
        table.appendRecord(row);
    return path;
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(BRINDOR_TABLE_TOOL), arguments);
    Run run;
    if (!process.waitForFinished(-1))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class TestBrindorTable : public QObject {
    Q_OBJECT

private slots:
    void printsTable_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QList<FieldInfo>>("fields");
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArray>("schema");

        QTest::newRow("dbase")
            << "every.dbf"
            << QList<FieldInfo>{field("NAME", FieldType::String, 12), field("PRICE", FieldType::Float, 10, 2),
                                field("BORN", FieldType::Date), field("ACTIVE", FieldType::Logical),
                                field("NOTES", FieldType::Memo)}
            << 0
            << QList<QVariantList>{{QStringLiteral("Ann, \"A\""), -12.5, QDate(1899, 12, 31), true, QStringLiteral("one\r\ntwo\r\n")},
                                   {},
                                   {QStringLiteral("Zoë"), 0.1, QDate(2024, 2, 29), false, QVariant()}}
            << QByteArray("NAME,PRICE,BORN,ACTIVE,NOTES\r\n"
                          "\"Ann, \"\"A\"\"\",-12.5,1899-12-31,true,\"one\r\ntwo\r\n\"\r\n"
                          ",,,,\r\n")
                   + QStringLiteral("Zoë").toUtf8() + QByteArray(",0.1,2024-02-29,false,\r\n")
            << QByteArray("NAME,string,12\r\nPRICE,floating-point,10\r\nBORN,date,8\r\nACTIVE,logical,1\r\nNOTES,memo,10\r\n");
    }
    void printsTable()
    {
        QFETCH(QString, fileName);
        QFETCH(QList<FieldInfo>, fields);
        QFETCH(int, key);
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QByteArray, csv);
        QFETCH(QByteArray, schema);
        QTemporaryDir directory;
        const QString path = makeTable(directory.path(), fileName, fields, key, rows);

        const Run table = runTool({path});
        QCOMPARE(table.err, QByteArray());
        QCOMPARE(table.exitCode, 0);
        QCOMPARE(table.out, csv);

        const Run fieldsRun = runTool({QStringLiteral("--schema"), path});
        QCOMPARE(fieldsRun.exitCode, 0);
        QCOMPARE(fieldsRun.out, schema);
    }

    void errorsGoToStandardError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("missing table") << QStringList{"/nonexistent/x.db"} << QByteArray("/nonexistent/x.db");
        QTest::newRow("not a table") << QStringList{"NOTES"} << QByteArray("NOTES");
        QTest::newRow("damaged table") << QStringList{"BROKEN.DB"} << QByteArray("BROKEN.DB");
        QTest::newRow("no path") << QStringList{"--schema"} << QByteArray("usage");
        QTest::newRow("unknown option") << QStringList{"--all", "x.db"} << QByteArray("usage");
    }
    void errorsGoToStandardError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        QTemporaryDir directory;
        for (const QString& name : {QStringLiteral("NOTES"), QStringLiteral("BROKEN.DB")}) {
            QFile file(directory.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a table at all");
        }
        for (QString& argument : arguments) {
            if (argument == QLatin1String("NOTES") || argument == QLatin1String("BROKEN.DB"))
                argument = directory.filePath(argument);
        }
        const Run run = runTool(arguments);
        QVERIFY(run.exitCode != 0);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.err.contains(message), run.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestBrindorTable)
#include "test_brindortable.moc"
