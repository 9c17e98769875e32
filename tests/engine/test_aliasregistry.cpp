// The alias registry: the configuration file, the built-in DEMO alias and
// the parameters of an alias.
#include "engine/aliasregistry.h"
#include "engine/engineerror.h"
#include "engine/profilefile.h"

#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using engine::AliasRegistry;
using engine::EngineError;

// Checks how aliases.ini and the built-in DEMO alias become alias names, parameter lines and
// folders. Each test makes a TestEnvironment before it touches the registry, writes an alias file
// into it where it needs one, and then reads through AliasRegistry::fromEnvironment or the free
// functions of engine, which find the file through the environment. Slots ending in _data supply
// rows to the slot of the same name. Malformed lines show up in problems() and the rest of the
// file still counts, while a lookup that cannot succeed throws EngineError.
class TestAliasRegistry : public QObject {
    Q_OBJECT

private slots:
    void listsAliasesInFileOrderThenDemo()
    {
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(QStringLiteral(
            "; the team's aliases\n[ZETA]\nDRIVER=STANDARD\nPATH=/z\n\n[alpha]\nPATH=/a\n[Mid]\nPATH=/m\n"));
        // The names keep the file's order and spelling, ZETA before alpha, so nothing is sorted or
        // folded; DEMO comes last because the file has no section for it.
        const AliasRegistry registry = AliasRegistry::fromEnvironment();
        QCOMPARE(registry.aliasNames(), (QStringList{"ZETA", "alpha", "Mid", "DEMO"}));
        QVERIFY(registry.problems().isEmpty());
    }

    void noFileListsOnlyDemo()
    {
        testsupport::TestEnvironment environment;
        QCOMPARE(engine::listAliasNames(), QStringList{"DEMO"});
    }

    void fileMayDefineDemoItself()
    {
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(QStringLiteral("[A]\nPATH=/a\n[demo]\nPATH=/mine\n[B]\nPATH=/b\n"));
        const AliasRegistry registry = AliasRegistry::fromEnvironment();
        // The section [demo] takes the place of the built-in alias, so DEMO is not added at the
        // end, and the file's spelling and position stay.
        QCOMPARE(registry.aliasNames(), (QStringList{"A", "demo", "B"}));
        // The lookup ignores case. DRIVER=STANDARD heads the list although the section has no
        // DRIVER line, so the driver is filled in when left out.
        QCOMPARE(registry.aliasParameters(QStringLiteral("DEMO")), (QStringList{"DRIVER=STANDARD", "PATH=/mine"}));
    }

    void parametersAreNameValueLines()
    {
        testsupport::TestEnvironment environment;
        // PATH has blanks on both sides of its sign and after its value, and loses them; the blank
        // inside ENABLE BCD belongs to the name and stays.
        environment.writeAliasFile(QStringLiteral("[SALES]\nDRIVER=STANDARD\nPATH = /srv/sales \nENABLE BCD=TRUE\n"));
        QCOMPARE(engine::aliasParameters(QStringLiteral("SALES")),
                 (QStringList{"DRIVER=STANDARD", "PATH=/srv/sales", "ENABLE BCD=TRUE"}));
    }

    // A ';' after a blank starts a comment; one without a blank before it is
    // part of the value.
    void trailingCommentsAreLeftOut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parameters");
        QTest::newRow("after spaces") << "[S]\nPATH=/srv/x   ; the folder\n"
                                      << QStringList{"DRIVER=STANDARD", "PATH=/srv/x"};
        QTest::newRow("after a tab, on the driver too") << "[S]\nDRIVER=STANDARD\t;local\nPATH=/srv/x\n"
                                                        << QStringList{"DRIVER=STANDARD", "PATH=/srv/x"};
        QTest::newRow("after the section name") << "[S]  ; sales\nPATH=/srv/x\n"
                                                << QStringList{"DRIVER=STANDARD", "PATH=/srv/x"};
        // In /srv/a;b no blank stands before the sign, so the value stays whole. In x;y ; z the
        // first sign is kept and the second starts the comment, which leaves x;y without its last
        // blank.
        QTest::newRow("inside a value") << "[S]\nPATH=/srv/a;b\nLABEL=x;y ; z\n"
                                        << QStringList{"DRIVER=STANDARD", "PATH=/srv/a;b", "LABEL=x;y"};
        // The value is cut down to nothing, yet the line still counts as a parameter with an empty
        // value: LABEL= is listed, not dropped.
        QTest::newRow("a value that is all comment") << "[S]\nPATH=/srv/x\nLABEL= ; none\n"
                                                     << QStringList{"DRIVER=STANDARD", "PATH=/srv/x", "LABEL="};
    }
    void trailingCommentsAreLeftOut()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, parameters);
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(text);
        const AliasRegistry registry = AliasRegistry::fromEnvironment();
        QCOMPARE(registry.aliasParameters(QStringLiteral("S")), parameters);
        QVERIFY(registry.problems().isEmpty());
    }

    void relativePathIsTakenFromTheFilesFolder()
    {
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(QStringLiteral("[R]\nPATH=tables/r\n"));
        // The base is the brindor folder under the configuration home, not the working directory;
        // cleanPath gives the normal form, as the comparison is on text.
        const QString expected = QDir::cleanPath(environment.configHome() + QStringLiteral("/brindor/tables/r"));
        QCOMPARE(engine::aliasParameters(QStringLiteral("R")).last(), QStringLiteral("PATH=") + expected);
    }

    void unknownAliasRaisesErrorNamingIt()
    {
        testsupport::TestEnvironment environment;
        try {
            engine::aliasParameters(QStringLiteral("NOWHERE"));
            QFAIL("no error for an unknown alias");
        } catch (const EngineError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("NOWHERE")), qPrintable(error.message()));
        }
    }

    // aliases.ini is decoded as every profile file is: UTF-8 when it is
    // marked or valid UTF-8, else code page 1255, the original system's.
    void fileIsReadAsAProfileFileIs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("path");
        const QString hebrew = QString(QChar(0x05DE)) + QChar(0x05DB) + QChar(0x05E8);
        // EE would open a three-byte UTF-8 sequence, but EB is no continuation byte, so the bytes
        // are not valid UTF-8 and are read as code page 1255: EE, EB, F8 give U+05DE, U+05DB,
        // U+05E8.
        QTest::newRow("code page 1255") << QByteArray("[\xEE\xEB\xF8]\r\nPATH=/data/\xEE\r\n") << hebrew
                                        << QStringLiteral("/data/") + hebrew.front();
        QTest::newRow("utf-8") << (QStringLiteral("[%1]\nPATH=/data/%1\n").arg(hebrew)).toUtf8() << hebrew
                               << QStringLiteral("/data/") + hebrew;
        QTest::newRow("utf-8 with its mark")
            << QByteArray("\xEF\xBB\xBF[SALES]\nPATH=/s\n") << QStringLiteral("SALES") << QStringLiteral("/s");
        QTest::newRow("ascii") << QByteArray("[SALES]\r\nPATH=/s") << QStringLiteral("SALES") << QStringLiteral("/s");
    }
    void fileIsReadAsAProfileFileIs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, alias);
        QFETCH(QString, path);
        testsupport::TestEnvironment environment;
        // Writing an empty alias file first puts its folder in place, which QFile::open would not
        // create. The raw bytes then replace it, because text given as a QString could not carry
        // the row's exact encoding.
        environment.writeAliasFile(QString());
        QFile file(AliasRegistry::configurationFileOfEnvironment());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const AliasRegistry registry = AliasRegistry::fromEnvironment();
        QCOMPARE(registry.problems().size(), 0);
        QCOMPARE(registry.aliasNames(), (QStringList{alias, "DEMO"}));
        QCOMPARE(engine::ProfileFile::fromBytes(bytes).sectionNames().first(), alias);
        QVERIFY(registry.aliasParameters(alias).contains(QStringLiteral("PATH=") + path));
    }

    void malformedLinesAreReportedAndTheRestIsRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QStringList>("aliases");
        QTest::newRow("garbage line") << "[A]\nPATH=/a\nthis is not a line\n[B]\nPATH=/b\n"
                                      << 3 << QStringList{"A", "B", "DEMO"};
        // The lines after a refused header are skipped without a report of their own: PATH=/a
        // under [A gives no second problem, which the count of one checks.
        QTest::newRow("unclosed section") << "[A\nPATH=/a\n[B]\nPATH=/b\n" << 1 << QStringList{"B", "DEMO"};
        QTest::newRow("empty section name") << "[]\nPATH=/x\n[B]\nPATH=/b\n" << 1 << QStringList{"B", "DEMO"};
        QTest::newRow("key before any section") << "PATH=/x\n[B]\nPATH=/b\n" << 1 << QStringList{"B", "DEMO"};
        QTest::newRow("alias without path") << "[A]\nDRIVER=STANDARD\n[B]\nPATH=/b\n" << 1 << QStringList{"B", "DEMO"};
        QTest::newRow("unknown driver") << "[B]\nPATH=/b\n[O]\nDRIVER=ORACLE\nPATH=/o\n"
                                        << 3 << QStringList{"B", "DEMO"};
        QTest::newRow("alias twice") << "[B]\nPATH=/b\n[b]\nPATH=/c\n" << 3 << QStringList{"B", "DEMO"};
        QTest::newRow("key without name") << "[B]\n=/b\nPATH=/b\n" << 2 << QStringList{"B", "DEMO"};
    }
    void malformedLinesAreReportedAndTheRestIsRead()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QStringList, aliases);
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(text);
        const AliasRegistry registry = AliasRegistry::fromEnvironment();
        QCOMPARE(registry.aliasNames(), aliases);
        QCOMPARE(registry.problems().size(), 1);
        const engine::ConfigurationProblem& problem = registry.problems().first();
        QCOMPARE(problem.line, line);
        QCOMPARE(problem.file, AliasRegistry::configurationFileOfEnvironment());
        QVERIFY(problem.toString().contains(QStringLiteral("line %1").arg(line)));
    }

    void demoDirectoryIsMadeOnFirstUseOnly()
    {
        testsupport::TestEnvironment environment;
        const QString demo = AliasRegistry::demoDirectoryOfEnvironment();
        QCOMPARE(demo, environment.dataHome() + QStringLiteral("/brindor/demo"));
        // Asking where the folder would be must not create it; the first aliasParameters call for
        // DEMO does.
        QVERIFY(!QDir(demo).exists());
        const QStringList parameters = engine::aliasParameters(QStringLiteral("DEMO"));
        QCOMPARE(parameters, (QStringList{"DRIVER=STANDARD", QStringLiteral("PATH=") + demo}));
        QVERIFY(QDir(demo).exists());

        // The user's own changes to the demo directory are kept.
        QFile own(demo + QStringLiteral("/MINE.TXT"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.close();
        // A second use finds the folder in place and must not empty or rebuild it, or MINE.TXT
        // would be gone.
        engine::aliasParameters(QStringLiteral("DEMO"));
        QVERIFY(QFile::exists(demo + QStringLiteral("/MINE.TXT")));
    }

    // One answer to "which folder does this alias name", for every tool.
    // {root} is the test's private folder, which holds own/, companion/ and
    // home/tables/; HEB is a Hebrew alias name whose companion is "mk_".
    void aliasDirectory_data()
    {
        QTest::addColumn<QString>("aliasFile");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("expected"); // the folder, or a part of the error's text
        QTest::addColumn<bool>("fails");
        QTest::newRow("plain alias") << "[SALES]\nPATH={root}/own\n"
                                     << "sales"
                                     << "{root}/own" << false;
        // The companion is the Hebrew name turned to Latin letters with an underscore after it. It
        // wins over the Hebrew alias's own PATH, even when both folders exist.
        QTest::newRow("hebrew alias served by its companion")
            << "[HEB]\nPATH={root}/own\n[mk_]\nPATH={root}/companion\n"
            << "HEB"
            << "{root}/companion" << false;
        QTest::newRow("companion found without regard to case")
            << "[HEB]\nPATH={root}/own\n[MK_]\nPATH={root}/companion\n"
            << "HEB"
            << "{root}/companion" << false;
        QTest::newRow("hebrew alias without companion uses its own folder") << "[HEB]\nPATH={root}/own\n"
                                                                            << "HEB"
                                                                            << "{root}/own" << false;
        // No [HEB] section is needed: the companion is looked up from the name asked for, so the
        // Hebrew name works without being listed.
        QTest::newRow("companion alone serves the hebrew name") << "[mk_]\nPATH={root}/companion\n"
                                                                << "HEB"
                                                                << "{root}/companion" << false;
        QTest::newRow("tilde is the home folder") << "[T]\nPATH=~/tables\n"
                                                  << "T"
                                                  << "{root}/home/tables" << false;
        QTest::newRow("tilde alone") << "[T]\nPATH=~\n"
                                     << "T"
                                     << "{root}/home" << false;
        // A tilde is expanded at the start of the path, not at its end. The folder own~ is not
        // made, so the error text shows the path that was looked for.
        QTest::newRow("tilde inside a name is kept") << "[T]\nPATH={root}/own~\n"
                                                     << "T"
                                                     << "The folder {root}/own~ of the alias T does not exist" << true;
        QTest::newRow("missing folder names alias and folder")
            << "[GONE]\nPATH={root}/nothing\n"
            << "GONE"
            << "The folder {root}/nothing of the alias GONE does not exist" << true;
        // The error names mk_, the alias whose PATH was used, and there is no fall back to the
        // Hebrew alias's own folder, though that one exists.
        QTest::newRow("missing folder of the companion")
            << "[HEB]\nPATH={root}/own\n[mk_]\nPATH={root}/nothing\n"
            << "HEB"
            << "The folder {root}/nothing of the alias mk_ does not exist" << true;
        QTest::newRow("unknown alias") << "[A]\nPATH={root}/own\n"
                                       << "NOWHERE"
                                       << "Unknown alias: NOWHERE" << true;
        QTest::newRow("unknown hebrew alias names itself") << ""
                                                           << "HEB"
                                                           << "Unknown alias: HEB" << true;
    }
    void aliasDirectory()
    {
        QFETCH(QString, aliasFile);
        QFETCH(QString, alias);
        QFETCH(QString, expected);
        QFETCH(bool, fails);
        testsupport::TestEnvironment environment;
        for (const char* folder : {"own", "companion", "home/tables"})
            environment.makeDirectory(QLatin1String(folder));
        const QString hebrewName = QString(QChar(0x05DC)) + QChar(0x05DA); // "mk"
        // Rows are fixed text, while the root differs from run to run, so the marks are replaced
        // here. File, alias and expected text all pass through it, or the paths in an error
        // message would not match.
        const auto fill = [&](QString text) {
            return text.replace(QLatin1String("{root}"), environment.root()).replace(QLatin1String("HEB"), hebrewName);
        };
        environment.writeAliasFile(fill(aliasFile));
        const AliasRegistry registry = AliasRegistry::fromEnvironment();
        try {
            const QString directory = registry.aliasDirectory(fill(alias));
            // A row that should fail but returns stops here and shows the folder it got; the catch
            // block makes the opposite check and compares the full message.
            QVERIFY2(!fails, qPrintable(directory));
            QCOMPARE(directory, fill(expected));
        } catch (const EngineError& error) {
            QVERIFY2(fails, qPrintable(error.message()));
            QCOMPARE(error.message(), fill(expected));
        }
    }
};

QTEST_GUILESS_MAIN(TestAliasRegistry)
#include "test_aliasregistry.moc"
