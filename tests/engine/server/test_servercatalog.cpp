// The table services on a server alias: its schema's tables and views
// listed, their fields with the server's types mapped to the engine's, and
// their rows read as records.
#include "engine/aliasregistry.h"
#include "engine/engineerror.h"
#include "engine/server/serverconnections.h"
#include "engine/session.h"
#include "engine/tables/tableservices.h"

#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QDateTime>
#include <QTest>
#include <cmath>

using engine::FieldInfo;
using engine::FieldType;
using testsupport::ServerColumn;
using testsupport::TestServer;

// Checks the table services against a live server schema. initTestCase builds the schema once from
// typeCases and a few named tables; init then gives each test a fresh environment whose alias file
// points at that schema, and cleanup closes the connections again. Tests that reach the server
// hold a ServerLogin while they call the engine, then compare listings, fields or records with
// what was created. FieldType is declared as a metatype so that a test's data table can have a
// column of it.
Q_DECLARE_METATYPE(engine::FieldType)

namespace {

// The blank, the capitals and the quotes make each statement that names the schema unquoted fail.
const QString schema = QStringLiteral("Shop \"North\"");
const QString alias = QStringLiteral("SHOP");

// Every kind of column, with the field the engine makes of it.
struct TypeCase {
    const char* column;
    // Used twice: as the type in the created table and as the name of the data row, so each entry
    // needs a type text of its own.
    const char* serverType;
    FieldType type;
    // The length for character types and the number of digits for numeric: varchar(20) gives 20
    // and numeric(10,2) gives 10 with 2 decimals. It is 0 where the server's type states no limit,
    // as for text or a bare numeric.
    int size;
    int decimals;
};
const TypeCase typeCases[] = {
    {"name20", "varchar(20)", FieldType::String, 20, 0},
    {"code", "char(3)", FieldType::String, 3, 0},
    {"note", "text", FieldType::String, 0, 0},
    {"free", "varchar", FieldType::String, 0, 0},
    {"small", "smallint", FieldType::SmallInt, 0, 0},
    {"whole", "integer", FieldType::Integer, 0, 0},
    {"big", "bigint", FieldType::Integer, 0, 0},
    {"exact", "numeric(10,2)", FieldType::BCD, 10, 2},
    {"anyexact", "numeric", FieldType::BCD, 0, 0},
    {"single", "real", FieldType::Float, 0, 0},
    {"double", "double precision", FieldType::Float, 0, 0},
    {"price", "money", FieldType::Currency, 0, 0},
    {"flag", "boolean", FieldType::Logical, 0, 0},
    {"day", "date", FieldType::Date, 0, 0},
    {"clock", "time", FieldType::Time, 0, 0},
    {"stamp", "timestamp", FieldType::DateTime, 0, 0},
    {"zoned", "timestamptz", FieldType::DateTime, 0, 0},
    {"bytes", "bytea", FieldType::Blob, 0, 0},
    {"postcode", "postcode", FieldType::String, 8, 0}, // a domain over varchar(8)
    {"ident", "uuid", FieldType::Unknown, 0, 0},
    {"list", "integer[]", FieldType::Unknown, 0, 0},
};

} // namespace

class TestServerCatalog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Stands before the first use of the shared server, since all of the set-up below needs
        // it.
        BRINDOR_REQUIRE_TEST_SERVER();
        TestServer& server = TestServer::shared();
        server.recreateSchema(schema);
        server.recreateSchema(QStringLiteral("elsewhere"));
        // The domain must exist before the table that has a column of it.
        server.userExec(
            QStringLiteral("CREATE DOMAIN %1.postcode AS varchar(8)").arg(engine::server::quotedIdentifier(schema)));
        QList<ServerColumn> columns;
        for (const TypeCase& typeCase : typeCases) {
            // The domain lives in the test's schema, so its type name has to be qualified and the
            // schema quoted; the built-in types go in as written, because quoting would turn
            // varchar(20) into a single identifier.
            const QString type = QLatin1String(typeCase.serverType) == QLatin1String("postcode")
                ? engine::server::quotedIdentifier(schema) + QStringLiteral(".postcode")
                : QLatin1String(typeCase.serverType);
            columns.append({QLatin1String(typeCase.column), type});
        }
        server.createTable(schema, QStringLiteral("Every Type"), columns);
        // This table and the next differ only in case, which the server keeps apart. The rows
        // serve the view below, whose condition id > 1 leaves Levi's.
        server.createTable(schema, QStringLiteral("orders"), {{"id", "integer"}, {"Customer", "varchar(30)"}},
                           {{1, QStringLiteral("Kaplan")}, {2, QStringLiteral("Levi")}});
        server.createTable(schema, QStringLiteral("Orders"), {{"id", "integer"}});
        // A dot in the name could be mistaken for a file's extension or for a schema in front of a
        // table.
        server.createTable(schema, QStringLiteral("sales.2024"), {{"id", "integer"}});
        server.createTable(QStringLiteral("elsewhere"), QStringLiteral("hidden"), {{"id", "integer"}});
        server.userExec(QStringLiteral("CREATE VIEW %1.\"Big orders\" AS SELECT * FROM %1.orders WHERE id > 1")
                            .arg(engine::server::quotedIdentifier(schema)));
    }
    // QTest calls this before each test function and before each row of a data-driven one, so the
    // folders and the alias file are new every time.
    void init()
    {
        environment_ = std::make_unique<testsupport::TestEnvironment>();
        links_ = environment_->makeDirectory(QStringLiteral("links"));
        environment_->writeAliasFile(TestServer::shared().aliasSection(alias, schema, links_));
    }
    void cleanup()
    {
        // With the connections closed, the next test has to log in afresh, which lets a test count
        // its logins from zero.
        engine::session().serverConnections().closeAll();
        environment_.reset();
    }

    void listsTheSchemasTablesAndViews()
    {
        testsupport::ServerLogin login;
        // The whole list is compared, so a further table in the schema would break it. QTest runs
        // the functions in their declared order, and the tests that create more tables, values and
        // many, come later.
        QCOMPARE(engine::listTableNames(alias, true),
                 (QStringList{"Big orders", "Every Type", "Orders", "orders", "sales.2024"}));
        const engine::DistinctTables distinct = engine::listDistinctTables(alias);
        // The engine's names ignore case, so of Orders and orders just the first in the list can
        // be reached; the other is reported as passed over instead of vanishing.
        QCOMPARE(distinct.names, (QStringList{"Big orders", "Every Type", "Orders", "sales.2024"}));
        QCOMPARE(distinct.fileNames, distinct.names);
        QCOMPARE(distinct.passedOver, QStringList{"orders"});
        // Both listings must share one connection, so the password is asked for once.
        QCOMPARE(login.asked, 1);
    }

    void fieldsHaveTheirTypesMapped_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("decimals");
        for (const TypeCase& typeCase : typeCases)
            QTest::newRow(typeCase.serverType)
                << QString::fromLatin1(typeCase.column) << typeCase.type << typeCase.size << typeCase.decimals;
    }
    void fieldsHaveTheirTypesMapped()
    {
        QFETCH(QString, column);
        QFETCH(FieldType, type);
        QFETCH(int, size);
        QFETCH(int, decimals);
        testsupport::ServerLogin login;
        // As the link editor and the designer ask: the alias's folder and the table's name.
        const QList<FieldInfo> fields =
            engine::readTableFields(engine::aliasDirectory(alias) + QLatin1Char('/') +
                                    engine::resolveTableFile(links_, QStringLiteral("Every Type")));
        // Columns of types the engine has no match for, such as uuid and integer[], must be listed
        // as well, not dropped.
        QCOMPARE(fields.size(), qsizetype(std::size(typeCases)));
        const auto found =
            std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& field) { return field.name == column; });
        // Ends the test when the column is missing, before the iterator is dereferenced below.
        QVERIFY(found != fields.end());
        QCOMPARE(found->type, type);
        QCOMPARE(found->size, size);
        QCOMPARE(found->decimals, decimals);
        // The server's own type name is kept even where the mapped type is Unknown, so the user
        // can still be told what the column is.
        QVERIFY(!found->nativeType.isEmpty());
        // The lookup by name ignores case: NAME20 has to find name20.
        QCOMPARE(engine::fieldTypeByName(alias, QStringLiteral("Every Type"), column.toUpper()), type);
    }

    void fieldNamesAreInTheirOrder()
    {
        testsupport::ServerLogin login;
        // The view selects * from orders and so has that table's column order; sorted by name,
        // Customer would come first.
        QCOMPARE(engine::tableFieldNames(alias, QStringLiteral("Big orders")), (QStringList{"id", "Customer"}));
        QCOMPARE(engine::tableFieldNames(alias, QStringLiteral("sales.2024")), QStringList{"id"});
    }

    // The table hidden does exist on the server, in the schema elsewhere, so this shows that the
    // search stays within the alias's schema.
    void aTableOutsideTheSchemaIsNotThere()
    {
        testsupport::ServerLogin login;
        try {
            engine::tableFilePath(alias, QStringLiteral("hidden"));
            QFAIL("a table of another schema was found");
        } catch (const engine::EngineError& error) {
            // The message must name table, alias and schema, since the name alone would not tell
            // the user where the engine looked.
            QVERIFY2(error.message().contains(QStringLiteral("hidden")) && error.message().contains(alias) &&
                         error.message().contains(schema),
                     qPrintable(error.message()));
        }
        // The same table asked for through the link folder's path has to be refused too.
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, engine::readTableFields(links_ + QStringLiteral("/hidden")));
    }

    void rowsAreReadAsRecords()
    {
        TestServer& server = TestServer::shared();
        server.createTable(schema, QStringLiteral("values"),
                           {{"t", "text"},
                            {"n", "numeric(12,3)"},
                            {"m", "money"},
                            {"d", "date"},
                            {"bc", "date"},
                            {"c", "time"},
                            {"s", "timestamp"},
                            {"z", "timestamptz"},
                            {"b", "bytea"},
                            {"f", "boolean"},
                            {"r", "double precision"},
                            {"u", "uuid"},
                            {"blank", "integer"}},
                           {{QString::fromUtf8("שלום, 'world'"), QStringLiteral("-12.500"), QStringLiteral("1234.56"),
                             QDate(2024, 2, 29), QStringLiteral("0044-03-15 BC"), QStringLiteral("23:05:07.25"),
                             QStringLiteral("1999-12-31 23:59:59.5"), QStringLiteral("2024-06-01 12:00:00+03"),
                             QByteArray("\0\xff", 2), true, QStringLiteral("NaN"),
                             QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"), QVariant()}});
        testsupport::ServerLogin login;
        const QString path = engine::tableFilePath(alias, QStringLiteral("values"));
        std::unique_ptr<engine::TableReader> reader = engine::openTableReader(path);
        QCOMPARE(reader->recordCount(), 1);
        engine::Record record;
        QVERIFY(reader->next(record));
        QCOMPARE(record[0].toString(), QString::fromUtf8("שלום, 'world'"));
        // The exact text is expected, with its closing zeros: numeric(12,3) holds three decimals,
        // which a trip through a double would reduce to -12.5.
        QCOMPARE(record[1].toString(), QStringLiteral("-12.500"));
        QCOMPARE(record[2].toDouble(), 1234.56);
        QCOMPARE(record[3].toDate(), QDate(2024, 2, 29));
        // QDate has no year 0 and counts 1 BC as -1, so 44 BC is -44.
        QCOMPARE(record[4].toDate(), QDate(-44, 3, 15));
        QCOMPARE(record[5].toTime(), QTime(23, 5, 7, 250));
        // A timestamp without a zone keeps its clock reading and is marked UTC, so the machine's
        // time zone cannot shift it. The half second becomes 500 milliseconds.
        QCOMPARE(record[6].toDateTime(), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 500), Qt::UTC));
        // A timestamp with a zone is converted instead: 12:00 at +03 is 9:00 UTC.
        QCOMPARE(record[7].toDateTime(), QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC));
        // The length is given because the first byte is zero and would otherwise end the literal
        // at once.
        QCOMPARE(record[8].toByteArray(), QByteArray("\0\xff", 2));
        QCOMPARE(record[9].toBool(), true);
        // NaN is equal to nothing, itself included, so it is asked for by isnan.
        QVERIFY(std::isnan(record[10].toDouble()));
        QCOMPARE(record[11].toString(), QStringLiteral("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"));
        // The server's NULL arrives as an invalid QVariant, which keeps a blank integer apart from
        // 0.
        QVERIFY(!record[12].isValid());
        QVERIFY(!reader->next(record));
    }

    void aReaderLeftEarlyFreesTheConnection()
    {
        TestServer& server = TestServer::shared();
        QList<QVariantList> rows;
        for (int i = 0; i < 2000; ++i)
            rows.append(QVariantList{i});
        server.createTable(schema, QStringLiteral("many"), {{"n", "integer"}}, rows);
        testsupport::ServerLogin login;
        const QString path = engine::tableFilePath(alias, QStringLiteral("many"));
        {
            std::unique_ptr<engine::TableReader> reader = engine::openTableReader(path);
            QCOMPARE(reader->recordCount(), 2000);
            engine::Record record;
            // One of 2000 rows is taken, and the closing brace then destroys the reader with the
            // rest still unread.
            QVERIFY(reader->next(record));
        }
        // A connection still busy with the abandoned rows could not answer this, so the reader
        // must have released it on its way out.
        QCOMPARE(engine::tableFieldNames(alias, QStringLiteral("many")), QStringList{"n"});
        std::unique_ptr<engine::TableReader> again = engine::openTableReader(path);
        engine::Record record;
        qint64 read = 0;
        while (again->next(record))
            ++read;
        // The second reader has to start at the first row and deliver all of them, with nothing
        // left over from the first.
        QCOMPARE(read, 2000);
    }

private:
    // Held by pointer so that init can build a new environment and cleanup can end it between
    // tests.
    std::unique_ptr<testsupport::TestEnvironment> environment_;
    QString links_;
};

QTEST_MAIN(TestServerCatalog)
#include "test_servercatalog.moc"
