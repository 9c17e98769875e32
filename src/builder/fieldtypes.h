// FieldTypes: the field types of the tables a statement's condition rows
// compare, read from the alias before a build, each table's header once, so
// that the statement builder itself reads nothing.
#pragma once

#include "engine/fieldtype.h"
#include "engine/tablereader.h"
#include "query/conditionrow.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace builder {

class FieldTypes {
public:
    // The tables' files in the alias and their fields: the alias's table
    // list once, then each table's header once. A table the alias does not
    // hold, or whose header cannot be read, is an error only when a
    // condition asks for one of its fields.
    static FieldTypes read(const QString& alias, const QStringList& tables);

    // The type of the table's field, its name matched without regard to
    // case. Throws EngineError naming the table when the alias holds no such
    // table, or the field and the table's file when it has no such field.
    engine::FieldType type(const QString& table, const QString& field) const;

    // A table and its fields as given, for callers that know them.
    void add(const QString& table, const QString& path, const QList<engine::FieldInfo>& fields);

private:
    struct Table {
        QString path;
        QList<engine::FieldInfo> fields;
        std::optional<QString> error; // why it could not be read
    };
    QString alias_;
    QHash<QString, Table> tables_; // by the name with a..z folded to capitals
};

// The tables the rows' field references name, each once, in row order.
QStringList conditionTables(const QList<query::ConditionRow>& rows);

// The file name of the table in the alias, extension included
// (CUSTOMER.DB), found as every part of the program finds a table
// (engine::tablePathOf). Throws EngineError naming the table when the alias
// holds none of that name.
QString FindTableFile(const QString& alias, const QString& table);

} // namespace builder
