// A small alias for the designer's tests, in both table formats, with its
// link file: CUSTOMER (Paradox) - ORDERS (dBASE) - ITEMS (Paradox), WIDE
// (dBASE, twelve fields, linked to CUSTOMER on its ninth field) and LONELY
// (dBASE, no links).
#pragma once

#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "query/linkfile.h"
#include "query/querydesign.h"
#include "support/tablebuilders.h"
#include "support/testenvironment.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace designerfixtures {

// Used both to register the folder and to list its tables, so the two cannot drift apart.
inline const QString alias = QStringLiteral("ALIAS");

using testsupport::field;
using testsupport::makeTable;

// The links of the alias as the link editor stores them.
inline QStringList naturalLinks()
{
    return {
        QStringLiteral("CUSTOMER.\"CustNo\"@ORDERS.\"CustNo\""),
        QStringLiteral("ITEMS.\"OrderNo\"@ORDERS.\"OrderNo\""),
        QStringLiteral("CUSTOMER.\"Name\"@WIDE.\"F8\""),
    };
}

// Building one creates the folder, then the tables, then the link file.
struct DesignerAlias {
    testsupport::TestEnvironment environment;
    QString directory;

    explicit DesignerAlias(bool withLinks = true)
    {
        using engine::FieldType;
        directory = testsupport::makeAliasFolder(environment, alias, QStringLiteral("tables"));
        // The rows leave gaps along the links: customer 2 has no order and order 11 has no item.
        // Joining CUSTOMER, ORDERS and ITEMS gives three rows: bolt and nut for order 10, gear for
        // order 12.
        makeTable(directory, QStringLiteral("CUSTOMER.db"),
                  {field("CustNo", FieldType::Integer), field("Name", FieldType::String, 20),
                   field("City", FieldType::String, 20)},
                  1, {{1, "Ann", "Haifa"}, {2, "Ben", "Eilat"}, {3, "Dan", "Haifa"}});
        makeTable(directory, QStringLiteral("ORDERS.dbf"),
                  {field("OrderNo", FieldType::Integer), field("CustNo", FieldType::Integer),
                   field("Amount", FieldType::Integer)},
                  0, {{10, 1, 100}, {11, 1, 250}, {12, 3, 75}});
        makeTable(directory, QStringLiteral("ITEMS.db"),
                  {field("OrderNo", FieldType::Integer), field("Part", FieldType::String, 10),
                   field("Memo", FieldType::Memo, 10)},
                  0, {{10, "bolt", QVariant()}, {10, "nut", QVariant()}, {12, "gear", QVariant()}});
        // Names run from F0 to F11, which makes F8 the ninth field.
        QList<engine::FieldInfo> wide;
        for (int i = 0; i < 12; ++i)
            wide << field(QStringLiteral("F%1").arg(i), FieldType::String, 20);
        makeTable(directory, QStringLiteral("WIDE.dbf"), wide, 0, {});
        makeTable(directory, QStringLiteral("LONELY.dbf"), {field("Code", FieldType::String, 5)}, 0, {{"x"}});
        // Comes last because saveLinks passes on the list of tables, which have to exist by then.
        // Without links the tables are the same.
        if (withLinks)
            saveLinks(naturalLinks());
    }

    QStringList tables() const { return engine::listTableNames(alias, false); }
    // The list is taken by value, so a caller's own list stays as it was.
    void saveLinks(QStringList links) const { links::SaveLinks(alias, tables(), links); }
    QString linkFile() const { return links::linkFilePath(alias); }
    // Puts the text into the link file as it stands, bypassing SaveLinks, for contents that
    // SaveLinks would not be asked to write.
    void writeLinkFile(const QString& text) const { testsupport::writeFile(linkFile(), text.toUtf8()); }
};

// The query's lists as texts, for tests that set and read them whole. A text
// that is no field reference, such as "A", stands for the field A of a table
// T that the tests of the lists alone use.
inline query::FieldReference fieldOf(const QString& text)
{
    const std::optional<query::FieldReference> reference = query::FieldReference::parse(text);
    return reference ? *reference : query::FieldReference{QStringLiteral("T"), text};
}
inline QList<query::FieldReference> fieldsOf(const QStringList& texts)
{
    QList<query::FieldReference> fields;
    for (const QString& text : texts)
        fields << fieldOf(text);
    return fields;
}
inline QStringList referenceTexts(const QStringList& texts)
{
    return query::textsOf(fieldsOf(texts));
}
inline void setViewFields(query::QueryDesign& design, const QStringList& texts)
{
    design.setFields(fieldsOf(texts), design.sortFields());
}
inline void setSortFields(query::QueryDesign& design, const QStringList& texts)
{
    design.setFields(design.viewFields(), fieldsOf(texts));
}

} // namespace designerfixtures
