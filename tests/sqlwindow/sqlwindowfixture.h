// A small alias for the SQL window's tests: CUSTOMER (Paradox) and ORDERS
// (dBASE), and a table whose name needs quotes.
#pragma once

#include "engine/fieldtype.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QString>

namespace sqlwindowfixture {

// Gives a test the alias SHOP over real table files, built while a ShopAlias is constructed. Code
// under test finds the tables through the alias name, so the object has to exist before the first
// window is opened on it.
inline const QString alias = QStringLiteral("SHOP");

struct ShopAlias {
    testsupport::TestEnvironment environment;
    QString directory;

    ShopAlias()
    {
        using engine::FieldType;
        using testsupport::field;
        directory = testsupport::makeAliasFolder(environment, alias, QStringLiteral("tables"));
        testsupport::makeTable(directory, QStringLiteral("CUSTOMER.db"),
                               {field("CustNo", FieldType::Integer), field("Name", FieldType::String, 20),
                                field("City", FieldType::String, 20)},
                               1, {{1, "Ann", "Haifa"}, {2, "Ben", "Eilat"}, {3, "Dan", "Haifa"}});
        // Customer 1 has two orders, customer 3 one and customer 2 none, so a join shows whether
        // it drops customers without orders.
        testsupport::makeTable(directory, QStringLiteral("ORDERS.dbf"),
                               {field("OrderNo", FieldType::Integer), field("CustNo", FieldType::Integer),
                                field("Amount", FieldType::Integer)},
                               0, {{10, 1, 100}, {11, 1, 250}, {12, 3, 75}});
        // Its name is a keyword and its field's name holds a space.
        testsupport::makeTable(directory, QStringLiteral("ORDER.dbf"), {field("Item Name", FieldType::String, 10)}, 0,
                               {{"x"}});
    }
};

} // namespace sqlwindowfixture
