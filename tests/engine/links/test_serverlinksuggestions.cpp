// Link suggestions on a server alias: foreign keys from the catalog, field
// by field and in a key's order, before the keys matched by name; a foreign
// key to a table of another schema is not suggested.
#include "engine/links/linksuggestions.h"
#include "engine/server/serveralias.h"
#include "engine/server/serverconnections.h"
#include "engine/session.h"
#include "engine/tables/tableservices.h"

#include "support/testenvironment.h"
#include "support/testserver.h"

#include <QTest>

using testsupport::TestServer;

namespace {

// Builds real tables in two server schemas, opens one schema through an alias, and checks the
// suggestions drawn from its foreign keys. The schemas are set up once, then the test writes its
// alias file, lists the tables and passes their names to suggestAliasLinks. The schema name holds
// a space and double quotes, so it has to be quoted wherever it enters SQL.
const QString schema = QStringLiteral("Keys \"Shop\"");
const QString alias = QStringLiteral("KEYS");

} // namespace

class TestServerLinkSuggestions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        BRINDOR_REQUIRE_TEST_SERVER();
        TestServer& server = TestServer::shared();
        server.recreateSchema(schema);
        server.recreateSchema(QStringLiteral("outside"));
        const QString s = engine::server::quotedIdentifier(schema);
        // Must exist before customer, whose REFERENCES clause names it. It lies outside the
        // alias's schema, so customer.region may not yield a suggestion.
        server.userExec(QStringLiteral("CREATE TABLE outside.region (code integer PRIMARY KEY)"));
        server.userExec(QStringLiteral("CREATE TABLE %1.customer (id integer PRIMARY KEY, name text, "
                                       "region integer REFERENCES outside.region (code))")
                            .arg(s));
        // The mixed-case name needs quotes to keep its capital, and the constraint is named so
        // that the reason can show "buyer".
        server.userExec(QStringLiteral("CREATE TABLE %1.\"Orders\" (id integer PRIMARY KEY, "
                                       "customer_id integer CONSTRAINT buyer REFERENCES %1.customer (id))")
                            .arg(s));
        server.userExec(QStringLiteral("CREATE TABLE %1.shipment (order_no integer, line integer, "
                                       "PRIMARY KEY (order_no, line))")
                            .arg(s));
        // The columns are declared line first, but the foreign key lists shipment first, so the
        // expected order shows which of the two is followed. Two columns share their names with
        // tables, which must not create links by itself.
        server.userExec(QStringLiteral("CREATE TABLE %1.tracking (line integer, shipment integer, \"Orders\" integer, "
                                       "CONSTRAINT of_shipment FOREIGN KEY (shipment, line) "
                                       "REFERENCES %1.shipment (order_no, line))")
                            .arg(s));
    }
    // Qt Test runs this after each test function, also when a comparison has failed, so open
    // connections do not carry over to a later one.
    void cleanup() { engine::session().serverConnections().closeAll(); }

    void foreignKeysFirst()
    {
        testsupport::TestEnvironment environment;
        environment.writeAliasFile(
            TestServer::shared().aliasSection(alias, schema, environment.makeDirectory(QStringLiteral("links"))));
        testsupport::ServerLogin login;
        QStringList reasons;
        for (const engine::links::LinkSuggestion& s :
             engine::links::suggestAliasLinks(alias, engine::listDistinctTables(alias).names))
            reasons.append(s.reason);
        // The two-field key gives one suggestion per pair, matched by position: shipment with
        // order_no, then line with line. The pair line and line also agrees in name and type with
        // part of a key, yet it appears once, as a foreign key. Orders.id and customer.id are both
        // one-field keys and are not linked.
        QCOMPARE(reasons,
                 (QStringList{"Orders.customer_id refers to customer.id: a foreign key of Orders (buyer)",
                              "tracking.shipment refers to shipment.order_no: a foreign key of tracking (of_shipment)",
                              "tracking.line refers to shipment.line: a foreign key of tracking (of_shipment)"}));
    }
};

QTEST_GUILESS_MAIN(TestServerLinkSuggestions)
#include "test_serverlinksuggestions.moc"
