// The PostgreSQL client library loaded when a server alias is first used:
// a file that cannot be loaded, or lacks a function, is an error naming it
// and the loader's reason, given to the user action that needed it; after
// such a failure the next use loads the library again.
#include "engine/engineerror.h"
#include "engine/server/pglibrary.h"
#include "engine/server/serverconnections.h"
#include "engine/server/servererror.h"
#include "engine/session.h"
#include "engine/tables/tableservices.h"

#include "support/testenvironment.h"

#include <QTest>

using engine::EngineError;
using engine::server::PgLibrary;

namespace {

// The message of the EngineError the call throws; empty when it throws none.
template <typename Call> QString failureOf(Call call)
{
    try {
        call();
    } catch (const EngineError& error) {
        return error.message();
    }
    return {};
}

// A server alias whose server is a socket folder that does not exist, so a
// connection fails at once without any server running.
void writeServerAlias(const testsupport::TestEnvironment& environment)
{
    environment.writeAliasFile(QStringLiteral("[SALES]\nDRIVER=POSTGRESQL\nHOST=%1\nDATABASE=sales\nPATH=%2\n")
                                   .arg(environment.root() + QStringLiteral("/no-server"),
                                        environment.makeDirectory(QStringLiteral("sales-links"))));
}

} // namespace

class TestPgLibrary : public QObject {
    Q_OBJECT

private slots:
    void aFileThatCannotBeLoadedIsNamedWithTheReason_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("missing") << QStringLiteral("libbrindor-missing.so.5")
                                 << QStringList{"libbrindor-missing.so.5", "No such file or directory"};
        QTest::newRow("not a library") << QFINDTESTDATA("test_pglibrary.cpp")
                                       << QStringList{"test_pglibrary.cpp", "invalid ELF header"};
        // A library that loads but is not libpq: the first function it lacks is named.
        QTest::newRow("lacks the functions")
            << QStringLiteral("libc.so.6") << QStringList{"libc.so.6", "PQconnectStartParams", "undefined symbol"};
    }
    void aFileThatCannotBeLoadedIsNamedWithTheReason()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, named);
        const QString message = failureOf([&] { PgLibrary library(fileName); });
        QVERIFY2(message.contains(QStringLiteral("PostgreSQL client library")), qPrintable(message));
        for (const QString& part : named)
            QVERIFY2(message.contains(part), qPrintable(message));
    }

    void aServerAliasUsedWithoutTheLibraryReportsIt()
    {
        testsupport::TestEnvironment environment;
        writeServerAlias(environment);
        PgLibrary::useFile(QStringLiteral("libbrindor-missing.so.5"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QString message = failureOf([] { engine::listTableNames(QStringLiteral("SALES"), false); });
            QVERIFY2(message.contains(QStringLiteral("libbrindor-missing.so.5")), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("No such file or directory")), qPrintable(message));
        }

        // Once the file can be loaded, the same action reaches libpq: now it is the server that is missing.
        PgLibrary::useFile(QString::fromLatin1(PgLibrary::defaultFileName));
        try {
            engine::listTableNames(QStringLiteral("SALES"), false);
            QFAIL("a server alias without a server listed its tables");
        } catch (const engine::server::ServerError& error) {
            QCOMPARE(error.kind(), engine::server::ServerError::Kind::Unreachable);
            QVERIFY2(error.message().contains(QStringLiteral("SALES")), qPrintable(error.message()));
            QVERIFY2(!error.message().contains(QStringLiteral("client library")), qPrintable(error.message()));
        }
        engine::session().serverConnections().closeAll();
    }
};

QTEST_MAIN(TestPgLibrary)
#include "test_pglibrary.moc"
