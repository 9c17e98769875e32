// The alias fuzz_saved runs its queries on, and the seeds are made for:
// FUZZ, a folder with CUSTOMER (Paradox, keyed), ORDERS (dBASE) and ITEMS
// (Paradox, with a memo), linked CUSTOMER - ORDERS - ITEMS, and a working
// directory beside it for SAVLOD.DB and ASKPRM.DB. Made once a process in
// a temporary folder, on /dev/shm where there is one, since every input
// rewrites SAVLOD.DB.
#pragma once

#include "engine/tables/table.h"
#include "engine/tables/tableservices.h"
#include "query/linkfile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace savedfuzz {

inline const QString aliasName = QStringLiteral("FUZZ");

inline engine::FieldInfo fuzzField(const char* name, engine::FieldType type, int size = 0)
{
    engine::FieldInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.size = size;
    return info;
}

inline void fillTable(const QString& path, const QList<engine::FieldInfo>& fields, int keyFields,
                      const QList<QVariantList>& rows)
{
    engine::createTable(path, fields, keyFields);
    engine::Table table;
    table.setDatabaseName(QFileInfo(path).absolutePath());
    table.setTableName(QFileInfo(path).fileName());
    table.open();
    for (const QVariantList& row : rows)
        table.appendRecord(row);
}

// The working directory; the environment points at the alias from then on.
inline QString makeFuzzAlias()
{
    static std::unique_ptr<QTemporaryDir> root;
    if (root)
        return root->filePath(QStringLiteral("work"));
    const QString base =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm/fuzz_saved-XXXXXX") : QString();
    root = base.isEmpty() ? std::make_unique<QTemporaryDir>() : std::make_unique<QTemporaryDir>(base);
    const QDir dir(root->path());
    dir.mkpath(QStringLiteral("tables"));
    dir.mkpath(QStringLiteral("work"));
    dir.mkpath(QStringLiteral("config/brindor"));
    dir.mkpath(QStringLiteral("data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    const QString tables = dir.filePath(QStringLiteral("tables"));
    QFile aliases(dir.filePath(QStringLiteral("config/brindor/aliases.ini")));
    if (!aliases.open(QIODevice::WriteOnly))
        std::abort();
    aliases.write(QStringLiteral("[%1]\nPATH=%2\n").arg(aliasName, tables).toUtf8());
    aliases.close();
    using engine::FieldType;
    fillTable(tables + QStringLiteral("/CUSTOMER.DB"),
              {fuzzField("CustNo", FieldType::Integer), fuzzField("Name", FieldType::String, 20),
               fuzzField("Since", FieldType::Date)},
              1, {{1, "Ann", QDate(1995, 3, 1)}, {2, "Ben", QVariant()}, {3, "Dan", QDate(2001, 12, 31)}});
    fillTable(tables + QStringLiteral("/ORDERS.DBF"),
              {fuzzField("ORDERNO", FieldType::Integer, 6), fuzzField("CUSTNO", FieldType::Integer, 6),
               fuzzField("AMOUNT", FieldType::Float, 10), fuzzField("PAID", FieldType::Logical, 1)},
              0, {{10, 1, 100.5, true}, {11, 1, 250.0, false}, {12, 3, 75.25, QVariant()}});
    fillTable(tables + QStringLiteral("/ITEMS.DB"),
              {fuzzField("OrderNo", FieldType::Integer), fuzzField("Part", FieldType::String, 10),
               fuzzField("Note", FieldType::Memo, 10)},
              0, {{10, "bolt", "a long note about the bolt"}, {10, "nut", QVariant()}, {12, "gear", "x"}});
    QStringList links{QStringLiteral("CUSTOMER.\"CustNo\"@ORDERS.\"CUSTNO\""),
                      QStringLiteral("ITEMS.\"OrderNo\"@ORDERS.\"ORDERNO\"")};
    links::SaveLinks(aliasName, {QStringLiteral("CUSTOMER"), QStringLiteral("ORDERS"), QStringLiteral("ITEMS")}, links);
    return dir.filePath(QStringLiteral("work"));
}

} // namespace savedfuzz
