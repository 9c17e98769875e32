// A small alias for the designer's tests, in both table formats, with its
// link file: CUSTOMER (Paradox) - ORDERS (dBASE) - ITEMS (Paradox), WIDE
// (dBASE, twelve fields, linked to CUSTOMER on its ninth field) and LONELY
// (dBASE, no links).
#pragma once

#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "links/linkfile.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <stdexcept>

namespace designerfixtures {

inline const QString alias = QStringLiteral("ALIAS");

inline engine::FieldInfo field(const QString& name, engine::FieldType type, int size = 0)
{
    engine::FieldInfo info;
    info.name = name;
    info.type = type;
    info.size = size;
    return info;
}

inline void makeTable(const QString& directory, const QString& fileName, const QList<engine::FieldInfo>& fields,
                      int keyFields, const QList<QVariantList>& rows)
{
    const QString path = QDir(directory).filePath(fileName);
    engine::createTable(path, fields, keyFields);
    if (rows.isEmpty())
        return;
    engine::Table table;
    table.setDatabaseName(directory);
    table.setTableName(fileName);
    table.open();
    for (const QVariantList& row : rows)
        table.appendRecord(row);
}

inline void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error(("cannot write " + path).toStdString());
}

// The links of the alias as the link editor stores them.
inline QStringList naturalLinks()
{
    return {
        QStringLiteral("CUSTOMER.\"CustNo\"@ORDERS.\"CustNo\""),
        QStringLiteral("ITEMS.\"OrderNo\"@ORDERS.\"OrderNo\""),
        QStringLiteral("CUSTOMER.\"Name\"@WIDE.\"F8\""),
    };
}

struct DesignerAlias {
    testsupport::TestEnvironment environment;
    QString directory;

    explicit DesignerAlias(bool withLinks = true)
    {
        using engine::FieldType;
        directory = environment.makeDirectory(QStringLiteral("tables"));
        environment.writeAliasFile(QStringLiteral("[%1]\nDRIVER=STANDARD\nPATH=%2\n").arg(alias, directory));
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
        QList<engine::FieldInfo> wide;
        for (int i = 0; i < 12; ++i)
            wide << field(QStringLiteral("F%1").arg(i), FieldType::String, 20);
        makeTable(directory, QStringLiteral("WIDE.dbf"), wide, 0, {});
        makeTable(directory, QStringLiteral("LONELY.dbf"), {field("Code", FieldType::String, 5)}, 0, {{"x"}});
        if (withLinks)
            saveLinks(naturalLinks());
    }

    QStringList tables() const { return engine::listTableNames(alias, false); }
    void saveLinks(QStringList links) const { links::SaveLinks(alias, tables(), links); }
    QString linkFile() const { return links::linkFilePath(alias); }
    void writeLinkFile(const QString& text) const { writeText(linkFile(), text); }
};

} // namespace designerfixtures
