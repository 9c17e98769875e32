// The manual pages against the programs: every option that --help lists is
// described in the program's manual page, so an option added to a tool
// without its page is caught here.
#include "support/toolrun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TestManPages : public QObject {
    Q_OBJECT

private slots:
    void everyOptionIsDescribed_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("page");
        const QString pages = QStringLiteral(BRINDOR_MAN_PAGES);
        QTest::newRow("brindor") << QStringLiteral(BRINDOR_PROGRAM) << pages + QStringLiteral("/brindor.1.in");
        QTest::newRow("brindor-table") << QStringLiteral(BRINDOR_TABLE_TOOL)
                                       << pages + QStringLiteral("/brindor-table.1.in");
        QTest::newRow("brindor-query") << QStringLiteral(BRINDOR_QUERY_TOOL)
                                       << pages + QStringLiteral("/brindor-query.1.in");
    }

    void everyOptionIsDescribed()
    {
        QFETCH(QString, program);
        QFETCH(QString, page);
        const testsupport::ToolRun help = testsupport::runTool(program, {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QFile file(page);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
        const QString roff = QString::fromUtf8(file.readAll());

        // An option's first line in the help: "  -h, --help ..." or "  --alias <NAME> ...".
        static const QRegularExpression optionLine(QStringLiteral("^\\s+(?:-\\w, )?--([a-z][a-z-]*)"),
                                                   QRegularExpression::MultilineOption);
        QStringList options;
        for (const QRegularExpressionMatch& match : optionLine.globalMatch(QString::fromUtf8(help.out)))
            options << match.captured(1);
        QVERIFY2(options.contains(QStringLiteral("version")), help.out.constData());
        for (const QString& option : options) {
            // roff writes a hyphen of an option as "\-".
            const QString written = QStringLiteral("\\-\\-") + QString(option).replace(QLatin1Char('-'), "\\-");
            QVERIFY2(roff.contains(written), qPrintable(QStringLiteral("%1 does not describe --%2").arg(page, option)));
        }
    }
};

QTEST_GUILESS_MAIN(TestManPages)
#include "test_manpages.moc"
