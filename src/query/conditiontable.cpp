// The layout of ASKPRM.DB, opening it, and its rows as values.
#include "conditiontable.h"

#include "engine/engineerror.h"
#include "engine/tables/table.h"

#include <QDir>

namespace query {
namespace {

std::optional<qint64> numberField(const engine::Table& table, int field)
{
    if (table.isNull(field))
        return std::nullopt;
    return table.fieldAsInteger(field);
}

QVariant textValue(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant numberValue(const std::optional<qint64>& number)
{
    return number ? QVariant(*number) : QVariant();
}

} // namespace

const engine::TableLayout& conditionTableLayout()
{
    using engine::FieldType;
    static const engine::TableLayout layout{
        QStringLiteral("ASKPRM.DB"),
        {
            {"MainIndex", FieldType::Integer, 0},
            {"FldName", FieldType::String, fieldReferenceWidth},
            {"Index", FieldType::Integer, 0},
            {"FVal", FieldType::String, valueWidth},
            {"TVal", FieldType::String, valueWidth},
            {"NotVal", FieldType::String, valueWidth},
            {"Sign", FieldType::String, 1},
            {"InCon", FieldType::String, 3},
            {"ExtCon", FieldType::String, 3},
        },
        3,
        // The program's texts are those of the Windows Hebrew code page:
        // field references may name Hebrew tables.
        1255,
    };
    return layout;
}

void openConditionTable(engine::Table& table, const QString& directory)
{
    QString path;
    try {
        path = engine::ensureTable(conditionTableLayout(), directory);
    } catch (const engine::EngineError& error) {
        throw engine::EngineError(QStringLiteral("The condition rows cannot be kept in the folder %1: %2")
                                      .arg(QDir::toNativeSeparators(directory), QString::fromUtf8(error.what())));
    }
    if (table.isOpen())
        table.close();
    table.setDatabaseName(QDir(directory).absolutePath());
    table.setTableName(conditionTableLayout().fileName);
    table.setExclusive(true);
    table.open();
    if (!table.indexNames().contains(byFldName))
        table.addIndex(byFldName, {FldName});
}

QString fieldText(const ConditionRow& row, ConditionField field)
{
    const auto number = [](const std::optional<qint64>& n) { return n ? QString::number(*n) : QString(); };
    switch (field) {
    case MainIndex:
        return number(row.mainIndex);
    case FldName:
        return row.field;
    case Index:
        return number(row.index);
    case FVal:
        return row.from;
    case TVal:
        return row.to;
    case NotVal:
        return row.value;
    case Sign:
        return row.sign;
    case InCon:
        return row.inCon;
    case ExtCon:
        return row.extCon;
    }
    return {};
}

void setFieldText(ConditionRow& row, ConditionField field, const QString& text)
{
    const auto number = [&text]() {
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        return ok ? std::optional<qint64>(n) : std::nullopt;
    };
    switch (field) {
    case MainIndex:
        row.mainIndex = number();
        break;
    case FldName:
        row.field = text;
        break;
    case Index:
        row.index = number();
        break;
    case FVal:
        row.from = text;
        break;
    case TVal:
        row.to = text;
        break;
    case NotVal:
        row.value = text;
        break;
    case Sign:
        row.sign = text;
        break;
    case InCon:
        row.inCon = text;
        break;
    case ExtCon:
        row.extCon = text;
        break;
    }
}

ConditionRow currentConditionRow(const engine::Table& table)
{
    ConditionRow row;
    row.mainIndex = numberField(table, MainIndex);
    row.field = table.fieldAsString(FldName);
    row.index = numberField(table, Index);
    row.from = table.fieldAsString(FVal);
    row.to = table.fieldAsString(TVal);
    row.value = table.fieldAsString(NotVal);
    row.sign = table.fieldAsString(Sign);
    row.inCon = table.fieldAsString(InCon);
    row.extCon = table.fieldAsString(ExtCon);
    return row;
}

QList<ConditionRow> readConditionRows(engine::Table& table)
{
    QList<ConditionRow> rows;
    for (table.first(); !table.eof(); table.next())
        rows.append(currentConditionRow(table));
    return rows;
}

QVariantList conditionRecord(const ConditionRow& row)
{
    return {numberValue(row.mainIndex), textValue(row.field), numberValue(row.index),
            textValue(row.from),        textValue(row.to),    textValue(row.value),
            textValue(row.sign),        textValue(row.inCon), textValue(row.extCon)};
}

void writeConditionRows(engine::Table& table, const QList<ConditionRow>& rows)
{
    if (table.isEditing())
        table.cancel();
    table.emptyTable();
    for (const ConditionRow& row : rows)
        table.appendRecord(conditionRecord(row));
    table.first();
}

void updateValues(engine::Table& table, const ConditionRow& row)
{
    const std::pair<ConditionField, const QString*> values[] = {
        {FVal, &row.from}, {TVal, &row.to}, {NotVal, &row.value}};
    bool changed = false;
    for (const auto& [field, text] : values)
        changed = changed || table.fieldAsString(field) != *text;
    if (!changed)
        return;
    table.edit();
    for (const auto& [field, text] : values)
        table.setFieldAsString(field, *text);
    table.post();
}

} // namespace query
