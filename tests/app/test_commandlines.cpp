// The command lines of the program and both tools, run as programs: --help
// and --version answered on standard output with status 0 (the program's
// without a display too), a wrong command line refused with status 2.
#include "support/toolrun.h"

#include <QTest>

using testsupport::ToolOptions;
using testsupport::ToolRun;

// A table-driven test: a data row names a program, its arguments, whether a display is available,
// and the expected status and texts, and answers() runs it and checks them. Adding a case normally
// means adding a row.
class TestCommandLines : public QObject {
    Q_OBJECT

private slots:
    // An empty outputStart or errorStart means that stream must be empty, not that it goes
    // unchecked. outputMentions lists texts that must occur anywhere in the output.
    void answers_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withoutDisplay");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("outputStart");
        QTest::addColumn<QStringList>("outputMentions");
        QTest::addColumn<QByteArray>("errorStart");

        const QString program = QStringLiteral(BRINDOR_PROGRAM);
        const QString table = QStringLiteral(BRINDOR_TABLE_TOOL);
        const QString query = QStringLiteral(BRINDOR_QUERY_TOOL);
        // The line end is part of the expected text, so although only the start of the output is
        // compared, nothing may follow the version number on its line.
        const QByteArray version = QByteArrayLiteral(BRINDOR_VERSION "\n");
        const QStringList generic{"-h, --help", "-v, --version"};

        // Help has to be answered before the tool insists on a PATH; otherwise this would end in a
        // usage error.
        QTest::newRow("brindor-table --help, no table named")
            << table << QStringList{"--help"} << false << 0 << QByteArray("Usage: ")
            << generic + QStringList{"--schema", "--password <PASSWORD>", "--alias <NAME>", "PATH"} << QByteArray();
        QTest::newRow("brindor-query --help, no alias named")
            << query << QStringList{"--help"} << false << 0 << QByteArray("Usage: ")
            << generic + QStringList{"--alias <NAME>", "--file <FILE>", "--password <PASSWORD>", "--saved <NAME>",
                                     "--list-saved",   "SAVLOD.DB",     "standard input"}
            << QByteArray();
        QTest::newRow("brindor --help") << program << QStringList{"-h"} << false << 0 << QByteArray("Usage: ")
                                        << generic << QByteArray();
        // Help must not depend on a connection to a display, so it has to be answered before the
        // program needs one.
        QTest::newRow("brindor --help without a display")
            << program << QStringList{"--help"} << true << 0 << QByteArray("Usage: ") << generic << QByteArray();
        QTest::newRow("brindor-table --help-all has Qt's options")
            << table << QStringList{"--help-all"} << false << 0 << QByteArray("Usage: ")
            << QStringList{"--schema", "--qmljsdebugger"} << QByteArray();
        QTest::newRow("brindor --help-all has Qt's window options")
            << program << QStringList{"--help-all"} << false << 0 << QByteArray("Usage: ")
            << QStringList{"--platform", "--qwindowgeometry"} << QByteArray();
        QTest::newRow("brindor-table --version") << table << QStringList{"--version"} << false << 0
                                                 << "brindor-table " + version << QStringList() << QByteArray();
        // The alias takes DEMO as its value, and -v is still found after it.
        QTest::newRow("brindor-query -v, among other options")
            << query << QStringList{"--alias", "DEMO", "-v"} << false << 0 << "brindor-query " + version
            << QStringList() << QByteArray();
        QTest::newRow("brindor --version") << program << QStringList{"--version"} << false << 0 << "brindor " + version
                                           << QStringList() << QByteArray();
        // Qt's -platform and its value must be taken out before the program judges its own
        // options, or they would be refused with status 2.
        QTest::newRow("brindor, Qt's own option is not the program's")
            << program << QStringList{"-platform", "offscreen", "--version"} << false << 0 << "brindor " + version
            << QStringList() << QByteArray();
        QTest::newRow("brindor --version without a display") << program << QStringList{"--version"} << true << 0
                                                             << "brindor " + version << QStringList() << QByteArray();
        QTest::newRow("brindor-table, unknown option")
            << table << QStringList{"--bogus", "T.DB"} << false << 2 << QByteArray() << QStringList()
            << QByteArray("brindor-table: Unknown option 'bogus'.\nusage: brindor-table ");
        // The wrong option wins over --help: status 2 and no help text on standard output.
        QTest::newRow("brindor-table, --help and an unknown option")
            << table << QStringList{"--help", "--bogus"} << false << 2 << QByteArray() << QStringList()
            << QByteArray("brindor-table: Unknown option 'bogus'.\n");
        QTest::newRow("brindor-query, option without its value")
            << query << QStringList{"--alias"} << false << 2 << QByteArray() << QStringList()
            << QByteArray("brindor-query: Missing value after '--alias'.\nusage: brindor-query ");
        QTest::newRow("brindor, unknown option") << program << QStringList{"--bogus"} << false << 2 << QByteArray()
                                                 << QStringList() << QByteArray("brindor: Unknown option 'bogus'.\n");
        QTest::newRow("brindor, an argument")
            << program << QStringList{"CUSTOMER.DB"} << false << 2 << QByteArray() << QStringList()
            << QByteArray("brindor: unexpected argument 'CUSTOMER.DB'\n");
        QTest::newRow("brindor without a display") << program << QStringList() << true << 2 << QByteArray()
                                                   << QStringList() << QByteArray("brindor: no display found");
    }

    void answers()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, withoutDisplay);
        QFETCH(int, status);
        QFETCH(QByteArray, outputStart);
        QFETCH(QStringList, outputMentions);
        QFETCH(QByteArray, errorStart);

        ToolOptions options;
        // QT_QPA_PLATFORM goes too, because a value such as offscreen would let the program start
        // without any display.
        if (withoutDisplay) {
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                options.environment.remove(QString::fromLatin1(name));
        }
        const ToolRun run = testsupport::runTool(program, arguments, options);
        QCOMPARE(run.exitCode, status);
        // Needed besides the startsWith check below, which holds for any output when the expected
        // start is empty.
        if (outputStart.isEmpty())
            QCOMPARE(run.out, QByteArray());
        QVERIFY2(run.out.startsWith(outputStart), run.out.constData());
        for (const QString& mention : outputMentions)
            QVERIFY2(run.out.contains(mention.toUtf8()), qPrintable(mention));
        // Qt may say on standard error where its run-time folder is; nothing of the program's own.
        const QByteArray error = filteredQtNotes(run.err);
        // With no error expected, whatever is left after filtering fails the test; otherwise only
        // the start has to match, so usage text may follow. A failure prints the unfiltered text.
        QVERIFY2(errorStart.isEmpty() ? error.isEmpty() : error.startsWith(errorStart), run.err.constData());
    }

private:
    // Drops Qt's QStandardPaths lines and blank ones, and ends each kept line with a line end
    // again. Splitting empty input gives one empty piece; without the blank check it would come
    // back as a line end and a silent run would look like an error. Not a slot, so QTest does not
    // run it as a test.
    static QByteArray filteredQtNotes(const QByteArray& error)
    {
        QByteArray kept;
        for (const QByteArray& line : error.split('\n')) {
            if (!line.startsWith("QStandardPaths: ") && !line.isEmpty())
                kept += line + '\n';
        }
        return kept;
    }
};

// The test itself needs no display, so it can run where the cases without one matter.
QTEST_GUILESS_MAIN(TestCommandLines)
#include "test_commandlines.moc"
